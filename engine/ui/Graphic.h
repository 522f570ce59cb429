#pragma once
// Base of everything an interface tree draws: a colour with alpha and whether it catches the
// pointer (raycast target).  The tint is a second colour multiplied in at drawing, the way the
// selectables show their states and cross-fades run, so that the colour the game set is kept.
#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class CanvasPainter;

class Graphic : public Component, public IAnimatedAlpha {
public:
    // The animator's alpha curves drive the colour's alpha.
    float AnimatedAlpha() const override { return color_.a; }
    void SetAnimatedAlpha(float a) override {
        Color c = color();
        c.a = a;
        SetColor(c);
    }
    int AnimatedAlphaRank() const override { return 1; }

    const Color& color() const { return color_; }
    virtual void SetColor(const Color& c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }

    RectTransform* rectTransform() const;
    // The canvas the graphic lies in (nearest above), or null.
    Canvas* canvas() const;

    // Drawing multiplier (white: none).
    const Color& tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; fade_.active = false; }
    // Moves the tint to the target over the duration (at once when the duration is 0).
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    // Whether a canvas point lies on the graphic (its rectangle, by default).
    virtual bool Raycast(Vector2 canvasPoint) const;
    // Draws the graphic; `alpha` is the canvas groups' factor.
    virtual void Draw(CanvasPainter& painter, float alpha) const = 0;

    void Update() override;

private:
    struct Fade {
        bool active = false;
        Color from, to;
        float duration = 0, elapsed = 0;
        bool unscaled = false;
    };
    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
    Fade fade_;
};

}  // namespace engine
