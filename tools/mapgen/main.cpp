// mapgen: writes the game's five level-map files.
//
//   mapgen [output-folder]        (default: the source tree's assets/Maps)
//
// Deterministic: every level is dealt from its own seed (file, level number, attempt), so the
// output is the same bytes whatever the number of threads.  A level is dealt from a recipe
// (colours, capacities, empty tubes, partly filled tubes, colours short of a full tube, peek)
// chosen to come close to the level's target: the exact minimum number of pours
// (OptimalSolver).  A deal is kept only when it is a fair start (no tube pure with its colour's
// whole total, the board not solved), the hint solver solves it from its start within a small
// share of its position cap, and no earlier board is the same up to colour renaming and tube order.
//
// The targets:
//   classic    a gentle start over levels 1..30, then a baseline that keeps rising to level 1000, in
//              waves of 10 to 20 levels that climb and end on a harder level; no 12-colour board
//              before level 150; larger tubes come in as the baseline climbs;
//   adventure  each event's levels (stages of 9, 16 and 25 levels, 50 per event) rise from the
//              first piece of its first stage to the last of its third;
//   challenge  9 colours (11 tubes) and 12 colours (14 tubes), the hardest of several deals.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BoardKey.h"
#include "OptimalSolver.h"
#include "Scripts/MapManager.h"
#include "Scripts/NextStepSolver.h"
#include "engine/Assets.h"
#include "engine/Debug.h"

namespace {

// --- What is generated --------------------------------------------------------------------------
constexpr uint64_t kSeed = 0x42A11B0C5EEDull;
constexpr int kClassicLevels = 1000;
constexpr int kAdventureLevels = 1500;  // 30 events of 50
constexpr int kAdventureEventLevels = 50;  // stages of 9, 16 and 25 levels
constexpr int kChallengeLevels = 100;
constexpr int kMaxTubes = 14;              // the extra tube makes 15
constexpr int kGentleLevels = 30;
constexpr int kFirstTwelveColourLevel = 150;
// A kept start must be solved by the hint search within this many positions: a small share of
// its cap, so a hint stays quick after the player has made the board worse.
constexpr uint64_t kHintBudget = NextStepSolver::MAX_VISITED_POSITIONS / 4;
constexpr int kAttemptsPerLevel = 48;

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
    int Below(int n) {  // uniform in [0, n)
        const uint64_t un = static_cast<uint64_t>(n);
        const uint64_t limit = UINT64_MAX - UINT64_MAX % un;
        uint64_t v;
        do v = Next();
        while (v >= limit);
        return static_cast<int>(v % un);
    }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }  // inclusive
    bool Percent(int p) { return Below(100) < p; }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    template <class T>
    void Shuffle(std::vector<T>& v) {
        for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[Below(i + 1)]);
    }

private:
    uint64_t s_;
};

uint64_t SeedOf(int file, int level, int attempt) {
    Rng r(kSeed ^ (static_cast<uint64_t>(file) << 48) ^ (static_cast<uint64_t>(level) << 20) ^ static_cast<uint64_t>(attempt));
    r.Next();
    return r.Next();
}

// How a board is dealt.
struct Recipe {
    int colors = 3;
    int capacity = 4;
    int largerTubes = 0;    // filled tubes one slot larger (boards of two capacities)
    int empties = 2;
    int spreadTubes = 0;    // extra filled tubes: the balls spread over partly filled tubes
    int shortColors = 0;    // colours one ball short of a full tube (completed by gathering them)
    bool peek = false;
    int FilledTubes() const { return colors + spreadTubes; }
    int Tubes() const { return FilledTubes() + empties; }
};

// What the level may be built from.
struct Allowed {
    int minColors = 3, maxColors = 12;
    std::vector<int> capacities{4};
    int twoCapacityPercent = 0;
    int threeEmptyPercent = 0;
    int oneEmptyPercent = 0;
    int spreadPercent = 0;
    int shortPercent = 0;
    int peekPercent = 0;
};

struct Level {
    Board board;
    int type = 0;
    int pours = 0;
    std::string shape;
};

// A rough guess of the minimum pours of a recipe's deals: each ball resting on another colour
// needs a pour, and so does every second tube that starts on one colour.
double Estimate(const Recipe& r) {
    const int balls = r.colors * r.capacity + r.largerTubes - r.shortColors;
    const int filled = r.FilledTubes();
    const double c = r.colors;
    const double seams = (balls - filled) * (1.0 - 1.0 / c);
    const double bottoms = filled - c * (1.0 - std::pow(1.0 - 1.0 / c, filled));
    return seams + bottoms;
}

// Deals one board of `r`; false when the recipe cannot be dealt.
bool Deal(const Recipe& r, Rng& rng, Board& out) {
    if (r.Tubes() > kMaxTubes || r.colors < 2 || r.colors > MapManager::VALID_TYPE_NUM) return false;
    std::vector<int> palette(MapManager::VALID_TYPE_NUM);
    std::iota(palette.begin(), palette.end(), 1);
    rng.Shuffle(palette);
    palette.resize(r.colors);

    // Filled tubes' capacities: `largerTubes` of them one larger.
    std::vector<int> caps(r.FilledTubes(), r.capacity);
    for (int i = 0; i < r.largerTubes && i < static_cast<int>(caps.size()); ++i) caps[i] = r.capacity + 1;
    rng.Shuffle(caps);  // the larger tubes anywhere on the board...
    // Colour totals: one per larger tube takes the larger total, the short ones one less.
    std::vector<int> balls;
    for (int i = 0; i < r.colors; ++i) {
        int total = r.capacity;
        if (i < r.largerTubes) total = r.capacity + 1;
        else if (i >= r.colors - r.shortColors) total = r.capacity - 1;
        balls.insert(balls.end(), total, palette[i]);
    }
    const int slots = std::accumulate(caps.begin(), caps.end(), 0);
    int free = slots - static_cast<int>(balls.size());
    if (free < 0) return false;
    std::vector<int> fill = caps;
    // Take the free slots away from random tubes, never emptying one.
    for (int guard = 0; free > 0 && guard < 1000; ++guard) {
        const int t = rng.Below(static_cast<int>(fill.size()));
        if (fill[t] > 1) {
            --fill[t];
            --free;
        }
    }
    if (free > 0) return false;
    rng.Shuffle(balls);
    out.tubes.clear();
    size_t next = 0;
    for (size_t t = 0; t < caps.size(); ++t) {
        Board::Tube tube;
        tube.capacity = caps[t];
        const int n = std::min(fill[t], caps[t]);
        tube.colors.assign(balls.begin() + next, balls.begin() + next + n);
        next += n;
        out.tubes.push_back(std::move(tube));
    }
    if (next != balls.size()) return false;
    // ...and the empty tubes last; with two capacities the first empty one is of the larger size,
    // so the largest empty tube (the rainbow tube) is a large one.
    for (int e = 0; e < r.empties; ++e) out.tubes.push_back(Board::Tube{r.capacity + (e == 0 && r.largerTubes ? 1 : 0), {}});
    out.CountTotals();
    return true;
}

// No tube pure with its colour's whole total, and the board not solved.
bool IsFairStart(const Board& b) {
    for (int t = 0; t < b.TubeCount(); ++t)
        if (b.IsPure(t) && b.Height(t) >= b.ColorTotal(b.tubes[t].colors[0])) return false;
    return !b.IsSolved();
}

bool HintSolves(const Board& b, NextStepSolver::Solver& solver) {
    const auto desc = Board::FromMap(b.ToMapData(0).mapList);
    solver.SolveStart(desc);
    std::optional<NextStepSolver::SolveResult> hint;
    return solver.CanBeSolved(hint) && hint && solver.stats().visitedPositions <= kHintBudget &&
           solver.IsLegalTapAtStart(hint->fromIndex, hint->toIndex);
}

// A recipe drawn from `a` whose estimate is near `target`.
Recipe PickRecipe(const Allowed& a, double target, Rng& rng) {
    Recipe best;
    double bestScore = 1e9;
    const bool twoCapacities = rng.Percent(a.twoCapacityPercent);  // decided once per deal, not per try
    for (int tries = 0; tries < 24; ++tries) {
        Recipe r;
        r.capacity = a.capacities[rng.Below(static_cast<int>(a.capacities.size()))];
        r.peek = rng.Percent(a.peekPercent);
        const int roll = rng.Below(100);
        r.empties = roll < a.threeEmptyPercent ? 3 : roll < a.threeEmptyPercent + a.oneEmptyPercent ? 1 : 2;
        if (!r.peek) {
            if (rng.Percent(a.spreadPercent)) r.spreadTubes = 1;
            if (rng.Percent(a.shortPercent)) r.shortColors = rng.Between(1, 2);
        }
        if (r.empties == 1 && r.peek) r.empties = 2;  // a peek board holds full and empty tubes only
        if (r.empties == 1) r.spreadTubes = 1;        // one empty tube only with room spread over the others
        if (twoCapacities && r.capacity < MapManager::MAX_CAPACITY) r.largerTubes = rng.Between(1, 3);
        // The colour count that brings the estimate nearest the target.
        double score = 1e9;
        for (int c = a.minColors; c <= a.maxColors; ++c) {
            Recipe t = r;
            t.colors = c;
            t.largerTubes = std::min(t.largerTubes, c - 1);
            t.shortColors = std::min(t.shortColors, c - 1 - t.largerTubes);
            if (t.shortColors < 0) t.shortColors = 0;
            if (t.Tubes() > kMaxTubes) break;
            const double s = std::abs(Estimate(t) - target);
            if (s < score) {
                score = s;
                r = t;
            }
        }
        if (score > 1e8) continue;
        score += rng.Unit() * 2.0;  // keep near ties varied
        if (score < bestScore) {
            bestScore = score;
            best = r;
        }
    }
    return best;
}

// The board of one level: the closest to `target` of the kept deals (`hardest`: the largest).
Level MakeLevel(int file, int number, int salt, const Allowed& allowed, double target, bool hardest) {
    NextStepSolver::Solver hint;
    hint.maxVisitedPositions = static_cast<int>(kHintBudget) + 1;
    OptimalSolver optimal;
    optimal.maxPositions = 30'000;  // deals the exact search finds hard to settle are skipped
    Level best;
    bool have = false;
    double bestScore = 1e18;
    // Past the usual attempts, go on only while nothing has been kept.
    for (int attempt = 0; attempt < kAttemptsPerLevel * 20 && !(have && attempt >= kAttemptsPerLevel); ++attempt) {
        Rng rng(SeedOf(file, number, attempt + salt * 100'003));
        const Recipe r = PickRecipe(allowed, target, rng);
        Board b;
        if (!Deal(r, rng, b) || !IsFairStart(b)) continue;
        const OptimalSolver::Result res = optimal.Solve(b);
        if (!res.exact || !res.solvable) continue;
        const double score = hardest ? -res.pours : std::abs(res.pours - target);
        if (have && score >= bestScore) continue;
        if (!HintSolves(b, hint)) continue;
        best.board = std::move(b);
        best.type = r.peek ? static_cast<int>(MapManager::LevelType::PEEK_SHOW) : 0;
        best.pours = res.pours;
        bestScore = score;
        have = true;
        if (!hardest && score <= std::max(1.0, 0.04 * target)) break;  // near enough
        if (hardest && attempt >= 8) break;
    }
    if (!have) {
        std::fprintf(stderr, "mapgen: file %d level %d: no deal kept\n", file, number);
        std::exit(1);
    }
    best.shape = ShapeKey(best.board);
    return best;
}

// --- Difficulty -----------------------------------------------------------------------------------

// The classic baseline (minimum pours) through the track: gentle, then a steady climb that slows.
double ClassicBaseline(int level) {
    struct Point {
        int level;
        double pours;
    };
    static const Point points[] = {{1, 5}, {30, 13}, {100, 23}, {200, 32}, {300, 40}, {400, 47},
                                   {500, 54}, {600, 61}, {800, 68}, {1000, 74}};
    for (size_t i = 1; i < std::size(points); ++i) {
        if (level <= points[i].level) {
            const double f = double(level - points[i - 1].level) / (points[i].level - points[i - 1].level);
            return points[i - 1].pours + f * (points[i].pours - points[i - 1].pours);
        }
    }
    return points[std::size(points) - 1].pours;
}

// Waves of 10 to 20 levels: each climbs from below the baseline and ends on a harder level.
std::vector<double> ClassicTargets() {
    std::vector<double> targets(kClassicLevels + 1, 0);
    Rng rng(kSeed ^ 0xC1A551Cull);
    for (int l = 1; l <= kGentleLevels; ++l) targets[l] = ClassicBaseline(l);
    int start = kGentleLevels + 1;
    while (start <= kClassicLevels) {
        const int length = rng.Between(10, 20);
        for (int p = 0; p < length && start + p <= kClassicLevels; ++p) {
            const int l = start + p;
            const bool last = p == length - 1;
            const double rise = -0.22 + 0.34 * p / std::max(1, length - 2);
            targets[l] = ClassicBaseline(l) * (1.0 + (last ? 0.32 : std::min(rise, 0.12)));
        }
        start += length;
    }
    return targets;
}

Allowed ClassicAllowed(int level) {
    Allowed a;
    a.maxColors = level < kFirstTwelveColourLevel ? 11 : 12;
    if (level <= 3) a.maxColors = 3 + (level - 1);
    a.capacities = {4};
    if (level >= 60) a.capacities.push_back(5);
    if (level >= 180) a.capacities.push_back(6);
    if (level >= 300) a.capacities.push_back(7);
    if (level >= 420) a.capacities.push_back(8);
    if (level >= 250) a.capacities.erase(a.capacities.begin());  // 4-slot boards give too few pours by then
    a.threeEmptyPercent = level <= 120 ? 30 : 0;
    a.oneEmptyPercent = level >= 200 ? 12 : 0;
    a.twoCapacityPercent = level >= 40 ? 30 : 0;
    a.spreadPercent = level >= 8 ? 18 : 0;
    a.shortPercent = level >= 15 ? 12 : 0;
    a.peekPercent = level >= 30 ? 12 : 0;
    return a;
}

double AdventureTarget(int level) {
    const int event = (level - 1) / kAdventureEventLevels;
    const int piece = (level - 1) % kAdventureEventLevels;
    const double base = 20.0 + 2.5 * std::min(event, 8);
    return base * (0.65 + 0.75 * piece / (kAdventureEventLevels - 1));
}

Allowed AdventureAllowed(int level) {
    Allowed a;
    a.maxColors = 12;
    a.capacities = {4, 5};
    if ((level - 1) % kAdventureEventLevels >= 25) a.capacities.push_back(6);
    a.threeEmptyPercent = (level - 1) % kAdventureEventLevels < 9 ? 30 : 0;
    a.twoCapacityPercent = 30;
    a.spreadPercent = 18;
    a.shortPercent = 12;
    a.peekPercent = level > 10 ? 10 : 0;
    return a;
}

Allowed ChallengeAllowed(int colors) {
    Allowed a;
    a.minColors = a.maxColors = colors;
    return a;
}

// --- Building the files ---------------------------------------------------------------------------

struct FilePlan {
    const char* name;
    int id;
    int levels;
    std::function<Allowed(int)> allowed;
    std::function<double(int)> target;
    bool hardest = false;
};

// Every level of `plan`, in parallel; then, in order, boards met before are dealt again.
std::vector<Level> BuildFile(const FilePlan& plan, std::set<std::string>& seen, unsigned threads) {
    std::vector<Level> levels(plan.levels);
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < plan.levels; i = next++)
            levels[i] = MakeLevel(plan.id, i + 1, 0, plan.allowed(i + 1), plan.target(i + 1), plan.hardest);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    for (int i = 0; i < plan.levels; ++i) {
        for (int salt = 1; !seen.insert(levels[i].shape).second; ++salt)
            levels[i] = MakeLevel(plan.id, i + 1, salt, plan.allowed(i + 1), plan.target(i + 1), plan.hardest);
    }
    return levels;
}

Level Handmade(int capacity, std::vector<std::vector<int>> tubes) {
    Level level;
    for (auto& t : tubes) level.board.tubes.push_back(Board::Tube{capacity, std::move(t)});
    level.board.CountTotals();
    NextStepSolver::Solver solver;
    if (!HintSolves(level.board, solver)) {
        std::fprintf(stderr, "mapgen: a hand-made guide level is not solvable\n");
        std::exit(1);
    }
    level.shape = ShapeKey(level.board);
    return level;
}

// One level per line, in the format the game reads: {"datas":[{"type":..,"para":0,"mapList":[..]}]}.
std::string Format(const std::vector<Level>& levels) {
    std::ostringstream out;
    out << "{\"datas\":[\n";
    for (size_t i = 0; i < levels.size(); ++i) {
        const MapManager::MapData d = levels[i].board.ToMapData(levels[i].type);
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
    double pours = 0;
    for (const Level& l : levels) pours += l.pours;
    std::printf("wrote %s (%zu levels, mean minimum %.1f pours)\n", path.string().c_str(), levels.size(),
                levels.empty() ? 0.0 : pours / levels.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(engine::Assets::Path("Maps"));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    engine::Debug::SetEchoToStderr(false);  // the hint search reports every deal it gives up on

    std::set<std::string> seen;
    // Guide: one pour; then two colours; then three.
    std::vector<Level> guide;
    guide.push_back(Handmade(4, {{1, 1, 1}, {1}}));
    guide.push_back(Handmade(4, {{1, 1, 2, 2}, {2, 2, 1, 1}, {}}));
    guide.push_back(Handmade(4, {{1, 2, 3, 1}, {2, 3, 1, 2}, {3, 1, 2, 3}, {}, {}}));
    for (const Level& l : guide) seen.insert(l.shape);

    const std::vector<double> classicTargets = ClassicTargets();
    const FilePlan classic{"ClassicModeMap.json", 1, kClassicLevels, ClassicAllowed,
                           [&](int l) { return classicTargets[l]; }};
    const FilePlan adventure{"AdventureModeMap.json", 2, kAdventureLevels, AdventureAllowed, AdventureTarget};
    const FilePlan c11{"ChallengeMode11CMap.json", 3, kChallengeLevels, [](int) { return ChallengeAllowed(9); },
                       [](int) { return 0.0; }, true};
    const FilePlan c14{"ChallengeMode14CMap.json", 4, kChallengeLevels, [](int) { return ChallengeAllowed(12); },
                       [](int) { return 0.0; }, true};

    bool ok = Write(folder, "GuideModeMap.json", guide);
    for (const FilePlan* plan : {&classic, &adventure, &c11, &c14}) ok = Write(folder, plan->name, BuildFile(*plan, seen, threads)) && ok;
    return ok ? 0 : 1;
}
