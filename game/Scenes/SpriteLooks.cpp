#include "Scenes/SpriteLooks.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Scenes/BallFigures.h"
#include "Scenes/StoreFigures.h"
#include "engine/ui/Painter.h"
#include "engine/ui/SpriteRegistry.h"

namespace {

using namespace engine;


// The image as one piece of `kind`, without the points a figure may carry over.
Shape Whole(const Shape& base, ShapeKind kind) {
    Shape s = base;
    s.points.clear();
    s.kind = kind;
    return s;
}

// Half the image's shorter side: what the figures drawn in a square scale by.
float Short(const Shape& base) { return std::min(base.halfSize.x, base.halfSize.y); }

// A piece of `kind` at `offset` from the image's centre, `half` its half size.
Shape Part(const Shape& base, ShapeKind kind, Vector2 offset, Vector2 half) {
    Shape s = Whole(base, kind);
    s.offset = offset;
    s.halfSize = half;
    return s;
}

// The image's rectangle, its corners rounded by `share` of the shorter half side but no more
// than `cap` pixels.
Shape RoundedBox(const Shape& base, float share, float cap) {
    Shape s = Whole(base, ShapeKind::Box);
    s.radius = std::min(Short(base) * share, cap);
    return s;
}

// Line segments (point pairs) of width `stroke` in the image's frame.
Shape Segments(const Shape& base, float stroke, std::vector<Vector2> points) {
    Shape s = Whole(base, ShapeKind::Strokes);
    s.stroke = stroke;
    s.points = std::move(points);
    return s;
}

std::vector<Vector2> StarPoints(float R, float r, Vector2 c) {
    std::vector<Vector2> pts;
    for (int i = 0; i < 10; ++i) {
        float a = 3.14159265f / 2 + i * 3.14159265f / 5;
        float rad = (i % 2 == 0) ? R : r;
        pts.push_back({c.x + std::cos(a) * rad, c.y + std::sin(a) * rad});
    }
    return pts;
}

// A vertical gradient, lighter at the top, in bands whose inner edges fall on whole pixel rows
// so that no seam shows, even in a translucent colour.  Turned images keep one colour.
void DrawGradient(Painter& p, const Shape& base) {
    Shape s = Whole(base, ShapeKind::Box);
    s.radius = 0;
    const Color top = Lighten(base.color, 0.14f), bottom = Shade(base.color, 0.7f);
    if (std::fabs(base.rotation) > 1e-5f) {
        s.color = Color::Lerp(top, bottom, 0.5f);
        p.Draw(s);
        return;
    }
    const float y0 = base.center.y - base.offset.y - base.halfSize.y;  // top edge in pixels (y down)
    const float y1 = y0 + 2 * base.halfSize.y;
    constexpr int kMaxBands = 96;
    const int rows = std::max(1, static_cast<int>(std::ceil(y1) - std::floor(y0)));
    const int bandRows = std::max(2, (rows + kMaxBands - 1) / kMaxBands);
    float from = y0;
    while (from < y1) {
        const float to = std::min(y1, std::floor(from) + bandRows);
        const float mid = (from + to) * 0.5f;
        s.color = Color::Lerp(top, bottom, (mid - y0) / (y1 - y0));
        s.offset = {base.offset.x, base.center.y - mid};
        s.halfSize = {base.halfSize.x, (to - from) * 0.5f};
        p.Draw(s);
        from = to;
    }
}

void DrawRectangle(Painter& p, const Shape& base, float) {
    Shape s = Whole(base, ShapeKind::Box);
    s.radius = 0;
    p.Draw(s);
}
void DrawRoundedRect(Painter& p, const Shape& base, float ppu) { p.Draw(RoundedBox(base, 0.25f, 16 * ppu)); }
void DrawButton(Painter& p, const Shape& base, float ppu) { p.Draw(RoundedBox(base, 0.45f, 28 * ppu)); }
void DrawPanel(Painter& p, const Shape& base, float ppu) { p.Draw(RoundedBox(base, 0.12f, 32 * ppu)); }
void DrawPill(Painter& p, const Shape& base, float) {
    Shape s = Whole(base, ShapeKind::Box);
    s.radius = Short(base);
    p.Draw(s);
}

void DrawOutline(Painter& p, const Shape& base, float ppu) {
    Shape s = RoundedBox(base, 0.25f, 16 * ppu);
    s.stroke = std::max(1.5f, std::min(Short(base) * 0.12f, 6 * ppu));
    p.Draw(s);
}

void DrawCircle(Painter& p, const Shape& base, float) { p.Draw(Whole(base, ShapeKind::Ellipse)); }

void DrawBackground(Painter& p, const Shape& base, float) { DrawGradient(p, base); }

void DrawBall(Painter& p, const Shape& base, float) {
    const Vector2 h = base.halfSize;
    // Shaded: a darker rim, the lit body towards the top left, and a gloss spot.
    Shape s = Whole(base, ShapeKind::Ellipse);
    s.color = Shade(base.color, 0.72f);
    p.Draw(s);
    Shape body = Part(base, ShapeKind::Ellipse, {-h.x * 0.06f, h.y * 0.06f}, {h.x * 0.88f, h.y * 0.88f});
    p.Draw(body);
    Shape gloss = Part(base, ShapeKind::Ellipse, {-h.x * 0.32f, h.y * 0.34f}, {h.x * 0.26f, h.y * 0.2f});
    gloss.rotation = base.rotation + 0.6f;
    gloss.offset = {-h.x * 0.32f, h.y * 0.34f};
    gloss.color = Lighten(base.color, 0.55f);
    gloss.color.a = base.color.a * 0.8f;
    p.Draw(gloss);
}

void DrawTube(Painter& p, const Shape& base, float ppu) {
    const Vector2 h = base.halfSize;
    // Glass: a faint inside and a clear wall, round at the bottom, open at the top.  The
    // wall is drawn as two straight sides and the bottom arc.
    const float t = std::max(2.f, std::min(h.x * 0.1f, 6 * ppu));
    const float w = h.x - t * 0.5f;          // half width of the wall's outer edge
    const float R = std::min(w, h.y);        // bottom radius
    const float top = h.y - t;               // the rim covers the rest
    Shape inside = Part(base, ShapeKind::Box, {0, 0}, {w, h.y});
    inside.corners[0] = inside.corners[1] = 0;
    inside.corners[2] = inside.corners[3] = R;
    inside.cutAbove = top;
    inside.color.a = base.color.a * 0.16f;
    p.Draw(inside);
    Shape arc = Part(base, ShapeKind::Box, {0, 0}, {w, h.y});
    arc.corners[0] = arc.corners[1] = 0;
    arc.corners[2] = arc.corners[3] = R;
    arc.stroke = t;
    arc.cutAbove = -h.y + R;
    p.Draw(arc);
    const float sideBottom = -h.y + R - 1.f;  // a pixel of overlap with the arc
    if (top > sideBottom) {
        const float mid = (top + sideBottom) * 0.5f, half = (top - sideBottom) * 0.5f;
        Shape side = Part(base, ShapeKind::Box, {-w + t * 0.5f, mid}, {t * 0.5f, half});
        p.Draw(side);
        side.offset.x = w - t * 0.5f;
        p.Draw(side);
    }
    Shape rim = Part(base, ShapeKind::Box, {0, h.y - t * 0.75f}, {h.x, t * 0.75f});
    rim.radius = t * 0.75f;
    p.Draw(rim);
}

void DrawCoin(Painter& p, const Shape& base, float) {
    const Vector2 h = base.halfSize;
    const float m = Short(base);
    p.Draw(Whole(base, ShapeKind::Ellipse));
    Shape ring = Part(base, ShapeKind::Ellipse, {}, {h.x * 0.74f, h.y * 0.74f});
    ring.stroke = std::max(1.f, m * 0.1f);
    ring.color = Shade(base.color, 0.78f);
    p.Draw(ring);
    Shape shine = Part(base, ShapeKind::Box, {0, 0}, {h.x * 0.09f, h.y * 0.36f});
    shine.radius = h.x * 0.09f;
    shine.color = Shade(base.color, 0.78f);
    p.Draw(shine);
}

void DrawStar(Painter& p, const Shape& base, float) {
    const float m = Short(base);
    Shape s = Whole(base, ShapeKind::Polygon);
    s.points = StarPoints(m * 1.02f, m * 0.47f, {0, -m * 0.08f});
    s.halfSize = {m, m};
    p.Draw(s);
}

// The star's edge as round-capped segments: an empty rating star.
void DrawStarOutline(Painter& p, const Shape& base, float ppu) {
    const float m = Short(base);
    const std::vector<Vector2> corners = StarPoints(m * 0.96f, m * 0.44f, {0, -m * 0.08f});
    std::vector<Vector2> edges;
    for (size_t i = 0; i < corners.size(); ++i) {
        edges.push_back(corners[i]);
        edges.push_back(corners[(i + 1) % corners.size()]);
    }
    Shape s = Segments(base, std::max(1.5f, std::min(m * 0.14f, 6 * ppu)), std::move(edges));
    s.halfSize = {m, m};
    p.Draw(s);
}

void DrawHeart(Painter& p, const Shape& base, float) { p.Draw(Whole(base, ShapeKind::Heart)); }

void DrawLock(Painter& p, const Shape& base, float) {
    const Vector2 h = base.halfSize;
    const float m = Short(base);
    Shape body = Part(base, ShapeKind::Box, {0, -h.y * 0.28f}, {h.x * 0.78f, h.y * 0.56f});
    body.radius = m * 0.18f;
    p.Draw(body);
    Shape shackle = Part(base, ShapeKind::Box, {0, h.y * 0.38f}, {h.x * 0.5f, h.y * 0.6f});
    shackle.radius = h.x * 0.5f;
    shackle.stroke = std::max(1.5f, m * 0.18f);
    shackle.cutAbove = 1e9f;
    p.Draw(shackle);
    Shape hole = Part(base, ShapeKind::Ellipse, {0, -h.y * 0.22f}, {m * 0.14f, m * 0.14f});
    hole.color = Shade(base.color, 0.45f);
    p.Draw(hole);
}

// An arrow along +x turned by `turn` (radians): drawn in the square of the half size across it.
void DrawArrow(Painter& p, const Shape& base, float turn) {
    const Vector2 h = base.halfSize;
    const bool across = std::fabs(std::sin(turn)) > 0.5f;  // up or down
    Shape s = Whole(base, ShapeKind::Polygon);
    s.rotation = base.rotation + turn;
    const float a = across ? h.y : h.x;
    const float b = across ? h.x : h.y;
    s.points = {{-a, b * 0.28f}, {a * 0.1f, b * 0.28f}, {a * 0.1f, b * 0.85f}, {a, 0},
                {a * 0.1f, -b * 0.85f}, {a * 0.1f, -b * 0.28f}, {-a, -b * 0.28f}};
    s.halfSize = {a, b};
    s.mask.kind = MaskKind::None;  // the mask is laid in the image frame; an arrow is never filled
    p.Draw(s);
}
void DrawArrowRight(Painter& p, const Shape& base, float) { DrawArrow(p, base, 0.f); }
void DrawArrowUp(Painter& p, const Shape& base, float) { DrawArrow(p, base, 1.5707963f); }
void DrawArrowLeft(Painter& p, const Shape& base, float) { DrawArrow(p, base, 3.14159265f); }
void DrawArrowDown(Painter& p, const Shape& base, float) { DrawArrow(p, base, -1.5707963f); }

void DrawCross(Painter& p, const Shape& base, float) {
    const float m = Short(base);
    p.Draw(Segments(base, m * 0.3f, {{-m * 0.62f, -m * 0.62f}, {m * 0.62f, m * 0.62f}, {-m * 0.62f, m * 0.62f}, {m * 0.62f, -m * 0.62f}}));
}

void DrawCheck(Painter& p, const Shape& base, float) {
    const float m = Short(base);
    p.Draw(Segments(base, m * 0.28f, {{-m * 0.68f, m * 0.02f}, {-m * 0.22f, -m * 0.5f}, {-m * 0.22f, -m * 0.5f}, {m * 0.72f, m * 0.56f}}));
}

void DrawPlus(Painter& p, const Shape& base, float) {
    const float m = Short(base);
    p.Draw(Segments(base, m * 0.32f, {{-m * 0.7f, 0}, {m * 0.7f, 0}, {0, -m * 0.7f}, {0, m * 0.7f}}));
}

// A digit of the advertisement loading screen's countdown, in seven segments.
void DrawDigit(Painter& p, const Shape& base, int digit) {
    const float m = Short(base);
    const float w = m * 0.42f, t = m * 0.72f;
    const Vector2 tl{-w, t}, tr{w, t}, ml{-w, 0}, mr{w, 0}, bl{-w, -t}, br{w, -t};
    std::vector<Vector2> strokes;
    switch (digit) {
        case 1: strokes = {tr, br}; break;
        case 2: strokes = {tl, tr, tr, mr, mr, ml, ml, bl, bl, br}; break;
        default: strokes = {tl, tr, tr, br, ml, mr, bl, br}; break;  // 3
    }
    p.Draw(Segments(base, m * 0.22f, std::move(strokes)));
}

void DrawTriangle(Painter& p, const Shape& base, float) {
    const Vector2 h = base.halfSize;
    Shape s = Whole(base, ShapeKind::Polygon);
    s.points = {{-h.x * 0.7f, h.y}, {h.x, 0}, {-h.x * 0.7f, -h.y}};
    p.Draw(s);
}

void DrawGear(Painter& p, const Shape& base, float) {
    const float m = Short(base);
    Shape s = Whole(base, ShapeKind::Gear);
    s.radius = m * 0.22f;
    s.teeth = 8;
    s.halfSize = {m, m};
    p.Draw(s);
    Shape hub = Part(base, ShapeKind::Ellipse, {}, {m * 0.34f, m * 0.34f});
    hub.color = Shade(base.color, 0.55f);
    p.Draw(hub);
}

void DrawDiamond(Painter& p, const Shape& base, float) {
    const Vector2 h = base.halfSize;
    Shape s = Whole(base, ShapeKind::Polygon);
    s.points = {{0, h.y}, {h.x, 0}, {0, -h.y}, {-h.x, 0}};
    p.Draw(s);
}

struct Look {
    const char* name;
    SpriteDrawFn draw;
    SpriteFit fit;
    float shadedCorner;  // corner radius share when a material shades the image
};
constexpr SpriteFit kStretch = SpriteFit::Stretch;
constexpr SpriteFit kSquare = SpriteFit::KeepSquare;

const std::vector<Look>& Looks() {
    static const std::vector<Look> looks = [] {
        std::vector<Look> v = {
            {"background", DrawBackground, kStretch, 0.35f}, {"rect", DrawRectangle, kStretch, 0},
            {"rounded", DrawRoundedRect, kStretch, 0.35f},   {"button", DrawButton, kStretch, 0.35f},
            {"panel", DrawPanel, kStretch, 0.35f},           {"card", DrawPanel, kStretch, 0.35f},
            {"bar", DrawPill, kStretch, 0.35f},              {"outline", DrawOutline, kSquare, 0.35f},
            {"circle", DrawCircle, kSquare, 0.35f},          {"ball", DrawBall, kSquare, 0.35f},
            {"tube", DrawTube, kStretch, 0.35f},             {"coin", DrawCoin, kSquare, 0.35f},
            {"star", DrawStar, kSquare, 0.35f},              {"heart", DrawHeart, kSquare, 0.35f},
            {"lock", DrawLock, kSquare, 0.35f},              {"arrow_right", DrawArrowRight, kSquare, 0.35f},
            {"arrow_left", DrawArrowLeft, kSquare, 0.35f},   {"arrow_up", DrawArrowUp, kSquare, 0.35f},
            {"arrow_down", DrawArrowDown, kSquare, 0.35f},   {"close", DrawCross, kSquare, 0.35f},
            {"check", DrawCheck, kSquare, 0.35f},            {"plus", DrawPlus, kSquare, 0.35f},
            {"play", DrawTriangle, kSquare, 0.35f},          {"gear", DrawGear, kSquare, 0.35f},
            {"gem", DrawDiamond, kSquare, 0.35f},
            // The rating stars, filled or outlined (the settings' switches are store figures).
            {"star_off", DrawStarOutline, kSquare, 0.35f},
            // The countdown digits of the advertisement loading screen.
            {"num_1", [](Painter& p, const Shape& b, float) { DrawDigit(p, b, 1); }, kSquare, 0.35f},
            {"num_2", [](Painter& p, const Shape& b, float) { DrawDigit(p, b, 2); }, kSquare, 0.35f},
            {"num_3", [](Painter& p, const Shape& b, float) { DrawDigit(p, b, 3); }, kSquare, 0.35f},
            // Names the play screen uses for the ticket counter and the back button.
            {"diamond", DrawDiamond, kSquare, 0.35f},        {"left", DrawArrowLeft, kSquare, 0.35f},
        };
        for (const StoreFigure& figure : StoreFigureTable()) {
            auto draw = figure.draw;
            v.push_back({figure.name, [draw](Painter& p, const Shape& base, float) { draw(p, base); },
                         figure.stretches ? kStretch : kSquare, 0.35f});
        }
        for (const BallFigure& ball : BallFigureTable()) {
            auto draw = ball.draw;
            v.push_back({ball.name, [draw](Painter& p, const Shape& base, float) { draw(p, base); }, kSquare, 0.35f});
        }
        return v;
    }();
    return looks;
}

}  // namespace

void RegisterGameSprites() {
    for (const Look& look : Looks()) RegisterSprite(look.name, look.draw, look.fit, look.shadedCorner);
}

const std::vector<std::string>& GameSpriteNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Look& look : Looks()) v.emplace_back(look.name);
        return v;
    }();
    return names;
}

bool IsFrameSprite(std::string_view name) { return name == "outline" || name == "star_off"; }

bool IsPointerSprite(std::string_view name) {
    return name == "arrow_right" || name == "arrow_left" || name == "arrow_up" || name == "arrow_down" || name == "left";
}
