// The hint solver on every shipped level's start position.
//
// Targets: per level, median under 0.5 ms and worst under 20 ms; at least 10 million tried
// transfers per second; on the largest board the format allows, no search longer than 50 ms
// (BM_WorstBoardStopsAtTheCap, worst_ms).  BM_SolveEveryShippedStart reports median_ms and worst_ms (each level's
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
#include "engine/Debug.h"

namespace {

const std::vector<Board>& ShippedStarts() {
    static const std::vector<Board> boards = [] {
        std::vector<Board> v;
        for (const char* name : {"GuideModeMap.json", "ClassicModeMap.json", "AdventureModeMap.json", "ChallengeMode11CMap.json",
                                 "ChallengeMode14CMap.json"}) {
            std::ifstream in(std::filesystem::path(MapManager::MapFolder()) / name, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            auto maps = MapManager::ParseMaps(ss.str(), name);
            if (!maps) continue;
            for (size_t i = 0; i < maps->datas.size(); ++i)
                if (maps->valid[i]) v.push_back(Board::FromMap(maps->datas[i].mapList));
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

// The largest board the format allows: 12 colours in 12 full tubes of 8 slots and 2 empty ones.
// Some deals are solved at once; others run into the position cap, which must end the search
// within 50 ms.  Reports the worst time over the deals and how many hit the cap.
void BM_WorstBoardStopsAtTheCap(benchmark::State& state) {
    std::vector<Board> boards;
    uint64_t seed = 0x51u;
    for (int deal = 0; deal < 64; ++deal) {
        std::vector<int> balls;
        for (int c = 1; c <= 12; ++c) balls.insert(balls.end(), 8, c);
        for (int i = static_cast<int>(balls.size()) - 1; i > 0; --i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            std::swap(balls[i], balls[(seed >> 33) % static_cast<uint64_t>(i + 1)]);
        }
        Board b;
        b.colorTotals.assign(15, 0);
        for (int c = 1; c <= 12; ++c) b.colorTotals[c] = 8;
        for (int t = 0; t < 12; ++t) b.tubes.push_back({8, std::vector<int>(balls.begin() + t * 8, balls.begin() + (t + 1) * 8)});
        b.tubes.push_back({8, {}});
        b.tubes.push_back({8, {}});
        boards.push_back(std::move(b));
    }
    engine::Debug::SetEchoToStderr(false);  // every capped search logs a line
    NextStepSolver::Solver solver;
    double worst = 0;
    int capped = 0;
    for (auto _ : state) {
        capped = 0;
        for (const auto& b : boards) {
            const auto t0 = std::chrono::steady_clock::now();
            solver.SolveStart(b);
            const auto t1 = std::chrono::steady_clock::now();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(t1 - t0).count());
            if (solver.stats().positionCapHit) ++capped;
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["capped_deals"] = capped;
    state.counters["cap_positions"] = NextStepSolver::MAX_VISITED_POSITIONS;
}
BENCHMARK(BM_WorstBoardStopsAtTheCap)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
