/*
 * Turns progress into what a bar shows: an image's fill amount, a rect's width or an angle around
 * a circle. Value and target pairs are first divided into a fraction, and the stored _percentValue
 * is that fraction clamped to 0..1. The rect bars pass the unclamped fraction on to their width.
 * Medals are placed along a fill area by each stage's share of the levels. A missing widget is
 * skipped and the others are still updated.
 */
#include "Scripts/ProgressBarCtrl.h"

#include "engine/Debug.h"
#include "engine/Math.h"

using engine::Mathf;

namespace progress_bar_detail {

std::string ProgressText(int value, int target) { return std::to_string(value) + "/" + std::to_string(target); }

void ApplyRectFill(engine::RectTransform* root, engine::RectTransform* fillRect, engine::Image* fill, float p) {
    // Below 5% the fill is made transparent and its width set to zero: 3 of 100 shows nothing,
    // while 10 of 100 on a root 200 wide gives a width of 20.
    if (p < 0.05f) {
        if (fill) fill->SetColor(engine::Color(0, 0, 0, 0));
        if (fillRect) fillRect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 0);
        return;
    }
    // Undoes the transparent colour of an earlier low value; any other tint on the image is
    // replaced by white too.
    if (fill) fill->SetColor(engine::Color(1, 1, 1, 1));
    // The callers pass values up to 1; the width takes p as it is.
    if (fillRect && root)
        fillRect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, root->rect().width * p);
}

// Keeps the divisor positive. Callers use the returned target for the text as well, so 3 of 0
// reads "3/1".
int SafeTarget(int target, const char* owner) {
    if (target > 0) return target;
    engine::Debug::LogWarning(std::string(owner) + ": progress target " + std::to_string(target) + " read as 1");
    return 1;
}

}  // namespace progress_bar_detail

using namespace progress_bar_detail;

// ---------------------------------------------------------------- ProgressBarCtrl

void ProgressBarCtrl::SetProgressBarDirect(float p) {
    _percentValue = Mathf::Clamp01(p);
    if (engine::Image* img = fillImage.Get()) img->SetFillAmount(_percentValue);
}

void ProgressBarCtrl::SetProgress(float p, bool /*isTextAvailable*/) { SetProgressBarDirect(p); }

void ProgressBarCtrl::SetProgress(int value, int target, bool isTextAvailable) {
    target = SafeTarget(target, "ProgressBarCtrl");
    // Both sides are cast because integer division would give 0 for every value below the target.
    SetProgressBarDirect(static_cast<float>(value) / static_cast<float>(target));
    if (isTextAvailable)
        if (engine::Text* t = progressText.Get()) t->SetText(ProgressText(value, target));
}

// ---------------------------------------------------------------- ProgressBarCtrl_Adventure

void ProgressBarCtrl_Adventure::SetMedalState(const std::vector<int>& levelCountList) {
    const size_t n = levelCountList.size();
    // An empty list or more than three stages leaves all the medals untouched.
    if (n < 1 || n > 3) return;
    engine::RectTransform* area = fillAreaRectTrans.Get();
    const float w = area ? area->rect().width : 0.f;
    // Summed in long long so that large int counts cannot overflow.
    long long sum = 0;
    for (int c : levelCountList) sum += c;

    auto place = [](engine::GameObject* medal, bool show, float x) {
        if (!medal) return;
        medal->SetActive(show);
        if (show) medal->transform()->SetLocalPosition({x, 0, 0});
    };
    // Offsets run from -w/2 to w/2, so gold stands at the far end. It is placed before the sum is
    // checked, so it moves even when the stages hold no levels.
    place(goldMedalObj.Get(), true, w * 0.5f);
    if (n == 1) {
        place(silverMedalObj.Get(), false, 0);
        place(bronzeMedalObj.Get(), false, 0);
        return;
    }
    if (sum <= 0) {
        // Stages without levels give no place to put a medal.
        engine::Debug::LogWarning("ProgressBarCtrl_Adventure: the stages hold no levels; medals left as they are");
        return;
    }
    const float s = static_cast<float>(sum);
    const float c1 = static_cast<float>(levelCountList[0]);
    if (n == 2) {
        // Silver marks the end of the first stage: counts 10 and 30 on a width of 400 give 400 *
        // (0.25 - 0.5) = -100.
        place(silverMedalObj.Get(), true, w * (c1 / s - 0.5f));
        place(bronzeMedalObj.Get(), false, 0);
        return;
    }
    const float c2 = static_cast<float>(levelCountList[1]);
    // With three stages bronze takes the first boundary and silver the second: counts 10, 10 and
    // 20 on a width of 400 put them at -100 and 0.
    place(bronzeMedalObj.Get(), true, w * (c1 / s - 0.5f));
    place(silverMedalObj.Get(), true, w * ((c1 + c2) / s - 0.5f));
}

// ---------------------------------------------------------------- ProgressBarCtrl_Rect

void ProgressBarCtrl_Rect::SetProgressBarDirect(float p) {
    _percentValue = Mathf::Clamp01(p);
    ApplyRectFill(fillRootRect.Get(), fillImageRect.Get(), fillImage.Get(), p);
}

void ProgressBarCtrl_Rect::SetProgress(float p) { SetProgressBarDirect(p); }

void ProgressBarCtrl_Rect::SetProgress(int value, int target, bool isTextAvailable) {
    // Same floor of 1 as SafeTarget, but without the warning.
    if (target < 1) target = 1;
    SetProgressBarDirect(static_cast<float>(value) / static_cast<float>(target));
    if (isTextAvailable) SetProgressText(value, target);
}

void ProgressBarCtrl_Rect::SetProgress(float p, int value, int target, bool isTextAvailable) {
    // The bar follows p alone; value and target only feed the text, so nothing is divided here.
    SetProgressBarDirect(p);
    if (isTextAvailable) SetProgressText(value, target);
}

void ProgressBarCtrl_Rect::SetProgressText(int value, int target) {
    if (engine::Text* t = progressText.Get()) t->SetText(ProgressText(value, target));
}

// ---------------------------------------------------------------- ProgressBarCtrl_Rect_RainbowFest

void ProgressBarCtrl_Rect_RainbowFest::SetProgress(int value, int target, bool isTextAvailable) {
    target = SafeTarget(target, "ProgressBarCtrl_Rect_RainbowFest");
    const float p = static_cast<float>(value) / static_cast<float>(target);
    _percentValue = Mathf::Clamp01(p);
    ApplyRectFill(fillRootRect.Get(), fillImageRect.Get(), fillImage.Get(), p);
    if (isTextAvailable)
        if (engine::Text* t = progressText.Get()) t->SetText(ProgressText(value, target));
}

void ProgressBarCtrl_Rect_RainbowFest::SetActive() {
    // Shows a full bar whatever the last progress was; a later SetProgress replaces it.
    _percentValue = 1;
    ApplyRectFill(fillRootRect.Get(), fillImageRect.Get(), fillImage.Get(), 1);
    if (engine::Text* t = progressText.Get()) t->SetText("Active");
}

// ---------------------------------------------------------------- ProgressBarCtrl_Circle_RaibowFest

void ProgressBarCtrl_Circle_RaibowFest::SetProgress(float p) {
    _percentValue = Mathf::Clamp01(p);
    // Maps progress onto the arc: from 30 to 330 degrees, 0.5 gives 180, so the handle's z becomes
    // -180 and the fill 0.5.
    const float a = startAngle + _percentValue * (endAngle - startAngle);
    if (engine::Transform* root = handleRootTrans.Get()) {
        auto e = root->localEulerAngles();
        root->SetLocalEulerAngles({e.x, e.y, -a});
    }
    const float turn = a / 360.f;
    if (engine::Image* fill = fillImage.Get()) fill->SetFillAmount(turn);
    // The handle shows only between 18 degrees (0.05 of a turn) and a full turn, both ends
    // excluded; this tests the angle, not the progress.
    if (engine::Image* handle = handlerImage.Get())
        handle->SetColor(turn > 0.05f && turn < 1.f ? engine::Color(1, 1, 1, 1) : engine::Color(0, 0, 0, 0));
}
