#pragma once
// A button that fades its contents when it is switched off: the images and texts below it go to
// 0.8 of their colour and 0.5 opacity, and back, over 0.5 s.
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class NormalButtonCtrl : public engine::Component {
public:
    static constexpr float DISABLE_COLOR_COEFF = 0.8f;
    static constexpr float DISABLE_TRANSPARENCY_COEFF = 0.5f;
    static constexpr float STATE_CHANGE_TIME = 0.5f;

    engine::Ref<engine::Button> button;
    // Every image and text below the button with its colour at creation, in the order found.
    std::vector<std::pair<engine::Ref<engine::Image>, engine::Color>> childImageInitColorDict;
    std::vector<std::pair<engine::Ref<engine::Text>, engine::Color>> childTextInitColorDict;
    bool isEnable = true;
    float currentColorCoeff = 1;
    float currentTransparencyCoeff = 1;
    engine::RoutineHandle stateChangeAnimCoroutine;

    // Callbacks run when the button is clicked.
    engine::Event<>& OnButtonClicked() { return onButtonClicked; }

    // Sets the state at once, without a fade.
    void InitState(bool enable);
    // Fades to the state over 0.5 s; nothing when it is the state already.
    void ChangeState(bool enable);
    // Stops a running fade where it is.
    void StopStateChangeAnim();

    void Awake() override;
    void OnDisable() override;

private:
    void OnClick();
    void ApplyCoeff(float colorCoeff, float transparencyCoeff);
    engine::Routine StateChangeAnim(float toColor, float toTransparency);

    engine::Event<> onButtonClicked;
};
