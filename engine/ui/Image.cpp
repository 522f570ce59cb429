#include "engine/ui/Image.h"

#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/SpriteShapes.h"

namespace engine {

void Image::Draw(CanvasPainter& cp, float alpha) const {
    auto* rt = rectTransform();
    if (!rt) return;
    Shape s = cp.ShapeFor(*rt);
    const Color& c = color();
    const Color& t = tint();
    s.color = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * alpha};
    if (s.color.a <= 0.002f) return;
    SpriteFigure fig = FigureForSprite(sprite());
    if (preserveAspect() && fig != SpriteFigure::Rectangle && fig != SpriteFigure::RoundedRect && fig != SpriteFigure::Panel &&
        fig != SpriteFigure::Button && fig != SpriteFigure::Pill && fig != SpriteFigure::Tube && fig != SpriteFigure::Gradient) {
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
        s.mask.halfSize = s.halfSize;
        if (s.mask.amount <= 0) return;
    }
    DrawFigure(cp.painter(), fig, s, cp.letterbox().scale);
}

}  // namespace engine
