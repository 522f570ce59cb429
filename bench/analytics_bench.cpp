// Resident memory over a long run of analytics: 100,000 events through the game's event queue to
// the local analytics record (one JSON line each in analytics.jsonl, rotated at 1 MiB).  Target:
// the resident set grows by under 1 MB per 10,000 events once the first 10,000 have warmed the
// allocator and the file, i.e. memory stays flat however long the game runs.  Also reported: the
// main thread's wall time per event.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchFolder.h"
#include "Scripts/AnalyticsEventQueue.h"
#include "engine/Application.h"
#include "services/JsonLinesLog.h"

namespace {

constexpr int kEvents = 100000;
constexpr int kWindow = 10000;

// The resident set of this process in bytes, from /proc/self/statm (pages).
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

void BM_ResidentGrowthPer10kAnalyticsEvents(benchmark::State& state) {
    BenchFolder folder("analytics");
    engine::Application::SetPersistentDataPath(folder.path());
    services::JsonLinesLog::KeepLinesForTests(false);  // as in the game
    AnalyticsEventQueue queue;
    queue.SetIsInitialized(true);
    queue.SetIsSyncWithAdjust(true);

    double worstGrowth = 0, warm = 0, end = 0;
    for (auto _ : state) {
        double windowStart = 0;
        for (int i = 0; i < kEvents; ++i) {
            if (i % kWindow == 0) {
                const double now = ResidentBytes();
                if (i == kWindow) warm = now;
                if (i >= 2 * kWindow) worstGrowth = std::max(worstGrowth, now - windowStart);
                windowStart = now;
            }
            queue.LogEvent({"classic_level_win",
                            {{"joueny_type", "classic"},
                             {"level_number", std::to_string(i % 300 + 1)},
                             {"coins_balance", static_cast<int64_t>(i)},
                             {"time_spent", 12.5}}});
        }
        end = ResidentBytes();
        worstGrowth = std::max(worstGrowth, end - windowStart);
    }
    state.counters["worst_growth_per_10k_kB"] = worstGrowth / 1024.0;
    state.counters["growth_after_warm_up_kB"] = (end - warm) / 1024.0;
    state.counters["resident_MB"] = end / (1024.0 * 1024.0);
    state.counters["us_per_event"] = benchmark::Counter(static_cast<double>(kEvents) * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (worstGrowth >= 1024.0 * 1024.0) state.SkipWithError("resident memory grew by 1 MB or more in 10,000 events");
}
BENCHMARK(BM_ResidentGrowthPer10kAnalyticsEvents)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
