/*
 * Turns sprite names into figures and paints each figure from simple shapes in the image's colour.
 * FigureForSprite resolves a name through a map built once from SpriteTable; DrawFigure takes a
 * figure and a base shape and sends altered copies of that base to the painter. Copies are painted
 * back to front, so the order of the Draw calls decides what covers what. Offsets and points count
 * y upwards from the shape's centre, while the centre itself is in pixels with y down. Between
 * calls only the table, the name map and the set of names already reported are kept.
 */
#include "engine/ui/SpriteShapes.h"

#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Debug.h"
#include "engine/ui/BallFigures.h"

namespace engine {

namespace {


// Copies the base so that centre, rotation, colour and mask carry over to one part of a figure.
// The offset and half size replace those of the base, and the points are dropped so that no
// outline is carried into a box or ellipse. Radius, stroke, corners and cuts are inherited too, so
// a caller sets the ones its part needs.
Shape Part(const Shape& base, ShapeKind kind, Vector2 offset, Vector2 half) {
    Shape s = base;
    s.kind = kind;
    s.offset = offset;
    s.halfSize = half;
    s.points.clear();
    return s;
}

// Ten corners, 36 degrees apart, starting straight up and alternating between the outer radius R
// and the inner radius r. With c at the origin, corner 0 is (0, R) and corner 1 lies at 126
// degrees at distance r. Neighbouring indices are neighbouring corners, so joining them in order,
// and the last to the first, gives the outline.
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

// Several names may share a figure, but a name should appear once: FigureForSprite fills its map
// with emplace, which keeps the first entry and drops later ones. The table is a function-local
// static, so it is built on first use and the returned reference stays valid between calls.
const std::vector<SpriteLook>& SpriteTable() {
    static const std::vector<SpriteLook> table = {
        {"background", SpriteFigure::Gradient},  {"rect", SpriteFigure::Rectangle},    {"rounded", SpriteFigure::RoundedRect},
        {"button", SpriteFigure::Button},        {"panel", SpriteFigure::Panel},       {"card", SpriteFigure::Panel},
        {"bar", SpriteFigure::Pill},             {"outline", SpriteFigure::Outline},   {"circle", SpriteFigure::Circle},
        {"ball", SpriteFigure::Ball},            {"tube", SpriteFigure::Tube},         {"coin", SpriteFigure::Coin},
        {"star", SpriteFigure::Star},            {"heart", SpriteFigure::Heart},       {"lock", SpriteFigure::Lock},
        {"arrow_right", SpriteFigure::ArrowRight}, {"arrow_left", SpriteFigure::ArrowLeft}, {"arrow_up", SpriteFigure::ArrowUp},
        {"arrow_down", SpriteFigure::ArrowDown}, {"close", SpriteFigure::Cross},       {"check", SpriteFigure::Check},
        {"plus", SpriteFigure::Plus},            {"play", SpriteFigure::Triangle},     {"gear", SpriteFigure::Gear},
        {"gem", SpriteFigure::Diamond},
        // The settings toggles and the rating stars: a tick or a cross, a filled or an outlined star.
        {"Setting_SoundOn", SpriteFigure::Check}, {"Setting_SoundOff", SpriteFigure::Cross},
        {"Setting_VibrationOn", SpriteFigure::Check}, {"Setting_VibrationOff", SpriteFigure::Cross},
        {"star_off", SpriteFigure::StarOutline},
        // Names the play screen uses for the ticket counter and the back button.
        {"diamond", SpriteFigure::Diamond}, {"left", SpriteFigure::ArrowLeft},
        {"ball_glossy", SpriteFigure::BallGlossy},   {"ball_striped", SpriteFigure::BallStriped},
        {"ball_dotted", SpriteFigure::BallDotted},   {"ball_ringed", SpriteFigure::BallRinged},
        {"ball_star", SpriteFigure::BallStar},       {"ball_faceted", SpriteFigure::BallFaceted},
        {"ball_planet", SpriteFigure::BallPlanet},   {"ball_fruit", SpriteFigure::BallFruit},
        {"ball_smile", SpriteFigure::BallSmile},     {"ball_googly", SpriteFigure::BallGoogly},
        {"ball_metal", SpriteFigure::BallMetal},     {"ball_glass", SpriteFigure::BallGlass},
        {"ball_swirl", SpriteFigure::BallSwirl},     {"ball_heart", SpriteFigure::BallHeart},
        {"ball_flower", SpriteFigure::BallFlower},   {"ball_donut", SpriteFigure::BallDonut},
        {"ball_moon", SpriteFigure::BallMoon},       {"ball_sun", SpriteFigure::BallSun},
        {"ball_cat", SpriteFigure::BallCat},         {"ball_beach", SpriteFigure::BallBeach},
        {"ball_button", SpriteFigure::BallButton},   {"ball_eye", SpriteFigure::BallEye},
        {"ball_dice", SpriteFigure::BallDice},       {"ball_bubble", SpriteFigure::BallBubble},
        {"ball_checker", SpriteFigure::BallChecker}, {"ball_pumpkin", SpriteFigure::BallPumpkin},
        {"ball_snow", SpriteFigure::BallSnow},       {"ball_bolt", SpriteFigure::BallBolt},
        {"ball_hex", SpriteFigure::BallHex},         {"ball_soccer", SpriteFigure::BallSoccer},
        {"ball_football", SpriteFigure::BallFootball},
    };
    return table;
}

SpriteFigure FigureForSprite(std::string_view name) {
    if (name.empty()) return SpriteFigure::Rectangle;
    // Built on the first lookup of a non-empty name and only read afterwards, so names that are
    // found need no lock.
    static const std::unordered_map<std::string, SpriteFigure> byName = [] {
        std::unordered_map<std::string, SpriteFigure> m;
        for (const SpriteLook& look : SpriteTable()) m.emplace(look.name, look.figure);
        return m;
    }();
    const std::string key(name);
    if (auto it = byName.find(key); it != byName.end()) return it->second;
    // Guards the set of reported names, which is the only state here that changes after it is
    // built.
    static std::mutex mutex;
    static std::unordered_set<std::string> reported;
    std::lock_guard lock(mutex);
    // insert reports true only for a name not yet in the set, so a sprite that is looked up again
    // and again logs a single warning.
    if (reported.insert(key).second)
        Debug::LogWarning("Sprite \"" + key + "\" has no look in the sprite table; it is drawn as a plain rectangle");
    return SpriteFigure::Rectangle;
}

namespace {

// A vertical gradient, lighter at the top, in bands whose inner edges fall on whole pixel rows
// so that no seam shows, even in a translucent colour.  Turned images keep one colour.
void DrawGradient(Painter& p, const Shape& base) {
    Shape s = base;
    s.kind = ShapeKind::Box;
    s.radius = 0;
    s.points.clear();
    const Color top = Lighten(base.color, 0.14f), bottom = Shade(base.color, 0.7f);
    // Band edges line up with pixel rows only while the image is upright, so a turned one is
    // painted in one piece, in the colour halfway between top and bottom.
    if (std::fabs(base.rotation) > 1e-5f) {
        s.color = Color::Lerp(top, bottom, 0.5f);
        p.Draw(s);
        return;
    }
    // The offset counts y upwards and pixels count downwards, hence the subtraction.
    const float y0 = base.center.y - base.offset.y - base.halfSize.y;  // top edge in pixels (y down)
    const float y1 = y0 + 2 * base.halfSize.y;
    constexpr int kMaxBands = 96;
    const int rows = std::max(1, static_cast<int>(std::ceil(y1) - std::floor(y0)));
    // Divides the rows by 96, rounding up, with at least 2 rows to a band. An image 960 rows high
    // gets (960 + 95) / 96 = 10 rows per band, which makes 96 bands.
    const int bandRows = std::max(2, (rows + kMaxBands - 1) / kMaxBands);
    float from = y0;
    while (from < y1) {
        // Taking the floor first puts the inner edges on whole rows: from y0 = 10.5 with 2-row
        // bands they are 12, 14, 16 and so on. Starting from the floor, a step of 2 or more always
        // lands beyond `from`, so the loop advances; min ends the last band at the true bottom
        // edge.
        const float to = std::min(y1, std::floor(from) + bandRows);
        const float mid = (from + to) * 0.5f;
        // Each band takes the colour at its middle. The height is not zero here, because
        // DrawFigure returns early for such images.
        s.color = Color::Lerp(top, bottom, (mid - y0) / (y1 - y0));
        // Back from a pixel row to an upward offset from the centre.
        s.offset = {base.offset.x, base.center.y - mid};
        s.halfSize = {base.halfSize.x, (to - from) * 0.5f};
        p.Draw(s);
        from = to;
    }
}

}  // namespace

// Parts sized by m, the smaller half size, keep their proportions in an image that is not square,
// while those sized by h stretch with it. Bare minimums such as 1.5f are pixels; limits multiplied
// by ppu grow with the scale of the canvas.
void DrawFigure(Painter& p, SpriteFigure fig, const Shape& base, float ppu) {
    const Vector2 h = base.halfSize;
    const float m = std::min(h.x, h.y);
    // An empty or inverted rectangle draws nothing, so the cases below can rely on positive half
    // sizes.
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
            // The radius follows the image up to a fixed limit. At ppu 1, a smaller half size of
            // 40 gives 18, and one of 100 would give 45 but is held at 28. The rounded, panel and
            // outline figures work the same way with other numbers.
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
            // A radius of the whole smaller half size turns the short ends into half circles.
            s.radius = m;
            p.Draw(s);
            return;
        case SpriteFigure::Outline:
            s.kind = ShapeKind::Box;
            s.radius = std::min(m * 0.25f, 16 * ppu);
            // At ppu 1, m = 40 gives a line of 4.8 pixels, m = 100 is held at 6, and m = 10 is
            // raised from 1.2 to 1.5 so that the line does not fade out.
            s.stroke = std::max(1.5f, std::min(m * 0.12f, 6 * ppu));
            p.Draw(s);
            return;
        case SpriteFigure::Circle:
            s.kind = ShapeKind::Ellipse;
            p.Draw(s);
            return;
        case SpriteFigure::Gradient:
            DrawGradient(p, base);
            return;
        case SpriteFigure::Ball: {
            // Shaded: a darker rim, the lit body towards the top left, and a gloss spot.
            s.kind = ShapeKind::Ellipse;
            s.color = Shade(base.color, 0.72f);
            p.Draw(s);
            // The body covers most of the dark ellipse. Shifted by 0.06 and scaled to 0.88, it
            // reaches -0.94 on the left and 0.82 on the right, so the rim shows 0.06 wide on the
            // lit side and 0.18 on the shaded one.
            Shape body = Part(base, ShapeKind::Ellipse, {-h.x * 0.06f, h.y * 0.06f}, {h.x * 0.88f, h.y * 0.88f});
            p.Draw(body);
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
            // Corners 0 and 1 are the upper pair and stay square; 2 and 3 are the lower pair and
            // form the round bottom.
            inside.corners[0] = inside.corners[1] = 0;
            inside.corners[2] = inside.corners[3] = R;
            inside.cutAbove = top;
            inside.color.a = base.color.a * 0.16f;
            p.Draw(inside);
            Shape arc = Part(base, ShapeKind::Box, {0, 0}, {w, h.y});
            arc.corners[0] = arc.corners[1] = 0;
            arc.corners[2] = arc.corners[3] = R;
            arc.stroke = t;
            // Keeps only the part of the outline below the point where the curve begins, here -82,
            // since the straight walls are drawn separately.
            arc.cutAbove = -h.y + R;
            p.Draw(arc);
            const float sideBottom = -h.y + R - 1.f;  // a pixel of overlap with the arc
            // In a very flat tube the rim and the arc leave no room for straight walls, and the
            // half height would come out negative. In the example the walls run from -83 to 116.
            if (top > sideBottom) {
                const float mid = (top + sideBottom) * 0.5f, half = (top - sideBottom) * 0.5f;
                Shape side = Part(base, ShapeKind::Box, {-w + t * 0.5f, mid}, {t * 0.5f, half});
                p.Draw(side);
                side.offset.x = w - t * 0.5f;
                p.Draw(side);
            }
            // Drawn last and at the full width, a little wider than the walls. It spans 114 to 120
            // in the example and so hides the wall ends at 116.
            Shape rim = Part(base, ShapeKind::Box, {0, h.y - t * 0.75f}, {h.x, t * 0.75f});
            rim.radius = t * 0.75f;
            p.Draw(rim);
            return;
        }
        case SpriteFigure::Coin: {
            s.kind = ShapeKind::Ellipse;
            p.Draw(s);
            // The ring and the upright bar in the middle share one darker shade, so both read as
            // stamped into the coin's face.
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
            // The star hangs slightly low so that it looks centred: its top tip is at 1.02 - 0.08
            // = 0.94 of m, and its two lower tips are at about -0.91.
            s.points = StarPoints(m * 1.02f, m * 0.47f, {0, -m * 0.08f});
            s.halfSize = {m, m};
            p.Draw(s);
            return;
        }
        case SpriteFigure::StarOutline: {
            // The star's edge as round-capped segments: an empty star.
            const std::vector<Vector2> corners = StarPoints(m * 0.96f, m * 0.44f, {0, -m * 0.08f});
            s.kind = ShapeKind::Strokes;
            s.stroke = std::max(1.5f, std::min(m * 0.14f, 6 * ppu));
            // Strokes take their points in pairs, one pair per segment, so ten edges need twenty
            // points. The modulo joins the last corner back to the first.
            for (size_t i = 0; i < corners.size(); ++i) {
                s.points.push_back(corners[i]);
                s.points.push_back(corners[(i + 1) % corners.size()]);
            }
            s.halfSize = {m, m};
            p.Draw(s);
            return;
        }
        case SpriteFigure::Heart:
            s.kind = ShapeKind::Heart;
            p.Draw(s);
            return;
        case SpriteFigure::Lock: {
            // The body spans -0.84 to 0.28 of the half height and the shackle -0.22 to 0.98, so
            // the shackle's lower end overlaps the body and the two read as one piece.
            Shape body = Part(base, ShapeKind::Box, {0, -h.y * 0.28f}, {h.x * 0.78f, h.y * 0.56f});
            body.radius = m * 0.18f;
            p.Draw(body);
            Shape shackle = Part(base, ShapeKind::Box, {0, h.y * 0.38f}, {h.x * 0.5f, h.y * 0.6f});
            shackle.radius = h.x * 0.5f;
            shackle.stroke = std::max(1.5f, m * 0.18f);
            // A limit far above the figure, so nothing is cut from the shackle.
            shackle.cutAbove = 1e9f;
            p.Draw(shackle);
            // Painted after the body and the shackle so that neither covers it.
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
            // The corner at the bottom is listed twice because it ends the short segment and
            // starts the long one.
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
            // The left edge is pulled in to 0.7 of the half width, which moves the triangle's
            // centre of area to -0.13 instead of -0.33.
            s.points = {{-h.x * 0.7f, h.y}, {h.x, 0}, {-h.x * 0.7f, -h.y}};
            p.Draw(s);
            return;
        case SpriteFigure::Gear: {
            s.kind = ShapeKind::Gear;
            s.radius = m * 0.22f;
            s.teeth = 8;
            s.halfSize = {m, m};
            p.Draw(s);
            // A darker disc over the middle stands for the axle hole; it is painted, not cut out.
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
        default:
            // Takes the patterned balls. A new figure without a case of its own also ends up here.
            DrawBallFigure(p, fig, base);
            return;
    }
}

}  // namespace engine
