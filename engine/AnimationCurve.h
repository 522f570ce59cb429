#pragma once
// AnimationCurve: a value over time through keys (linear, constant or smooth from each key to the
// next), used by the animator's clips and by any code that eases a value.
//
//   AnimationCurve fade = AnimationCurve::Linear(0, 0, 0.25f, 1);
//   float alpha = fade.Evaluate(0.1f);   // 0.4
#include <vector>

namespace engine {

enum class CurveInterpolation { Linear, Constant, Smooth };

struct Keyframe {
    float time = 0;
    float value = 0;
    // How the curve runs from this key to the next.
    CurveInterpolation interpolation = CurveInterpolation::Linear;
};

// A value over time through keys; before the first key the first value holds, after the last the
// last value.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Eases in and out (smoothstep) between the two keys.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // Inserts a key in time order (a key at an existing time replaces it); returns its index.
    int AddKey(float time, float value, CurveInterpolation interpolation = CurveInterpolation::Linear);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    // 0 for a curve without keys.
    float Evaluate(float time) const;
    // Time of the last key (0 without keys).
    float Duration() const { return keys_.empty() ? 0.f : keys_.back().time; }

private:
    std::vector<Keyframe> keys_;
};

// What the animator's alpha and fill curves drive on an object.  A component that has such a
// value implements the interface; the animator writes the first one it finds by rank (a canvas
// group before an image before a text).
class IAnimatedAlpha {
public:
    virtual ~IAnimatedAlpha() = default;
    virtual float AnimatedAlpha() const = 0;
    virtual void SetAnimatedAlpha(float alpha) = 0;
    // Lower ranks are driven first.
    virtual int AnimatedAlphaRank() const = 0;
};
class IAnimatedFill {
public:
    virtual ~IAnimatedFill() = default;
    virtual float AnimatedFill() const = 0;
    virtual void SetAnimatedFill(float fill) = 0;
};

}  // namespace engine
