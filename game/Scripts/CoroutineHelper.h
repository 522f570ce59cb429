#pragma once
// Small frame-driven animation routines for interface elements: fades, moves, scales and a counting
// text, with three easings, plus combinators to run routines side by side.  Each routine is started
// by the caller on a runner component, advances by the frame's scaled time and ends on the exact
// target value.
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class Component;
class Image;
class Text;
class Transform;
}  // namespace engine

class CoroutineHelper {
public:
    using Easing = std::function<float(float)>;

    static float EaseLinear(float t);
    static float EaseOutBack(float t);
    static float EaseInExpo(float t);

    static engine::Routine LerpImageAlpha(engine::Image* image, float fromA, float toA, float duration, Easing easing);
    static engine::Routine LerpTextAlpha(engine::Text* text, float fromA, float toA, float duration, Easing easing);
    static engine::Routine LerpMove(engine::Transform* transform, engine::Vector3 from, engine::Vector3 to, float duration,
                                    Easing easing);
    static engine::Routine LerpLocalMove(engine::Transform* transform, engine::Vector3 fromLocal, engine::Vector3 toLocal,
                                         float duration, Easing easing = nullptr);
    static engine::Routine LerpLocalScale(engine::Transform* transform, engine::Vector3 from, engine::Vector3 to,
                                          float duration, Easing easing);
    static engine::Routine LerpTextInt(engine::Text* text, int from, int to, float duration, Easing easing = nullptr,
                                       std::function<std::string(int)> formatter = nullptr,
                                       std::function<void(int)> onValueChanged = nullptr);

    // The one loose interpolation: calls apply(eased factor) every frame for `duration` seconds of
    // scaled time (unscaled when asked), and apply(1) exactly once at the end, also for a zero or
    // negative duration.  `apply` must check its own targets (hold them as engine::Ref); the routine
    // stops with the component that runs it.  No easing means linear.
    //   runner->StartCoroutine(CoroutineHelper::Tween(0.3f, CoroutineHelper::EaseOutBack,
    //       [bar](float e) { if (bar) bar->SetFillAmount(e); }));
    static engine::Routine Tween(float duration, Easing easing, std::function<void(float)> apply, bool unscaled = false);

    // How a tween runs, for the loops that need more than the plain one above:
    //  - `startNow`: apply(eased `from`) at once, in the frame it starts, and count time from the next
    //    frame on.
    //  - `endOnTime`: the end lands in the frame its time is reached even when the summed frame
    //    times fall a few millionths of a second short (fifteen 0.02 s frames sum to 0.29999998);
    //    without it such a tween runs one frame more.
    //  - `from`, `to`: the stretch of progress to run, 0..1 either way; `duration` is the time of
    //    the whole way, so a part of it takes its share (a fade picked up at 0.4 toward 1 takes 60 %
    //    of `duration`; 1 -> 0 runs backward).  apply(`to`) ends it, exactly once.
    //   CoroutineHelper::TweenOptions back{.startNow = true, .from = alpha, .to = 0};
    struct TweenOptions {
        bool unscaled = false;
        bool startNow = false;
        bool endOnTime = false;
        float from = 0.f;
        float to = 1.f;
    };
    static engine::Routine Tween(float duration, Easing easing, std::function<void(float)> apply, TweenOptions options);

    // Runs every routine at once on `runner` and ends once all have ended.  Throws
    // std::invalid_argument("runner") when the runner is missing or destroyed.
    static engine::Routine Parallel(engine::Component* runner, std::vector<engine::Routine> routines);
    // Runs the routine to its end (nested), then calls onDone when given.
    static engine::Routine RunAndMark(engine::Routine routine, std::function<void()> onDone);
};
