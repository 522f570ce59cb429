// Every shipped level map: well formed, fair at the start, and solved by the hint solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sstream>

#include "Scripts/MapManager.h"
#include "Scripts/NextStepSolver.h"
#include "engine/Assets.h"

namespace {

using MapData = MapManager::MapData;

// `loaded` keeps a file that failed to parse apart from one that parsed to no levels.
struct Shipped {
    MapManager::Maps maps;
    bool loaded = false;
};

// A fatal ASSERT needs a void function, so a failed read is only an EXPECT here and the caller has
// to assert `loaded` before it uses the maps.
Shipped Load(const char* name) {
    Shipped s;
    std::string text, err;
    EXPECT_TRUE(engine::Assets::ReadText(std::string("Maps/") + name, text, &err)) << err;
    auto maps = MapManager::ParseMaps(text, name);
    if (maps) {
        s.maps = std::move(*maps);
        s.loaded = true;
    }
    return s;
}

struct Facts {
    int capacity = 0;     // the largest
    int capacities = 0;   // distinct capacities
    int colors = 0;
    int emptyTubes = 0;
    int fullTubes = 0;
    int partlyFilledTubes = 0;
    int tubes = 0;
    int largestEmpty = 0;  // capacity of the largest empty tube (the rainbow tube's size)
    bool shortColour = false;  // a colour with fewer balls than the largest tube holds
};

// Gathers the facts in one pass over the tubes. A 0 in a tube's map is an empty cell, so a tube of
// capacity 4 with the cells 1, 1, 2, 0 has three balls and counts as partly filled.
Facts Describe(const MapData& d) {
    Facts f;
    f.tubes = static_cast<int>(d.mapList.size());
    std::set<int> colors, capacities;
    std::map<int, int> totals;
    for (const auto& t : d.mapList) {
        capacities.insert(t.capacity);
        f.capacity = std::max(f.capacity, t.capacity);
        const int balls = static_cast<int>(std::count_if(t.map.begin(), t.map.end(), [](int c) { return c != 0; }));
        if (balls == 0) {
            ++f.emptyTubes;
            f.largestEmpty = std::max(f.largestEmpty, t.capacity);
        } else if (balls == t.capacity) {
            ++f.fullTubes;
        } else {
            ++f.partlyFilledTubes;
        }
        for (int c : t.map)
            if (c) {
                colors.insert(c);
                ++totals[c];
            }
    }
    // Waits until the loop is done, because both the totals and the largest capacity are final
    // only then. With a largest tube of 5, a colour with 4 balls in all sets the flag.
    for (auto [c, n] : totals) f.shortColour = f.shortColour || n < f.capacity;
    f.colors = static_cast<int>(colors.size());
    f.capacities = static_cast<int>(capacities.size());
    return f;
}

// The game's pour, written apart from the solver: the source's whole top run moves onto an empty
// tube or one whose top ball matches, as far as there is room; a completed tube ignores taps.
// Returns the balls moved (0: the tap would not pour).
int Pour(std::vector<Board::Tube>& tubes, const std::vector<int>& totals, int from, int to) {
    // Each tube is a stack: the back of `colors` is the top ball, and empty cells are not stored,
    // so the size is the number of balls.
    auto& src = tubes[from].colors;
    auto& dst = tubes[to].colors;
    if (from == to || src.empty() || static_cast<int>(dst.size()) >= tubes[to].capacity) return 0;
    // Reading src[0] relies on the return above for an empty source.
    const bool srcPure = std::all_of(src.begin(), src.end(), [&](int c) { return c == src[0]; });
    // Completed means one colour, filled to capacity, and no ball of that colour elsewhere. With 8
    // balls of a colour and tubes of 4, a full tube of that colour still pours, since its total is
    // 8 and not 4.
    if (srcPure && static_cast<int>(src.size()) == tubes[from].capacity && totals[src[0]] == tubes[from].capacity) return 0;
    if (!dst.empty() && dst.back() != src.back()) return 0;
    const int c = src.back();
    int n = 0;
    // Pouring 1, 2, 2, 2 (bottom to top) onto 3, 2 with capacity 4 moves two balls, leaves 1, 2
    // and 3, 2, 2, 2, and returns 2.
    for (; !src.empty() && src.back() == c && static_cast<int>(dst.size()) < tubes[to].capacity; ++n) {
        dst.push_back(c);
        src.pop_back();
    }
    return n;
}

// Solved means that each non-empty tube holds a single colour and every ball of it. Two tubes with
// four balls each of the same colour are not solved, as the total is 8; one tube with three balls
// of a three-ball colour is, even if it has room for a fourth.
bool IsSolved(const std::vector<Board::Tube>& tubes, const std::vector<int>& totals) {
    for (const auto& t : tubes) {
        if (t.colors.empty()) continue;
        if (!std::all_of(t.colors.begin(), t.colors.end(), [&](int c) { return c == t.colors[0]; })) return false;
        if (static_cast<int>(t.colors.size()) < totals[t.colors[0]]) return false;
    }
    return true;
}

// The rules every shipped level keeps; `minEmpty` empty tubes at least.
void CheckLevel(const MapData& d, int minEmpty, NextStepSolver::Solver& solver) {
    const Facts f = Describe(d);
    EXPECT_TRUE(d.type == 0 || d.type == 1) << "type " << d.type;
    EXPECT_LE(f.capacities, 2);
    EXPECT_LE(f.tubes, 14);  // the extra tube makes 15
    EXPECT_GE(f.emptyTubes, minEmpty);
    if (d.type == static_cast<int>(MapManager::LevelType::PEEK_SHOW)) {
        EXPECT_EQ(f.fullTubes + f.emptyTubes, f.tubes) << "a peek level holds full and empty tubes only";
    }
    // With a single capacity the check would hold by itself, so it is made only for boards with
    // two sizes.
    if (f.capacities > 1 && f.emptyTubes > 0) {
        EXPECT_EQ(f.largestEmpty, f.capacity) << "the largest empty tube is one of the largest tubes";
    }

    const auto board = Board::FromMap(d.mapList);
    // Nothing done at the start: no tube pure with its colour's whole total, the board not solved.
    for (const auto& t : board.tubes) {
        if (t.colors.empty()) continue;
        const bool pure = std::all_of(t.colors.begin(), t.colors.end(), [&](int c) { return c == t.colors[0]; });
        // Measured by the colour's total and not by the tube's capacity: three balls of a
        // three-ball colour count as complete in a tube of four.
        EXPECT_FALSE(pure && static_cast<int>(t.colors.size()) >= board.colorTotals[t.colors[0]]) << "a tube is complete at the start";
    }
    EXPECT_FALSE(IsSolved(board.tubes, board.colorTotals)) << "the board is solved at the start";

    // One solver serves all levels of a file, so SolveStart has to hand it this board before the
    // calls below ask about the solution.
    solver.SolveStart(board);
    std::optional<NextStepSolver::SolveResult> hint;
    ASSERT_TRUE(solver.CanBeSolved(hint)) << "not solvable from its start within the depth limit";
    ASSERT_TRUE(hint.has_value());
    EXPECT_TRUE(solver.IsLegalTapAtStart(hint->fromIndex, hint->toIndex));

    // The solution, replayed from its first move by the pour above, pours what it says and ends solved.
    auto tubes = board.tubes;
    // The solver lists its moves from last to first, hence the reverse walk.
    const auto& moves = solver.MoveActions();
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        // Fatal, because after one pour that differs from the solver's count the tubes no longer
        // match the board it planned on, and the remaining moves would mean nothing.
        ASSERT_EQ(Pour(tubes, board.colorTotals, it->from, it->to), it->num)
            << "move " << (moves.rend() - it) << " of " << moves.size() << ": " << it->from << " to " << it->to;
    }
    EXPECT_TRUE(IsSolved(tubes, board.colorTotals));
}

// Runs CheckLevel over one file. The size is asserted before the loop, which would otherwise pass
// on an empty list without checking a single level.
void CheckFile(const char* name, int minLevels, int minEmpty) {
    SCOPED_TRACE(name);
    const Shipped s = Load(name);
    ASSERT_TRUE(s.loaded);
    ASSERT_GE(static_cast<int>(s.maps.datas.size()), minLevels);
    EXPECT_EQ(s.maps.ValidCount(), static_cast<int>(s.maps.datas.size())) << "every shipped level passes the load checks";
    NextStepSolver::Solver solver;
    for (size_t i = 0; i < s.maps.datas.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "level " << i + 1);
        CheckLevel(s.maps.datas[i], minEmpty, solver);
        // A failed ASSERT leaves only CheckLevel, so the loop has to stop itself. Levels with
        // failed EXPECTs alone do not stop it, and the next ones are still checked.
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(ShippedMapsTest, EveryLevelIsValidFairAndSolvable) {
    // The numbers are the fewest levels in the file and the fewest empty tubes at each level's
    // start; only the guide may start a level with none.
    CheckFile("GuideModeMap.json", 3, 0);
    CheckFile("ClassicModeMap.json", 1000, 1);
    CheckFile("AdventureModeMap.json", 800, 1);
    CheckFile("ChallengeMode11CMap.json", 100, 2);
    CheckFile("ChallengeMode14CMap.json", 100, 2);
}

TEST(ShippedMapsTest, GuideIsSmallAndItsFirstLevelIsOnePour) {
    const Shipped s = Load("GuideModeMap.json");
    ASSERT_TRUE(s.loaded);
    ASSERT_EQ(s.maps.datas.size(), 3u);
    NextStepSolver::Solver solver;
    solver.SolveStart(Board::FromMap(s.maps.datas[0].mapList));
    std::optional<NextStepSolver::SolveResult> hint;
    ASSERT_TRUE(solver.CanBeSolved(hint));
    EXPECT_EQ(solver.MoveActions().size(), 1u);
    for (const MapData& d : s.maps.datas) {
        EXPECT_EQ(d.type, 0);
        EXPECT_LE(Describe(d).colors, 3);
        EXPECT_LE(Describe(d).tubes, 5);
    }
}

TEST(ShippedMapsTest, ChallengeFilesHoldTheirTubeCounts) {
    // 9 colours and 2 empty tubes make 11, and 12 and 2 make 14, so these boards start with as
    // many non-empty tubes as colours.
    struct Case {
        const char* name;
        int tubes;
        int colors;
    } cases[] = {{"ChallengeMode11CMap.json", 11, 9}, {"ChallengeMode14CMap.json", 14, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shipped s = Load(c.name);
        ASSERT_TRUE(s.loaded);
        EXPECT_EQ(s.maps.datas.size(), 100u);
        for (const MapData& d : s.maps.datas) {
            const Facts f = Describe(d);
            EXPECT_EQ(f.tubes, c.tubes);
            EXPECT_EQ(f.colors, c.colors);
            EXPECT_EQ(f.emptyTubes, 2);
        }
    }
}

TEST(ShippedMapsTest, ClassicStartsGentleAndHoldsTwelveColoursBack) {
    const Shipped s = Load("ClassicModeMap.json");
    ASSERT_TRUE(s.loaded);
    // Fatal, since the lookups below index up to level 1000 without a check of their own.
    ASSERT_GE(s.maps.datas.size(), 1000u);
    // Takes level numbers, which start at 1: level 1 is datas[0].
    auto facts = [&](int level) { return Describe(s.maps.datas[level - 1]); };
    EXPECT_EQ(facts(1).colors, 3);
    // Stays 0 when no level has twelve colours, and the check against 150 then fails as well.
    int firstTwelve = 0;
    for (int l = 1; l <= 1000 && !firstTwelve; ++l)
        if (facts(l).colors == 12) firstTwelve = l;
    EXPECT_GE(firstTwelve, 150);
    for (int l = 1; l <= 30; ++l) {
        SCOPED_TRACE(l);
        EXPECT_LE(facts(l).colors, 7);
        EXPECT_EQ(facts(l).capacity, 4);
    }
    // Balls on the board (what the minimum pours follow) keep climbing block by block to level 600.
    auto meanBalls = [&](int first) {
        double sum = 0;
        for (int l = first; l < first + 100; ++l) {
            const Facts f = facts(l);
            for (const auto& t : s.maps.datas[l - 1].mapList)
                sum += static_cast<double>(std::count_if(t.map.begin(), t.map.end(), [](int c) { return c != 0; }));
            (void)f;
        }
        return sum / 100;
    };
    // Compares levels 101 to 200 with 1 to 100, and so on up to 501 to 600 with 401 to 500. Only
    // the means have to rise; a single level may hold fewer balls than the one before.
    for (int first = 101; first <= 501; first += 100) {
        SCOPED_TRACE(first);
        EXPECT_GT(meanBalls(first), meanBalls(first - 100));
    }
}

// Each kind of board shows up, and where it should: three empty tubes early, partly filled tubes,
// two capacities, colours short of a full tube, peek levels (none in the first 30 levels).
TEST(ShippedMapsTest, BoardsVaryInShape) {
    for (const char* name : {"ClassicModeMap.json", "AdventureModeMap.json"}) {
        SCOPED_TRACE(name);
        const Shipped s = Load(name);
        ASSERT_TRUE(s.loaded);
        // The counts overlap: one level can have three empty tubes, two capacities and a short
        // colour, and adds to each of them.
        int threeEmpty = 0, threeEmptyEarly = 0, partly = 0, twoCapacities = 0, shortColour = 0, peek = 0, peekBefore30 = 0, twoEmpty = 0;
        for (size_t i = 0; i < s.maps.datas.size(); ++i) {
            const MapData& d = s.maps.datas[i];
            const Facts f = Describe(d);
            const bool isPeek = d.type == static_cast<int>(MapManager::LevelType::PEEK_SHOW);
            if (f.emptyTubes >= 3) ++threeEmpty;
            if (f.emptyTubes >= 3 && i < 120) ++threeEmptyEarly;
            if (f.emptyTubes == 2) ++twoEmpty;
            if (f.partlyFilledTubes > 0) ++partly;
            if (f.capacities == 2) ++twoCapacities;
            if (f.shortColour) ++shortColour;
            if (isPeek) ++peek;
            if (isPeek && i < 29) ++peekBefore30;
        }
        const int n = static_cast<int>(s.maps.datas.size());
        EXPECT_GT(threeEmpty, 10);
        // The shares grow with the file: with 1000 levels, more than 100 must have partly filled
        // tubes, and more than 50 each must have two capacities, a short colour or the peek type.
        EXPECT_GT(partly, n / 10);
        EXPECT_GT(twoCapacities, n / 20);
        EXPECT_GT(shortColour, n / 20);
        EXPECT_GT(peek, n / 20);
        EXPECT_LT(twoEmpty, n) << "not every board has two empty tubes";
        if (std::string(name) == "ClassicModeMap.json") {
            EXPECT_EQ(peekBefore30, 0);
            EXPECT_GT(threeEmptyEarly, 10) << "boards with three empty tubes come early";
        }
    }
}

}  // namespace
