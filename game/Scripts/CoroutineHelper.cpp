#include "Scripts/CoroutineHelper.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using engine::Vector3;

float CoroutineHelper::EaseLinear(float t) { return t; }

float CoroutineHelper::EaseOutBack(float t) {
    const float c1 = 1.70158f;
    const float c3 = 2.70158f;
    float u = t - 1.f;
    return 1.f + c3 * u * u * u + c1 * u * u;
}

float CoroutineHelper::EaseInExpo(float t) { return t <= 0.f ? 0.f : std::pow(2.f, 10.f * (t - 1.f)); }

namespace {

// The shared step of every interpolation: `alive` tells whether the target still exists (checked
// before every write, so a target destroyed mid-way is never touched), `write(e, final)` writes the
// in-between value for the eased factor e, or the exact final value.
template <class Alive, class Write>
engine::Routine Interpolate(Alive alive, Write write, float duration, CoroutineHelper::Easing easing,
                            bool unscaled = false) {
    if (!alive()) co_return;
    if (duration <= 0.f) {
        write(1.f, true);
        co_return;
    }
    if (!easing) easing = CoroutineHelper::EaseLinear;
    float t = 0.f;
    for (;;) {
        if (!alive()) co_return;
        if (!(t < duration)) {
            write(1.f, true);
            co_return;
        }
        t += unscaled ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
        float p = engine::Mathf::Clamp01(t / duration);
        write(easing(p), false);
        co_await engine::NextFrame{};
    }
}

Vector3 LerpVec(Vector3 a, Vector3 b, float e) { return Vector3::LerpUnclamped(a, b, e); }

}  // namespace

namespace {
// Fades a graphic's alpha; red, green and blue stay as they are.  An overshooting ease never pushes
// alpha outside the two values.
template <class G>
engine::Routine LerpAlpha(G* graphic, float fromA, float toA, float duration, CoroutineHelper::Easing easing) {
    engine::Ref<G> ref(graphic);
    return Interpolate(
        [ref] { return ref && ref->IsAlive(); },
        [ref, fromA, toA](float e, bool final) {
            auto c = ref->color();
            c.a = final ? toA : fromA + engine::Mathf::Clamp01(e) * (toA - fromA);
            ref->SetColor(c);
        },
        duration, std::move(easing));
}
}  // namespace

engine::Routine CoroutineHelper::LerpImageAlpha(engine::Image* image, float fromA, float toA, float duration, Easing easing) {
    return LerpAlpha(image, fromA, toA, duration, std::move(easing));
}

engine::Routine CoroutineHelper::LerpTextAlpha(engine::Text* text, float fromA, float toA, float duration, Easing easing) {
    return LerpAlpha(text, fromA, toA, duration, std::move(easing));
}

engine::Routine CoroutineHelper::LerpMove(engine::Transform* transform, Vector3 from, Vector3 to, float duration,
                                          Easing easing) {
    engine::Ref<engine::Transform> ref(transform);
    return Interpolate(
        [ref] { return ref && ref->IsAlive(); },
        [ref, from, to](float e, bool final) { ref->SetPosition(final ? to : LerpVec(from, to, e)); }, duration,
        std::move(easing));
}

engine::Routine CoroutineHelper::LerpLocalMove(engine::Transform* transform, Vector3 fromLocal, Vector3 toLocal,
                                               float duration, Easing easing) {
    engine::Ref<engine::Transform> ref(transform);
    return Interpolate(
        [ref] { return ref && ref->IsAlive(); },
        [ref, fromLocal, toLocal](float e, bool final) {
            ref->SetLocalPosition(final ? toLocal : LerpVec(fromLocal, toLocal, e));
        },
        duration, std::move(easing));
}

engine::Routine CoroutineHelper::LerpLocalScale(engine::Transform* transform, Vector3 from, Vector3 to, float duration,
                                                Easing easing) {
    engine::Ref<engine::Transform> ref(transform);
    return Interpolate(
        [ref] { return ref && ref->IsAlive(); },
        [ref, from, to](float e, bool final) { ref->SetLocalScale(final ? to : LerpVec(from, to, e)); }, duration,
        std::move(easing));
}

engine::Routine CoroutineHelper::LerpTextInt(engine::Text* text, int from, int to, float duration, Easing easing,
                                             std::function<std::string(int)> formatter,
                                             std::function<void(int)> onValueChanged) {
    engine::Ref<engine::Text> ref(text);
    return Interpolate(
        [ref] { return ref && ref->IsAlive(); },
        [ref, from, to, formatter, onValueChanged](float e, bool final) {
            int v = to;
            if (!final) {
                float f = static_cast<float>(from) + e * static_cast<float>(to - from);
                v = static_cast<int>(std::nearbyint(f));  // halves to the even neighbour
            }
            ref->SetText(formatter ? formatter(v) : std::to_string(v));
            if (onValueChanged) onValueChanged(v);
        },
        duration, std::move(easing));
}

engine::Routine CoroutineHelper::Tween(float duration, Easing easing, std::function<void(float)> apply, bool unscaled) {
    TweenOptions options;
    options.unscaled = unscaled;
    return Tween(duration, std::move(easing), std::move(apply), options);
}

engine::Routine CoroutineHelper::Tween(float duration, Easing easing, std::function<void(float)> apply, TweenOptions options) {
    if (!easing) easing = EaseLinear;
    const float from = options.from, to = options.to;
    // The time this stretch of progress takes; not positive (or not a number) ends it at once.
    const float span = duration * std::abs(to - from);
    const auto frameTime = [unscaled = options.unscaled] {
        return unscaled ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    };
    const auto at = [from, to, span](float t) { return from + (to - from) * (t / span); };
    // With `endOnTime`, a sum of frame times a few millionths short of the span still ends it.
    const float slack = options.endOnTime ? 1e-5f : 0.f;
    if (span > 0.f && options.startNow) {
        apply(easing(from));
        for (float t = 0.f;;) {
            co_await engine::NextFrame{};
            t += frameTime();
            if (!(t + slack < span)) break;
            apply(easing(at(t)));
        }
    } else if (span > 0.f) {
        // Like the interpolations above, the first step adds the time of the frame it starts in.
        for (float t = 0.f;;) {
            t += frameTime();
            if (!(t + slack < span)) break;
            apply(easing(at(t)));
            co_await engine::NextFrame{};
        }
    }
    apply(to);
}

engine::Routine CoroutineHelper::RunAndMark(engine::Routine routine, std::function<void()> onDone) {
    co_await routine;
    if (onDone) onDone();
}

engine::Routine CoroutineHelper::Parallel(engine::Component* runner, std::vector<engine::Routine> routines) {
    if (!runner || !runner->IsAlive()) throw std::invalid_argument("runner");
    engine::Ref<engine::Component> runnerRef(runner);
    return [](engine::Ref<engine::Component> runnerRef, std::vector<engine::Routine> routines) -> engine::Routine {
        auto done = std::make_shared<std::vector<bool>>(routines.size(), false);
        for (size_t i = 0; i < routines.size(); ++i) {
            if (!runnerRef) break;
            runnerRef->StartCoroutine(RunAndMark(std::move(routines[i]), [done, i] { (*done)[i] = true; }));
        }
        for (;;) {
            bool all = true;
            for (bool d : *done) all = all && d;
            if (all) co_return;
            // A runner that is gone or switched off has stopped the routines it held: they will
            // never mark themselves done, so waiting on would never end.
            if (!runnerRef || !runnerRef->isActiveAndEnabled()) co_return;
            co_await engine::NextFrame{};
        }
    }(runnerRef, std::move(routines));
}
