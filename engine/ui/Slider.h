/*
 * Declares a control that is selectable and also draggable. Value changes go through the private
 * Set, and changes to range, direction or rectangles redraw through UpdateVisuals, so clamping,
 * display and notification stay in step. The axis and reverse helpers reduce the four directions
 * to an axis index and a flip, which drawing and dragging share.
 */
#pragma once
// A value between a minimum and a maximum, shown by a fill rectangle and a handle and set by
// pressing or dragging along the slider.
#include "engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Event<float> onValueChanged;

    float minValue() const { return min_; }
    void SetMinValue(float v);
    float maxValue() const { return max_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool v);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);

    float value() const;
    void SetValue(float v) { Set(v, true); }
    // Clamps and redraws as SetValue does; only the event is left out.
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    RectTransform* fillRect() const { return fill_.Get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return handle_.Get(); }
    void SetHandleRect(RectTransform* r);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    // Turns the threshold off for this press, so that small movements count as dragging too.
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnEnable() override;

private:
    void Set(float v, bool sendCallback);
    float ClampValue(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);
    int axis() const { return (direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft) ? 0 : 1; }
    bool reverse() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

    // The minimum may lie above the maximum; ClampValue sorts the two.
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    Direction direction_ = Direction::LeftToRight;
    Ref<RectTransform> fill_, handle_;
    // Grip point in the handle's own space, taken on press; zero when the press landed elsewhere.
    Vector2 offset_{};
};

}  // namespace engine
