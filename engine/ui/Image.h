#pragma once
// A picture: the game ships no image files, so a sprite is a name, and the renderer draws the look
// the game registered for it (SpriteRegistry.h); no sprite, or a name nobody registered, is a
// plain rectangle.  Filled images show only a share of the shape.
//
// An image can show part of its look: `uvRect` is the part, in the look's unit square (x, y from
// the bottom left, v upwards; default the whole square).  The look is drawn at the size that lays
// that part over the image's rectangle and is clipped to the rectangle (to its bounding box when
// rotated), so images of one look whose parts tile the square together show the whole look:
//
//   left->SetSprite("stage_picture");  left->SetUVRect({0, 0, 0.5f, 1});    // the left half
//   right->SetSprite("stage_picture"); right->SetUVRect({0.5f, 0, 0.5f, 1}); // the right half
//
// A part with no area, or not finite, shows the whole look.  A fill mask applies to the whole look.
#include <string>

#include "engine/Material.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic, public IAnimatedFill {
public:
    float AnimatedFill() const override { return fillAmount(); }
    void SetAnimatedFill(float v) override { SetFillAmount(v); }

    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // Fill origins by method: Horizontal Left 0 / Right 1; Vertical Bottom 0 / Top 1;
    // Radial360 Bottom 0 / Right 1 / Top 2 / Left 3.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string name) { sprite_ = std::move(name); }
    Type type() const { return type_; }
    void SetType(Type t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int o) { fillOrigin_ = o; }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { fillAmount_ = Mathf::Clamp01(v); }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v) { fillClockwise_ = v; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }
    const Rect& uvRect() const { return uvRect_; }
    void SetUVRect(const Rect& part);

    // The material the image is drawn with (null: the default look).  Materials are shared: a
    // component that changes one for itself puts a private copy here first.
    const MaterialPtr& material() const { return material_; }
    void SetMaterial(MaterialPtr m) { material_ = std::move(m); }

    void Draw(CanvasPainter& painter, float alpha) const override;

private:
    std::string sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    Rect uvRect_{0, 0, 1, 1};
    MaterialPtr material_;
};

}  // namespace engine
