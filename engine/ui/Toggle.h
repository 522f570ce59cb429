#pragma once
// An on/off switch: a click flips it; its graphic (the check mark) shows while it is on.  Toggles
// of a group exclude each other; a group that does not allow switching off keeps one on.
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    void NotifyToggleOn(Toggle* t, bool sendCallback = true);
    bool AnyTogglesOn() const;
    void SetAllTogglesOff(bool sendCallback = true);
    std::vector<Toggle*> ActiveToggles() const;

private:
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    enum class ToggleTransition { None = 0, Fade = 1 };

    Event<bool> onValueChanged;
    ToggleTransition toggleTransition = ToggleTransition::Fade;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    Graphic* graphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* g);
    ToggleGroup* group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool on, bool sendCallback);
    void PlayEffect(bool instant);
    bool isOn_ = false;
    Ref<Graphic> graphic_;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
