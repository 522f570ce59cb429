/*
 * Keeps a control's pointer, press and selection flags and turns them into one visual state, shown
 * as a colour fade on the target graphic. The event handlers change a flag first and then call
 * EvaluateAndTransition, which reads the flags afresh through currentSelectionState. Update polls
 * IsInteractable for changes made from outside. Button adds a click event that fires only while
 * the control is active and interactable.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Selectable::SetInteractable(bool v) {
    if (interactable_ == v) return;
    interactable_ = v;
    if (!v && EventSystem::current().currentSelectedGameObject() == gameObject()) EventSystem::current().SetSelectedGameObject(nullptr);
    EvaluateAndTransition(false);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::GroupsAllowInteraction(gameObject()); }

void Selectable::SetTargetGraphic(Graphic* g) {
    targetGraphic_ = g;
    // Set even for a null graphic, so that EvaluateAndTransition then stops looking for one
    // itself.
    targetSet_ = true;
    EvaluateAndTransition(true);
}

// The order of the tests is the priority: a selected control under a held left button is Pressed,
// and on release it falls back to Selected even with the pointer still over it.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransition(bool instant) {
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic_.Get();
    if (!g && !targetSet_ && gameObject()) {
        // Added before its graphic: take the graphic once there is one.
        targetGraphic_ = gameObject()->GetComponent<Graphic>();
        g = targetGraphic_.Get();
    }
    if (!g) return;
    Color c;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = colors.normalColor; break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    // The multiplier scales alpha too and nothing is clamped here: a disabled alpha of 128/255
    // times 2 goes on as 256/255.
    c = {c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier, c.a * colors.colorMultiplier};
    g->CrossFadeColor(c, instant ? 0.f : colors.fadeDuration, true, true);
}

void Selectable::Awake() {
    if (!targetGraphic_.Get() && gameObject()) targetGraphic_ = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    lastInteractable_ = IsInteractable();
    EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
    // Cleared so that the control does not come back pressed or highlighted when it is enabled
    // again.
    pointerInside_ = pointerDown_ = hasSelection_ = false;
    EvaluateAndTransition(true);
}

void Selectable::Update() {
    // A canvas group above may switch the control off or on again.
    bool now = IsInteractable();
    // Comparing with the last seen answer starts the fade once per change instead of every frame.
    if (now != lastInteractable_) {
        lastInteractable_ = now;
        EvaluateAndTransition(false);
    }
}

void Selectable::Select() {
    if (IsActive() && IsInteractable()) EventSystem::current().SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable()) EventSystem::current().SetSelectedGameObject(gameObject());
    // Recorded even when not interactable; the state stays Disabled, but turns to Pressed if the
    // control is switched on while the button is held.
    pointerDown_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = false;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    EvaluateAndTransition(false);
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    EvaluateAndTransition(false);
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
