/*
 * Draws an image by turning its rectangle into a Shape and handing that to one of three painters:
 * a per-pixel shader from the material, the look registered for the sprite, or a plain rectangle.
 * Image::Draw sets colour, squareness and fill mask first, then the partial view, because the
 * enlarged shape is worked out from the finished one. The helpers before it are pure functions,
 * except that the rainbow shader reads the current time. The painter's clip is shared state: Draw
 * narrows it for a partial view and puts it back at the end.
 */
#include "engine/ui/Image.h"

#include <cmath>
#include <cstdint>

#include "engine/Time.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/SpriteRegistry.h"

namespace engine {

namespace {

// Rounding down keeps negative input in range too: -0.25 gives 0.75.
float Fract(float v) { return v - std::floor(v); }
float SmoothStep(float a, float b, float x) {
    // The two edges must differ, or this divides by zero.
    const float t = Mathf::Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// A colour of the rainbow for a place 0..1 along it.
Color Rainbow(float h) {
    // The three ramps are shifted against each other: 0 gives red, 1/3 green, 2/3 blue, and Fract
    // brings 1 back to red.
    const float r = Mathf::Clamp01(std::fabs(Fract(h) * 6 - 3) - 1);
    const float g = Mathf::Clamp01(2 - std::fabs(Fract(h) * 6 - 2));
    const float b = Mathf::Clamp01(2 - std::fabs(Fract(h) * 6 - 4));
    return {r, g, b, 1};
}

// Smooth value noise over a 12-cell grid, 0..1.
float Noise(float u, float v) {
    auto hash = [](int x, int y) {
        // Unsigned arithmetic wraps by definition, and a grid corner gets the same value every
        // time, so the pattern does not flicker between frames.
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.f;
    };
    const float x = u * 12, y = v * 12;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float tx = SmoothStep(0, 1, x - x0), ty = SmoothStep(0, 1, y - y0);
    const float a = hash(x0, y0) + (hash(x0 + 1, y0) - hash(x0, y0)) * tx;
    const float b = hash(x0, y0 + 1) + (hash(x0 + 1, y0 + 1) - hash(x0, y0 + 1)) * tx;
    return a + (b - a) * ty;
}

// Per-pixel colours for the shaders the renderer knows; empty for any other.
std::function<Color(float, float)> ShaderFor(const Material& m, Color base) {
    // The returned functions capture copies of the settings, so they do not depend on the material
    // once built.
    if (m.shaderName == Shaders::RainbowPolarEdge) {
        const float opacity = m.GetFloat("_RainbowOpacity"), brightness = m.GetFloat("_Brightness");
        const float contrast = m.GetFloat("_BandContrast"), repeat = m.GetFloat("_AngularRepeat");
        const float radial = m.GetFloat("_RadialRepeat"), edgeOnly = Mathf::Clamp01(m.GetFloat("_EdgeOnly"));
        const float minAlpha = m.GetFloat("_MinAlpha"), edgeScale = std::max(m.GetFloat("_EdgeSampleScale"), 0.1f);
        const Vector4 centre = m.GetVector("_PolarCenter");
        // Read once per call, so all pixels of one drawing share the same turn.
        const float turn = Time::time() * m.GetFloat("_RotateSpeed");
        return [=](float u, float v) {
            const float du = u - centre.x, dv = v - centre.y;
            const float angle = std::atan2(dv, du) / 6.2831853f;
            const float radius = std::sqrt(du * du + dv * dv);
            Color c = Rainbow(angle * repeat + radius / std::max(radial, 0.01f) * 0.1f + turn);
            const float band = Mathf::Clamp01(0.5f + (c.r + c.g + c.b - 1.5f) * 0.2f * contrast);
            // The edge factor is 1 at the border and falls to 0 at 0.12 * edgeScale inside; at
            // scale 1, a distance of 0.06 gives 0.5. The lower limit of 0.1 on edgeScale keeps
            // SmoothStep's edges apart.
            const float edge = 1 - SmoothStep(0, 0.12f * edgeScale, std::min(std::min(u, 1 - u), std::min(v, 1 - v)));
            const float a = std::max(minAlpha, opacity * (1 - edgeOnly + edgeOnly * edge) * (0.6f + 0.4f * band));
            return Color{std::min(1.f, c.r * brightness), std::min(1.f, c.g * brightness), std::min(1.f, c.b * brightness),
                         Mathf::Clamp01(a * base.a)};
        };
    }
    if (m.shaderName == Shaders::Dissolve) {
        const float threshold = m.GetFloat("_DissolveThreshold"), line = m.GetFloat("_LineWidth");
        const Color edge = m.GetColor("_DissolveColor");
        return [=](float u, float v) {
            const float n = Noise(u, v);
            if (n < threshold) return Color{0, 0, 0, 0};
            if (n < threshold + line * 0.5f && threshold > 0) return Color{edge.r, edge.g, edge.b, edge.a * base.a};
            return base;
        };
    }
    return {};
}

// The pixels of a shape's rectangle, axis-aligned (a rotated one: its bounding box).
IntRect PixelBounds(const Shape& s) {
    const float c = std::fabs(std::cos(s.rotation)), n = std::fabs(std::sin(s.rotation));
    // Each half extent adds up what both sides reach along that axis: a 30 x 10 half size turned
    // by 90 degrees covers 10 x 30.
    const float hx = s.halfSize.x * c + s.halfSize.y * n, hy = s.halfSize.x * n + s.halfSize.y * c;
    return {static_cast<int>(std::lround(s.center.x - hx)), static_cast<int>(std::lround(s.center.y - hy)),
            static_cast<int>(std::lround(s.center.x + hx)), static_cast<int>(std::lround(s.center.y + hy))};
}

// The whole look's shape for an image rectangle `s` that shows the part `uv` of it.
Shape WholeLookFor(const Shape& s, const Rect& uv) {
    // Showing the right half, uv {0.5, 0, 0.5, 1}, in a half size of 50 x 50 gives a whole of 100
    // x 50. The part's centre is at 0.75, so fx = -0.25 * 200 = -50 and the whole is centred 50 to
    // the left, unrotated.
    Shape whole = s;
    whole.halfSize = {s.halfSize.x / uv.width, s.halfSize.y / uv.height};
    // From the part's centre to the look's centre, in the image's frame (y up), then on screen (y down).
    const Vector2 mid = uv.center();
    const float fx = (0.5f - mid.x) * 2 * whole.halfSize.x, fy = (0.5f - mid.y) * 2 * whole.halfSize.y;
    const float c = std::cos(s.rotation), n = std::sin(s.rotation);
    whole.center = {s.center.x + fx * c - fy * n, s.center.y - (fx * n + fy * c)};
    whole.mask.halfSize = whole.halfSize;
    return whole;
}

}  // namespace

void Image::SetUVRect(const Rect& part) {
    // WholeLookFor divides by the width and height, so this check keeps zero and non-finite values
    // out of uvRect_.
    const bool usable = std::isfinite(part.x) && std::isfinite(part.y) && std::isfinite(part.width) &&
                        std::isfinite(part.height) && part.width > 0 && part.height > 0;
    uvRect_ = usable ? part : Rect{0, 0, 1, 1};
}

void Image::Draw(CanvasPainter& cp, float alpha) const {
    auto* rt = rectTransform();
    if (!rt) return;
    Shape s = cp.ShapeFor(*rt);
    const Color& c = color();
    const Color& t = tint();
    s.color = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * alpha};
    if (s.color.a <= 0.002f) return;
    if (s.halfSize.x <= 0 || s.halfSize.y <= 0) return;
    const SpriteLook* look = FindSprite(sprite());
    if (preserveAspect() && look && look->fit == SpriteFit::KeepSquare) {
        float m = std::min(s.halfSize.x, s.halfSize.y);
        s.halfSize = {m, m};
    }
    if (type() == Type::Filled) {
        switch (fillMethod()) {
            case FillMethod::Horizontal: s.mask.kind = MaskKind::Horizontal; break;
            case FillMethod::Vertical: s.mask.kind = MaskKind::Vertical; break;
            default: s.mask.kind = MaskKind::Radial360; break;
        }
        s.mask.amount = fillAmount();
        s.mask.origin = fillOrigin();
        s.mask.clockwise = fillClockwise();
        // Taken after the square correction above, so the mask matches the shape really drawn.
        s.mask.halfSize = s.halfSize;
        if (s.mask.amount <= 0) return;
    }
    Painter& painter = cp.painter();
    const IntRect outerClip = painter.clip();
    const bool part = uvRect_ != Rect{0, 0, 1, 1};
    if (part) {
        // The bounds must come from the image's own rectangle, before s grows to the whole look.
        // The early return below comes before SetClip, so there is nothing to restore.
        const IntRect own = outerClip.Intersect(PixelBounds(s));
        if (own.empty()) return;
        painter.SetClip(own);
        s = WholeLookFor(s, uvRect_);
    }
    // ShaderFor returns an empty function for a shader it does not know, and the image then falls
    // through to its ordinary look.
    if (auto shade = material_ ? ShaderFor(*material_, s.color) : std::function<Color(float, float)>{}) {
        Shape plain = s;
        plain.kind = ShapeKind::Box;
        plain.radius = std::min(s.halfSize.x, s.halfSize.y) * (look ? look->shadedCorner : 0.f);
        painter.DrawShaded(plain, shade);
    } else if (look) {
        look->draw(painter, s, cp.letterbox().scale);
    } else {
        DrawPlainRectangle(painter, s);
    }
    if (part) painter.SetClip(outerClip);
}

}  // namespace engine
