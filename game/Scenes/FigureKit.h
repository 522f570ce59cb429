#pragma once
// The drawing kit of the game's procedural figures (the patterned balls, the store's packages and
// badges): pieces placed in units of the figure's radius R (the image's smaller half size), y up,
// from the centre, each in the image's colour or a fixed one faded with the image.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/Painter.h"

namespace figure {

using engine::Color;
using engine::Painter;
using engine::Shape;
using engine::ShapeKind;
using engine::Vector2;
using engine::Shade;
using engine::Lighten;

constexpr float kPi = 3.14159265f;

inline Color WithAlpha(const Color& c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// Drawing in units of the figure's radius R (the smaller half size), y up, from the centre.
class Kit {
public:
    Kit(Painter& p, const Shape& base) : p_(p), base_(base), R_(std::min(base.halfSize.x, base.halfSize.y)) {}

    const Color& c() const { return base_.color; }
    // A fixed colour, faded with the image.
    Color Fixed(float r, float g, float b, float a = 1) const { return {r, g, b, a * base_.color.a}; }
    Color White() const { return Fixed(1, 1, 1); }
    Color Ink() const { return Fixed(0.13f, 0.12f, 0.16f); }

    void Oval(Vector2 o, Vector2 h, const Color& col, float stroke = 0) {
        Shape s = Part(ShapeKind::Ellipse, o, h, col);
        s.stroke = stroke * R_;
        p_.Draw(s);
    }
    void Disc(Vector2 o, float r, const Color& col) { Oval(o, {r, r}, col); }
    void Ring(Vector2 o, float r, float width, const Color& col) { Oval(o, {r, r}, col, width); }
    void Box(Vector2 o, Vector2 h, float radius, const Color& col) {
        Shape s = Part(ShapeKind::Box, o, h, col);
        s.radius = radius * R_;
        p_.Draw(s);
    }
    void Poly(const std::vector<Vector2>& pts, const Color& col, float stroke = 0) {
        Shape s = Part(ShapeKind::Polygon, {0, 0}, {1, 1}, col);
        for (const Vector2& q : pts) s.points.push_back({q.x * R_, q.y * R_});
        s.stroke = stroke * R_;
        p_.Draw(s);
    }
    void Heart(Vector2 o, Vector2 h, const Color& col) { p_.Draw(Part(ShapeKind::Heart, o, h, col)); }
    // Round-capped segments, the points taken in pairs.
    void Lines(const std::vector<Vector2>& pairs, float width, const Color& col) {
        Shape s = Part(ShapeKind::Strokes, {0, 0}, {1, 1}, col);
        for (const Vector2& q : pairs) s.points.push_back({q.x * R_, q.y * R_});
        s.stroke = width * R_;
        p_.Draw(s);
    }
    // A joined line through the points.
    void Polyline(const std::vector<Vector2>& pts, float width, const Color& col) {
        std::vector<Vector2> pairs;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            pairs.push_back(pts[i]);
            pairs.push_back(pts[i + 1]);
        }
        Lines(pairs, width, col);
    }

    // The common ball: a darker rim and the body, slightly towards the top left.
    static constexpr Vector2 kBody{-0.05f, 0.05f};
    static constexpr float kBodyR = 0.9f;
    void Body(const Color& col, float rim = 0.72f) {
        Disc({0, 0}, 1, Shade(col, rim));
        Disc(kBody, kBodyR, col);
    }
    void Gloss(float strength = 0.8f) {
        Oval({-0.34f, 0.4f}, {0.26f, 0.15f}, WithAlpha(Lighten(c(), 0.75f), strength));
        Disc({-0.5f, 0.18f}, 0.06f, WithAlpha(White(), strength * 0.8f));
    }

private:
    Shape Part(ShapeKind kind, Vector2 o, Vector2 h, const Color& col) const {
        Shape s = base_;
        s.kind = kind;
        s.offset = {o.x * R_, o.y * R_};
        s.halfSize = {h.x * R_, h.y * R_};
        s.radius = 0;
        s.stroke = 0;
        s.points.clear();
        s.color = col;
        return s;
    }
    Painter& p_;
    const Shape& base_;
    float R_;
};

inline Vector2 Polar(Vector2 c, float r, float a) { return {c.x + std::cos(a) * r, c.y + std::sin(a) * r}; }

}  // namespace figure
