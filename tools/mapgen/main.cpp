// mapgen: writes the game's five level-map files.
//
//   mapgen [output-folder]        (default: the source tree's assets/Maps)
//
// Deterministic from kSeed: running it again gives the same bytes.  Every level is dealt at
// random from its difficulty (colours, capacity), then kept only when it is a fair start (no tube
// complete, the board not solved) and the hint solver solves it from its start position within
// its depth limit, with the work of that search kept small enough for a hint on a phone.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/MapManager.h"
#include "Scripts/NextStepSolver.h"
#include "engine/Assets.h"

namespace {

// --- What is generated --------------------------------------------------------------------------
constexpr uint64_t kSeed = 0x42A11B0C5EEDull;
constexpr int kClassicLevels = 1000;
constexpr int kAdventureLevels = 800;
constexpr int kChallengeLevels = 100;
constexpr int kChallenge11Colors = 9;   // 9 colours + 2 empty tubes = 11 tubes
constexpr int kChallenge14Colors = 12;  // 12 colours + 2 empty tubes = 14 tubes
constexpr int kEmptyTubes = 2;
constexpr int kRampLevels = 100;        // classic difficulty rises over these levels
constexpr int kFirstPeekLevel = 30;     // classic peek levels from here on
constexpr int kPeekPercent = 15;
// A kept level's start must be solved within this much search work (the hint's cost on a phone).
constexpr uint64_t kMaxTriedTransfers = 60'000;
constexpr int kMaxDealsPerLevel = 4000;

using Board = std::vector<std::vector<int>>;  // tubes, colours bottom first

// SplitMix64: small, fast and the same everywhere (std distributions are not).
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n).
    int Below(int n) {
        const uint64_t un = static_cast<uint64_t>(n);
        const uint64_t limit = UINT64_MAX - UINT64_MAX % un;
        uint64_t v;
        do v = Next();
        while (v >= limit);
        return static_cast<int>(v % un);
    }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }  // inclusive
    bool Percent(int p) { return Below(100) < p; }
    template <class T>
    void Shuffle(std::vector<T>& v) {
        for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[Below(i + 1)]);
    }

private:
    uint64_t s_;
};

struct Level {
    int type = 0;
    int capacity = 4;
    Board tubes;
};

struct Recipe {
    int colors = 3;
    int capacity = 4;
    bool peek = false;
};

struct Tally {
    int levels = 0;
    int deals = 0;
    uint64_t maxTried = 0;
    uint64_t sumTried = 0;
};

MapManager::MapData ToMapData(const Level& level) {
    MapManager::MapData d;
    d.type = level.type;
    for (const auto& tube : level.tubes) {
        MapManager::ContainerMap m;
        m.capacity = level.capacity;
        m.map.assign(level.capacity, 0);
        for (size_t s = 0; s < tube.size(); ++s) m.map[level.capacity - 1 - s] = tube[s];  // top slot first
        d.mapList.push_back(std::move(m));
    }
    return d;
}

bool IsPureFull(const std::vector<int>& tube, int capacity) {
    return static_cast<int>(tube.size()) == capacity && std::all_of(tube.begin(), tube.end(), [&](int c) { return c == tube[0]; });
}

// Solves the start; true when solved within the work budget.
bool SolvesWell(const Level& level, NextStepSolver::Solver& solver, uint64_t& tried) {
    solver.SolveStart(NextStepSolver::BoardDescription::FromMap(ToMapData(level).mapList));
    std::optional<NextStepSolver::SolveResult> hint;
    const bool solved = solver.CanBeSolved(hint);
    tried = solver.stats().triedTransfers;
    return solved && hint.has_value() && tried <= kMaxTriedTransfers;
}

// Deals `recipe` until a level passes every rule.  A recipe that keeps failing loses a colour, unless
// its colour count is fixed (the challenge files).
Level Generate(Recipe recipe, Rng& rng, NextStepSolver::Solver& solver, Tally& tally, bool fixedColors = false) {
    for (;;) {
        for (int attempt = 0; attempt < kMaxDealsPerLevel; ++attempt) {
            ++tally.deals;
            // The level's colours: a random choice of the twelve, so palettes vary.
            std::vector<int> palette(MapManager::VALID_TYPE_NUM);
            std::iota(palette.begin(), palette.end(), 1);
            rng.Shuffle(palette);
            palette.resize(recipe.colors);
            std::vector<int> balls;
            for (int c : palette) balls.insert(balls.end(), recipe.capacity, c);
            rng.Shuffle(balls);

            Level level;
            level.capacity = recipe.capacity;
            level.type = recipe.peek ? static_cast<int>(MapManager::LevelType::PEEK_SHOW) : 0;
            bool fair = true;
            for (int t = 0; t < recipe.colors; ++t) {
                std::vector<int> tube(balls.begin() + t * recipe.capacity, balls.begin() + (t + 1) * recipe.capacity);
                if (IsPureFull(tube, recipe.capacity)) fair = false;  // no tube complete at the start
                level.tubes.push_back(std::move(tube));
            }
            if (!fair) continue;
            for (int e = 0; e < kEmptyTubes; ++e) level.tubes.emplace_back();

            uint64_t tried = 0;
            if (!SolvesWell(level, solver, tried)) continue;
            ++tally.levels;
            tally.sumTried += tried;
            tally.maxTried = std::max(tally.maxTried, tried);
            return level;
        }
        if (fixedColors || recipe.colors <= 3) {
            std::fprintf(stderr, "mapgen: %d colours of capacity %d gave no level\n", recipe.colors, recipe.capacity);
            std::exit(1);
        }
        std::fprintf(stderr, "mapgen: %d colours of capacity %d gave no level; trying %d colours\n", recipe.colors,
                     recipe.capacity, recipe.colors - 1);
        --recipe.colors;
    }
}

Level Handmade(int capacity, Board tubes, NextStepSolver::Solver& solver) {
    Level level;
    level.capacity = capacity;
    level.tubes = std::move(tubes);
    uint64_t tried = 0;
    if (!SolvesWell(level, solver, tried)) {
        std::fprintf(stderr, "mapgen: a hand-made guide level is not solvable\n");
        std::exit(1);
    }
    return level;
}

// --- Difficulty -----------------------------------------------------------------------------------

Recipe ClassicRecipe(int number, Rng& rng) {
    Recipe s;
    if (number <= kRampLevels) {
        // 3 colours at level 1 rising to 12 at level 100.
        s.colors = 3 + (number - 1) * 10 / kRampLevels;
        if (number > 20 && number % 10 == 0) s.colors = std::max(3, s.colors - 2);  // a breather every tenth level
    } else {
        // Waves: mostly demanding boards with easier ones between.
        const int wave = (number - kRampLevels) % 20;
        if (wave < 3)
            s.colors = rng.Between(6, 8);
        else if (wave < 15)
            s.colors = rng.Between(9, 12);
        else
            s.colors = rng.Between(7, 11);
        const int roll = rng.Below(100);
        if (number > 150 && roll < 12) {
            s.capacity = 5;
            s.colors = std::min(s.colors, 9);
        } else if (number > 250 && roll < 17) {
            s.capacity = 6;
            s.colors = std::min(s.colors, 7);
        }
    }
    s.colors = std::clamp(s.colors, 3, 12);
    s.peek = number >= kFirstPeekLevel && rng.Percent(kPeekPercent);
    return s;
}

Recipe AdventureRecipe(int number, Rng& rng) {
    Recipe s;
    if (number <= 20) {
        s.colors = 4 + (number - 1) * 6 / 20;
    } else {
        s.colors = rng.Between(6, 11);
        if (rng.Percent(10)) {
            s.capacity = 5;
            s.colors = std::min(s.colors, 8);
        }
    }
    s.peek = number > 10 && rng.Percent(10);
    return s;
}

// --- Output ---------------------------------------------------------------------------------------

// One level per line, in the format the game reads: {"datas":[{"type":..,"para":0,"mapList":[..]}]}.
std::string Format(const std::vector<Level>& levels) {
    std::ostringstream out;
    out << "{\"datas\":[\n";
    for (size_t i = 0; i < levels.size(); ++i) {
        const MapManager::MapData d = ToMapData(levels[i]);
        out << "{\"type\":" << d.type << ",\"para\":" << d.para << ",\"mapList\":[";
        for (size_t t = 0; t < d.mapList.size(); ++t) {
            if (t) out << ',';
            out << "{\"capacity\":" << d.mapList[t].capacity << ",\"map\":[";
            for (size_t s = 0; s < d.mapList[t].map.size(); ++s) out << (s ? "," : "") << d.mapList[t].map[s];
            out << "]}";
        }
        out << "]}" << (i + 1 < levels.size() ? "," : "") << '\n';
    }
    out << "]}\n";
    return out.str();
}

bool Write(const std::filesystem::path& folder, const char* name, const std::vector<Level>& levels) {
    const std::filesystem::path path = folder / name;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << Format(levels);
    f.close();
    if (!f) {
        std::fprintf(stderr, "mapgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf("wrote %s (%zu levels)\n", path.string().c_str(), levels.size());
    return true;
}

void Report(const char* what, const Tally& t) {
    std::printf("%-10s %5d levels from %6d deals; solver work per start: mean %llu, worst %llu tried transfers\n", what,
                t.levels, t.deals, static_cast<unsigned long long>(t.levels ? t.sumTried / t.levels : 0),
                static_cast<unsigned long long>(t.maxTried));
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(engine::Assets::Path("Maps"));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    NextStepSolver::Solver solver;
    Rng rng(kSeed);

    // Guide: one pour; then two colours; then three.
    std::vector<Level> guide;
    guide.push_back(Handmade(4, {{1, 1, 1}, {1}}, solver));
    guide.push_back(Handmade(4, {{1, 1, 2, 2}, {2, 2, 1, 1}, {}}, solver));
    guide.push_back(Handmade(4, {{1, 2, 3, 1}, {2, 3, 1, 2}, {3, 1, 2, 3}, {}, {}}, solver));

    Tally classicTally, adventureTally, c11Tally, c14Tally;
    std::vector<Level> classic, adventure, c11, c14;
    for (int i = 1; i <= kClassicLevels; ++i) classic.push_back(Generate(ClassicRecipe(i, rng), rng, solver, classicTally));
    for (int i = 1; i <= kAdventureLevels; ++i)
        adventure.push_back(Generate(AdventureRecipe(i, rng), rng, solver, adventureTally));
    for (int i = 1; i <= kChallengeLevels; ++i) c11.push_back(Generate(Recipe{kChallenge11Colors, 4, false}, rng, solver, c11Tally, true));
    for (int i = 1; i <= kChallengeLevels; ++i) c14.push_back(Generate(Recipe{kChallenge14Colors, 4, false}, rng, solver, c14Tally, true));

    Report("classic", classicTally);
    Report("adventure", adventureTally);
    Report("11C", c11Tally);
    Report("14C", c14Tally);

    bool ok = Write(folder, "GuideModeMap.json", guide);
    ok = Write(folder, "ClassicModeMap.json", classic) && ok;
    ok = Write(folder, "AdventureModeMap.json", adventure) && ok;
    ok = Write(folder, "ChallengeMode11CMap.json", c11) && ok;
    ok = Write(folder, "ChallengeMode14CMap.json", c14) && ok;
    return ok ? 0 : 1;
}
