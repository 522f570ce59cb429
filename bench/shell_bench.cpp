// The launch headless: from an empty world to the home panel taking taps (splash, loading bar,
// start routing) with the local services answering by themselves, 1/60 s frames; target under
// 150 ms.  And the peak memory of the game's own headless run of 600 frames (the ballsort program
// beside this one), target under 30 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "Scenes/GameBoot.h"
#include "Scripts/DataManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/LoadingManager.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "services/Attribution.h"
#include "services/CloudBackend.h"
#include "services/ObscuredPrefs.h"
#include "services/RemoteConfigService.h"
#include "services/SecondAnalytics.h"
#include "services/SocialService.h"
#include "services/Services.h"

extern char** environ;

namespace {

void ResetWorld(const std::string& dir) {
    engine::Application::SetPersistentDataPath(dir);
    engine::Runtime::ResetForTests();
    services::ResetServicesForTests();
}

bool HomeInteractive() {
    HomeManager* home = HomeManager::Instance();
    LoadingManager* loading = LoadingManager::Instance();
    return home && home->IsHomePanelShown() && loading && !loading->IsLoadingPanelShown();
}

void BM_LaunchToHomeInteractive(benchmark::State& state) {
    engine::Debug::SetEchoToStderr(false);
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<BenchFolder>("shell");
        ResetWorld(folder->path());
        // A player past the guide: loading ends on the home panel.
        DataManager::Instance().SetIsGuideModeFinished(true);
        // Saved before the world's reset, which drops both stores unsaved: the launch reads the folder.
        services::ObscuredPrefs::Save();
        engine::PlayerPrefs::Save();
        engine::Runtime::ResetForTests();
        state.ResumeTiming();

        GameBoot::Start();
        frames = 0;
        while (!HomeInteractive() && frames < 3000) {
            engine::Runtime::Frame(1.0 / 60);
            ++frames;
        }

        state.PauseTiming();
        if (!HomeInteractive()) state.SkipWithError("the home panel never opened");
        ResetWorld(folder->path());
        folder.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_LaunchToHomeInteractive)->Unit(benchmark::kMillisecond)->Iterations(10);

// Runs ballsort --headless --frames 600 on a fresh folder and reports its peak resident memory.
void BM_HeadlessRunPeakMemory(benchmark::State& state) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string game = (self.parent_path().parent_path() / "app" / "ballsort").string();
    if (!std::filesystem::exists(game)) {
        state.SkipWithError("the ballsort program is not built beside this one");
        for (auto _ : state) {
        }
        return;
    }
    long peakKb = 0;
    for (auto _ : state) {
        const BenchFolder folder("mem");
        const std::string& dir = folder.path();
        std::string a0 = game, a1 = "--headless", a2 = "--frames", a3 = "600", a4 = "--data-dir", a5 = dir;
        char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, game.c_str(), &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("could not start ballsort");
            posix_spawn_file_actions_destroy(&actions);
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        peakKb = std::max(peakKb, usage.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("ballsort failed");
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_HeadlessRunPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
