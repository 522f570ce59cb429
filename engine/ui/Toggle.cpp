/*
 * Runs on/off switches and the groups that make them exclusive. Every change of state goes through
 * Set, which checks the group's rule and has the group switch the other members off; those calls
 * come back into Set for each of them. A toggle joins its group's list when enabled and leaves it
 * when disabled, and its graphic fades to match the state.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine {

void ToggleGroup::RegisterToggle(Toggle* t) {
    for (auto& r : toggles_)
        if (r.Get() == t) return;
    toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Also drops references whose toggle is gone.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [t](const Ref<Toggle>& r) { return !r.Get() || r.Get() == t; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* t, bool sendCallback) {
    // A copy, because callbacks may register or unregister toggles and so change toggles_ during
    // the loop.
    auto list = toggles_;
    for (auto& r : list) {
        Toggle* o = r.Get();
        if (!o || o == t) continue;
        if (sendCallback) o->SetIsOn(false);
        else o->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& r : toggles_)
        if (r.Get() && r->isOn()) return true;
    return false;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Without this, Set would turn the last toggle that is on straight back on.
    allowSwitchOff = true;
    auto list = toggles_;
    for (auto& r : list)
        if (Toggle* o = r.Get()) {
            if (sendCallback) o->SetIsOn(false);
            else o->SetIsOnWithoutNotify(false);
        }
    allowSwitchOff = old;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (r.Get() && r->isOn()) out.push_back(r.Get());
    return out;
}

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    PlayEffect(true);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
    group_ = g;
    if (g && IsActive()) g->RegisterToggle(this);
    if (g && isOn_ && IsActive()) g->NotifyToggleOn(this);
}

void Toggle::Set(bool on, bool sendCallback) {
    if (isOn_ == on) return;
    isOn_ = on;
    ToggleGroup* g = group_.Get();
    if (g && IsActive()) {
        // isOn_ already holds the new value, so AnyTogglesOn sees this toggle as off. If it was
        // the only one on and the group forbids switching off, it goes back on, and listeners are
        // still called, with true.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
    if (Graphic* g = graphic_.Get()) g->CrossFadeAlpha(isOn_ ? 1.f : 0.f, instant ? 0.f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.Get()) g->RegisterToggle(this);
    PlayEffect(true);
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

}  // namespace engine
