// The desktop window's cost per frame and its memory: a play screen at 450 x 800 (the window's
// default size), still and animated.  Run under a (virtual) display:
//   xvfb-run -a ./build/bench/window_bench
// Without a display it says so and measures nothing.  The counters are the process' CPU time per
// frame (user + system, the window's pacing sleeps are not counted), the frames actually drawn
// and the resident memory at its peak.  Targets: still under 0.3 ms, animated under 3 ms, and the
// whole process under 50 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Scenes/SceneKit.h"
#include "Scenes/SpriteLooks.h"
#include "Window.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

constexpr int kWarmFrames = 30;
constexpr int kMeasuredFrames = 180;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

// Peak resident memory of the process, in MB (VmHWM).
double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// A play screen: top bar, twelve tubes of four balls, the booster bar.  Returns a ball to move.
RectTransform* BuildPlayScreen() {
    auto* canvas = SceneKit::MakeCanvas("Canvas");
    SceneKit::MakeImage("IMG_Background", canvas, {0, 0}, {750, 1334}, {0.2f, 0.25f, 0.4f, 1}, "background");
    SceneKit::MakeImage("IMG_TopBar", canvas, {0, 600}, {750, 130}, {0.1f, 0.12f, 0.2f, 1});
    SceneKit::MakeText("TEXT_Level", canvas, {0, 600}, {300, 60}, "Level 128", 48, Color::white());
    SceneKit::MakeImage("IMG_Coin", canvas, {260, 600}, {50, 50}, {1, 0.8f, 0.2f, 1}, "coin");
    const Color colors[] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.7f, 0.3f, 1}, {0.2f, 0.4f, 0.9f, 1}, {0.95f, 0.8f, 0.2f, 1}};
    RectTransform* moving = nullptr;
    for (int t = 0; t < 12; ++t) {
        const float x = -300.f + (t % 6) * 120, y = t < 6 ? 250.f : -200.f;
        auto* tube = SceneKit::MakeImage("Tube", canvas, {x, y}, {100, 340}, {0.9f, 0.95f, 1, 1}, "tube");
        for (int b = 0; b < 4; ++b) {
            auto* ball = SceneKit::MakeImage("Ball", tube->gameObject(), {0, -120.f + b * 78}, {76, 76}, colors[(t + b) % 4], "ball");
            if (t == 0 && b == 3) moving = ball->rectTransform();
        }
    }
    for (int i = 0; i < 3; ++i) {
        auto* button = SceneKit::MakeImage("BUT_Booster", canvas, {-220.f + i * 220, -560}, {180, 140}, {0.3f, 0.45f, 0.95f, 1}, "button");
        SceneKit::MakeImage("IMG_Icon", button->gameObject(), {0, 10}, {70, 70}, Color::white(), i == 0 ? "arrow_left" : i == 1 ? "plus" : "star");
    }
    return moving;
}

// One window run of the screen; `animate` moves a ball every frame.
void RunScreen(benchmark::State& state, bool animate) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under a virtual display, e.g. xvfb-run -a ./window_bench");
        return;
    }
    for (auto _ : state) {
        Runtime::ResetForTests();
        RectTransform* ball = BuildPlayScreen();
        double start = 0, end = 0;
        WindowRunOptions options;
        options.frames = kWarmFrames + kMeasuredFrames + 1;
        int redraws = 0;
        options.redraws = &redraws;
        options.beforeInput = [&](int framesRun) {
            if (framesRun == kWarmFrames) start = CpuSeconds();
            if (framesRun == kWarmFrames + kMeasuredFrames) end = CpuSeconds();
            if (animate && ball) ball->SetAnchoredPosition({0, 120.f + static_cast<float>(framesRun % 60)});
        };
        if (RunWindow(options) != 0) {
            state.SkipWithError("the window did not open");
            return;
        }
        state.counters["cpu_ms_per_frame"] = (end - start) * 1000.0 / kMeasuredFrames;
        state.counters["frames_drawn"] = redraws;
        state.counters["peak_rss_mb"] = PeakResidentMb();
    }
}

void BM_WindowStillFrame(benchmark::State& state) { RunScreen(state, false); }
void BM_WindowAnimatedFrame(benchmark::State& state) { RunScreen(state, true); }

}  // namespace

BENCHMARK(BM_WindowStillFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowAnimatedFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    RegisterGameSprites();
    if (!std::getenv("DISPLAY")) std::fprintf(stderr, "window_bench: no DISPLAY; run it under a virtual display (xvfb-run -a)\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
