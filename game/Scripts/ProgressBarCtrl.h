#pragma once
// Progress bars: a filled image (with an adventure variant that places the stage medals), a
// rectangle that grows (with the Dazidav Eziv variant), and a circular bar with a handle.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// A bar drawn by an image's fill amount.
class ProgressBarCtrl : public engine::Component {
public:
    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::RectTransform> fillAreaRectTrans;
    engine::Ref<engine::Text> progressText;  // optional

    void SetProgressBarDirect(float p);
    // The same as SetProgressBarDirect; it writes no text.
    void SetProgress(float p, bool isTextAvailable);
    // fill = value / target (a target of 0 or less counts as 1); text "value/target".
    void SetProgress(int value, int target, bool isTextAvailable);

    // The last value set, limited to 0..1.
    float percentValue() const { return _percentValue; }

protected:
    float _percentValue = 0;
};

// The adventure bar, with a medal at the end of each stage.
class ProgressBarCtrl_Adventure : public ProgressBarCtrl {
public:
    engine::Ref<engine::GameObject> goldMedalObj;
    engine::Ref<engine::GameObject> silverMedalObj;
    engine::Ref<engine::GameObject> bronzeMedalObj;

    // The number of levels of each stage (1 to 3 stages); gold at the bar's end, the others where
    // their stages end.
    void SetMedalState(const std::vector<int>& levelCountList);
};

// A bar whose fill rectangle grows with the value.
class ProgressBarCtrl_Rect : public engine::Component {
public:
    engine::Ref<engine::RectTransform> fillRootRect;   // the full-length frame
    engine::Ref<engine::RectTransform> fillImageRect;  // the fill
    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Text> progressText;  // optional

    void SetProgressBarDirect(float p);
    void SetProgress(float p);
    // A target below 1 counts as 1; text "value/target" with that target.
    void SetProgress(int value, int target, bool isTextAvailable);
    // Fill p; text "value/target".
    void SetProgress(float p, int value, int target, bool isTextAvailable);
    void SetProgressText(int value, int target);

    float percentValue() const { return _percentValue; }

protected:
    float _percentValue = 0;
};

// The Dazidav Eziv bar.
class ProgressBarCtrl_Rect_RainbowFest : public engine::Component {
public:
    engine::Ref<engine::RectTransform> fillRootRect;
    engine::Ref<engine::RectTransform> fillImageRect;
    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Text> progressText;  // optional

    // fill = value / target (a target of 0 or less counts as 1); text "value/target".
    void SetProgress(int value, int target, bool isTextAvailable);
    // The full bar with the text "Active".
    void SetActive();

    float percentValue() const { return _percentValue; }

protected:
    float _percentValue = 0;
};

// The Dazidav Eziv lobby ring: a radial fill with a handle at its end.
class ProgressBarCtrl_Circle_RaibowFest : public engine::Component {
public:
    engine::Ref<engine::Transform> handleRootTrans;
    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Image> handlerImage;
    float startAngle = 0;
    float endAngle = 360;

    void SetProgress(float p);

    float percentValue() const { return _percentValue; }

protected:
    float _percentValue = 0;
};

namespace progress_bar_detail {
// "{0}/{1}".
std::string ProgressText(int value, int target);
// The rectangular fill shared by the two rectangle bars.
void ApplyRectFill(engine::RectTransform* root, engine::RectTransform* fillRect, engine::Image* fill, float p);
// A target of 0 or less read as 1, so that no division by zero can happen.
int SafeTarget(int target, const char* owner);
}  // namespace progress_bar_detail
