#pragma once
// OfferPopupBase: the open and close behaviour every offer popup shares.
//
// States Closed -> Opening -> Opened -> Closing -> Closed.  Open() activates the object, starts
// the panel at half size (when it opens from Closed and has a canvas group), starts the close-button reveal and the fade
// in, and raises Opened at once; Close() raises Closed at once and fades out (Close(true): hidden
// and deactivated on the spot).  Open while Opening or Opened, and Close while Closed or Closing,
// do nothing.  The fade (canvas-group alpha, interactivity and hit-testing, and the panel's
// scale from 0.5 to 1) runs on unscaled time; without a canvas group, with a duration of 0 or
// while the popup is not active and enabled, a transition completes at once, and without a
// canvas group the scale is not touched either.  The close button is hidden when the popup opens
// and shown after the delay in real time (at once for a delay of 0).  Disabling the popup mid-fade
// finishes the fade on the spot (Opening -> Opened at full alpha, Closing -> Closed) without
// changing the object's activity.
//
//   popup->SetCloseButtonDelay(2);
//   popup->Opened.Add(this, &Host::OnOpened);
//   popup->Open();  ...  popup->Close();
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace Zantu::ExternalOffers::UI {

enum class OfferPopupState { Closed = 0, Opening = 1, Opened = 2, Closing = 3 };

class OfferPopupBase : public engine::Component {
public:
    static constexpr float ScaleFrom = 0.5f;
    // The longest close-button delay: a remote value cannot hide the button for good.
    static constexpr float kMaxCloseButtonDelay = 30.f;

    std::string Source;
    std::string EventId;
    engine::Event<OfferPopupBase*> Opened;
    engine::Event<OfferPopupBase*> Closed;

    OfferPopupState State() const { return _state; }

    void Bind(const std::string& source, const std::string& eventId);
    // Not finite: 0; below 0: 0; above 30 s: 30 s.
    void SetCloseButtonDelay(float seconds);
    float CloseButtonDelay() const { return _closeButtonDelay; }

    void Open();
    void Close() { Close(false); }
    void Close(bool instant);

    // What the template sets.
    void SetCanvasGroup(engine::CanvasGroup* group) { _canvasGroup = group; }
    void SetPanel(engine::RectTransform* panel) { _panel = panel; }
    void SetAnimationDuration(float seconds) { _animationDuration = seconds; }
    void SetScaleAnimation(bool on) { _scaleAnimation = on; }
    engine::CanvasGroup* canvasGroup() const { return _canvasGroup.Get(); }
    engine::RectTransform* panel() const { return _panel.Get(); }

    void OnDisable() override;

protected:
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void SetCloseButtonShown(bool) {}

private:
    void StartCloseButtonReveal();
    engine::Routine RevealCloseButtonAfterDelay();
    void StopCloseButtonReveal();
    void StartTransition(bool visible);
    engine::Routine Animate(bool visible);
    void CompleteTransition(bool visible);
    void ApplyVisibility(float alpha, bool visible);
    void StopTransition();
    void SetPanelScale(float s);

    engine::Ref<engine::CanvasGroup> _canvasGroup;
    engine::Ref<engine::RectTransform> _panel;
    float _animationDuration = 0.25f;
    bool _scaleAnimation = true;
    OfferPopupState _state = OfferPopupState::Closed;
    engine::RoutineHandle _transition;
    float _closeButtonDelay = 0;
    engine::RoutineHandle _closeButtonReveal;
};

}  // namespace Zantu::ExternalOffers::UI
