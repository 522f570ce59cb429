// The hint solver on every shipped level's start position.
//
// Targets: per level, median under 0.5 ms and worst under 20 ms; at least 10 million tried
// transfers per second.  BM_SolveEveryShippedStart reports median_ms and worst_ms (each level's
// best time over the iterations) and the transfer rate; BM_SolverThroughput the rate alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Scripts/MapManager.h"
#include "Scripts/NextStepSolver.h"

namespace {

const std::vector<NextStepSolver::BoardDescription>& ShippedStarts() {
    static const std::vector<NextStepSolver::BoardDescription> boards = [] {
        std::vector<NextStepSolver::BoardDescription> v;
        for (const char* name : {"GuideModeMap.json", "ClassicModeMap.json", "AdventureModeMap.json", "ChallengeMode11CMap.json",
                                 "ChallengeMode14CMap.json"}) {
            std::ifstream in(std::filesystem::path(MapManager::MapFolder()) / name, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            auto maps = MapManager::ParseMaps(ss.str(), name);
            if (!maps) continue;
            for (size_t i = 0; i < maps->datas.size(); ++i)
                if (maps->valid[i]) v.push_back(NextStepSolver::BoardDescription::FromMap(maps->datas[i].mapList));
        }
        return v;
    }();
    return boards;
}

void BM_SolveEveryShippedStart(benchmark::State& state) {
    const auto& boards = ShippedStarts();
    if (boards.empty()) {
        state.SkipWithError("no shipped level maps found");
        return;
    }
    NextStepSolver::Solver solver;
    std::vector<double> best(boards.size(), 1e30);
    uint64_t tried = 0;
    int unsolved = 0;
    for (auto _ : state) {
        unsolved = 0;
        for (size_t i = 0; i < boards.size(); ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            solver.SolveStart(boards[i]);
            const auto t1 = std::chrono::steady_clock::now();
            std::optional<NextStepSolver::SolveResult> hint;
            if (!solver.CanBeSolved(hint)) ++unsolved;
            benchmark::DoNotOptimize(hint);
            tried += solver.stats().triedTransfers;
            best[i] = std::min(best[i], std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    std::vector<double> sorted = best;
    std::sort(sorted.begin(), sorted.end());
    state.counters["levels"] = static_cast<double>(boards.size());
    state.counters["unsolved"] = unsolved;
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["worst_ms"] = sorted.back();
    state.counters["transfers_per_s"] = benchmark::Counter(static_cast<double>(tried), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolveEveryShippedStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The search's raw speed on the hardest shipped starts (the ones that try the most transfers).
void BM_SolverThroughput(benchmark::State& state) {
    const auto& all = ShippedStarts();
    if (all.empty()) {
        state.SkipWithError("no shipped level maps found");
        return;
    }
    NextStepSolver::Solver solver;
    std::vector<std::pair<uint64_t, size_t>> work;
    for (size_t i = 0; i < all.size(); ++i) {
        solver.SolveStart(all[i]);
        work.emplace_back(solver.stats().triedTransfers, i);
    }
    std::sort(work.rbegin(), work.rend());
    work.resize(std::min<size_t>(work.size(), 50));
    uint64_t tried = 0;
    for (auto _ : state) {
        for (const auto& w : work) {
            solver.SolveStart(all[w.second]);
            tried += solver.stats().triedTransfers;
        }
    }
    state.counters["transfers_per_s"] = benchmark::Counter(static_cast<double>(tried), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolverThroughput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
