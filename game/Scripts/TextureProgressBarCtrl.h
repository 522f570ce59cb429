#pragma once
// A bar that slides inside its mask: the bar "IMG_BarMask/IMG_Bar" (handed over by the builder
// before the object first becomes active) moves from fully left of the mask (0) to filling it (1).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

class TextureProgressBarCtrl : public engine::Component {
public:
    engine::Ref<engine::RectTransform> progressBarRect;
    float progressWidth = 0;
    float percentValue = 0;

    void SetProgressBar(float p);
    void SetProgressBarDirect(float p);
    // p = value / target (a target of 0 or less counts as 1).
    void SetProgressBar(int value, int target);

    void Awake() override;
};
