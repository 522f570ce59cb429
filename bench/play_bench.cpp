// The play scene headless: one frame (with its one fixed step) of a board of 14 tubes and 48
// balls, at rest and with a ball in motion; and the level start that builds and lays out that
// board.  Targets: a frame under 0.1 ms, a level start under 1 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "BenchWorld.h"
#include "Scripts/ContainerCtrl.h"
#include "Scripts/ContentCtrl.h"
#include "Scripts/DataManager.h"
#include "Scripts/MapManager.h"
#include "Scripts/ScenePlayManager.h"
#include "engine/Runtime.h"

namespace {

// Twelve full tubes of four (48 balls, colours interleaved) and one empty tube; the driver adds
// the extra tube as the fourteenth.
std::string FourteenTubeLevel() {
    std::string s = "{\"datas\":[{\"type\":0,\"para\":0,\"mapList\":[";
    for (int t = 0; t < 12; ++t) {
        s += "{\"capacity\":4,\"map\":[";
        for (int k = 0; k < 4; ++k) s += std::string(k ? "," : "") + std::to_string((t + k * 5) % 12 + 1);
        s += "]},";
    }
    return s + "{\"capacity\":4,\"map\":[0,0,0,0]}]}]}";
}

class PlayWorld {
public:
    PlayWorld() {
        BenchWorld::LoadPlayScene();
        engine::Runtime::Frame(0.02);
        MapManager& maps = MapManager::Instance();
        maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
        maps.ClassicModeMap.SetText(FourteenTubeLevel());
        DataManager& data = DataManager::Instance();
        data.SetIsGuideModeFinished(true);
        data.GameMode = MapManager::GameMode::CLASSIC;
        data.SetClassicLevel(1);
        driver = ScenePlayManager::Instance();
        Restart();
    }
    void Restart() {
        driver->ContainersClear();
        driver->LevelStart();
    }
    void UntilPlay() {
        for (int i = 0; i < 400 && driver->State() == ScenePlayManager::GameState::INIT_GAME; ++i) engine::Runtime::Frame(0.02);
    }
    ScenePlayManager* driver = nullptr;

private:
    BenchWorld world_{"play"};  // first: made before the scene, reset after it
};

}  // namespace

static void BM_PlaySceneFrameAtRest(benchmark::State& state) {
    PlayWorld world;
    world.UntilPlay();
    engine::Runtime::Frames(60, 0.02);
    for (auto _ : state) engine::Runtime::Frame(0.02);  // one fixed step per frame
    state.counters["tubes"] = static_cast<double>(world.driver->Containers().size() + (world.driver->ExternalContainer() ? 1 : 0));
}
BENCHMARK(BM_PlaySceneFrameAtRest)->Unit(benchmark::kMicrosecond);

static void BM_PlaySceneFrameWithALiftedBall(benchmark::State& state) {
    PlayWorld world;
    world.UntilPlay();
    ContainerCtrl* tube = world.driver->Containers().front().Get();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0) tube->OnClick();  // lift, put back, lift ...
        engine::Runtime::Frame(0.02);
    }
}
BENCHMARK(BM_PlaySceneFrameWithALiftedBall)->Unit(benchmark::kMicrosecond);

static void BM_LevelStart(benchmark::State& state) {
    PlayWorld world;
    for (auto _ : state) {
        state.PauseTiming();
        world.driver->ContainersClear();
        engine::Runtime::Frame(0.02);  // the cleared board goes at the end of a frame
        state.ResumeTiming();
        world.driver->LevelStart();
    }
}
BENCHMARK(BM_LevelStart)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
