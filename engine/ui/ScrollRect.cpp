/*
 * Scrolls a content rectangle behind a view by changing the content's position from drags, the
 * wheel, normalised positions and its own motion after release. Each of these first calls
 * UpdateBounds, which caches view and content boxes in the view's local space; CalculateOffset
 * then reads those boxes, so they must be fresh. Drag, wheel and frame motion end in
 * SetContentAnchoredPosition, which enforces the enabled axes. LateUpdate runs the elastic return
 * and inertia, measures the drag speed that inertia later uses, and reports changes to listeners.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine {

namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// One step of a critically damped spring: moves towards the target without oscillating and carries
// its speed between calls in `velocity`. The time step must be above zero, since it is divided by
// below.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True when the step has passed the target from either side; the value then lands on the
    // target and the speed becomes zero.
    if ((originalTo - current > 0) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
    // Without a viewport the object's own rectangle is the view; the result is null if that
    // transform is not a rectangle.
    if (RectTransform* v = viewport_.Get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewRect();
    RectTransform* content = content_.Get();
    if (!view) return;
    Rect vr = view->rect();
    viewBounds_ = {{vr.xMin(), vr.yMin()}, {vr.xMax(), vr.yMax()}};
    if (!content) {
        contentBounds_ = {};
        return;
    }
    // The content's corners seen from the viewport.
    auto corners = content->GetWorldCorners();
    // The box starts inside out, so the first corner sets both ends.
    Vector2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}, mx{-mn.x, -mn.y};
    for (auto& c : corners) {
        // Going through world space takes the content's scale and rotation into account.
        Vector3 l = view->InverseTransformPoint(c);
        mn = {std::min(mn.x, l.x), std::min(mn.y, l.y)};
        mx = {std::max(mx.x, l.x), std::max(mx.y, l.y)};
    }
    Bounds b{mn, mx};
    // Content smaller than the view grows about its pivot, so it rests at its pivot's side.
    Vector2 size = b.size(), pos = b.center();
    Vector2 excess = viewBounds_.size() - size;
    Vector2 pivot = content->pivot();
    if (excess.x > 0) {
        pos.x -= excess.x * (pivot.x - 0.5f);
        size.x = viewBounds_.size().x;
    }
    // For a view 400 high, content 100 high and pivot y 1, the excess is 300: the centre drops by
    // 150 and the height becomes 400, so the top edge stays where it was.
    if (excess.y > 0) {
        pos.y -= excess.y * (pivot.y - 0.5f);
        size.y = viewBounds_.size().y;
    }
    contentBounds_ = {pos - size * 0.5f, pos + size * 0.5f};
}

// The correction that closes any gap between view and content edges after the content moves by
// `delta`. With a view from 0 to 100 and content from 0 to 300, a delta of 20 opens a gap on the
// left and gives -20. UpdateBounds makes the content box at least as large as the view, so an axis
// has a gap at one end at most.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = contentBounds_.min + delta, mx = contentBounds_.max + delta;
    if (horizontal) {
        if (mn.x > viewBounds_.min.x) offset.x = viewBounds_.min.x - mn.x;
        else if (mx.x < viewBounds_.max.x) offset.x = viewBounds_.max.x - mx.x;
    }
    if (vertical) {
        if (mx.y < viewBounds_.max.y) offset.y = viewBounds_.max.y - mx.y;
        else if (mn.y > viewBounds_.min.y) offset.y = viewBounds_.min.y - mn.y;
    }
    return offset;
}

// How far the content may show past its edge for a pull of `over`. It grows ever more slowly and
// stays below the view size: a pull of 100 in a view of 400 gives about 48. The sign follows
// `over`.
float ScrollRect::RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - (1 / ((std::fabs(over) * 0.55f / viewSize) + 1))) * viewSize * (over < 0 ? -1.f : 1.f);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* content = content_.Get();
    if (!content) return;
    Vector2 cur = content->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) {
        content->SetAnchoredPosition(p);
        // Callers go on to read the cached boxes, which must match the new position.
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // Stops a running glide before the drag itself begins.
    velocity_ = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content_.Get()) return;
    UpdateBounds();
    // The start point is kept in the view's space, which does not move along with the content.
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, pointerStartLocal_);
    contentStartPosition_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content_.Get()) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, local)) return;
    UpdateBounds();
    // Measured from the start of the drag rather than added up per event, so earlier clamping or
    // rubber resistance leaves no drift.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // The cached box belongs to the current position, so the correction is asked for the
    // difference from it.
    Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
    position += offset;
    // The correction has already put the content at its edge; this gives back the damped part of
    // the overshoot.
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content_.Get()) return;
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    // Wheel down is positive; in the interface, up is.
    delta.y *= -1;
    // With one axis enabled, the stronger wheel direction drives it, so a sideways wheel can
    // scroll a vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content_->anchoredPosition() + delta * scrollSensitivity;
    // Elastic content may overshoot here; LateUpdate pulls it back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content_->anchoredPosition());
    SetContentAnchoredPosition(position);
    scrolling_ = true;
}

void ScrollRect::LateUpdate() {
    RectTransform* content = content_.Get();
    if (!content) return;
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({0, 0});
    if (dt > 0) {
        if (!dragging_ && (offset != Vector2{0, 0} || velocity_ != Vector2{0, 0})) {
            Vector2 position = content->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                    float speed = At(velocity_, axis);
                    // A wheel step since the last frame makes the spring three times slower, so it
                    // fights the wheel less.
                    float smooth = elasticity * (scrolling_ ? 3.f : 1.f);
                    At(position, axis) = SmoothDamp(At(content->anchoredPosition(), axis),
                                                    At(content->anchoredPosition(), axis) + At(offset, axis), speed, smooth, dt);
                    if (std::fabs(speed) < 1) speed = 0;
                    At(velocity_, axis) = speed;
                } else if (inertia) {
                    // The rate is the share of speed left after one second, whatever the frame
                    // rate: at 0.25, two steps of half a second each halve the speed.
                    At(velocity_, axis) *= std::pow(decelerationRate, dt);
                    if (std::fabs(At(velocity_, axis)) < 1) At(velocity_, axis) = 0;
                    At(position, axis) += At(velocity_, axis) * dt;
                } else {
                    At(velocity_, axis) = 0;
                }
            }
            if (movementType == MovementType::Clamped) {
                offset = CalculateOffset(position - content->anchoredPosition());
                position += offset;
            }
            SetContentAnchoredPosition(position);
        }
        if (dragging_ && inertia) {
            // The content's movement since the last frame is the drag speed, blended in gradually
            // so that one jerky frame does not decide the glide after release.
            Vector2 newVelocity = (content->anchoredPosition() - prevPosition_) / dt;
            velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10);
        }
    }
    if (!hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
        content->anchoredPosition() != prevPosition_) {
        // The first pass only records a baseline. Recording follows the call, so a position set by
        // a listener is absorbed and raises no second event next frame.
        if (hasPrev_) onValueChanged.Invoke(normalizedPosition());
        prevViewBounds_ = viewBounds_;
        prevContentBounds_ = contentBounds_;
        prevPosition_ = content->anchoredPosition();
        hasPrev_ = true;
    }
    scrolling_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {0, 0};
}

float ScrollRect::NormalizedPositionAxis(int axis) const {
    UpdateBounds();
    float cs = At(contentBounds_.size(), axis), vs = At(viewBounds_.size(), axis);
    float cmin = At(contentBounds_.min, axis), vmin = At(viewBounds_.min, axis);
    // With nothing hidden the division below would be by zero or nearly so; the answer is then
    // just one end or the other.
    if (cs <= vs || Mathf::Approximately(cs, vs)) return vmin > cmin ? 1.f : 0.f;
    // 0 when the lower edges meet, 1 when the upper ones do. Content 300 long starting at -50 in a
    // view from 0 to 100 gives 50 / 200 = 0.25.
    return (vmin - cmin) / (cs - vs);
}

void ScrollRect::SetNormalizedPositionAxis(float value, int axis) {
    RectTransform* content = content_.Get();
    if (!content) return;
    UpdateBounds();
    float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
    // The inverse of NormalizedPositionAxis. The value is not clamped, so one outside 0 to 1 moves
    // the content past its edge.
    float contentMin = At(viewBounds_.min, axis) - value * hidden;
    Vector3 lp = content->localPosition();
    float cur = axis == 0 ? lp.x : lp.y;
    float target = cur + contentMin - At(contentBounds_.min, axis);
    // A smaller difference is ignored, and the current velocity then survives.
    if (std::fabs(cur - target) > 0.01f) {
        (axis == 0 ? lp.x : lp.y) = target;
        content->SetLocalPosition(lp);
        At(velocity_, axis) = 0;
        UpdateBounds();
    }
}

}  // namespace engine
