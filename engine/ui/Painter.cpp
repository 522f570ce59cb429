/*
 * Turns shapes, shaded shapes, rectangles and glyphs into blended pixels. An Evaluator gives the
 * signed distance of a pixel from a shape, Raster picks the quickest walker for that shape, and
 * the walker writes coverage through a sink, either Ink (colour into the target) or CoverageSink
 * (bytes into a stored picture). Smaller shapes without a fill mask go through a cache of such
 * pictures and are then coloured by BlitCoverage, the routine glyphs use too. While a recorder is
 * set, the drawing calls fold their arguments into the signature and return before any pixel is
 * touched. The cache is one static object shared by all painters and has no lock, so drawing must
 * stay on one thread at a time.
 */
#include "engine/ui/Painter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace engine {

Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
// Each channel closes the share t of its gap to 1, so 0.2 at t = 0.5 becomes 0.6. Neither helper
// clamps: a factor outside 0..1 can carry channels out of range.
Color Lighten(const Color& c, float t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }

namespace {

constexpr float kPi = 3.14159265358979f;


// Source-over of one colour at a weight of a256 / 256: red and blue are blended as one pair of
// 16-bit lanes, alpha and green as another (the source's alpha counting as full), two
// multiplications per pixel and no division; an opaque destination stays exactly opaque.
inline uint32_t BlendPixel(uint32_t d, uint32_t srcRBw, uint32_t srcAGw, uint32_t ia) {
    // The two weights add up to 256, so a lane holds at most 255 * 256 = 65280 and cannot carry
    // into its neighbour. Alpha and green were shifted down before the multiplication, so their
    // product already sits in the right bytes and needs no shift back.
    uint32_t rb = (((d & 0xFF00FFu) * ia + srcRBw) >> 8) & 0xFF00FFu;
    uint32_t ag = (((d >> 8) & 0xFF00FFu) * ia + srcAGw) & 0xFF00FF00u;
    return rb | ag;
}

// A colour prepared once for many pixels. It is quantised at full alpha and the alpha kept apart,
// because coverage scales the alpha anew for each pixel or span.
struct Ink {
    using Pixel = uint32_t;
    uint32_t rb, ag, opaque;
    float alpha;
    explicit Ink(const Color& c) {
        Rgba8 q = Rgba8::FromColor(Color{c.r, c.g, c.b, 1});
        rb = uint32_t(q.r) | (uint32_t(q.b) << 16);
        ag = uint32_t(q.g) | (255u << 16);
        opaque = rb | (uint32_t(q.g) << 8) | 0xFF000000u;
        alpha = Mathf::Clamp01(c.a);
    }
    // Blends at a weight of a256 / 256 (1..255).
    void Blend(uint32_t& d, uint32_t a256) const { d = BlendPixel(d, rb * a256, ag * a256, 256 - a256); }
    void Put(uint32_t& d, float coverage) const {
        float a = alpha * coverage;
        // The two cut-offs keep the weight for Blend within 1..255: just above 0.002 it rounds to
        // 1, and just below 0.998 it rounds to 255.
        if (a <= 0.002f) return;
        if (a >= 0.998f) {
            d = opaque;
            return;
        }
        Blend(d, static_cast<uint32_t>(a * 256.f + 0.5f));
    }
    // Works out the weight and the weighted source lanes once for the whole run. There is no
    // bounds check, so callers must have cut the run to the row beforehand.
    void Span(uint32_t* p, int n, float coverage) const {
        float a = alpha * coverage;
        if (a <= 0.002f || n <= 0) return;
        if (a >= 0.998f) {
            std::fill(p, p + n, opaque);
            return;
        }
        const uint32_t a256 = static_cast<uint32_t>(a * 256.f + 0.5f);
        const uint32_t srb = rb * a256, sag = ag * a256, ia = 256 - a256;
        for (int i = 0; i < n; ++i) p[i] = BlendPixel(p[i], srb, sag, ia);
    }
};

// Writes coverage (0..255) instead of colour: for shapes kept as masks.
struct CoverageSink {
    using Pixel = uint8_t;
    // Overwrites instead of adding up, which is right only because the walkers visit a pixel at
    // most once per shape.
    void Put(uint8_t& d, float coverage) const { d = static_cast<uint8_t>(Mathf::Clamp01(coverage) * 255.f + 0.5f); }
    void Span(uint8_t* p, int n, float coverage) const {
        if (n > 0) std::memset(p, static_cast<uint8_t>(Mathf::Clamp01(coverage) * 255.f + 0.5f), static_cast<size_t>(n));
    }
};

inline float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// Works in one quadrant by symmetry, on a box shrunk by r and then grown back, which rounds the
// corners. The radius is limited to the shorter half side. With b = (10, 5), r = 2 and p = (12,
// 0), qx is 4 and qy is -3, giving 4 + 0 - 2 = 2 pixels outside.
float SdBox(Vector2 p, Vector2 b, float r) {
    r = std::min(r, std::min(b.x, b.y));
    float qx = std::fabs(p.x) - b.x + r, qy = std::fabs(p.y) - b.y + r;
    return Len(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

float SdEllipse(Vector2 p, Vector2 ab) {
    // A flat ellipse counts as infinitely far away, which also keeps the divisions below from
    // meeting a zero axis.
    if (ab.x <= 0 || ab.y <= 0) return 1e9f;
    if (std::fabs(ab.x - ab.y) < 1e-3f) return Len(p.x, p.y) - ab.x;
    // Gradient-normalised approximation, exact on the axes and good near the outline.
    float k0 = Len(p.x / ab.x, p.y / ab.y);
    float k1 = Len(p.x / (ab.x * ab.x), p.y / (ab.y * ab.y));
    // Near the centre k0 and k1 both go to zero, so the quotient is replaced by the depth at the
    // centre, the shorter half axis.
    if (k1 < 1e-6f) return -std::min(ab.x, ab.y);
    return k0 * (k0 - 1.f) / k1;
}

// Clamping the projection h to the segment makes the ends round. When a and b coincide, h is 0 and
// the result is the distance to that point.
float SdSegment(Vector2 p, Vector2 a, Vector2 b) {
    float pax = p.x - a.x, pay = p.y - a.y, bax = b.x - a.x, bay = b.y - a.y;
    float dd = bax * bax + bay * bay;
    float h = dd > 0 ? Mathf::Clamp01((pax * bax + pay * bay) / dd) : 0;
    return Len(pax - bax * h, pay - bay * h);
}

// Keeps the smallest squared distance to any edge and takes one root at the end. The sign flips at
// each edge crossed by a sideways ray from p, so the direction of the points does not matter and
// doubly overlapped areas count as outside.
float SdPolygon(Vector2 p, const std::vector<Vector2>& v) {
    const size_t n = v.size();
    if (n < 3) return 1e9f;
    float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    float s = 1;
    // j trails i by one and starts at the last point, so the closing edge is included without
    // repeating the first point.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        float wx = p.x - v[i].x, wy = p.y - v[i].y;
        float dd = ex * ex + ey * ey;
        float h = dd > 0 ? Mathf::Clamp01((wx * ex + wy * ey) / dd) : 0;
        float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        // One end is compared with >= and the other with <, so a vertex exactly at the height of p
        // is counted for one of its two edges and not for both.
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A heart filling a box of half size b, point downwards.
float SdHeart(Vector2 p, Vector2 b) {
    // Unit heart: tip at the origin, 1.21 wide and 1.10 high; scaled into the box.
    float s = std::min(b.x / 0.604f, b.y / 0.552f);
    // The heart is mirrored about x = 0, so only its right half is computed. Adding 0.552 moves
    // the box centre to the middle of the unit heart: with s = 100, p.y = -55.2 gives y = 0, the
    // tip.
    float x = std::fabs(p.x) / s, y = p.y / s + 0.552f;
    float d;
    // Above this diagonal the outline is the round lobe, a circle about (0.25, 0.75). Below it,
    // the nearest of the notch at (0, 1) and the straight side x = y counts, negative where x < y.
    if (y + x > 1.0f) {
        d = Len(x - 0.25f, y - 0.75f) - std::sqrt(2.f) / 4.f;
    } else {
        float a = Len(x, y - 1.0f);
        float m = 0.5f * std::max(x + y, 0.f);
        float c = Len(x - m, y - m);
        d = std::min(a, c) * ((x - y < 0) ? -1.f : 1.f);
    }
    // Distances were taken in unit size, and the walkers need pixels.
    return d * s;
}

// Compares the length of p with an outer radius that swings between r - depth and r as the angle
// turns. This is a difference along the radius, so beside a tooth's flank it can be larger than
// the true distance.
float SdGear(Vector2 p, Vector2 b, float depth, int teeth) {
    float r = std::min(b.x, b.y);
    float ang = std::atan2(p.y, p.x);
    float len = Len(p.x, p.y);
    // Teeth as a square-ish wave on the radius.
    float wave = std::cos(ang * teeth);
    // The wave is cut to a plateau: 0.2 and above is full tooth, -0.2 and below is gap, and the
    // range between forms the sloped flank.
    float tooth = Mathf::Clamp01((wave + 0.2f) * 2.5f);
    float outer = r - depth + depth * tooth;
    return len - outer;
}

// Measures one shape with the sine and cosine of its rotation worked out beforehand by the caller.
// It holds a reference, so the shape must outlive it.
struct Evaluator {
    const Shape& s;
    float cosr, sinr;
    float Distance(Vector2 local) const {
        Vector2 p{local.x - s.offset.x, local.y - s.offset.y};
        float d;
        switch (s.kind) {
            case ShapeKind::Box: {
                float r = s.radius;
                // Picks the corner by quadrant in the order of Shape::corners, with y up: top-left
                // 0, top-right 1, bottom-right 2, bottom-left 3.
                int q = p.x >= 0 ? (p.y >= 0 ? 1 : 2) : (p.y >= 0 ? 0 : 3);
                if (s.corners[q] >= 0) r = s.corners[q];
                d = SdBox(p, s.halfSize, r);
                break;
            }
            case ShapeKind::Ellipse: d = SdEllipse(p, s.halfSize); break;
            case ShapeKind::Polygon: d = SdPolygon(p, s.points); break;
            case ShapeKind::Heart: d = SdHeart(p, s.halfSize); break;
            case ShapeKind::Gear: d = SdGear(p, s.halfSize, s.radius, s.teeth); break;
            case ShapeKind::Strokes: {
                d = 1e9f;
                for (size_t i = 0; i + 1 < s.points.size(); i += 2) d = std::min(d, SdSegment(p, s.points[i], s.points[i + 1]));
                // For strokes the stroke is the line's own width, so the result is returned before
                // the outline step below could hollow the line out. The loop takes points in pairs
                // and ignores an odd one at the end.
                return d - s.stroke * 0.5f;
            }
            default: d = 1e9f;
        }
        // The outline lies wholly inside the edge. With stroke 4, a distance of 0 and one of -4
        // both become 0, and the middle at -2 becomes -2.
        if (s.stroke > 0) d = std::fabs(d + s.stroke * 0.5f) - s.stroke * 0.5f;
        // The larger of two distances is the intersection of two areas. The cut is measured from
        // the image centre, hence local.y and not the offset p.y. Values from 1e8 up mean no cut.
        if (s.cutAbove < 1e8f) d = std::max(d, local.y - s.cutAbove);
        return d;
    }
    // Share of the pixel that the fill mask leaves, 0..1. In each case sd is the distance in
    // pixels to the mask's edge, positive on the kept side, and the edge is softened over one
    // pixel at the end.
    float MaskCoverage(Vector2 p) const {
        const FillMask& m = s.mask;
        if (m.kind == MaskKind::None || m.amount >= 1) return 1;
        if (m.amount <= 0) return 0;
        const Vector2 h = m.halfSize;
        float sd;
        switch (m.kind) {
            case MaskKind::Horizontal:
                // With a half width of 50, amount 0.25 and origin 0, the edge lies at -50 + 25 =
                // -25, so a point at x = -30 has sd = 5 and is kept.
                sd = m.origin == 1 ? p.x - (h.x - m.amount * 2 * h.x) : (-h.x + m.amount * 2 * h.x) - p.x;
                break;
            case MaskKind::Vertical:
                sd = m.origin == 1 ? p.y - (h.y - m.amount * 2 * h.y) : (-h.y + m.amount * 2 * h.y) - p.y;
                break;
            case MaskKind::Radial360: {
                // Angle of the origin direction, then the share swept from it.
                static const float kOriginAngle[4] = {-kPi / 2, 0, kPi / 2, kPi};
                float start = kOriginAngle[std::clamp(m.origin, 0, 3)];
                float a = std::atan2(p.y, p.x) - start;
                if (m.clockwise) a = -a;
                // Brings the angle into 0..2 pi as measured from the origin direction in the
                // sweep's direction, so that it can be compared directly with the swept total.
                a = std::fmod(a, 2 * kPi);
                if (a < 0) a += 2 * kPi;
                float total = m.amount * 2 * kPi;
                float r = Len(p.x, p.y);
                // Distance from the point to a ray x radians away. Beyond a quarter turn the
                // nearest point of the ray is the centre itself, so the distance stays r.
                auto f = [r](float x) { return r * std::sin(std::min(x, kPi / 2)); };
                // The nearer of the two straight edges counts, on either side. For a quarter swept
                // clockwise from the top, a point 10 pixels out towards the upper right has a = pi
                // / 4 and total = pi / 2, so sd is about 7.1 and it is kept.
                sd = a <= total ? std::min(f(a), f(total - a)) : -std::min(f(2 * kPi - a), f(a - total));
                break;
            }
            default: return 1;
        }
        return Mathf::Clamp01(0.5f + sd);
    }
    // Signed distance (pixels, positive outside) of the part with its mask, at a target pixel.
    float Signed(float px, float py) const {
        float dx = px - s.center.x, dy = s.center.y - py;  // frame y up
        Vector2 local{cosr * dx + sinr * dy, -sinr * dx + cosr * dy};
        float d = Distance(local);
        // Turns mask coverage into a distance from -0.5 (kept) to 0.5 (cut), so that 0.5 - d gives
        // the smaller of the two coverages. As d cannot fall below -0.5 here, WalkRow shades
        // masked shapes pixel by pixel inside.
        if (s.mask.kind != MaskKind::None) d = std::max(d, 0.5f - MaskCoverage(local));
        return d;
    }
};

// Shades one row between two columns, walking by distance: far outside, the distance says how
// many pixels can be skipped; deep inside, how many are fully covered and filled as a span.  Only
// pixels near an edge are shaded one by one.
template <class Sink>
void WalkRow(const Evaluator& ev, const Sink& ink, typename Sink::Pixel* row, float py, int x, int x1, float step) {
    // Skipping relies on the distance never promising more room than there is, and step scales the
    // jump down for estimates. At d = 11.5 and step 0.9 it moves 9 pixels; at step 0 it moves one
    // at a time.
    while (x < x1) {
        float d = ev.Signed(x + 0.5f, py);
        if (d >= 1.5f) {
            x += std::max(1, static_cast<int>((d - 0.5f) * step));
            continue;
        }
        if (d <= -1.5f) {
            // The run is cut at x1, as Span would write past the row otherwise. The skip above
            // needs no such limit because it only ends the loop.
            int n = std::min(std::max(1, static_cast<int>((-d - 0.5f) * step)), x1 - x);
            ink.Span(row + x, n, 1);
            x += n;
            continue;
        }
        float c = Mathf::Clamp01(0.5f - d);
        if (c > 0) ink.Put(row[x], c);
        ++x;
    }
}

// An upright box: straight edges are shaded by the share of each pixel they cover (the same for a
// whole row along a horizontal edge), so only the rounded corners need distances.
template <class Sink, class Rows>
void DrawUprightBox(Rows rows, const Shape& s, const Evaluator& ev, const IntRect& box, const Sink& ink) {
    // An offset points up in the frame while target rows grow downwards, so its y is subtracted,
    // and T is the smaller of the two row positions.
    const float cx = s.center.x + s.offset.x, cy = s.center.y - s.offset.y;
    const float L = cx - s.halfSize.x, R = cx + s.halfSize.x, T = cy - s.halfSize.y, B = cy + s.halfSize.y;
    // Rounded corners need distances within their bands at the top and the bottom.
    auto cornerRadius = [&](int i) { return s.corners[i] >= 0 ? s.corners[i] : s.radius; };
    // Same limit as in SdBox, so the bands and the distances agree on where the corners end.
    const float rMax = std::min(s.halfSize.x, s.halfSize.y);
    const float rTop = std::clamp(std::max(cornerRadius(0), cornerRadius(1)), 0.f, rMax);
    const float rBottom = std::clamp(std::max(cornerRadius(2), cornerRadius(3)), 0.f, rMax);
    const float r = std::max(rTop, rBottom);
    // The fill mask cuts the box straight.
    float mL = L, mR = R, mT = std::max(T, s.center.y - s.cutAbove), mB = B;
    const FillMask& m = s.mask;
    if (m.kind == MaskKind::Horizontal) {
        // Mask edges are measured from the image centre and not from this part's cx, since the
        // mask spans the whole image. With the centre at 100, a half width of 50, amount 0.25 and
        // origin 0, the box ends at column position 75.
        if (m.origin == 1) mL = std::max(mL, s.center.x + m.halfSize.x - m.amount * 2 * m.halfSize.x);
        else mR = std::min(mR, s.center.x - m.halfSize.x + m.amount * 2 * m.halfSize.x);
    } else if (m.kind == MaskKind::Vertical) {
        if (m.origin == 1) mB = std::min(mB, s.center.y - (m.halfSize.y - m.amount * 2 * m.halfSize.y));
        else mT = std::max(mT, s.center.y - (-m.halfSize.y + m.amount * 2 * m.halfSize.y));
    }
    if (mL >= mR || mT >= mB) return;
    // Columns from fullL up to but excluding fullR are covered over their full width. For mL =
    // 10.3 and mR = 20.6 that is 11..19, with column 10 covered by 0.7 and column 20 by 0.6.
    const int fullL = static_cast<int>(std::ceil(mL)), fullR = static_cast<int>(std::floor(mR));
    for (int y = box.y0; y < box.y1; ++y) {
        const float y0 = static_cast<float>(y), y1 = y0 + 1;
        const float ycov = std::clamp(std::min(y1, mB) - std::max(y0, mT), 0.f, 1.f);
        if (ycov <= 0) continue;
        auto* row = rows(y);
        // The bands reach one pixel beyond the radius so that the soft edge of a corner is still
        // shaded by distance.
        const bool band = (rTop > 0 && y0 < T + rTop + 1) || (rBottom > 0 && y1 > B - rBottom - 1);
        int cL = box.x0, cR = box.x1;
        if (band) {
            cL = std::clamp(static_cast<int>(std::floor(L + r + 1)), box.x0, box.x1);
            // Only the side columns of a band need distances; between them the edge is straight.
            // cR is kept at or above cL, so the two walks do not overlap when the radius takes up
            // half the width.
            cR = std::clamp(static_cast<int>(std::ceil(R - r - 1)), cL, box.x1);
            WalkRow(ev, ink, row, y0 + 0.5f, box.x0, cL, 0.9f);
            WalkRow(ev, ink, row, y0 + 0.5f, cR, box.x1, 0.9f);
        }
        const int s0 = std::max(cL, fullL), s1 = std::min(cR, fullR);
        for (int x = cL; x < std::min(s0, cR); ++x) {
            float xc = std::clamp(std::min(x + 1.f, mR) - std::max(static_cast<float>(x), mL), 0.f, 1.f);
            if (xc > 0) ink.Put(row[x], xc * ycov);
        }
        if (s1 > s0) ink.Span(row + s0, s1 - s0, ycov);
        // Starts no earlier than s0, because a box narrower than a pixel has fullL beyond fullR.
        // For 10.2..10.7 they are 11 and 10, and column 10, already painted by the first loop,
        // must not be blended twice.
        for (int x = std::max(s1, std::max(s0, cL)); x < cR; ++x) {
            float xc = std::clamp(std::min(x + 1.f, mR) - std::max(static_cast<float>(x), mL), 0.f, 1.f);
            if (xc > 0) ink.Put(row[x], xc * ycov);
        }
    }
}

// An upright ellipse: between the chords of a slightly smaller and a slightly larger ellipse every
// pixel is fully covered or not at all; only the ring between them is shaded one by one.
template <class Sink, class Rows>
void DrawUprightEllipse(Rows rows, const Shape& s, const Evaluator& ev, const IntRect& box, const Sink& ink) {
    const float cx = s.center.x + s.offset.x, cy = s.center.y - s.offset.y;
    const float a = s.halfSize.x, b = s.halfSize.y;
    if (a <= 0 || b <= 0) return;
    // Half the width of an ellipse at height dy from its centre, or -1 where the row misses it or
    // the ellipse has shrunk to nothing.
    auto chord = [](float ax, float by, float dy) {
        if (ax <= 0 || by <= 0 || std::fabs(dy) >= by) return -1.f;
        return ax * std::sqrt(1 - (dy * dy) / (by * by));
    };
    for (int y = box.y0; y < box.y1; ++y) {
        const float py = y + 0.5f, dy = py - cy;
        const float outer = chord(a + 1.5f, b + 1.5f, dy);
        if (outer < 0) continue;
        auto* row = rows(y);
        const int o0 = std::max(box.x0, static_cast<int>(std::floor(cx - outer)));
        const int o1 = std::min(box.x1, static_cast<int>(std::ceil(cx + outer)));
        const float inner = chord(a - 1.5f, b - 1.5f, dy);
        // Without an inner chord both limits stay at the right end, so the first loop shades the
        // whole row and the other steps do nothing.
        int i0 = o1, i1 = o1;
        if (inner > 0) {
            // Chooses pixels by their centres. For cx = 10 and inner = 4 the span is columns
            // 6..13, whose centres run from 6.5 to 13.5.
            i0 = std::clamp(static_cast<int>(std::ceil(cx - inner - 0.5f)), o0, o1);
            i1 = std::clamp(static_cast<int>(std::floor(cx + inner - 0.5f)) + 1, i0, o1);
        }
        for (int x = o0; x < i0; ++x) {
            float c = Mathf::Clamp01(0.5f - ev.Signed(x + 0.5f, py));
            if (c > 0) ink.Put(row[x], c);
        }
        if (i1 > i0) ink.Span(row + i0, i1 - i0, 1);
        for (int x = i1; x < o1; ++x) {
            float c = Mathf::Clamp01(0.5f - ev.Signed(x + 0.5f, py));
            if (c > 0) ink.Put(row[x], c);
        }
    }
}

}  // namespace

// The target is not owned and must outlive the painter. fullRect() reads target_, so target_ has
// to stay declared ahead of clip_.
Painter::Painter(PixelBuffer& target) : target_(&target), clip_(fullRect()) {}

// Continues the running signature, so recorder_ must be set when this is called.
void Painter::Record(const void* data, size_t size) {
    // Eight bytes at a time, multiplied and folded, so that the order of calls counts too.
    uint64_t h = *recorder_;
    const auto* b = static_cast<const unsigned char*>(data);
    auto fold = [&h](uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 32;
    };
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, b + i, 8);
        fold(w);
    }
    if (i < size) {
        uint64_t w = 0;
        std::memcpy(&w, b + i, size - i);
        // The tail is at most seven bytes, and its length is mixed into the top byte, so three
        // trailing zero bytes and four give different results.
        fold(w ^ (uint64_t(size - i) << 56));
    }
    *recorder_ = h;
}

// Copies the fields into an array first, since hashing the struct itself would take in padding and
// the address of the points. A new field of Shape that affects drawing must be added here, or a
// change to it leaves the signature the same.
void Painter::Record(const Shape& s) {
    const float head[] = {static_cast<float>(s.kind), s.center.x, s.center.y, s.rotation, s.offset.x, s.offset.y,
                          s.halfSize.x, s.halfSize.y, s.radius, s.corners[0], s.corners[1], s.corners[2], s.corners[3],
                          s.cutAbove, s.stroke, static_cast<float>(s.teeth), s.color.r, s.color.g, s.color.b, s.color.a,
                          static_cast<float>(s.mask.kind), s.mask.amount, static_cast<float>(s.mask.origin),
                          s.mask.clockwise ? 1.f : 0.f, s.mask.halfSize.x, s.mask.halfSize.y};
    Record(head, sizeof head);
    if (!s.points.empty()) Record(s.points.data(), s.points.size() * sizeof(Vector2));
}

// Takes effect while recording as well, unlike the drawing calls, so clip() answers the same in
// both modes. The cut to the target is what keeps later writes inside the buffer.
void Painter::SetClip(const IntRect& clip) {
    clip_ = clip.Intersect(fullRect());
    if (recorder_) Record(&clip_, sizeof clip_);
}

// Fills the whole target; the clip is not applied.
void Painter::Clear(const Color& c) {
    if (recorder_) return Record(&c, sizeof c);
    target_->Clear(Rgba8::FromColor(c).Pack());
}

void Painter::FillRect(const IntRect& r, const Color& c) {
    if (recorder_) {
        // The rectangle is folded in before clipping, as SetClip has already added the clip to the
        // signature.
        Record(&r, sizeof r);
        return Record(&c, sizeof c);
    }
    IntRect k = r.Intersect(clip_);
    if (k.empty()) return;
    Ink ink(c);
    for (int y = k.y0; y < k.y1; ++y) ink.Span(target_->row(y) + k.x0, k.x1 - k.x0, 1);
}

namespace {

// Bounds of a part in target pixels.
IntRect ShapeBounds(const Shape& s, const Evaluator& ev) {
    // The box is symmetric about the image centre, so the size of the offset is enough. The 2
    // extra pixels leave room for the soft edge.
    float ex = std::fabs(s.offset.x) + s.halfSize.x + s.stroke + 2, ey = std::fabs(s.offset.y) + s.halfSize.y + s.stroke + 2;
    if (s.kind == ShapeKind::Polygon || s.kind == ShapeKind::Strokes) {
        // Points are not bound to halfSize, so the box grows to hold those that reach further.
        for (auto& p : s.points) {
            ex = std::max(ex, std::fabs(p.x + s.offset.x) + s.stroke + 2);
            ey = std::max(ey, std::fabs(p.y + s.offset.y) + s.stroke + 2);
        }
    }
    // Extents of the rotated box: 30 by 10 turned by 45 degrees reaches about 28.3 both ways.
    float bx = std::fabs(ev.cosr) * ex + std::fabs(ev.sinr) * ey;
    float by = std::fabs(ev.sinr) * ex + std::fabs(ev.cosr) * ey;
    IntRect box{int(std::floor(s.center.x - bx)), int(std::floor(s.center.y - by)), int(std::ceil(s.center.x + bx)) + 1,
                int(std::ceil(s.center.y + by)) + 1};
    const bool upright = std::fabs(ev.sinr) < 1e-5f && ev.cosr > 0;
    if (upright && s.cutAbove < 1e8f) box.y0 = std::max(box.y0, static_cast<int>(std::floor(s.center.y - s.cutAbove)) - 1);
    return box;
}

// Shades every row of the box, by the quickest way the shape allows.
template <class Sink, class Rows>
void Raster(Rows rows, const Shape& s, const Evaluator& ev, const IntRect& box, const Sink& sink) {
    // The cosine test rules out a half turn, whose sine is also near zero.
    const bool upright = std::fabs(ev.sinr) < 1e-5f && ev.cosr > 0;
    if (upright && s.kind == ShapeKind::Box && s.stroke <= 0 &&
        (s.mask.kind == MaskKind::None || s.mask.kind == MaskKind::Horizontal || s.mask.kind == MaskKind::Vertical)) {
        DrawUprightBox(rows, s, ev, box, sink);
        return;
    }
    // The ellipse walker fills its inner span without asking the mask, so it is used only when
    // there is none.
    if (upright && s.kind == ShapeKind::Ellipse && s.stroke <= 0 && s.mask.kind == MaskKind::None) {
        DrawUprightEllipse(rows, s, ev, box, sink);
        return;
    }
    // The gear's distance is only an estimate: no skipping there.
    const float step = s.kind == ShapeKind::Gear ? 0.f : 0.9f;
    for (int y = box.y0; y < box.y1; ++y) WalkRow(ev, sink, rows(y), y + 0.5f, box.x0, box.x1, step);
}

// Coverage of one shape, kept between frames: interfaces draw the same figures at the same sizes
// frame after frame, so most parts are shaded once and then only copied.
struct CoverageMask {
    int x0 = 0, y0 = 0, w = 0, h = 0;  // relative to the whole pixel under the centre
    std::vector<uint8_t> alpha;
};

// Keeps coverage pictures by quantised geometry. Colour, fill mask and whole-pixel position are
// left out of the key, so shapes differing only in those share one picture. A returned reference
// holds until a later Get empties the cache, so use it before asking again.
class MaskCache {
public:
    const CoverageMask& Get(const Shape& s, float fx, float fy) {
        key_.clear();
        // Lengths are compared in sixteenths of a pixel: 10.0 and 10.03 both give 160 and share
        // the picture drawn for whichever came first. Any field that changes coverage must enter
        // the key.
        auto q = [this](float v) { key_.push_back(static_cast<int32_t>(std::lround(v * 16))); };
        key_.push_back(static_cast<int32_t>(s.kind));
        q(fx), q(fy), q(s.halfSize.x), q(s.halfSize.y), q(s.offset.x), q(s.offset.y), q(s.radius), q(s.stroke);
        for (float c : s.corners) q(c);
        // The no-cut value times 16 would not fit in 32 bits, so it gets a marker of its own.
        key_.push_back(s.cutAbove < 1e8f ? static_cast<int32_t>(std::lround(s.cutAbove * 16)) : INT32_MAX);
        // Rotation needs finer steps than lengths: 1 / 4096 radian moves a point 200 pixels out by
        // about 0.05 pixel.
        key_.push_back(static_cast<int32_t>(std::lround(s.rotation * 4096)));
        key_.push_back(s.teeth);
        for (auto& p : s.points) q(p.x), q(p.y);
        std::string k(reinterpret_cast<const char*>(key_.data()), key_.size() * sizeof(int32_t));
        auto it = masks_.find(k);
        if (it != masks_.end()) return it->second;
        // Checked before adding, so the total may pass 24 MiB by the last picture. Everything is
        // dropped at once; there is no order of use to keep.
        if (bytes_ > (size_t(24) << 20)) {
            masks_.clear();
            bytes_ = 0;
        }
        // The copy is centred within pixel (0, 0), which makes its bounds, and so x0 and y0,
        // relative to the whole pixel that the caller adds back.
        Shape local = s;
        local.center = {fx, fy};
        local.mask.kind = MaskKind::None;
        Evaluator ev{local, std::cos(local.rotation), std::sin(local.rotation)};
        IntRect b = ShapeBounds(local, ev);
        CoverageMask m;
        m.x0 = b.x0;
        m.y0 = b.y0;
        m.w = std::max(0, b.x1 - b.x0);
        m.h = std::max(0, b.y1 - b.y0);
        m.alpha.assign(static_cast<size_t>(m.w) * m.h, 0);
        uint8_t* base = m.alpha.data();
        const int w = m.w, x0 = m.x0, y0 = m.y0;
        // Shifts each row pointer by x0 so that the walkers can index by shape column: with x0 =
        // -5, row[-5] is the first byte of the row.
        Raster([base, w, x0, y0](int y) { return base + static_cast<ptrdiff_t>(y - y0) * w - x0; }, local, ev, b, CoverageSink{});
        // Sizes are added up before k and m are moved into the map.
        bytes_ += m.alpha.size() + k.size() + 64;
        return masks_.emplace(std::move(k), std::move(m)).first->second;
    }

private:
    std::vector<int32_t> key_;
    std::unordered_map<std::string, CoverageMask> masks_;
    size_t bytes_ = 0;
};

MaskCache& Masks() {
    static MaskCache cache;
    return cache;
}

// Colour through a coverage picture whose pixel (0, 0) lands on target pixel (ox, oy).
void BlitCoverage(PixelBuffer& target, const IntRect& clip, const uint8_t* alpha, int ox, int oy, int w, int h, const Ink& ink) {
    IntRect k = IntRect{ox, oy, ox + w, oy + h}.Intersect(clip);
    if (k.empty()) return;
    const uint32_t a255 = static_cast<uint32_t>(ink.alpha * 255.f + 0.5f);
    for (int y = k.y0; y < k.y1; ++y) {
        uint32_t* row = target.row(y);
        // Shifted by ox so that src is indexed with the target column, like row.
        const uint8_t* src = alpha + static_cast<ptrdiff_t>(y - oy) * w - ox;
        for (int x = k.x0; x < k.x1; ++x) {
            uint32_t a = src[x];
            if (!a) continue;
            // Product of two 0..255 values brought back to 0..255, with 127 added to round to
            // nearest.
            a = (a * a255 + 127) / 255;
            if (a >= 255) row[x] = ink.opaque;
            else if (a) ink.Blend(row[x], a + (a >> 7));
        }
    }
}

}  // namespace

void Painter::Draw(const Shape& s) {
    if (recorder_) return Record(s);
    if (s.color.a <= 0.002f) return;
    if (s.mask.kind != MaskKind::None && s.mask.amount <= 0) return;
    // Applies to polygons and strokes too, so halfSize must be set for them although their outline
    // comes from the points.
    if (s.halfSize.x <= 0 || s.halfSize.y <= 0) return;
    Evaluator ev{s, std::cos(s.rotation), std::sin(s.rotation)};
    const IntRect full = ShapeBounds(s, ev);
    const IntRect box = full.Intersect(clip_);
    if (box.empty()) return;
    const Ink ink(s.color);
    PixelBuffer& t = *target_;
    auto rows = [&t](int y) { return t.row(y); };
    const bool upright = std::fabs(ev.sinr) < 1e-5f && ev.cosr > 0;
    const bool plainBox = upright && s.kind == ShapeKind::Box && s.stroke <= 0;
    // Measured before clipping, so a shape partly out of view still takes the same path and the
    // same cached picture.
    const long area = static_cast<long>(full.x1 - full.x0) * (full.y1 - full.y0);
    // Fill masks are not part of a cached picture, and plain boxes are quick to shade directly.
    // The limit equals a box of 256 by 256 pixels.
    if (!plainBox && s.mask.kind == MaskKind::None && area <= 65536) {
        // floor rather than a cast, so that positions left of or above the target work too: -0.25
        // splits into pixel -1 and 0.75. After rounding, the fraction can be exactly 1.
        const float bx = std::floor(s.center.x), by = std::floor(s.center.y);
        // The centre's place inside its pixel, to a sixteenth.
        const float fx = std::round((s.center.x - bx) * 16) / 16, fy = std::round((s.center.y - by) * 16) / 16;
        const CoverageMask& m = Masks().Get(s, fx, fy);
        BlitCoverage(t, clip_, m.alpha.data(), static_cast<int>(bx) + m.x0, static_cast<int>(by) + m.y0, m.w, m.h, ink);
        return;
    }
    Raster(rows, s, ev, box, ink);
}

// Takes the coverage from the cache at any size and asks shade for a colour wherever it is not
// zero. shade is also called while recording, so it should give the same colour for the same
// place.
void Painter::DrawShaded(const Shape& s, const std::function<Color(float u, float v)>& shade) {
    if (recorder_) {
        // The shading itself, sampled on a small grid: a change of its parameters shows.
        Record(s);
        for (float u : {0.1f, 0.37f, 0.63f, 0.9f})
            for (float v : {0.1f, 0.37f, 0.63f, 0.9f}) {
                const Color c = shade(u, v);
                Record(&c, sizeof c);
            }
        return;
    }
    if (!shade || s.halfSize.x <= 0 || s.halfSize.y <= 0) return;
    Shape solid = s;
    solid.mask.kind = MaskKind::None;
    solid.color = Color::white();
    const float bx = std::floor(s.center.x), by = std::floor(s.center.y);
    const float fx = std::round((s.center.x - bx) * 16) / 16, fy = std::round((s.center.y - by) * 16) / 16;
    const CoverageMask& m = Masks().Get(solid, fx, fy);
    const int ox = static_cast<int>(bx) + m.x0, oy = static_cast<int>(by) + m.y0;
    const IntRect k = IntRect{ox, oy, ox + m.w, oy + m.h}.Intersect(clip_);
    if (k.empty()) return;
    const float cosr = std::cos(s.rotation), sinr = std::sin(s.rotation);
    for (int y = k.y0; y < k.y1; ++y) {
        uint32_t* row = target_->row(y);
        const uint8_t* src = m.alpha.data() + static_cast<ptrdiff_t>(y - oy) * m.w - ox;
        for (int x = k.x0; x < k.x1; ++x) {
            if (!src[x]) continue;
            // Pixel centre into the shape's frame (y up), undoing its rotation.
            const float dx = x + 0.5f - s.center.x, dy = s.center.y - (y + 0.5f);
            const float lx = dx * cosr + dy * sinr - s.offset.x, ly = -dx * sinr + dy * cosr - s.offset.y;
            // Maps -halfSize..halfSize to 0..1. Soft edge pixels can fall slightly outside: with a
            // half width of 20, lx = 20.3 gives u = 1.0075.
            const Color c = shade(lx / (2 * s.halfSize.x) + 0.5f, ly / (2 * s.halfSize.y) + 0.5f);
            Ink(c).Put(row[x], src[x] / 255.f);
        }
    }
}

// Goes through Draw as an ellipse with equal axes, so small circles are cached and a radius of
// zero or less draws nothing.
void Painter::FillCircle(Vector2 center, float radius, const Color& c) {
    if (recorder_) {
        const float v[] = {center.x, center.y, radius, c.r, c.g, c.b, c.a};
        return Record(v, sizeof v);
    }
    Shape s;
    s.kind = ShapeKind::Ellipse;
    s.center = center;
    s.halfSize = {radius, radius};
    s.color = c;
    Draw(s);
}

void Painter::DrawGlyph(const GlyphBitmap& g, int penX, int baselineY, const Color& c) {
    if (recorder_) {
        // The glyph's address stands for its pixels, so two passes match only if the bitmap stays
        // in the same place between them.
        const void* glyph = &g;
        Record(&glyph, sizeof glyph);
        const float v[] = {static_cast<float>(penX), static_cast<float>(baselineY), static_cast<float>(g.left),
                           static_cast<float>(g.top), static_cast<float>(g.width), static_cast<float>(g.height),
                           c.r, c.g, c.b, c.a};
        return Record(v, sizeof v);
    }
    if (g.width <= 0 || g.height <= 0 || c.a <= 0.002f) return;
    // g.top is added in target rows, which grow downwards, so a glyph standing above its baseline
    // has a negative top.
    BlitCoverage(*target_, clip_, g.alpha.data(), penX + g.left, baselineY + g.top, g.width, g.height, Ink(c));
}

}  // namespace engine
