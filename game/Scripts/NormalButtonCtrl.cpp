/*
 * Handles a button's clicks and its on/off look. Awake records the colours of the images and texts
 * below the button, and ApplyCoeff scales those recorded colours rather than the current ones, so
 * repeated changes do not add up. InitState jumps to a state and ChangeState fades to it in a
 * coroutine; both stop a running fade before they recolour. Until Awake has filled the two lists
 * there is nothing to recolour.
 */
#include "Scripts/NormalButtonCtrl.h"

#include "Scripts/CoroutineHelper.h"
#include "engine/GameObject.h"

void NormalButtonCtrl::Awake() {
    button = GetComponent<engine::Button>();
    if (engine::Button* b = button.Get()) b->onClick.Add(this, &NormalButtonCtrl::OnClick);
    // The contents as the editor made them: what is active below the button, not its own graphic.
    for (engine::Image* img : gameObject()->GetComponentsInChildren<engine::Image>(false))
        if (img->gameObject() != gameObject()) childImageInitColorDict.emplace_back(img, img->color());
    for (engine::Text* txt : gameObject()->GetComponentsInChildren<engine::Text>(false))
        if (txt->gameObject() != gameObject()) childTextInitColorDict.emplace_back(txt, txt->color());
}

void NormalButtonCtrl::OnDisable() {
    // A switched-off object stops its routines; the fade stays where it stood.
    stateChangeAnimCoroutine.Reset();
}

void NormalButtonCtrl::OnClick() {
    if (!onButtonClicked.Empty()) onButtonClicked.Invoke();
}

void NormalButtonCtrl::ApplyCoeff(float c, float t) {
    currentColorCoeff = c;
    currentTransparencyCoeff = t;
    // Scaling starts from the recorded colour: a red of 0.5 at c = 0.8 gives 0.4, however often
    // this runs.
    for (auto& [img, init] : childImageInitColorDict)
        if (engine::Image* i = img.Get()) i->SetColor({init.r * c, init.g * c, init.b * c, t});
    for (auto& [txt, init] : childTextInitColorDict)
        if (engine::Text* x = txt.Get()) x->SetColor({init.r * c, init.g * c, init.b * c, t});
}

void NormalButtonCtrl::InitState(bool enable) {
    // A fade left running would overwrite the new look on its next step.
    StopStateChangeAnim();
    isEnable = enable;
    if (engine::Button* b = button.Get()) b->SetInteractable(enable);
    if (enable)
        ApplyCoeff(1, 1);
    else
        ApplyCoeff(DISABLE_COLOR_COEFF, DISABLE_TRANSPARENCY_COEFF);
}

void NormalButtonCtrl::ChangeState(bool enable) {
    // isEnable is the target, set before the fade ends, so asking again for the same state in
    // mid-fade lets that fade go on.
    if (enable == isEnable) return;
    isEnable = enable;
    if (engine::Button* b = button.Get()) b->SetInteractable(enable);
    // The coefficients keep their mid-fade values, so a reversed fade starts without a jump:
    // halfway to disabled they are 0.9 and 0.75.
    StopStateChangeAnim();
    const float toColor = enable ? 1.f : DISABLE_COLOR_COEFF;
    const float toTransparency = enable ? 1.f : DISABLE_TRANSPARENCY_COEFF;
    if (!isActiveAndEnabled()) {
        // A hidden button cannot run a fade: it takes the new look at once.
        ApplyCoeff(toColor, toTransparency);
        return;
    }
    stateChangeAnimCoroutine = StartCoroutine(StateChangeAnim(toColor, toTransparency));
}

void NormalButtonCtrl::StopStateChangeAnim() {
    if (stateChangeAnimCoroutine.IsRunning()) StopCoroutine(stateChangeAnimCoroutine);
    stateChangeAnimCoroutine.Reset();
}

engine::Routine NormalButtonCtrl::StateChangeAnim(float toColor, float toTransparency) {
    // Copied before the first step, because ApplyCoeff overwrites both fields while the fade runs.
    const float fromColor = currentColorCoeff;
    const float fromTransparency = currentTransparencyCoeff;
    std::function<void(float)> step = [=, this](float f) {
        ApplyCoeff(engine::Mathf::LerpUnclamped(fromColor, toColor, f), engine::Mathf::LerpUnclamped(fromTransparency, toTransparency, f));
    };
    co_await CoroutineHelper::Tween(STATE_CHANGE_TIME, CoroutineHelper::EaseLinear, std::move(step));
    // Lands on the exact end values, whatever the last step passed.
    ApplyCoeff(toColor, toTransparency);
}
