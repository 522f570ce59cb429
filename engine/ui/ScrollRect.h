/*
 * Holds the state of a scroll view between input callbacks and the frame update: pointer and
 * content start positions, velocity, and the bounds of view and content, current and previous.
 * Drag, wheel, frame and disable callbacks belong to one object and can all reach this state, so a
 * change to one must be weighed against the others. Both normalized axes go through one
 * axis-indexed getter and setter, with 0 for x and 1 for y.
 */
#pragma once
// A scroll view: dragging moves the content inside the viewport (horizontally and/or vertically),
// with an elastic or clamped edge and, after a release, inertia that decays.  The normalized
// position is 0..1 along each axis (0: left / bottom edge of the content in view).
#include "engine/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    Event<Vector2> onValueChanged;

    RectTransform* content() const { return content_.Get(); }
    // Only swaps the reference: velocity, drag state and remembered bounds are left as they were.
    void SetContent(RectTransform* rt) { content_ = rt; }
    // The viewport (this object's rectangle when none is set).
    RectTransform* viewport() const { return viewport_.Get(); }
    void SetViewport(RectTransform* rt) { viewport_ = rt; }

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    // Clears the velocity alone; a drag in progress stays in progress, as dragging_ is not
    // touched.
    void StopMovement() { velocity_ = {0, 0}; }
    bool isDragging() const { return dragging_; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    // Sets x and then y, each by its own call to the single-axis setter, so the two are not
    // applied as one step.
    void SetNormalizedPosition(Vector2 v) {
        SetNormalizedPositionAxis(v.x, 0);
        SetNormalizedPositionAxis(v.y, 1);
    }
    float horizontalNormalizedPosition() const { return NormalizedPositionAxis(0); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 0); }
    float verticalNormalizedPosition() const { return NormalizedPositionAxis(1); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 1); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    // A box by its two corners. Equality compares the floats exactly, so the slightest shift makes
    // two boxes differ. With min (0, 0) and max (4, 2), size is (4, 2) and center (2, 1).
    struct Bounds {
        Vector2 min{}, max{};
        Vector2 size() const { return max - min; }
        Vector2 center() const { return (min + max) * 0.5f; }
        bool operator==(const Bounds&) const = default;
    };
    RectTransform* viewRect() const;
    void UpdateBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    float NormalizedPositionAxis(int axis) const;
    void SetNormalizedPositionAxis(float value, int axis);
    static float RubberDelta(float overStretching, float viewSize);

    Ref<RectTransform> content_, viewport_;
    Vector2 velocity_{};
    bool dragging_ = false;
    bool scrolling_ = false;
    Vector2 pointerStartLocal_{};
    Vector2 contentStartPosition_{};
    // Mutable so that const members, UpdateBounds among them, may refresh these.
    mutable Bounds viewBounds_, contentBounds_;
    Bounds prevViewBounds_, prevContentBounds_;
    Vector2 prevPosition_{};
    bool hasPrev_ = false;
};

}  // namespace engine
