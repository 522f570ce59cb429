#pragma once
// IAPPopupCloseButton: the close button of every purchase popup.  It can hold the player in the
// popup for a few seconds: while its countdown runs the button cannot be pressed, a ring empties
// and the whole seconds left are shown; at the end the button becomes pressable.
//
//   closeButton->Init([this] { OnPopupClosed(); });
//   closeButton->Show(5);   // "5", full ring, not pressable; pressable after 5 s
//   closeButton->Show(0);   // pressable at once, no ring
//
// The countdown runs only while the button is active in the hierarchy: shown on a button that is
// not active (its popup still hidden), or deactivated meanwhile, it goes on with the seconds left
// when the button becomes active, so the button never stays locked.
#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Timer.h"
#include "engine/ui/UI.h"

class IAPPopupCloseButton : public engine::Component {
public:
    static constexpr const char* kCountDownPath = "IMG_CountDown";
    static constexpr const char* kProgressPath = "IMG_Progress";
    static constexpr const char* kSecondsPath = "TEXT_Seconds";

    // The countdown object, its ring and its text, handed over by the builder.
    engine::Ref<engine::GameObject> countDownObj;
    engine::Ref<engine::Image> countDownCircleImage;
    engine::Ref<engine::Text> countDownText;

    // Finds the button on its own object, checks the countdown parts and adds onClick.
    void Init(std::function<void()> onClick);
    // 0 (or less): pressable at once.  Otherwise not pressable for countDownSec seconds of game time.
    void Show(float countDownSec);
    void StartCountDown();
    void StopCountDown();

    bool IsCountingDown() const { return static_cast<bool>(countDown); }
    float LeftSeconds() const { return static_cast<float>(countDown_.Left()); }
    engine::Button* CloseButton() const { return closeButton.Get(); }

protected:
    void OnEnable() override;
    void OnDisable() override { StopCountDown(); }

private:
    engine::Routine CountDown();
    void WriteSeconds();

    engine::Ref<engine::Button> closeButton;
    engine::Timer countDown_;
    engine::RoutineHandle countDown;
};
