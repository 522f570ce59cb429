// Every shipped level map: well formed, fair at the start, and solved by the hint solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Scripts/MapManager.h"
#include "Scripts/NextStepSolver.h"
#include "engine/Assets.h"

namespace {

using MapData = MapManager::MapData;

// `loaded` tells a file that could not be parsed from one that parsed, as `maps` alone would look
// empty in both cases. Callers check it before using the levels.
struct Shipped {
    MapManager::Maps maps;
    bool loaded = false;
};

Shipped Load(const char* name) {
    Shipped s;
    std::string text, err;
    // An EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value. A
    // failed read is recorded and the function goes on, so the caller has to stop on `loaded`.
    EXPECT_TRUE(engine::Assets::ReadText(std::string("Maps/") + name, text, &err)) << err;
    auto maps = MapManager::ParseMaps(text, name);
    if (maps) {
        s.maps = std::move(*maps);
        s.loaded = true;
    }
    return s;
}

struct Facts {
    int capacity = 0;
    bool oneCapacity = true;
    int colors = 0;
    int emptyTubes = 0;
    int fullTubes = 0;
    int tubes = 0;
};

// The first tube sets the capacity that the others are compared with. A map without tubes gives
// zero for every count and leaves oneCapacity true.
Facts Describe(const MapData& d) {
    Facts f;
    f.tubes = static_cast<int>(d.mapList.size());
    f.capacity = d.mapList.empty() ? 0 : d.mapList[0].capacity;
    std::set<int> colors;
    for (const auto& t : d.mapList) {
        if (t.capacity != f.capacity) f.oneCapacity = false;
        // A 0 is a free slot and any other number is a colour. A tube of capacity 4 holding 1, 2,
        // 0, 0 has two balls and counts as neither empty nor full.
        const int balls = static_cast<int>(std::count_if(t.map.begin(), t.map.end(), [](int c) { return c != 0; }));
        if (balls == 0) ++f.emptyTubes;
        if (balls == t.capacity) ++f.fullTubes;
        for (int c : t.map)
            if (c) colors.insert(c);
    }
    f.colors = static_cast<int>(colors.size());
    return f;
}

// The rules every shipped level keeps; `minEmpty` empty tubes at least.
void CheckLevel(const MapData& d, int minEmpty, NextStepSolver::Solver& solver) {
    const Facts f = Describe(d);
    EXPECT_TRUE(d.type == 0 || d.type == 1) << "type " << d.type;
    EXPECT_TRUE(f.oneCapacity);
    EXPECT_LE(f.tubes, 14);  // the extra tube makes 15
    EXPECT_GE(f.emptyTubes, minEmpty);
    if (d.type == static_cast<int>(MapManager::LevelType::PEEK_SHOW)) {
        EXPECT_EQ(f.fullTubes + f.emptyTubes, f.tubes) << "a peek level holds full and empty tubes only";
    }

    const auto board = NextStepSolver::BoardDescription::FromMap(d.mapList);
    for (int c = 1; c <= MapManager::VALID_TYPE_NUM; ++c) {
        // Colours the level does not use have a total of 0 and are skipped. A colour in use must
        // fill exactly one tube, so with capacity 4 it has four balls.
        if (board.colorTotals[c]) {
            EXPECT_EQ(board.colorTotals[c], f.capacity) << "colour " << c;
        }
    }
    // Solved (or force-completed at once) when every non-empty tube is pure and holds its colour's total.
    bool solved = true;
    for (const auto& t : board.tubes) {
        // Empty tubes don't affect the result, and skipping them keeps the reads of colors[0]
        // below valid. A board with no balls at all stays "solved" and so fails the check after
        // the loop.
        if (t.colors.empty()) continue;
        const bool pure = std::all_of(t.colors.begin(), t.colors.end(), [&](int c) { return c == t.colors[0]; });
        // Three balls of a colour whose total is 4 are pure but not whole, so the board is not
        // solved yet.
        const bool whole = static_cast<int>(t.colors.size()) >= board.colorTotals[t.colors[0]];
        solved = solved && pure && whole;
        // Stricter than the board check: a single finished tube is refused even when the rest
        // still has to be sorted.
        EXPECT_FALSE(pure && static_cast<int>(t.colors.size()) == t.capacity) << "a tube is complete at the start";
    }
    EXPECT_FALSE(solved) << "the board is solved at the start";

    solver.SolveStart(board);
    std::optional<NextStepSolver::SolveResult> hint;
    // ASSERT leaves only this function, before the empty hint could be dereferenced. CheckFile
    // looks for the fatal failure and stops there.
    ASSERT_TRUE(solver.CanBeSolved(hint)) << "not solvable from its start within the depth limit";
    ASSERT_TRUE(hint.has_value());
    EXPECT_TRUE(solver.IsLegalTapAtStart(hint->fromIndex, hint->toIndex));
}

void CheckFile(const char* name, int minLevels, int minEmpty) {
    SCOPED_TRACE(name);
    const Shipped s = Load(name);
    ASSERT_TRUE(s.loaded);
    ASSERT_GE(static_cast<int>(s.maps.datas.size()), minLevels);
    EXPECT_EQ(s.maps.ValidCount(), static_cast<int>(s.maps.datas.size())) << "every shipped level passes the load checks";
    // One solver serves the whole file; SolveStart hands it the new board for each level.
    NextStepSolver::Solver solver;
    for (size_t i = 0; i < s.maps.datas.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "level " << i + 1);
        CheckLevel(s.maps.datas[i], minEmpty, solver);
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(ShippedMapsTest, EveryLevelIsValidFairAndSolvable) {
    // The guide levels may start without an empty tube, while the other files need at least two in
    // every level.
    CheckFile("GuideModeMap.json", 3, 0);
    CheckFile("ClassicModeMap.json", 1000, 2);
    CheckFile("AdventureModeMap.json", 800, 2);
    CheckFile("ChallengeMode11CMap.json", 100, 2);
    CheckFile("ChallengeMode14CMap.json", 100, 2);
}

TEST(ShippedMapsTest, GuideIsSmallAndItsFirstLevelIsOnePour) {
    const Shipped s = Load("GuideModeMap.json");
    ASSERT_TRUE(s.loaded);
    ASSERT_EQ(s.maps.datas.size(), 3u);
    NextStepSolver::Solver solver;
    solver.SolveStart(NextStepSolver::BoardDescription::FromMap(s.maps.datas[0].mapList));
    std::optional<NextStepSolver::SolveResult> hint;
    ASSERT_TRUE(solver.CanBeSolved(hint));
    // Read after CanBeSolved, when the moves of the solution are known; a single move means that
    // one pour finishes the level.
    EXPECT_EQ(solver.MoveActions().size(), 1u);
    for (const MapData& d : s.maps.datas) {
        EXPECT_EQ(d.type, 0);
        EXPECT_LE(Describe(d).colors, 3);
        EXPECT_LE(Describe(d).tubes, 5);
    }
}

TEST(ShippedMapsTest, ChallengeFilesHoldTheirTubeCounts) {
    struct Case {
        const char* name;
        int tubes;
        // The counts fit together: 9 colours with one tube each and 2 empty tubes make 11, and 12
        // colours with 2 empty tubes make 14.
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

TEST(ShippedMapsTest, ClassicDifficultyRisesThenVaries) {
    const Shipped s = Load("ClassicModeMap.json");
    ASSERT_TRUE(s.loaded);
    ASSERT_GE(s.maps.datas.size(), 1000u);
    // Levels are numbered from 1 and the data from 0, so level 1 is datas[0].
    auto colorsOf = [&](int level) { return Describe(s.maps.datas[level - 1]).colors; };
    auto mean = [&](int from, int to) {
        double sum = 0;
        for (int l = from; l <= to; ++l) sum += colorsOf(l);
        return sum / (to - from + 1);
    };
    EXPECT_EQ(colorsOf(1), 3);
    int most = 0;
    for (int l = 1; l <= 100; ++l) most = std::max(most, colorsOf(l));
    EXPECT_EQ(most, 12);
    // Means over twenty levels are compared, so single levels may be easier than the one before as
    // long as the trend rises.
    EXPECT_LT(mean(1, 20), mean(41, 60));
    EXPECT_LT(mean(41, 60), mean(81, 100));

    int peekBefore30 = 0, peekAfter = 0, capacity4 = 0, larger = 0;
    std::set<int> colourCountsLater;
    for (size_t i = 0; i < s.maps.datas.size(); ++i) {
        const MapData& d = s.maps.datas[i];
        const int level = static_cast<int>(i) + 1;
        const bool peek = d.type == static_cast<int>(MapManager::LevelType::PEEK_SHOW);
        (level < 30 ? peekBefore30 : peekAfter) += peek ? 1 : 0;
        const int cap = Describe(d).capacity;
        (cap == 4 ? capacity4 : larger) += 1;
        if (cap > 4) {
            EXPECT_GT(level, 100);
        }
        if (level > 100) colourCountsLater.insert(Describe(d).colors);
    }
    EXPECT_EQ(peekBefore30, 0);
    // More than one level in twenty from level 30 on: with 1000 levels, at least 51 peek levels.
    EXPECT_GT(peekAfter, static_cast<int>(s.maps.datas.size()) / 20);
    // With 1000 levels, at most 249 may have a capacity other than 4, since 750 is not more than 3
    // times 250.
    EXPECT_GT(capacity4, larger * 3);  // mostly 4
    EXPECT_GT(larger, 0);
    EXPECT_GE(colourCountsLater.size(), 4u);  // difficulty varies after the ramp
}

}  // namespace
