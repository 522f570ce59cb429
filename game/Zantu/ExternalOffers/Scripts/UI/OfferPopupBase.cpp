/*
 * Runs a popup's life as a state machine: Closed, Opening, Opened, Closing and back to Closed.
 * Open and an animated Close both go through StartTransition, which either fades by coroutine or
 * finishes at once, and CompleteTransition settles the final look and state. A second coroutine
 * reveals the close button after its delay. Opened and Closed fire when the change starts, not
 * when the fade ends.
 */
#include "Zantu/ExternalOffers/Scripts/UI/OfferPopupBase.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace Zantu::ExternalOffers::UI {

void OfferPopupBase::Bind(const std::string& source, const std::string& eventId) {
    Source = source;
    EventId = eventId;
}

void OfferPopupBase::SetCloseButtonDelay(float seconds) {
    // Clamping would let NaN through, so non-finite input is replaced first. Infinity thus gives 0
    // rather than the maximum, and -2 is clamped to 0.
    if (!std::isfinite(seconds)) seconds = 0;
    _closeButtonDelay = std::clamp(seconds, 0.f, kMaxCloseButtonDelay);
}

void OfferPopupBase::SetPanelScale(float s) {
    if (auto* p = _panel.Get()) p->SetLocalScale({s, s, s});
}

// Calling this while the popup is closing turns the fade around from where it stands.
void OfferPopupBase::Open() {
    if (_state == OfferPopupState::Opening || _state == OfferPopupState::Opened) return;
    // Must come first: StartTransition and the button reveal skip their coroutines on an inactive
    // object.
    gameObject()->SetActive(true);
    // Without a canvas group there is no fade to grow the panel back: its scale is left alone.
    if (_scaleAnimation && _panel && _canvasGroup && _state == OfferPopupState::Closed) SetPanelScale(ScaleFrom);
    OnOpen();
    StartCloseButtonReveal();
    StartTransition(true);
    Opened.Invoke(this);
}

void OfferPopupBase::Close(bool instant) {
    // A fade-out already running is left to finish, even if this call asks for an instant close.
    if (_state == OfferPopupState::Closed || _state == OfferPopupState::Closing) return;
    OnClose();
    // Otherwise the delayed close button could appear during the fade-out.
    StopCloseButtonReveal();
    if (instant) {
        StopTransition();
        ApplyVisibility(0, false);
        // Set before deactivation, so OnDisable finds no transition to settle.
        _state = OfferPopupState::Closed;
        gameObject()->SetActive(false);
    } else {
        StartTransition(false);
    }
    Closed.Invoke(this);
}

void OfferPopupBase::StartTransition(bool visible) {
    StopTransition();
    _state = visible ? OfferPopupState::Opening : OfferPopupState::Closing;
    if (!_canvasGroup || _animationDuration <= 0 || !isActiveAndEnabled()) {
        CompleteTransition(visible);
        return;
    }
    // Input switches at the start of the fade: a closing popup takes no more clicks, and an
    // opening one takes them at once.
    _canvasGroup->SetInteractable(visible);
    _canvasGroup->SetBlocksRaycasts(visible);
    _transition = StartCoroutine(Animate(visible));
}

// Starts from the current alpha and scale, so a reversed fade has no jump. Reopened at alpha 0.6,
// it is at 0.6 + 0.4 * 0.5 = 0.8 halfway through. The full duration is used whatever the starting
// point.
engine::Routine OfferPopupBase::Animate(bool visible) {
    const float alphaFrom = _canvasGroup ? _canvasGroup->alpha() : 1.f;
    const float alphaTo = visible ? 1.f : 0.f;
    const engine::Vector3 scaleFrom = _panel ? _panel->localScale() : engine::Vector3{1, 1, 1};
    const float scaleTo = visible ? 1.f : ScaleFrom;
    float t = 0;
    while (t < _animationDuration) {
        const float k = std::clamp(t / _animationDuration, 0.f, 1.f);
        // References are read again each frame because the objects may be destroyed between
        // frames.
        if (auto* g = _canvasGroup.Get()) g->SetAlpha(alphaFrom + (alphaTo - alphaFrom) * k);
        if (_scaleAnimation)
            if (auto* p = _panel.Get())
                p->SetLocalScale({scaleFrom.x + (scaleTo - scaleFrom.x) * k, scaleFrom.y + (scaleTo - scaleFrom.y) * k,
                                  scaleFrom.z + (scaleTo - scaleFrom.z) * k});
        co_await engine::NextFrame{};
        // Unscaled time keeps the fade running while game time is paused.
        t += engine::Time::unscaledDeltaTime();
    }
    // The loop ends before writing the end values, so the exact ones are applied here.
    CompleteTransition(visible);
}

void OfferPopupBase::CompleteTransition(bool visible) {
    _transition.Reset();
    ApplyVisibility(visible ? 1.f : 0.f, visible);
    _state = visible ? OfferPopupState::Opened : OfferPopupState::Closed;
    if (!visible) gameObject()->SetActive(false);
}

void OfferPopupBase::ApplyVisibility(float alpha, bool visible) {
    auto* g = _canvasGroup.Get();
    // Without a canvas group the panel scale is left alone too.
    if (!g) return;
    g->SetAlpha(alpha);
    g->SetInteractable(visible);
    g->SetBlocksRaycasts(visible);
    if (_scaleAnimation && _panel) SetPanelScale(visible ? 1.f : ScaleFrom);
}

void OfferPopupBase::StopTransition() {
    if (_transition) StopCoroutine(_transition);
    _transition.Reset();
}

void OfferPopupBase::StartCloseButtonReveal() {
    StopCloseButtonReveal();
    // An inactive object cannot run the wait, so the button is shown right away instead of staying
    // hidden.
    if (_closeButtonDelay <= 0 || !isActiveAndEnabled()) {
        SetCloseButtonShown(true);
        return;
    }
    SetCloseButtonShown(false);
    _closeButtonReveal = StartCoroutine(RevealCloseButtonAfterDelay());
}

engine::Routine OfferPopupBase::RevealCloseButtonAfterDelay() {
    co_await engine::WaitForSecondsRealtime{_closeButtonDelay};
    // The routine is about to end, so its handle is dropped and a later stop has nothing to act
    // on.
    _closeButtonReveal.Reset();
    SetCloseButtonShown(true);
}

void OfferPopupBase::StopCloseButtonReveal() {
    if (_closeButtonReveal) StopCoroutine(_closeButtonReveal);
    _closeButtonReveal.Reset();
}

// Jumps an interrupted fade to its end state, for example when a parent is deactivated. No event
// is raised, since Open or Close has already taken care of that.
void OfferPopupBase::OnDisable() {
    // The engine stops the routines; what they were doing is settled here.
    // A state of Opening or Closing means a transition was under way.
    _closeButtonReveal.Reset();
    _transition.Reset();
    if (_state == OfferPopupState::Opening) {
        ApplyVisibility(1, true);
        _state = OfferPopupState::Opened;
    } else if (_state == OfferPopupState::Closing) {
        ApplyVisibility(0, false);
        _state = OfferPopupState::Closed;
    }
}

}  // namespace Zantu::ExternalOffers::UI
