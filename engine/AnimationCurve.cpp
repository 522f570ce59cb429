/*
 * Turns a time into a value by interpolating between keyframes. The constructor and AddKey keep
 * the keys in time order, which the binary searches in AddKey and Evaluate depend on.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time keep their given order; strictly inside the curve, Evaluate
    // at that time reads the last of them.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({{t0, v, CurveInterpolation::Constant}, {t1, v, CurveInterpolation::Constant}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, CurveInterpolation::Linear}, {t1, v1, CurveInterpolation::Linear}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, CurveInterpolation::Smooth}, {t1, v1, CurveInterpolation::Smooth}});
}

int AnimationCurve::AddKey(float time, float value, CurveInterpolation interpolation) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), time, [](const Keyframe& k, float t) { return k.time < t; });
    // An equal time overwrites the first such key instead of adding another.
    if (it != keys_.end() && it->time == time) {
        *it = {time, value, interpolation};
        return static_cast<int>(it - keys_.begin());
    }
    it = keys_.insert(it, {time, value, interpolation});
    return static_cast<int>(it - keys_.begin());
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.f;
    if (!(t > keys_.front().time)) return keys_.front().value;  // NaN reads the first key too
    if (t >= keys_.back().time) return keys_.back().value;
    // The early returns leave t strictly between the first and last times, so hi and hi - 1 both
    // exist.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& b = *hi;
    const Keyframe& a = *(hi - 1);
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    float u = (t - a.time) / span;
    switch (a.interpolation) {
        case CurveInterpolation::Constant: return a.value;
        // Eases both ends: u = 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0.5 stays 0.5.
        case CurveInterpolation::Smooth: u = u * u * (3 - 2 * u); break;
        case CurveInterpolation::Linear: break;
    }
    return a.value + (b.value - a.value) * u;
}

}  // namespace engine
