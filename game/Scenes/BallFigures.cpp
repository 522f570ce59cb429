/*
 * Paints ball pictures layer by layer, back to front, so in each figure a later call covers what
 * an earlier one put down and the order of calls is part of the picture. The helpers at the top
 * only turn circles, slices, stars and ellipses into lists of points, which the figures hand to a
 * Kit built on the painter and the base shape. Coordinates are in ball units, about -1 to 1 around
 * the centre with y upwards, and the tones come mostly from base.color. No figure keeps state
 * between calls. BallFigureTable at the end is the way in: it pairs each sprite name with its
 * function.
 */
#include "Scenes/BallFigures.h"


#include <algorithm>
#include <cmath>
#include <vector>

#include "Scenes/FigureKit.h"

namespace {

using namespace engine;

using figure::Kit;
using figure::kPi;
using figure::Polar;
using figure::WithAlpha;

// The part of a circle between two heights.
std::vector<Vector2> CircleBand(Vector2 c, float r, float y0, float y1) {
    std::vector<Vector2> pts;
    // The heights are measured from c. Clamping keeps asin from returning NaN when a height lies
    // beyond the circle, so such a band ends at the pole; r must not be zero.
    const float a0 = std::asin(std::clamp(y0 / r, -1.f, 1.f)), a1 = std::asin(std::clamp(y1 / r, -1.f, 1.f));
    constexpr int n = 10;
    for (int i = 0; i <= n; ++i) pts.push_back(Polar(c, r, a0 + (a1 - a0) * i / n));
    // The left side runs downwards, from a1 back to a0, so that it carries on from where the right
    // side stopped. Run upwards, the outline would cross itself. The two joins are the flat edges
    // at y1 and y0.
    for (int i = 0; i <= n; ++i) pts.push_back(Polar(c, r, kPi - a1 + (a1 - a0) * i / n));
    return pts;
}

// A pie slice from angle a0 to a1.
std::vector<Vector2> Wedge(Vector2 c, float r, float a0, float a1) {
    // The centre comes first, then nine points along the rim, so filling the list closes both
    // straight sides at the centre.
    std::vector<Vector2> pts{c};
    constexpr int n = 8;
    for (int i = 0; i <= n; ++i) pts.push_back(Polar(c, r, a0 + (a1 - a0) * i / n));
    return pts;
}

// A regular polygon with `n` corners, the first at angle `a`.
std::vector<Vector2> Regular(Vector2 c, float r, int n, float a) {
    // r is the distance to the corners, not to the edges. The first corner is not repeated at the
    // end, so the result has exactly n points and can be indexed by corner.
    std::vector<Vector2> pts;
    for (int i = 0; i < n; ++i) pts.push_back(Polar(c, r, a + 2 * kPi * i / n));
    return pts;
}

// A star with `n` points between radii r0 (inner) and r1 (outer).
std::vector<Vector2> StarShape(Vector2 c, float r1, float r0, int n, float a = kPi / 2) {
    std::vector<Vector2> pts;
    // The outer radius comes first in the parameters. Even steps land on tips and odd ones on
    // notches, half a point's spacing apart: with n = 5 that is ten corners, 36 degrees from one
    // to the next.
    for (int i = 0; i < 2 * n; ++i) pts.push_back(Polar(c, i % 2 == 0 ? r1 : r0, a + kPi * i / n));
    return pts;
}

// An ellipse of radii (rx, ry) turned by `turn`, from angle a0 to a1 (open unless whole).
std::vector<Vector2> EllipseArc(Vector2 c, float rx, float ry, float turn, float a0, float a1, int n = 24) {
    std::vector<Vector2> pts;
    const float ct = std::cos(turn), st = std::sin(turn);
    for (int i = 0; i <= n; ++i) {
        // The angle is the ellipse's parameter before the turn, not the direction seen from c:
        // with radii 0.93 and 0.3, 45 degrees gives a point only about 18 degrees up. A whole
        // ellipse repeats its first point at the end.
        const float a = a0 + (a1 - a0) * i / n;
        const float x = std::cos(a) * rx, y = std::sin(a) * ry;
        pts.push_back({c.x + x * ct - y * st, c.y + x * st + y * ct});
    }
    return pts;
}

// Draws only the features, so the body must be painted first. The googly face returns early and
// shares nothing with the smiling one but the ink colour.
void Face(Kit& k, bool googly) {
    const Color ink = k.Ink();
    if (googly) {
        for (float x : {-0.3f, 0.3f}) {
            k.Disc({x, 0.2f}, 0.26f, k.White());
            // Both pupils are shifted the same way, so the eyes look in one direction. The shift
            // is about 0.085, and with the radius of 0.12 the pupil reaches 0.205, still inside
            // the white's 0.26.
            k.Disc({x + 0.06f, 0.14f}, 0.12f, ink);
        }
        k.Oval({0, -0.42f}, {0.16f, 0.13f}, Shade(k.c(), 0.35f));
        return;
    }
    k.Oval({-0.3f, 0.2f}, {0.09f, 0.14f}, ink);
    k.Oval({0.3f, 0.2f}, {0.09f, 0.14f}, ink);
    // The stretch from 1.15 to 1.85 pi is the bottom of the ellipse, so the line curves up at its
    // ends: the middle lies at y = -0.4 and the ends at about -0.23.
    k.Polyline(EllipseArc({0, -0.08f}, 0.4f, 0.32f, 0, kPi * 1.15f, kPi * 1.85f, 10), 0.1f, ink);
    // The cheeks are a fixed, partly transparent pink, so some of the ball's colour shows through.
    k.Oval({-0.56f, -0.16f}, {0.13f, 0.09f}, k.Fixed(1, 0.45f, 0.5f, 0.6f));
    k.Oval({0.56f, -0.16f}, {0.13f, 0.09f}, k.Fixed(1, 0.45f, 0.5f, 0.6f));
}

// The discs shrink while their centres move up and left, each staying inside the one before. The
// first step leaves a dark rim about 0.02 wide at the upper left and 0.14 at the lower right,
// which gives the ball its depth.
void DrawBallGlossy(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    // Candy-like: layered tones towards a bright top and a strong shine.
    k.Disc({0, 0}, 1, Shade(c, 0.55f));
    k.Disc({-0.04f, 0.04f}, 0.92f, c);
    k.Disc({-0.14f, 0.16f}, 0.66f, Lighten(c, 0.18f));
    k.Disc({-0.24f, 0.28f}, 0.38f, Lighten(c, 0.36f));
    k.Oval({-0.3f, 0.5f}, {0.34f, 0.17f}, WithAlpha(k.White(), 0.9f));
    k.Oval({0.46f, -0.5f}, {0.18f, 0.09f}, WithAlpha(k.White(), 0.45f));
}

void DrawBallStriped(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Color pale = Lighten(base.color, 0.85f);
    const Color dark = Shade(base.color, 0.6f);
    const Vector2 B = Kit::kBody;
    const float BR = Kit::kBodyR;
    k.Body(pale, 0.78f);
    // The band uses the body's own centre and radius, so its ends follow the curve of the ball.
    // Its half height of 0.42 leaves room for the disc of radius 0.3 on top.
    k.Poly(CircleBand(B, BR, -0.42f, 0.42f), c);
    k.Disc(B, 0.3f, k.White());
    k.Ring(B, 0.3f, 0.06f, dark);
    k.Gloss(0.6f);
}

void DrawBallDotted(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Color pale = Lighten(base.color, 0.85f);
    const Vector2 B = Kit::kBody;
    k.Body(c);
    // The dots are placed by hand as offsets from the body's centre. The farthest, at (-0.74,
    // -0.06), reaches about 0.87 from it with its radius, which is the figure to watch when moving
    // or enlarging dots.
    for (Vector2 d : {Vector2{0, 0}, Vector2{-0.5f, 0.3f}, Vector2{0.45f, 0.38f}, Vector2{-0.38f, -0.48f},
                      Vector2{0.44f, -0.42f}, Vector2{0, 0.66f}, Vector2{0, -0.7f}, Vector2{-0.74f, -0.06f},
                      Vector2{0.72f, -0.02f}})
        k.Disc({d.x + B.x, d.y + B.y}, 0.13f, pale);
    k.Gloss(0.5f);
}

void DrawBallRinged(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Color pale = Lighten(base.color, 0.85f);
    const Vector2 B = Kit::kBody;
    // A target: rings of the colour and white.
    k.Body(c);
    k.Ring(B, 0.72f, 0.14f, pale);
    k.Ring(B, 0.44f, 0.13f, pale);
    k.Disc(B, 0.16f, pale);
}

void DrawBallStar(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Vector2 B = Kit::kBody;
    k.Body(c);
    k.Poly(StarShape({B.x, B.y - 0.04f}, 0.66f, 0.3f, 5), Lighten(c, 0.9f));
    // The same star again, this time with a line width, to edge the filled one. Both calls need
    // the same shape values or the edge comes away from the fill.
    k.Poly(StarShape({B.x, B.y - 0.04f}, 0.66f, 0.3f, 5), Shade(c, 0.85f), 0.05f);
    k.Gloss(0.5f);
}

void DrawBallFaceted(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    // A cut gem: a hexagon in facets of three tones around a light table.
    const auto outer = Regular({0, 0}, 1, 6, kPi / 2);
    // Same corner count and start angle as the outer hexagon, so corner i of one faces corner i of
    // the other; the facets rely on that.
    const auto inner = Regular({0, 0.04f}, 0.46f, 6, kPi / 2);
    k.Poly(outer, Shade(c, 0.62f));
    // The tones go anticlockwise from the top corner, so the lightest facet is at the upper left
    // and the darkest at the lower right, as if lit from the upper left.
    const Color tones[6] = {Lighten(c, 0.3f), c, Shade(c, 0.78f), Shade(c, 0.7f), c, Lighten(c, 0.15f)};
    for (int i = 0; i < 6; ++i) {
        // Wraps round so that the last facet joins corner 5 to corner 0. Scaling the outer corners
        // by 0.9 leaves the dark hexagon showing as a rim.
        const int j = (i + 1) % 6;
        const Vector2 a = outer[static_cast<size_t>(i)], b = outer[static_cast<size_t>(j)];
        k.Poly({{a.x * 0.9f, a.y * 0.9f}, {b.x * 0.9f, b.y * 0.9f}, inner[static_cast<size_t>(j)], inner[static_cast<size_t>(i)]}, tones[i]);
    }
    k.Poly(inner, Lighten(c, 0.45f));
    k.Poly({{-0.2f, 0.38f}, {0.04f, 0.44f}, {-0.24f, 0.16f}}, WithAlpha(k.White(), 0.8f));
}

void DrawBallPlanet(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const float turn = -0.36f;
    const Color ringCol = Lighten(c, 0.6f);
    // The ring is drawn in two halves around the globe. This upper half goes first and in a darker
    // tone, so the globe hides its middle and it seems to pass behind.
    k.Polyline(EllipseArc({0, 0}, 0.93f, 0.3f, turn, 0, kPi), 0.13f, Shade(ringCol, 0.78f));
    k.Disc({0, 0}, 0.76f, Shade(c, 0.7f));
    k.Disc({-0.04f, 0.04f}, 0.69f, c);
    // The bands repeat the centre and radius of the coloured disc, so they end exactly at its
    // edge; change all three together.
    k.Poly(CircleBand({-0.04f, 0.04f}, 0.69f, 0.12f, 0.28f), Shade(c, 0.84f));
    k.Poly(CircleBand({-0.04f, 0.04f}, 0.69f, -0.36f, -0.22f), Shade(c, 0.84f));
    // The lower half comes after the globe and so crosses in front. It uses the same radii and
    // turn as the upper half, which makes the ends meet at both sides.
    k.Polyline(EllipseArc({0, 0}, 0.93f, 0.3f, turn, kPi, 2 * kPi), 0.13f, ringCol);
    k.Oval({-0.28f, 0.4f}, {0.18f, 0.1f}, WithAlpha(k.White(), 0.6f));
}

void DrawBallFruit(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    k.Disc({0, -0.08f}, 0.9f, Shade(c, 0.68f));
    k.Disc({-0.05f, -0.04f}, 0.82f, c);
    k.Oval({0, 0.66f}, {0.22f, 0.1f}, Shade(c, 0.5f));  // the dimple
    // The stalk starts inside the dimple and is drawn over it, so it seems to grow out of the
    // fruit. Stalk and leaf keep their own colours whatever the ball's colour is.
    k.Lines({{0, 0.64f}, {0.12f, 0.96f}}, 0.1f, k.Fixed(0.42f, 0.26f, 0.14f));
    k.Poly({{0.12f, 0.82f}, {0.4f, 1.0f}, {0.72f, 0.9f}, {0.46f, 0.72f}}, k.Fixed(0.28f, 0.7f, 0.26f));
    k.Oval({-0.38f, 0.24f}, {0.16f, 0.22f}, WithAlpha(k.White(), 0.55f));
}

void DrawBallSmile(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    k.Body(c);
    // The table holds plain function pointers with no room for an extra argument, so the choice of
    // face is fixed here and in DrawBallGoogly.
    Face(k, false);
}

void DrawBallGoogly(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    k.Body(c);
    Face(k, true);
}

void DrawBallMetal(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    // Chrome: the colour dulled towards steel, a bright band and a hard shine.
    const Color steel = Color::Lerp(c, k.Fixed(0.78f, 0.8f, 0.84f), 0.35f);
    k.Disc({0, 0}, 1, Shade(steel, 0.42f));
    k.Disc({0, 0}, 0.9f, Shade(steel, 0.8f));
    // The upper height equals the radius, so both sides meet at the top and the band becomes a
    // cap. It must precede the bright band, which lies within it.
    k.Poly(CircleBand({0, 0}, 0.9f, 0.06f, 0.9f), steel);
    k.Poly(CircleBand({0, 0}, 0.9f, 0.22f, 0.46f), Lighten(steel, 0.6f));
    k.Poly(CircleBand({0, 0}, 0.9f, -0.62f, -0.4f), Shade(steel, 0.62f));
    k.Ring({0, 0}, 0.98f, 0.08f, Lighten(steel, 0.35f));
    k.Poly({{-0.5f, 0.62f}, {-0.32f, 0.74f}, {0.1f, 0.7f}, {-0.36f, 0.56f}}, WithAlpha(k.White(), 0.9f));
}

void DrawBallGlass(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    // There is no opaque body, so whatever is behind the ball shows through. Layers add up: with
    // ordinary blending, the 0.85 core over this 0.35 disc covers about 90 percent.
    k.Disc({0, 0}, 1, WithAlpha(c, 0.35f));
    k.Ring({0, 0}, 1, 0.1f, Shade(c, 0.85f));
    k.Disc({0.08f, -0.1f}, 0.42f, WithAlpha(c, 0.85f));
    k.Disc({0.08f, -0.1f}, 0.2f, WithAlpha(Lighten(c, 0.5f), 0.9f));
    // Equal radii make this an arc of a circle, from about 104 to 166 degrees, the upper left. The
    // fainter one below answers it at the lower right.
    k.Polyline(EllipseArc({0, 0}, 0.74f, 0.74f, 0, kPi * 0.58f, kPi * 0.92f, 8), 0.12f, WithAlpha(k.White(), 0.9f));
    k.Polyline(EllipseArc({0, 0}, 0.74f, 0.74f, 0, kPi * 1.6f, kPi * 1.8f, 6), 0.07f, WithAlpha(k.White(), 0.5f));
}

void DrawBallSwirl(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Vector2 B = Kit::kBody;
    const float BR = Kit::kBodyR;
    // A lollipop: arms of the colour winding round a white ball.
    k.Body(k.Fixed(0.98f, 0.97f, 0.95f), 0.82f);
    // Each arm is one closed outline: out along one edge, then back along the other. Both edges
    // turn by 2.4 radians on the way out, which gives the winding.
    for (int arm = 0; arm < 5; ++arm) {
        std::vector<Vector2> pts;
        const float a0 = arm * 2 * kPi / 5;
        constexpr int n = 8;
        for (int i = 0; i <= n; ++i) {
            // The cast matters, since i / n on whole numbers would be 0 until the last step. The
            // edges lie 0.34 * t either side of the middle line, so an arm starts as a point and
            // is 0.68 radians wide at the rim, about 39 of the 72 degrees each arm has.
            const float t = static_cast<float>(i) / n, r = 0.05f + t * (BR - 0.07f);
            pts.push_back(Polar(B, r, a0 + t * 2.4f - 0.34f * t));
        }
        // Counts down so the outline continues from the rim back to the start; counting up would
        // make it cross itself.
        for (int i = n; i >= 0; --i) {
            const float t = static_cast<float>(i) / n, r = 0.05f + t * (BR - 0.07f);
            pts.push_back(Polar(B, r, a0 + t * 2.4f + 0.34f * t));
        }
        k.Poly(pts, c);
    }
    k.Gloss(0.7f);
}

void DrawBallHeart(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Color pale = Lighten(base.color, 0.85f);
    const Vector2 B = Kit::kBody;
    k.Body(c);
    k.Heart({B.x, B.y - 0.04f}, {0.52f, 0.5f}, pale);
    k.Gloss(0.45f);
}

void DrawBallFlower(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    // All dark petals go down before any coloured one. Neighbours are 0.56 apart and 0.44 in
    // radius, so they overlap, and in a single loop a dark petal would cover part of the coloured
    // one before it.
    for (int i = 0; i < 6; ++i) {
        const Vector2 o = Polar({0, 0}, 0.56f, kPi / 2 + i * kPi / 3);
        k.Disc(o, 0.44f, Shade(c, 0.75f));
    }
    for (int i = 0; i < 6; ++i) {
        const Vector2 o = Polar({0, 0}, 0.55f, kPi / 2 + i * kPi / 3);
        k.Disc({o.x - 0.02f, o.y + 0.02f}, 0.38f, c);
    }
    // The petals reach to within 0.17 of the centre, so this disc of 0.36 hides where they run
    // together.
    k.Disc({0, 0}, 0.36f, k.Fixed(1, 0.86f, 0.3f));
    k.Ring({0, 0}, 0.36f, 0.07f, k.Fixed(0.9f, 0.6f, 0.15f));
}

void DrawBallDonut(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    // Built from rings rather than discs, so the hole stays unpainted and the background shows
    // through it.
    k.Ring({0, 0}, 1, 0.62f, k.Fixed(0.82f, 0.58f, 0.32f));
    k.Ring({0, 0.02f}, 0.9f, 0.46f, c);
    const Color sprinkles[3] = {k.White(), k.Fixed(1, 0.9f, 0.3f), k.Fixed(0.35f, 0.8f, 1)};
    for (int i = 0; i < 9; ++i) {
        const float a = i * 2 * kPi / 9 + 0.3f;
        const Vector2 o = Polar({0, 0.02f}, 0.66f, a);
        // Half of a sprinkle, added to and taken from its middle to give a length of 0.16. Turning
        // by 2.3 times the position angle makes the tilts look scattered, yet they are the same on
        // every draw.
        const Vector2 d = Polar({0, 0}, 0.08f, a * 2.3f);
        k.Lines({{o.x - d.x, o.y - d.y}, {o.x + d.x, o.y + d.y}}, 0.07f, sprinkles[i % 3]);
    }
}

void DrawBallMoon(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Color pale = Lighten(base.color, 0.85f);
    k.Body(Shade(c, 0.55f), 0.7f);
    k.Disc({-0.12f, 0.04f}, 0.6f, pale);
    // The crescent is what this disc leaves of the pale one. Its tone must match the one given to
    // the body, or the covering disc shows up as a shape of its own.
    k.Disc({0.12f, 0.2f}, 0.52f, Shade(c, 0.55f));
    for (Vector2 s : {Vector2{0.46f, -0.36f}, Vector2{0.5f, 0.5f}, Vector2{0.08f, -0.62f}})
        k.Poly(StarShape(s, 0.13f, 0.05f, 4), k.White());
}

void DrawBallSun(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    // The notches lie at 0.7, the radius of the disc drawn next, so only the twelve rays stand out
    // and no gap opens between them and the disc.
    k.Poly(StarShape({0, 0}, 1, 0.7f, 12), Lighten(c, 0.35f));
    k.Disc({0, 0}, 0.7f, Shade(c, 0.8f));
    k.Disc({-0.03f, 0.03f}, 0.63f, c);
    k.Disc({-0.12f, 0.14f}, 0.36f, Lighten(c, 0.3f));
}

void DrawBallCat(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Color fur = c, inner = Lighten(c, 0.5f);
    // The ears go before the head, whose oval covers their lower corners. Those corners lie only
    // just inside it, so moving an ear outwards or shrinking the head would show them.
    k.Poly({{-0.84f, 0.1f}, {-0.7f, 0.98f}, {-0.2f, 0.6f}}, Shade(fur, 0.8f));
    k.Poly({{0.84f, 0.1f}, {0.7f, 0.98f}, {0.2f, 0.6f}}, Shade(fur, 0.8f));
    k.Poly({{-0.66f, 0.4f}, {-0.62f, 0.78f}, {-0.36f, 0.56f}}, inner);
    k.Poly({{0.66f, 0.4f}, {0.62f, 0.78f}, {0.36f, 0.56f}}, inner);
    k.Oval({0, -0.14f}, {0.88f, 0.84f}, Shade(fur, 0.78f));
    k.Oval({-0.03f, -0.1f}, {0.8f, 0.76f}, fur);
    k.Oval({0, -0.42f}, {0.38f, 0.26f}, Lighten(c, 0.7f));
    k.Oval({-0.32f, 0.02f}, {0.1f, 0.13f}, k.Ink());
    k.Oval({0.32f, 0.02f}, {0.1f, 0.13f}, k.Ink());
    k.Poly({{-0.09f, -0.26f}, {0.09f, -0.26f}, {0, -0.36f}}, k.Fixed(0.95f, 0.45f, 0.55f));
    // The points are taken in pairs, each pair one whisker: two on the left, then two on the
    // right.
    k.Lines({{-0.2f, -0.4f}, {-0.72f, -0.32f}, {-0.2f, -0.46f}, {-0.7f, -0.52f},
             {0.2f, -0.4f}, {0.72f, -0.32f}, {0.2f, -0.46f}, {0.7f, -0.52f}}, 0.035f, Shade(c, 0.4f));
}

void DrawBallBeach(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Vector2 B = Kit::kBody;
    const float BR = Kit::kBodyR;
    k.Body(k.Fixed(0.97f, 0.97f, 0.96f), 0.8f);
    // Steps by two, so three of the six 60-degree slices are coloured and the pale body shows in
    // the others. The small disc afterwards hides the tips meeting in the middle.
    for (int i = 0; i < 6; i += 2)
        k.Poly(Wedge(B, BR, kPi / 2 + i * kPi / 3, kPi / 2 + (i + 1) * kPi / 3), c);
    k.Disc(B, 0.16f, Shade(c, 0.8f));
    k.Gloss(0.55f);
}

void DrawBallButton(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Color pale = Lighten(base.color, 0.85f);
    const Vector2 B = Kit::kBody;
    k.Body(c, 0.62f);
    k.Ring(B, 0.66f, 0.07f, Shade(c, 0.7f));
    for (Vector2 h : {Vector2{-0.18f, 0.18f}, Vector2{0.18f, 0.18f}, Vector2{-0.18f, -0.18f}, Vector2{0.18f, -0.18f}})
        k.Disc({B.x + h.x, B.y + h.y}, 0.1f, Shade(c, 0.45f));
    // Two pairs of points running from hole to opposite hole, so the thread forms a cross. It
    // comes after the holes to lie over them.
    k.Lines({{B.x - 0.18f, B.y + 0.18f}, {B.x + 0.18f, B.y - 0.18f}, {B.x + 0.18f, B.y + 0.18f}, {B.x - 0.18f, B.y - 0.18f}},
            0.06f, pale);
}

void DrawBallEye(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Vector2 B = Kit::kBody;
    const float BR = Kit::kBodyR;
    k.Disc({0, 0}, 1, Shade(c, 0.7f));
    k.Disc(B, BR, k.Fixed(0.97f, 0.97f, 0.98f));
    // Rim, iris and pupil share one centre, slightly off the middle of the ball, and have to move
    // together. The highlight comes last because it overlaps the edge of the pupil.
    k.Disc({0.04f, -0.02f}, 0.5f, Shade(c, 0.8f));
    k.Disc({0.04f, -0.02f}, 0.44f, c);
    k.Disc({0.04f, -0.02f}, 0.2f, k.Ink());
    k.Disc({-0.1f, 0.14f}, 0.09f, k.White());
}

void DrawBallDice(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    k.Box({0, 0}, {0.94f, 0.94f}, 0.3f, Shade(c, 0.7f));
    k.Box({-0.04f, 0.04f}, {0.86f, 0.86f}, 0.26f, c);
    // Five pips, shifted by the same (-0.04, 0.04) as the upper box so that they stay centred on
    // its face rather than on the darker box beneath.
    for (Vector2 d : {Vector2{0, 0}, Vector2{-0.44f, 0.44f}, Vector2{0.44f, 0.44f}, Vector2{-0.44f, -0.44f},
                      Vector2{0.44f, -0.44f}})
        k.Disc({d.x - 0.04f, d.y + 0.04f}, 0.15f, k.White());
}

void DrawBallBubble(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    // Very faint, so the background stays visible; the outline and small rings carry most of the
    // colour.
    k.Disc({0, 0}, 1, WithAlpha(Lighten(c, 0.3f), 0.22f));
    k.Ring({0, 0}, 1, 0.08f, WithAlpha(c, 0.95f));
    k.Polyline(EllipseArc({0, 0}, 0.76f, 0.76f, 0, kPi * 0.55f, kPi * 0.95f, 8), 0.13f, WithAlpha(k.White(), 0.9f));
    k.Ring({0.28f, -0.22f}, 0.2f, 0.06f, WithAlpha(c, 0.9f));
    k.Ring({-0.22f, -0.5f}, 0.12f, 0.05f, WithAlpha(c, 0.9f));
    k.Ring({0.46f, 0.3f}, 0.1f, 0.05f, WithAlpha(c, 0.9f));
}

void DrawBallChecker(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Color pale = Lighten(base.color, 0.85f);
    const Vector2 B = Kit::kBody;
    const float BR = Kit::kBodyR;
    k.Body(c);
    const float cell = 0.36f;
    for (int y = -2; y < 2; ++y)
        for (int x = -2; x < 2; ++x) {
            // Keeps every other cell of a 4 by 4 grid. The bit test also works for negative sums:
            // -3 & 1 is 1, so the pattern runs on unbroken across the centre.
            if (((x + y) & 1) == 0) continue;
            const Vector2 o{B.x + (x + 0.5f) * cell, B.y + (y + 0.5f) * cell};
            // Distance from the body's centre to the cell's farthest corner. Cells are dropped
            // whole, not cut to the circle: an edge cell reaches about 0.8 and a corner cell about
            // 1.02, to be compared with the body's radius plus a small allowance.
            const float far = std::hypot(std::fabs(o.x - B.x) + cell / 2, std::fabs(o.y - B.y) + cell / 2);
            if (far > BR + 0.02f) continue;
            k.Box(o, {cell / 2, cell / 2}, 0.02f, pale);
        }
    k.Ring(B, BR, 0.1f, Shade(c, 0.8f));
    k.Gloss(0.45f);
}

void DrawBallPumpkin(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    // Outer lobes first, middle lobe last. The lighter side ovals cross the centre line by 0.1,
    // which the middle lobe covers, and the darker oval under each lighter one remains as a
    // groove.
    k.Oval({-0.4f, -0.1f}, {0.54f, 0.78f}, Shade(c, 0.72f));
    k.Oval({0.4f, -0.1f}, {0.54f, 0.78f}, Shade(c, 0.72f));
    k.Oval({-0.36f, -0.08f}, {0.46f, 0.72f}, Shade(c, 0.88f));
    k.Oval({0.36f, -0.08f}, {0.46f, 0.72f}, Shade(c, 0.88f));
    k.Oval({0, -0.1f}, {0.42f, 0.82f}, Shade(c, 0.72f));
    k.Oval({-0.02f, -0.08f}, {0.34f, 0.76f}, c);
    k.Box({0.02f, 0.78f}, {0.09f, 0.18f}, 0.05f, k.Fixed(0.3f, 0.55f, 0.22f));
    k.Polyline({{0.1f, 0.72f}, {0.34f, 0.84f}, {0.4f, 0.66f}}, 0.06f, k.Fixed(0.3f, 0.55f, 0.22f));
}

void DrawBallSnow(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Vector2 B = Kit::kBody;
    k.Body(c);
    std::vector<Vector2> arms;
    for (int i = 0; i < 6; ++i) {
        const float a = kPi / 2 + i * kPi / 3;
        const Vector2 tip = Polar(B, 0.68f, a), mid = Polar(B, 0.42f, a);
        // Three segments per arm, given as pairs: centre to tip, then two twigs from the same
        // point. That is why mid appears twice.
        arms.insert(arms.end(), {B, tip, mid, Polar(mid, 0.2f, a + 0.8f), mid, Polar(mid, 0.2f, a - 0.8f)});
    }
    k.Lines(arms, 0.09f, Lighten(c, 0.92f));
}

void DrawBallBolt(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    k.Body(Shade(c, 0.82f), 0.66f);
    k.Poly({{0.14f, 0.82f}, {-0.4f, -0.04f}, {-0.04f, -0.04f}, {-0.2f, -0.8f}, {0.42f, 0.12f}, {0.06f, 0.12f}},
           k.Fixed(1, 0.95f, 0.55f));
    // The outline repeats the corner list of the fill above, so a change to one must be made in
    // both.
    k.Poly({{0.14f, 0.82f}, {-0.4f, -0.04f}, {-0.04f, -0.04f}, {-0.2f, -0.8f}, {0.42f, 0.12f}, {0.06f, 0.12f}},
           Shade(c, 0.5f), 0.05f);
}

void DrawBallHex(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Vector2 B = Kit::kBody;
    const float BR = Kit::kBodyR;
    // Honeycomb cells.
    k.Body(c);
    const float h = 0.3f;
    std::vector<Vector2> centres{B};
    // The cells have a corner at angle 0, so their flat sides face 30 degrees and every 60 after
    // that, where the neighbours go. Sides touch at 0.3 times the square root of 3, about 0.520;
    // 1.74 gives 0.522, so cells barely part.
    for (int i = 0; i < 6; ++i) centres.push_back(Polar(B, h * 1.74f, i * kPi / 3 + kPi / 6));
    for (const Vector2& o : centres) k.Poly(Regular(o, h, 6, 0), Lighten(c, 0.3f));
    // A second pass, so that no cell's fill can cover the outline of its neighbour.
    for (const Vector2& o : centres) k.Poly(Regular(o, h, 6, 0), Shade(c, 0.62f), 0.06f);
    k.Ring(B, BR, 0.1f, Shade(c, 0.78f));
}

void DrawBallSoccer(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    const Vector2 B = Kit::kBody;
    // Patches: one in the middle, five around it running off the edge, joined by seams.
    k.Body(k.Fixed(0.96f, 0.96f, 0.97f), 0.7f);
    std::vector<Vector2> seams;
    for (int i = 0; i < 5; ++i) {
        const float a = kPi / 2 + i * 2 * kPi / 5;
        // Each seam starts at a corner of the middle patch, which has the same radius of 0.28 and
        // the same start angle, and runs straight outwards.
        seams.insert(seams.end(), {Polar(B, 0.28f, a), Polar(B, 0.5f, a)});
        // The outer patches sit halfway between two seams, 36 degrees on. Each points a corner
        // outwards, reaching 0.72 + 0.24 = 0.96, where the grey ring drawn later covers the edge.
        const Vector2 o = Polar(B, 0.72f, a + kPi / 5);
        k.Poly(Regular(o, 0.24f, 5, a + kPi / 5), c);
    }
    k.Poly(Regular(B, 0.28f, 5, kPi / 2), c);
    k.Lines(seams, 0.05f, Shade(c, 0.6f));
    k.Ring({0, 0}, 1, 0.12f, k.Fixed(0.6f, 0.6f, 0.64f));
    k.Gloss(0.4f);
}

void DrawBallFootball(Painter& p, const Shape& base) {
    Kit k(p, base);
    const Color c = base.color;
    // An oval ball on the slant, with white end stripes and laces.
    const float turn = 0.6f;
    k.Poly(EllipseArc({0, 0}, 1.0f, 0.62f, turn, 0, 2 * kPi, 32), Shade(c, 0.62f));
    k.Poly(EllipseArc({-0.03f, 0.03f}, 0.92f, 0.55f, turn, 0, 2 * kPi, 32), c);
    const float ct = std::cos(turn), st = std::sin(turn);
    // Turns a point given along the ball's own axes by the same angle as the ellipses, so stripes
    // and laces can be written as if the ball lay flat. For example, (0.56, 0.4) lands at about
    // (0.24, 0.65).
    auto at = [&](float x, float y) { return Vector2{x * ct - y * st, x * st + y * ct}; };
    k.Lines({at(-0.56f, -0.4f), at(-0.56f, 0.4f), at(0.56f, -0.4f), at(0.56f, 0.4f)}, 0.08f, k.White());
    k.Lines({at(-0.3f, 0.08f), at(0.3f, 0.08f)}, 0.06f, k.White());
    k.Lines({at(-0.2f, 0.0f), at(-0.2f, 0.18f), at(0, 0.0f), at(0, 0.18f), at(0.2f, 0.0f), at(0.2f, 0.18f)}, 0.06f, k.White());
    k.Oval({-0.3f, 0.36f}, {0.14f, 0.08f}, WithAlpha(k.White(), 0.5f));
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid and later
// calls cost nothing. A new figure needs both its function and a row here, as nothing else in the
// code above refers to the functions.
const std::vector<BallFigure>& BallFigureTable() {
    static const std::vector<BallFigure> table = {
        {"ball_glossy", DrawBallGlossy},
        {"ball_striped", DrawBallStriped},
        {"ball_dotted", DrawBallDotted},
        {"ball_ringed", DrawBallRinged},
        {"ball_star", DrawBallStar},
        {"ball_faceted", DrawBallFaceted},
        {"ball_planet", DrawBallPlanet},
        {"ball_fruit", DrawBallFruit},
        {"ball_smile", DrawBallSmile},
        {"ball_googly", DrawBallGoogly},
        {"ball_metal", DrawBallMetal},
        {"ball_glass", DrawBallGlass},
        {"ball_swirl", DrawBallSwirl},
        {"ball_heart", DrawBallHeart},
        {"ball_flower", DrawBallFlower},
        {"ball_donut", DrawBallDonut},
        {"ball_moon", DrawBallMoon},
        {"ball_sun", DrawBallSun},
        {"ball_cat", DrawBallCat},
        {"ball_beach", DrawBallBeach},
        {"ball_button", DrawBallButton},
        {"ball_eye", DrawBallEye},
        {"ball_dice", DrawBallDice},
        {"ball_bubble", DrawBallBubble},
        {"ball_checker", DrawBallChecker},
        {"ball_pumpkin", DrawBallPumpkin},
        {"ball_snow", DrawBallSnow},
        {"ball_bolt", DrawBallBolt},
        {"ball_hex", DrawBallHex},
        {"ball_soccer", DrawBallSoccer},
        {"ball_football", DrawBallFootball},
    };
    return table;
}
