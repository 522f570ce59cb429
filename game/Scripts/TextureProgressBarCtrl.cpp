/*
 * Turns a progress value into a horizontal offset of the bar.
 */
#include "Scripts/TextureProgressBarCtrl.h"

#include "Scripts/ProgressBarCtrl.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

void TextureProgressBarCtrl::Awake() {
    if (!progressBarRect) {
        engine::Debug::LogWarning("TextureProgressBarCtrl: '" + name() + "' has no bar rectangle (IMG_BarMask/IMG_Bar)");
        return;
    }
    // SetProgressBarDirect scales by this width, so Awake has to come before it.
    progressWidth = progressBarRect->rect().width;
}

void TextureProgressBarCtrl::SetProgressBar(float p) { SetProgressBarDirect(p); }

void TextureProgressBarCtrl::SetProgressBarDirect(float p) {
    percentValue = engine::Mathf::Clamp01(p);
    // At width 200, p = 0.25 puts the bar at -150 and p = 1 at 0.
    if (engine::RectTransform* bar = progressBarRect.Get()) bar->SetLocalPosition({(percentValue - 1) * progressWidth, 0, 0});
}

void TextureProgressBarCtrl::SetProgressBar(int value, int target) {
    target = progress_bar_detail::SafeTarget(target, "TextureProgressBarCtrl");
    // The casts avoid integer division, which would drop the fraction.
    SetProgressBarDirect(static_cast<float>(value) / static_cast<float>(target));
}
