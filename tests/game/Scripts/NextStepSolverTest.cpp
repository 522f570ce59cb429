#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "Scripts/NextStepSolver.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace {

using Solver = NextStepSolver::Solver;
// The shared board; the search runs on it.
using Move = NextStepSolver::MoveAction;
using Color = MapManager::ColorType;

constexpr int R = 1, B = 2, G = 3, Y = 4;

// Tubes of one capacity, colours bottom first; totals counted from the tubes.
Board MakeBoard(int capacity, std::vector<std::vector<int>> tubes) {
    Board b;
    b.colorTotals.assign(15, 0);
    for (auto& t : tubes) {
        for (int c : t) ++b.colorTotals[c];
        b.tubes.push_back({capacity, std::move(t)});
    }
    return b;
}

// Plays a tap from `from` onto `to` by the game's move rule; false when the tap would not pour.
bool PlayByMoveRule(Board& b, int from, int to) { return b.CanPour(from, to) && b.Pour(from, to) > 0; }

bool IsSolved(const Board& b) { return b.IsSolved(); }

TEST(NextStepSolverTest, MixersAreTheSplitMixFinaliserAndItsPartner) {
    // SplitMix64's first output for seed 0.
    EXPECT_EQ(Board::Mix64(0), 0xE220A8397B1DCDAFull);
    EXPECT_NE(Board::Mix64B(0), Board::Mix64(0));
    EXPECT_NE(Board::Mix64B(1), Board::Mix64B(2));
    // The slot table is fixed for the run and well spread.
    const auto& z = Board::SlotKeys();
    EXPECT_EQ(&z, &Board::SlotKeys());
    std::vector<uint64_t> sorted(z.begin(), z.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(NextStepSolverTest, SortedBoardIsSolvedWithoutHint) {
    Solver s;
    s.SolveStart(MakeBoard(4, {{R, R, R, R}, {B, B, B, B}, {}}));
    std::optional<NextStepSolver::SolveResult> hint;
    EXPECT_TRUE(s.CanBeSolved(hint));
    EXPECT_FALSE(hint.has_value());
    EXPECT_TRUE(s.MoveActions().empty());
}

TEST(NextStepSolverTest, FirstExplorationFollowsTubeOrderAndTheMoveListIsStoredLastFirst) {
    // Bottom to top: red, blue | blue, red | empty.  Tube 1 refuses tube 0's blue, so the first
    // move explored is tube 0 into tube 2.
    Solver s;
    std::vector<std::pair<int, int>> trace;
    s.exploreTrace = &trace;
    const Board start = MakeBoard(4, {{R, B}, {B, R}, {}});
    s.SolveStart(start);
    std::optional<NextStepSolver::SolveResult> hint;
    ASSERT_TRUE(s.CanBeSolved(hint));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), std::make_pair(0, 2));
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(*hint, (NextStepSolver::SolveResult{0, 2}));

    // The (simplified) list, played from its end, solves the board by the game's own rule.
    Board b = start;
    const auto& moves = s.MoveActions();
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) ASSERT_TRUE(PlayByMoveRule(b, it->from, it->to));
    EXPECT_TRUE(IsSolved(b));
    // Stored last move first: depths fall along the list.
    for (size_t i = 1; i < moves.size(); ++i) EXPECT_LT(moves[i].deep, moves[i - 1].deep);
    EXPECT_EQ(moves.back().deep, 0);
}

TEST(NextStepSolverTest, SourcesAreTheOuterLoopAndTargetsTheInner) {
    // Both 0 -> 1 and 1 -> 0 pour a blue onto a blue.  Sources outside try 0 -> 1 first; with the
    // loops swapped (targets outside) 1 -> 0 would come first.
    Solver s;
    std::vector<std::pair<int, int>> trace;
    s.exploreTrace = &trace;
    s.SolveStart(MakeBoard(4, {{R, B}, {G, B}, {}}));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), std::make_pair(0, 1));
}

TEST(NextStepSolverTest, DepthLimitAllowsSolutionsOfExactlyThatManyMoves) {
    // Capacity 2: only 0 -> 1 can pour first (its blue onto the lone blue); then one red goes onto
    // the other: every solution has exactly two moves.
    const Board b = MakeBoard(2, {{R, B}, {B}, {R}});
    struct Case {
        int limit;
        bool solved;
    } cases[] = {{1, false}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        Solver s;
        s.maxDepth = c.limit;
        s.SolveStart(b);
        std::optional<NextStepSolver::SolveResult> hint;
        EXPECT_EQ(s.CanBeSolved(hint), c.solved);
        if (c.solved) {
            EXPECT_EQ(s.MoveActions().size(), 2u);
        }
    }
    EXPECT_EQ(Solver().maxDepth, NextStepSolver::DFS_MAX_DEEP);
    EXPECT_EQ(NextStepSolver::DFS_MAX_DEEP, 100);
}

TEST(NextStepSolverTest, WholePureTubeMovesIntoAnEmptyTubeOnlyWhereItFits) {
    // Three reds in a capacity-4 tube: the whole red total, or one red short of it.
    struct Case {
        int emptyCapacity;
        int redTotal;
        bool allowed;
    } cases[] = {{3, 3, true}, {4, 3, false}, {3, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.emptyCapacity << " slots, " << c.redTotal << " reds");
        Board b;
        b.colorTotals.assign(15, 0);
        b.colorTotals[R] = c.redTotal;
        b.tubes = {{4, {R, R, R}}, {c.emptyCapacity, {}}};
        Solver s;
        uint16_t mask = 0;
        ASSERT_TRUE(s.PrepareBoard(b, mask));
        int color = 0, count = 0;
        uint16_t newMask = 0;
        EXPECT_EQ(s.TryTransfer(0, 1, mask, color, count, newMask), c.allowed);
        if (c.allowed) {
            EXPECT_EQ(count, 3);
            EXPECT_EQ(s.TubeHeight(1), 3);
        }
    }
    // A full smaller tube moves into the tube that fits its colour exactly; into an equal one it may not.
    Board b;
    b.colorTotals.assign(15, 0);
    b.colorTotals[B] = 4;
    b.tubes = {{3, {B, B, B}}, {4, {}}, {3, {}}, {4, {B}}};
    Solver s;
    uint16_t mask = 0;
    ASSERT_TRUE(s.PrepareBoard(b, mask));
    int color = 0, count = 0;
    uint16_t newMask = 0;
    EXPECT_FALSE(s.TryTransfer(0, 2, mask, color, count, newMask));
    EXPECT_TRUE(s.TryTransfer(0, 1, mask, color, count, newMask));
}

TEST(NextStepSolverTest, MovesOnlyWholeRunsAndOntoItsOwnColour) {
    Solver s;
    uint16_t mask = 0;
    ASSERT_TRUE(s.PrepareBoard(MakeBoard(4, {{B, R, R, R}, {G, G, Y}, {Y, R}, {}}), mask));
    int color = 0, count = 0;
    uint16_t newMask = 0;
    EXPECT_FALSE(s.TryTransfer(0, 1, mask, color, count, newMask));  // red onto yellow
    EXPECT_FALSE(s.TryTransfer(0, 2, mask, color, count, newMask));  // three reds, two free slots
    EXPECT_FALSE(s.TryTransfer(3, 0, mask, color, count, newMask));  // from an empty tube
    EXPECT_FALSE(s.TryTransfer(2, 0, mask, color, count, newMask));  // onto a full tube
    EXPECT_TRUE(s.TryTransfer(0, 3, mask, color, count, newMask));
    EXPECT_EQ(color, R);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(newMask, mask);
}

TEST(NextStepSolverTest, KeyIsKeptCurrentAndIgnoresWhichTubeHoldsWhat) {
    const Board start = MakeBoard(4, {{R, B, B}, {B, R}, {R, R, B}, {}});
    Solver s;
    uint16_t mask = 0;
    ASSERT_TRUE(s.PrepareBoard(start, mask));
    const auto startKey = s.Key();
    int color = 0, count = 0;
    uint16_t newMask = 0;
    ASSERT_TRUE(s.TryTransfer(0, 3, mask, color, count, newMask));  // two blues
    const auto movedKey = s.Key();
    EXPECT_NE(movedKey, startKey);

    // The same position loaded fresh, with its tubes in another order, has the same key.
    Solver fresh;
    ASSERT_TRUE(fresh.PrepareBoard(MakeBoard(4, {{B, B}, {R, R, B}, {R}, {B, R}}), mask));
    EXPECT_EQ(fresh.Key(), movedKey);

    // Undoing restores the key and the cells.
    s.UndoTransfer();
    EXPECT_EQ(s.Key(), startKey);
    EXPECT_EQ(s.TubeHeight(0), 3);
    EXPECT_EQ(s.Cell(0, 2), B);
    EXPECT_EQ(s.TubeHeight(3), 0);
}

TEST(NextStepSolverTest, UnsolvableBoardGivesNoHint) {
    Solver s;
    s.SolveStart(MakeBoard(2, {{R, B}, {B, R}}));
    std::optional<NextStepSolver::SolveResult> hint;
    EXPECT_FALSE(s.CanBeSolved(hint));
    EXPECT_FALSE(hint.has_value());
}

TEST(NextStepSolverTest, BoardsOutsideWhatTheSearchSupportsAreRefusedAndLogged) {
    struct Case {
        const char* name;
        Board board;
        const char* log;
    } cases[] = {
        {"nine slots", MakeBoard(9, {{R, R}, {}}), "supports 0 to 8"},
        {"colour 13", MakeBoard(4, {{13, R}, {}}), "colours are 1 to 12"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Debug::ClearCaptured();
        Solver s;
        s.SolveStart(c.board);
        std::optional<NextStepSolver::SolveResult> hint;
        EXPECT_FALSE(s.CanBeSolved(hint));
        EXPECT_FALSE(hint.has_value());
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, c.log));
    }
}

TEST(NextStepSolverTest, PositionCapEndsTheSearchWithoutAHint) {
    const Board b = MakeBoard(4, {{R, B, G, Y}, {Y, G, B, R}, {B, R, Y, G}, {G, Y, R, B}, {}, {}});
    Solver s;
    s.SolveStart(b);
    std::optional<NextStepSolver::SolveResult> hint;
    ASSERT_TRUE(s.CanBeSolved(hint));
    ASSERT_GT(s.stats().visitedPositions, 5u);
    EXPECT_FALSE(s.stats().positionCapHit);

    engine::Debug::ClearCaptured();
    s.maxVisitedPositions = 5;
    s.SolveStart(b);
    EXPECT_FALSE(s.CanBeSolved(hint));
    EXPECT_FALSE(hint.has_value());
    EXPECT_TRUE(s.MoveActions().empty());
    EXPECT_TRUE(s.stats().positionCapHit);
    EXPECT_EQ(s.stats().visitedPositions, 5u);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "search stopped after 5 positions"));
}

TEST(NextStepSolverTest, ChainedMovesOfOneColourAreMerged) {
    const Color blue = static_cast<Color>(B);
    const Color red = static_cast<Color>(R);
    struct Case {
        const char* name;
        std::vector<Move> stored;  // last move first
        std::vector<Move> expected;
    } cases[] = {
        {"A to B, then B to C: A to C",
         {{1, 1, 2, 1, blue}, {0, 0, 1, 1, blue}},
         {{0, 0, 2, 1, blue}}},
        {"A to B, then B to C carrying more: both stay, the later one lighter",
         {{1, 1, 2, 3, blue}, {0, 0, 1, 1, blue}},
         {{1, 1, 2, 2, blue}, {0, 0, 2, 1, blue}}},
        {"A to B, then B back to A: the pair cancels",
         {{1, 1, 0, 2, blue}, {0, 0, 1, 2, blue}},
         {}},
        {"something taken out of C in between: no merge",
         {{2, 1, 2, 1, blue}, {1, 2, 3, 1, red}, {0, 0, 1, 1, blue}},
         {{2, 1, 2, 1, blue}, {1, 2, 3, 1, red}, {0, 0, 1, 1, blue}}},
        {"the later move has another colour: no merge",
         {{1, 1, 2, 1, red}, {0, 0, 1, 1, blue}},
         {{1, 1, 2, 1, red}, {0, 0, 1, 1, blue}}},
        {"the later move carries fewer: no merge",
         {{1, 1, 2, 1, blue}, {0, 0, 1, 2, blue}},
         {{1, 1, 2, 1, blue}, {0, 0, 1, 2, blue}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solver s;
        uint16_t mask = 0;
        ASSERT_TRUE(s.PrepareBoard(MakeBoard(4, {{}, {}, {}, {}}), mask));
        s.moveActionList = c.stored;
        s.SimplifySolveResult();
        EXPECT_EQ(s.moveActionList, c.expected);
    }
}

TEST(NextStepSolverTest, RainbowTubeTakesAnyColourUpToItsLimit) {
    // Tube 2 is the rainbow tube, limit 2, red already taken in (it holds a red).
    Board b = MakeBoard(4, {{R, G, B}, {B, R, G}, {R}, {}});
    b.rainbowFestContainerIndex = 2;
    b.rainbowFestTubeUseLimit = 2;
    b.SetRainbowFestCachedColors({R, 0, 99});  // invalid colours are ignored
    Solver s;
    uint16_t mask = 0;
    ASSERT_TRUE(s.PrepareBoard(b, mask));
    EXPECT_EQ(mask, 1u << (R - 1));
    int color = 0, count = 0;
    uint16_t m1 = 0;
    ASSERT_TRUE(s.TryTransfer(0, 2, mask, color, count, m1));  // blue onto red: a rainbow move
    EXPECT_EQ(color, B);
    EXPECT_EQ(m1, (1u << (R - 1)) | (1u << (B - 1)));
    uint16_t m2 = 0;
    EXPECT_FALSE(s.TryTransfer(1, 2, m1, color, count, m2));  // limit reached: green onto blue refused
    // Past its limit it is an ordinary tube: only its top colour goes on.
    ASSERT_TRUE(s.TryTransfer(0, 3, m1, color, count, m2));  // green out of the way
    EXPECT_FALSE(s.TryTransfer(3, 2, m1, color, count, m2));  // green onto blue
    ASSERT_TRUE(s.TryTransfer(3, 1, m1, color, count, m2));  // green onto green
    EXPECT_EQ(s.TubeHeight(1), 4);

    // Without a limit the tube is ordinary from the start.
    b.rainbowFestTubeUseLimit = -3;
    Solver plain;
    ASSERT_TRUE(plain.PrepareBoard(b, mask));
    EXPECT_FALSE(plain.TryTransfer(0, 2, mask, color, count, m1));
    EXPECT_EQ(plain.rainbowFestTubeUseLimit, 0);
}

TEST(NextStepSolverTest, CompletedTubeIsNeverPouredIntoTheRainbowTube) {
    // The game ignores taps on a completed tube, so the solver must not plan moves out of it.
    Board b = MakeBoard(4, {{R, R, R, R}, {}});
    b.rainbowFestContainerIndex = 1;
    b.rainbowFestTubeUseLimit = 4;
    Solver s;
    uint16_t mask = 0;
    ASSERT_TRUE(s.PrepareBoard(b, mask));
    int color = 0, count = 0;
    uint16_t m = 0;
    EXPECT_FALSE(s.TryTransfer(0, 1, mask, color, count, m));
}

TEST(NextStepSolverTest, RainbowTubeOutsideTheListIsIgnored) {
    Board b = MakeBoard(4, {{R, B}, {B, R}, {}});
    b.rainbowFestContainerIndex = 7;
    b.rainbowFestTubeUseLimit = 3;
    b.SetRainbowFestCachedColors({R});
    Solver s;
    uint16_t mask = 0;
    ASSERT_TRUE(s.PrepareBoard(b, mask));
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(s.rainbowFestContainerIndex, -1);
    EXPECT_EQ(s.rainbowFestTubeUseLimit, 0);
}

TEST(NextStepSolverTest, HintIsAlwaysALegalTapOnRandomBoards) {
    std::mt19937 rng(7);
    int solved = 0;
    for (int round = 0; round < 300; ++round) {
        const int colors = 2 + round % 7;
        const int capacity = 3 + round % 3;
        std::vector<int> balls;
        for (int c = 1; c <= colors; ++c) balls.insert(balls.end(), capacity, c);
        std::shuffle(balls.begin(), balls.end(), rng);
        std::vector<std::vector<int>> tubes;
        for (int t = 0; t < colors; ++t) tubes.emplace_back(balls.begin() + t * capacity, balls.begin() + (t + 1) * capacity);
        tubes.emplace_back();
        tubes.emplace_back();
        Board b = MakeBoard(capacity, tubes);
        if (round % 4 == 0) {  // some with a rainbow tube
            b.rainbowFestContainerIndex = colors;
            b.rainbowFestTubeUseLimit = 2;
        }
        Solver s;
        s.SolveStart(b);
        std::optional<NextStepSolver::SolveResult> hint;
        if (!s.CanBeSolved(hint) || !hint) continue;
        ++solved;
        SCOPED_TRACE(round);
        EXPECT_TRUE(s.IsLegalTapAtStart(hint->fromIndex, hint->toIndex));
        Board played = b;
        EXPECT_TRUE(PlayByMoveRule(played, hint->fromIndex, hint->toIndex));
    }
    EXPECT_GT(solved, 250);
}

TEST(NextStepSolverTest, BoardFromMapReadsTopFirstSlotsBottomFirst) {
    std::vector<MapManager::ContainerMap> maps = {{4, {0, 0, 2, 1}}, {4, {0, 0, 0, 0}}, {3, {2, 2, 1}}};
    const Board b = Board::FromMap(maps);
    ASSERT_EQ(b.tubes.size(), 3u);
    EXPECT_EQ(b.tubes[0].colors, (std::vector<int>{1, 2}));
    EXPECT_TRUE(b.tubes[1].colors.empty());
    EXPECT_EQ(b.tubes[2].capacity, 3);
    EXPECT_EQ(b.tubes[2].colors, (std::vector<int>{1, 2, 2}));
    ASSERT_EQ(b.colorTotals.size(), 15u);
    EXPECT_EQ(b.colorTotals[1], 2);
    EXPECT_EQ(b.colorTotals[2], 3);
}

TEST(NextStepSolverTest, ServiceEndsWithItsSceneAndSolvesThroughItsSolver) {
    engine::Runtime::ResetForTests();
    NextStepSolver& service = NextStepSolver::Instance();
    EXPECT_FALSE(Singleton<NextStepSolver>::keepAlive);
    service.SolveStart(MakeBoard(4, {{R, R}, {R, R}}));
    std::optional<NextStepSolver::SolveResult> hint;
    EXPECT_TRUE(service.CanBeSolved(hint));
    EXPECT_TRUE(hint.has_value());
    engine::Runtime::ResetForTests();
}

}  // namespace

TEST(NextStepSolverTest, HintSendsTheFirstPourStraightToWhereItsBallsEndUp) {
    // Tube 0 holds red under blue, tube 1 is a one-slot empty tube, tube 2 holds one blue.  The
    // search tries tube 0's blue into tube 1 first (sources, then targets, in index order) and
    // finishes by pouring it from tube 1 onto tube 2: the hint is tube 0 to tube 2.
    Board b = MakeBoard(2, {{R, B}, {}, {B}});
    b.tubes[1].capacity = 1;
    Solver s;
    std::vector<std::pair<int, int>> trace;
    s.exploreTrace = &trace;
    s.SolveStart(b);
    std::optional<NextStepSolver::SolveResult> hint;
    ASSERT_TRUE(s.CanBeSolved(hint));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), std::make_pair(0, 1));  // the search's first pour
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(*hint, (NextStepSolver::SolveResult{0, 2}));
    ASSERT_EQ(s.MoveActions().size(), 1u);
    EXPECT_EQ(s.MoveActions()[0], (Move{0, 0, 2, 1, static_cast<Color>(B)}));
}

TEST(NextStepSolverTest, AMergedHintThatIsNoLegalTapFallsBackToTheFirstPourFound) {
    // Tube 0: blue on top; tube 1: empty; tube 2: red on top.  A merged first move "0 to 2" would
    // pour blue onto red, which the game refuses, so the hint is the move as the search found it.
    Solver s;
    uint16_t mask = 0;
    ASSERT_TRUE(s.PrepareBoard(MakeBoard(4, {{R, B}, {}, {B, R}}), mask));
    const Move found{0, 0, 1, 1, static_cast<Color>(B)};
    s.moveActionList = {{0, 0, 2, 1, static_cast<Color>(B)}};
    s.PickHint(found);
    EXPECT_EQ(s.result, (NextStepSolver::SolveResult{0, 1}));
    // A legal merged move is kept.
    s.moveActionList = {{0, 0, 1, 1, static_cast<Color>(B)}};
    s.PickHint(Move{0, 2, 1, 1, static_cast<Color>(R)});
    EXPECT_EQ(s.result, (NextStepSolver::SolveResult{0, 1}));
    // An empty list after merging falls back too.
    s.moveActionList.clear();
    s.PickHint(found);
    EXPECT_EQ(s.result, (NextStepSolver::SolveResult{0, 1}));
}
