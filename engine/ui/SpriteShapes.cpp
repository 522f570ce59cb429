#include "engine/ui/SpriteShapes.h"

#include <cctype>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

std::vector<std::string> Words(std::string_view name) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalpha(c)) {
            flush();
            continue;
        }
        if (std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]))) flush();
        cur.push_back(static_cast<char>(std::tolower(c)));
    }
    flush();
    return out;
}

bool Is(const std::string& w, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        std::string_view kv(k);
        if (w == kv) return true;
        if (w.size() == kv.size() + 1 && w.back() == 's' && w.compare(0, kv.size(), kv) == 0) return true;
    }
    return false;
}

Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
Color Lighten(const Color& c, float t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }

Shape Part(const Shape& base, ShapeKind kind, Vector2 offset, Vector2 half) {
    Shape s = base;
    s.kind = kind;
    s.offset = offset;
    s.halfSize = half;
    s.points.clear();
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

}  // namespace

namespace {
SpriteFigure ComputeFigure(std::string_view name) {
    const auto words = Words(name);
    // Words naming a figure win over words naming a kind of plate (button, panel, bar, background).
    for (const auto& w : words) {
        if (Is(w, {"tube", "bottle", "container", "glass", "flask"})) return SpriteFigure::Tube;
        if (Is(w, {"ball"})) return SpriteFigure::Ball;
        if (Is(w, {"circle", "dot", "round", "disc", "bubble"})) return SpriteFigure::Circle;
        if (Is(w, {"coin", "gold", "money"})) return SpriteFigure::Coin;
        if (Is(w, {"star"})) return SpriteFigure::Star;
        if (Is(w, {"heart", "life", "lives"})) return SpriteFigure::Heart;
        if (Is(w, {"lock", "locked", "padlock"})) return SpriteFigure::Lock;
        if (Is(w, {"arrow", "next", "right", "forward"})) return SpriteFigure::ArrowRight;
        if (Is(w, {"back", "left", "prev", "previous", "return"})) return SpriteFigure::ArrowLeft;
        if (Is(w, {"up"})) return SpriteFigure::ArrowUp;
        if (Is(w, {"down"})) return SpriteFigure::ArrowDown;
        if (Is(w, {"close", "cross", "x", "exit", "cancel"})) return SpriteFigure::Cross;
        if (Is(w, {"check", "tick", "ok", "done", "complete"})) return SpriteFigure::Check;
        if (Is(w, {"plus", "add"})) return SpriteFigure::Plus;
        if (Is(w, {"play", "triangle"})) return SpriteFigure::Triangle;
        if (Is(w, {"gear", "setting", "cog"})) return SpriteFigure::Gear;
        if (Is(w, {"diamond", "gem"})) return SpriteFigure::Diamond;
        if (Is(w, {"ring", "outline"})) return SpriteFigure::Outline;
    }
    for (const auto& w : words) {
        if (Is(w, {"bg", "background", "mask", "dim", "overlay", "shade", "square", "rect", "line", "blank"})) return SpriteFigure::Rectangle;
        if (Is(w, {"bar", "fill", "progress", "slider", "pill", "capsule", "handle"})) return SpriteFigure::Pill;
        if (Is(w, {"button", "btn"})) return SpriteFigure::Button;
        if (Is(w, {"panel", "popup", "card", "board", "window", "dialog"})) return SpriteFigure::Panel;
    }
    return SpriteFigure::RoundedRect;
}
}  // namespace

SpriteFigure FigureForSprite(std::string_view name) {
    if (name.empty()) return SpriteFigure::Rectangle;
    // Names repeat from frame to frame; remember what each decided.
    static std::unordered_map<std::string, SpriteFigure> cache;
    auto it = cache.find(std::string(name));
    if (it != cache.end()) return it->second;
    if (cache.size() > 4096) cache.clear();
    SpriteFigure f = ComputeFigure(name);
    cache.emplace(std::string(name), f);
    return f;
}

void DrawFigure(Painter& p, SpriteFigure fig, const Shape& base, float ppu) {
    const Vector2 h = base.halfSize;
    const float m = std::min(h.x, h.y);
    if (h.x <= 0 || h.y <= 0) return;
    Shape s = base;
    s.points.clear();
    switch (fig) {
        case SpriteFigure::Rectangle:
            s.kind = ShapeKind::Box;
            s.radius = 0;
            p.Draw(s);
            return;
        case SpriteFigure::RoundedRect:
            s.kind = ShapeKind::Box;
            s.radius = std::min(m * 0.25f, 16 * ppu);
            p.Draw(s);
            return;
        case SpriteFigure::Button:
            s.kind = ShapeKind::Box;
            s.radius = std::min(m * 0.45f, 28 * ppu);
            p.Draw(s);
            return;
        case SpriteFigure::Panel:
            s.kind = ShapeKind::Box;
            s.radius = std::min(m * 0.12f, 32 * ppu);
            p.Draw(s);
            return;
        case SpriteFigure::Pill:
            s.kind = ShapeKind::Box;
            s.radius = m;
            p.Draw(s);
            return;
        case SpriteFigure::Outline:
            s.kind = ShapeKind::Box;
            s.radius = std::min(m * 0.25f, 16 * ppu);
            s.stroke = std::max(1.5f, std::min(m * 0.12f, 6 * ppu));
            p.Draw(s);
            return;
        case SpriteFigure::Circle:
            s.kind = ShapeKind::Ellipse;
            p.Draw(s);
            return;
        case SpriteFigure::Ball: {
            s.kind = ShapeKind::Ellipse;
            p.Draw(s);
            Shape gloss = Part(base, ShapeKind::Ellipse, {-h.x * 0.32f, h.y * 0.34f}, {h.x * 0.26f, h.y * 0.2f});
            gloss.rotation = base.rotation + 0.6f;
            gloss.offset = {-h.x * 0.32f, h.y * 0.34f};
            gloss.color = Lighten(base.color, 0.55f);
            gloss.color.a = base.color.a * 0.8f;
            p.Draw(gloss);
            return;
        }
        case SpriteFigure::Tube: {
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
            return;
        }
        case SpriteFigure::Coin: {
            s.kind = ShapeKind::Ellipse;
            p.Draw(s);
            Shape ring = Part(base, ShapeKind::Ellipse, {}, {h.x * 0.74f, h.y * 0.74f});
            ring.stroke = std::max(1.f, m * 0.1f);
            ring.color = Shade(base.color, 0.78f);
            p.Draw(ring);
            Shape shine = Part(base, ShapeKind::Box, {0, 0}, {h.x * 0.09f, h.y * 0.36f});
            shine.radius = h.x * 0.09f;
            shine.color = Shade(base.color, 0.78f);
            p.Draw(shine);
            return;
        }
        case SpriteFigure::Star: {
            s.kind = ShapeKind::Polygon;
            s.points = StarPoints(m * 1.02f, m * 0.47f, {0, -m * 0.08f});
            s.halfSize = {m, m};
            p.Draw(s);
            return;
        }
        case SpriteFigure::Heart:
            s.kind = ShapeKind::Heart;
            p.Draw(s);
            return;
        case SpriteFigure::Lock: {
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
            return;
        }
        case SpriteFigure::ArrowRight:
        case SpriteFigure::ArrowLeft:
        case SpriteFigure::ArrowUp:
        case SpriteFigure::ArrowDown: {
            float turn = fig == SpriteFigure::ArrowRight ? 0.f : fig == SpriteFigure::ArrowUp ? 1.5707963f
                         : fig == SpriteFigure::ArrowLeft ? 3.14159265f : -1.5707963f;
            s.kind = ShapeKind::Polygon;
            s.rotation = base.rotation + turn;
            // Drawn along +x in a square of the smaller half size, then turned.
            const float a = (fig == SpriteFigure::ArrowRight || fig == SpriteFigure::ArrowLeft) ? h.x : h.y;
            const float b = (fig == SpriteFigure::ArrowRight || fig == SpriteFigure::ArrowLeft) ? h.y : h.x;
            s.points = {{-a, b * 0.28f}, {a * 0.1f, b * 0.28f}, {a * 0.1f, b * 0.85f}, {a, 0},
                        {a * 0.1f, -b * 0.85f}, {a * 0.1f, -b * 0.28f}, {-a, -b * 0.28f}};
            s.halfSize = {a, b};
            s.mask.kind = MaskKind::None;  // the mask is laid in the image frame; an arrow is never filled
            p.Draw(s);
            return;
        }
        case SpriteFigure::Cross:
            s.kind = ShapeKind::Strokes;
            s.stroke = m * 0.3f;
            s.points = {{-m * 0.62f, -m * 0.62f}, {m * 0.62f, m * 0.62f}, {-m * 0.62f, m * 0.62f}, {m * 0.62f, -m * 0.62f}};
            p.Draw(s);
            return;
        case SpriteFigure::Check:
            s.kind = ShapeKind::Strokes;
            s.stroke = m * 0.28f;
            s.points = {{-m * 0.68f, m * 0.02f}, {-m * 0.22f, -m * 0.5f}, {-m * 0.22f, -m * 0.5f}, {m * 0.72f, m * 0.56f}};
            p.Draw(s);
            return;
        case SpriteFigure::Plus:
            s.kind = ShapeKind::Strokes;
            s.stroke = m * 0.32f;
            s.points = {{-m * 0.7f, 0}, {m * 0.7f, 0}, {0, -m * 0.7f}, {0, m * 0.7f}};
            p.Draw(s);
            return;
        case SpriteFigure::Triangle:
            s.kind = ShapeKind::Polygon;
            s.points = {{-h.x * 0.7f, h.y}, {h.x, 0}, {-h.x * 0.7f, -h.y}};
            p.Draw(s);
            return;
        case SpriteFigure::Gear: {
            s.kind = ShapeKind::Gear;
            s.radius = m * 0.22f;
            s.teeth = 8;
            s.halfSize = {m, m};
            p.Draw(s);
            Shape hub = Part(base, ShapeKind::Ellipse, {}, {m * 0.34f, m * 0.34f});
            hub.color = Shade(base.color, 0.55f);
            p.Draw(hub);
            return;
        }
        case SpriteFigure::Diamond:
            s.kind = ShapeKind::Polygon;
            s.points = {{0, h.y}, {h.x, 0}, {0, -h.y}, {-h.x, 0}};
            p.Draw(s);
            return;
    }
}

}  // namespace engine
