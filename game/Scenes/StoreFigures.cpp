/*
 * Paints the store's package and advertisement pictures and the settings' switches from layered
 * shapes, and lists them in a table by sprite name. The picture functions build a Kit over the
 * painter and the image's shape and place pieces at fractional coordinates, while the switches
 * work on the shape's own sizes so they can stretch. Later pieces cover earlier ones, so the order
 * of the calls is part of each drawing. The sprite looks read the table once and register one
 * sprite per row.
 */
#include "Scenes/StoreFigures.h"

#include <algorithm>
#include <vector>

#include "Scenes/FigureKit.h"

namespace {

using figure::Kit;
using namespace engine;

// A soft shadow on the floor under a figure.
void FloorShadow(Kit& k, float y, float halfWidth) { k.Oval({0, y}, {halfWidth, 0.09f}, k.Fixed(0, 0, 0, 0.28f)); }

void DrawGift(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color ribbon = k.Fixed(0.98f, 0.95f, 0.88f), ribbonShade = k.Fixed(0.85f, 0.8f, 0.72f);
    FloorShadow(k, -0.86f, 0.78f);
    k.Box({0, -0.3f}, {0.68f, 0.54f}, 0.08f, Shade(k.c(), 0.86f));          // body
    // Shifted left and slightly smaller than the body, so a darker strip shows on the right: the
    // body ends at x 0.68, this face at 0.54.
    k.Box({-0.06f, -0.3f}, {0.6f, 0.52f}, 0.08f, k.c());                     // its lit face
    k.Box({0, 0.32f}, {0.8f, 0.16f}, 0.06f, Lighten(k.c(), 0.12f));          // lid
    k.Box({0, 0.22f}, {0.8f, 0.05f}, 0, Shade(k.c(), 0.8f));                 // the lid's shadow on the body
    k.Box({0, -0.22f}, {0.13f, 0.62f}, 0, ribbon);                           // ribbon down the front
    // Its right edge meets the ribbon's, 0.09 + 0.04 = 0.13, so the ribbon looks folded on the
    // side away from the light.
    k.Box({0.09f, -0.3f}, {0.04f, 0.54f}, 0, ribbonShade);
    k.Box({0, 0.32f}, {0.13f, 0.16f}, 0, ribbon);
    k.Oval({-0.24f, 0.6f}, {0.26f, 0.15f}, ribbon);                          // bow loops and knot
    k.Oval({0.24f, 0.6f}, {0.26f, 0.15f}, ribbon);
    k.Oval({-0.24f, 0.6f}, {0.12f, 0.06f}, ribbonShade);
    k.Oval({0.24f, 0.6f}, {0.12f, 0.06f}, ribbonShade);
    k.Disc({0, 0.56f}, 0.11f, ribbonShade);
    k.Oval({-0.42f, -0.02f}, {0.1f, 0.2f}, k.Fixed(1, 1, 1, 0.22f));        // shine
}

void DrawChest(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color metal = k.Fixed(0.98f, 0.78f, 0.26f), metalShade = k.Fixed(0.78f, 0.56f, 0.14f);
    const Color gold = k.Fixed(1, 0.84f, 0.3f);
    FloorShadow(k, -0.84f, 0.82f);
    for (Vector2 at : {Vector2{-0.42f, 0.42f}, Vector2{-0.1f, 0.42f}, Vector2{0.22f, 0.42f}, Vector2{0.5f, 0.42f},
                       Vector2{0.06f, 0.56f}}) {  // coins over the rim
        k.Disc(at, 0.16f, gold);
        k.Ring(at, 0.1f, 0.03f, metalShade);
    }
    // The chest and lid come after the coins to hide their lower parts: the front coins reach down
    // to 0.26, the lid's front up to 0.34.
    k.Box({0, -0.34f}, {0.84f, 0.48f}, 0.1f, k.c());                          // chest
    k.Box({0, 0.2f}, {0.88f, 0.14f}, 0.08f, Shade(k.c(), 0.8f));              // the lid's front, thrown back
    // Centred on the lower edge of the lid's front, 0.2 - 0.14 = 0.06, to cover the join.
    k.Box({0, 0.06f}, {0.86f, 0.05f}, 0, metal);                              // the rim band
    for (float x : {-0.6f, 0.6f}) k.Box({x, -0.34f}, {0.07f, 0.48f}, 0, metal);  // side bands
    k.Box({0, -0.76f}, {0.84f, 0.05f}, 0, metalShade);                        // the foot band
    k.Box({0, -0.2f}, {0.16f, 0.2f}, 0.04f, metal);                           // lock plate and keyhole
    k.Disc({0, -0.16f}, 0.05f, k.Ink());
    k.Box({0, -0.26f}, {0.02f, 0.06f}, 0, k.Ink());
}

// A phone on its side with a video on its screen; `screen` is the screen's colour.
void Phone(Kit& k, Vector2 o, float scale, const Color& body, const Color& screen, const Color& play) {
    // Every size and inner offset is multiplied by `scale`, so the phone shrinks evenly about `o`.
    k.Box(o, {0.62f * scale, 0.92f * scale}, 0.14f * scale, body);
    k.Box({o.x, o.y + 0.04f * scale}, {0.5f * scale, 0.72f * scale}, 0.06f * scale, screen);
    k.Disc({o.x, o.y - 0.82f * scale}, 0.05f * scale, screen);
    const float s = 0.26f * scale;
    k.Poly({{o.x - s * 0.7f, o.y + 0.04f * scale + s}, {o.x + s, o.y + 0.04f * scale}, {o.x - s * 0.7f, o.y + 0.04f * scale - s}}, play);
}

void DrawAdsIcon(Painter& p, const Shape& base) {
    Kit k(p, base);
    k.Disc({0, 0}, 1, Lighten(k.c(), 0.82f));
    Phone(k, {0, 0}, 0.78f, Shade(k.c(), 0.7f), k.White(), k.c());
}

void DrawNoAdsIcon(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color sign = k.Fixed(0.86f, 0.2f, 0.22f);
    k.Disc({0, 0}, 1, Lighten(k.c(), 0.82f));
    Phone(k, {0, 0}, 0.62f, k.Fixed(0.42f, 0.42f, 0.5f), k.White(), k.Fixed(0.6f, 0.6f, 0.68f));
    k.Ring({0, 0}, 0.74f, 0.14f, sign);
    // The bar's ends lie about 0.71 from the centre, close to the ring's 0.74, so the two read as
    // one sign.
    k.Lines({{-0.5f, 0.5f}, {0.5f, -0.5f}}, 0.14f, sign);
}

// A switch: a pill track and a round knob; on, the knob sits right with a tick on it.
void DrawSwitch(Painter& p, const Shape& base, bool on) {
    Shape track = base;
    track.points.clear();
    track.kind = ShapeKind::Box;
    track.radius = std::min(base.halfSize.x, base.halfSize.y);
    // Only the colour turns grey; the image's alpha is kept so that a fading switch fades whole.
    if (!on) track.color = Color{0.62f, 0.62f, 0.68f, base.color.a};
    p.Draw(track);
    const float r = std::min(base.halfSize.x, base.halfSize.y) * 0.8f;
    // The knob sits concentric with the track's round end. With half sizes 60 by 30, r is 24 and x
    // is 30, leaving a gap of 6 all round. An image no wider than it is tall gives 0, so the knob
    // stays in the middle either way.
    const float x = (base.halfSize.x - r * 1.25f) * (on ? 1.f : -1.f);
    Shape knob = track;
    knob.kind = ShapeKind::Ellipse;
    knob.offset = {base.offset.x + x, base.offset.y};
    knob.halfSize = {r, r};
    knob.color = Color{1, 1, 1, base.color.a};
    p.Draw(knob);
    if (!on) return;
    Shape tick = knob;
    tick.kind = ShapeKind::Strokes;
    tick.stroke = r * 0.26f;
    // Strokes take point pairs, so the tick's low corner is given twice to join its two segments.
    tick.points = {{-r * 0.44f, 0}, {-r * 0.1f, -r * 0.36f}, {-r * 0.1f, -r * 0.36f}, {r * 0.46f, r * 0.36f}};
    tick.color = base.color;
    p.Draw(tick);
}
void DrawSwitchOn(Painter& p, const Shape& base) { DrawSwitch(p, base, true); }
void DrawSwitchOff(Painter& p, const Shape& base) { DrawSwitch(p, base, false); }

}  // namespace

// Built on the first call and kept for the program's life, so the reference stays valid. A new row
// is enough to register a figure; true in the last column lets it stretch with its image.
const std::vector<StoreFigure>& StoreFigureTable() {
    static const std::vector<StoreFigure> table = {
        {"package_gift", DrawGift, false},   {"package_chest", DrawChest, false}, {"icon_ads", DrawAdsIcon, false},
        {"icon_no_ads", DrawNoAdsIcon, false},
        {"Setting_SoundOn", DrawSwitchOn, true}, {"Setting_SoundOff", DrawSwitchOff, true},
        {"Setting_VibrationOn", DrawSwitchOn, true}, {"Setting_VibrationOff", DrawSwitchOff, true},
    };
    return table;
}
