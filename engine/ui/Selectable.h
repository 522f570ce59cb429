#pragma once
// Interactive controls.  A selectable can be switched off (interactable), also by a canvas group
// above it, and shows its state by tinting its target graphic: normal, highlighted (pointer over),
// pressed, selected, disabled.
#include "engine/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
    Color pressedColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 1};
    Color selectedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
    Color disabledColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 128 / 255.f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v);
    // Interactable and not switched off by a canvas group above.
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }

    Graphic* targetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* g);
    Transition transition = Transition::ColorTint;
    ColorBlock colors;

    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void Select();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;

protected:
    void EvaluateAndTransition(bool instant);

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    bool pointerInside_ = false, pointerDown_ = false, hasSelection_ = false;
    bool lastInteractable_ = true;
    bool targetSet_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    // What a click does, when the button is active and interactable.
    void Press();
};

}  // namespace engine
