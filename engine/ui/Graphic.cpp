/*
 * Gives drawable interface components their rectangle and canvas lookups, the default pointer test
 * and the tint's cross-fade. Both fade calls end in CrossFadeColor, which records start, target
 * and duration; Update then advances the tint each frame until the target is reached.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr; }

bool Graphic::Raycast(Vector2 p) const {
    auto* rt = rectTransform();
    return rt && RectTransformUtility::RectangleContainsScreenPoint(rt, p);
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    Color to = target;
    if (!useAlpha) to.a = tint_.a;
    if (duration <= 0) {
        tint_ = to;
        fade_.active = false;
        return;
    }
    // Starts from the tint as it stands, so a fade begun during another continues without a jump.
    fade_ = Fade{true, tint_, to, duration, 0, ignoreTimeScale};
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Keeps the colour a running fade is heading for; taking tint_ instead would freeze it
    // halfway.
    Color to = fade_.active ? fade_.to : tint_;
    to.a = alpha;
    CrossFadeColor(to, duration, ignoreTimeScale, true);
}

void Graphic::Update() {
    if (!fade_.active) return;
    fade_.elapsed += fade_.unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
    float t = fade_.duration > 0 ? fade_.elapsed / fade_.duration : 1;
    if (t >= 1) {
        tint_ = fade_.to;
        fade_.active = false;
        return;
    }
    tint_ = Color::Lerp(fade_.from, fade_.to, t);
}

}  // namespace engine
