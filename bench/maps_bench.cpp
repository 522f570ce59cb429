// Level maps: parsing all five shipped files (target: under 30 ms), loading them from disk through
// MapManager, a level lookup and a layout.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/MapManager.h"

namespace {

// Bare file names: Texts() resolves them against MapManager::MapFolder(), and the parse benchmark
// passes each one to ParseMaps beside the text at the same index.
const char* const kFiles[] = {"GuideModeMap.json", "ClassicModeMap.json", "AdventureModeMap.json", "ChallengeMode11CMap.json",
                              "ChallengeMode14CMap.json"};

// Reads the files once, on the first call, and keeps the texts for the rest of the process. A file
// that cannot be opened still adds an empty string, so the indexes stay in step with kFiles.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> v;
        for (const char* name : kFiles) {
            std::ifstream in(std::filesystem::path(MapManager::MapFolder()) / name, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            v.push_back(ss.str());
        }
        return v;
    }();
    return texts;
}

void BM_ParseAllFiveFiles(benchmark::State& state) {
    // Fetched before the timed loop, so disk reads stay out of the parse figure.
    const auto& texts = Texts();
    size_t levels = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the levels of one pass and not a sum over the
        // iterations.
        levels = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            auto maps = MapManager::ParseMaps(texts[i], kFiles[i]);
            if (maps) levels += maps->datas.size();
            benchmark::DoNotOptimize(maps);
        }
    }
    if (levels == 0) state.SkipWithError("no shipped level maps found");
    state.counters["levels"] = static_cast<double>(levels);
}
BENCHMARK(BM_ParseAllFiveFiles)->Unit(benchmark::kMillisecond);

void BM_LoadAllFiveFilesFromDisk(benchmark::State& state) {
    MapManager maps;
    for (auto _ : state) {
        // Inside the loop, so that each pass asks for the maps afresh.
        maps.ReloadMaps();
        for (MapManager::MapInfo* info : {&maps.GuideModeMap, &maps.ClassicModeMap, &maps.AdventureModeMap,
                                          &maps.ChallengeMode11CMap, &maps.ChallengeMode14CMap})
            benchmark::DoNotOptimize(info->GetMaps());
    }
}
BENCHMARK(BM_LoadAllFiveFilesFromDisk)->Unit(benchmark::kMillisecond);

void BM_LookupAndLayout(benchmark::State& state) {
    MapManager maps;
    maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
    int level = 1;
    for (auto _ : state) {
        auto d = maps.GetLevelMapData(MapManager::GameMode::CLASSIC, level);
        MapManager::MapArrange arrange(d->mapList);
        benchmark::DoNotOptimize(arrange.GetContainerLocalPosition(0, static_cast<int>(d->mapList.size())));
        // Cycles through levels 1 to 3000: 2999 gives 3000, and 3000 % 3000 + 1 gives 1, so level
        // 0 is never looked up.
        level = level % 3000 + 1;
    }
}
BENCHMARK(BM_LookupAndLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
