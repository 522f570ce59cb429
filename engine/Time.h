#pragma once
// Frame time, advanced only by Runtime::Frame: tests drive it by hand, the window by the wall clock.
namespace engine {

namespace detail {
struct TimeState {
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    double time = 0;
    double fixedTime = 0;
    double realtime = 0;
    double fixedAccumulator = 0;
    float timeScale = 1;
    int frameCount = 0;
    bool inFixed = false;
    double frameDelta = 0;  // scaled delta of the frame, kept while fixed steps run
};
}  // namespace detail

class Time {
public:
    static float deltaTime() { return static_cast<float>(s_.deltaTime); }
    static float unscaledDeltaTime() { return static_cast<float>(s_.unscaledDeltaTime); }
    static float fixedDeltaTime() { return s_.fixedDeltaTime; }
    static float time() { return static_cast<float>(s_.time); }
    static double timeAsDouble() { return s_.time; }
    static float unscaledTime() { return static_cast<float>(s_.realtime); }
    static float fixedTime() { return static_cast<float>(s_.fixedTime); }
    static float realtimeSinceStartup() { return static_cast<float>(s_.realtime); }
    static double realtimeSinceStartupAsDouble() { return s_.realtime; }
    static float timeScale() { return s_.timeScale; }
    static void SetTimeScale(float scale) { s_.timeScale = scale < 0 ? 0 : scale; }
    static int frameCount() { return s_.frameCount; }
    // True while FixedUpdate callbacks run (deltaTime then reads the fixed step).
    static bool inFixedTimeStep() { return s_.inFixed; }

private:
    friend class Runtime;
    using State = detail::TimeState;
    static inline State s_{};
};

}  // namespace engine
