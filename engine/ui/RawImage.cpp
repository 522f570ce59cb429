/*
 * Samples the texture across a square-cornered box and scales each sample by one multiplier,
 * worked out once from colour, tint and alpha.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/SoftwareRenderer.h"

namespace engine {

void RawImage::Draw(CanvasPainter& cp, float alpha) const {
    auto* rt = rectTransform();
    if (!rt || !texture_) return;
    Shape s = cp.ShapeFor(*rt);
    s.kind = ShapeKind::Box;
    s.radius = 0;
    const Color& c = color();
    const Color& t = tint();
    const Color m{c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * alpha};
    // At this alpha the picture would be practically invisible, so no sampling is done.
    if (m.a <= 0.002f) return;
    const Texture2D& tex = *texture_;
    cp.painter().DrawShaded(s, [&tex, m](float u, float v) {
        Color p = tex.Sample(u, v);
        return Color{p.r * m.r, p.g * m.g, p.b * m.b, p.a * m.a};
    });
}

}  // namespace engine
