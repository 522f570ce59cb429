// One frame of the player loop with 1,000 behaviours that each have Update and FixedUpdate.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {
struct Mover : engine::Component {
    float x = 0, v = 1;
    void FixedUpdate() override { x += v * engine::Time::fixedDeltaTime(); }
    void Update() override { v = -v; }
};
}  // namespace

static void BM_FrameThousandComponents(benchmark::State& state) {
    engine::Debug::SetEchoToStderr(false);
    engine::Runtime::ResetForTests();
    for (int i = 0; i < 1000; ++i) engine::GameObject::Create("M")->AddComponent<Mover>();
    engine::Runtime::Frame(0.02);
    for (auto _ : state) {
        engine::Runtime::Frame(0.02);  // exactly one fixed step per frame
    }
    engine::Runtime::ResetForTests();
}
BENCHMARK(BM_FrameThousandComponents)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
