/*
 * Maps a value in a range to the anchors of a fill and a handle, and maps pointer positions back
 * to a value. Changes from setters and drags meet in Set, which clamps, stores, redraws and then
 * notifies, and does nothing when the clamped value is unchanged. Pressing records the grip offset
 * that later UpdateDrag calls subtract, so a drag relies on OnPointerDown having run first.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {
RectTransform* ParentRect(RectTransform* rt) {
    if (!rt || !rt->gameObject() || !rt->gameObject()->parent()) return nullptr;
    return dynamic_cast<RectTransform*>(rt->gameObject()->parent()->transform());
}
float& AxisRef(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

// Sorting the bounds first lets a minimum above the maximum still clamp. In whole mode 2.5 becomes
// 2 and 3.5 becomes 4.
float Slider::ClampValue(float v) const {
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = Mathf::Clamp(v, lo, hi);
    if (whole_) v = std::nearbyint(v);  // halves to even, as the engine rounds
    return v;
}

float Slider::value() const { return whole_ ? std::nearbyint(value_) : value_; }

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
    // Needed as well as Set, which returns early when the value stays the same: with value 5 in
    // 0..10, a new minimum of 4 keeps 5 but moves the normalized value from 0.5 to about 0.17.
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
    whole_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (Mathf::Approximately(min_, max_)) return 0;
    return Mathf::InverseLerp(min_, max_, value());
}

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(min_, max_, v)); }

void Slider::SetFillRect(RectTransform* r) {
    fill_ = r;
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* r) {
    handle_ = r;
    UpdateVisuals();
}

void Slider::Set(float v, bool sendCallback) {
    float n = ClampValue(v);
    if (value_ == n) return;
    value_ = n;
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(n);
}

void Slider::UpdateVisuals() {
    const float nv = normalizedValue();
    const int ax = axis();
    if (RectTransform* fill = fill_.Get()) {
        Image* img = fill->gameObject() ? fill->gameObject()->GetComponent<Image>() : nullptr;
        // A filled image shows the share by its fill amount, so its rectangle stays stretched over
        // the parent.
        if (img && img->type() == Image::Type::Filled) {
            img->SetFillAmount(nv);
            fill->SetAnchors({0, 0}, {1, 1});
        } else {
            Vector2 amin{0, 0}, amax{1, 1};
            // At 0.25 a reversed fill spans 0.75 to 1, a normal one 0 to 0.25.
            if (reverse()) AxisRef(amin, ax) = 1 - nv;
            else AxisRef(amax, ax) = nv;
            fill->SetAnchors(amin, amax);
        }
    }
    if (RectTransform* handle = handle_.Get()) {
        Vector2 amin{0, 0}, amax{1, 1};
        AxisRef(amin, ax) = AxisRef(amax, ax) = reverse() ? 1 - nv : nv;
        handle->SetAnchors(amin, amax);
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // Measured in the parent, since the handle itself moves with the value.
    RectTransform* click = ParentRect(handle_.Get());
    if (!click) click = ParentRect(fill_.Get());
    if (!click) return;
    const int ax = axis();
    Vector2 size = click->rect().size();
    if (AxisRef(size, ax) <= 0) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(click, e.position, local)) return;
    local = local - offset_;
    Rect r = click->rect();
    // Turns the local point into a distance from the rectangle's lower-left corner: in a 200 wide
    // rectangle starting at -100, a local x of 0 is 100 along, or 0.5.
    local = local - Vector2{r.x, r.y};
    float val = Mathf::Clamp01(AxisRef(local, ax) / AxisRef(size, ax));
    SetNormalizedValue(reverse() ? 1 - val : val);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsActive() || !IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
    Selectable::OnPointerDown(e);
    offset_ = {0, 0};
    RectTransform* handle = handle_.Get();
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(handle, e.pressPosition)) {
        // Pressed on the handle: keep the grip point under the pointer.
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, e.pressPosition, local)) offset_ = local;
    } else {
        UpdateDrag(e);
    }
}

void Slider::OnDrag(PointerEventData& e) {
    if (!IsActive() || !IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
    UpdateDrag(e);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Written directly rather than through Set, so enabling does not fire onValueChanged.
    value_ = ClampValue(value_);
    UpdateVisuals();
}

}  // namespace engine
