// The board's position key: kept by Pour and Undo ball by ball, always what the full computation
// over every slot gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Scripts/Board.h"

namespace {

struct Shape {
    const char* what;
    std::vector<Board::Tube> tubes;
    int rainbowTube = -1;
    int rainbowLimit = 0;
};

Board Make(const Shape& s) {
    Board b;
    b.tubes = s.tubes;
    b.CountTotals();
    b.rainbowFestContainerIndex = s.rainbowTube;
    b.rainbowFestTubeUseLimit = s.rainbowLimit;
    return b;
}

// Seeded random walks of taps (every pair the board accepts, so hidden tops that pour nothing
// too) and undos, on boards of mixed sizes: after every step the kept key is the computed one.
TEST(BoardKeyTest, KeptKeyEqualsTheFullComputationAfterAnyPoursAndUndos) {
    const Shape shapes[] = {
        {"small, one empty tube", {{4, {1, 2, 1, 2}, 0}, {4, {2, 1, 2, 1}, 0}, {4, {}, 0}}},
        {"mixed sizes up to eight",
         {{8, {1, 2, 3, 1, 2, 3, 4}, 0}, {3, {4, 4}, 0}, {6, {3, 2, 1}, 0}, {5, {}, 0}, {8, {12, 12, 11}, 0}, {2, {11}, 0}}},
        {"hidden balls", {{4, {1, 2, 3, 1}, 3}, {4, {3, 2, 1, 2}, 2}, {4, {3}, 0}, {4, {}, 0}}},
        {"rainbow tube", {{4, {1, 2, 3, 4}, 0}, {4, {4, 3, 2, 1}, 0}, {4, {}, 0}, {4, {1, 2, 3, 4}, 0}}, 2, 3},
        {"empty-capacity tube", {{0, {}, 0}, {3, {5, 6, 5}, 0}, {3, {6}, 0}}},
    };
    std::mt19937 rng(20261227);
    for (const Shape& shape : shapes) {
        for (int walk = 0; walk < 20; ++walk) {
            Board b = Make(shape);
            ASSERT_TRUE(b.TrackKey()) << shape.what;
            EXPECT_EQ(b.PositionKey(), b.ComputeKey()) << shape.what;
            for (int step = 0; step < 60; ++step) {
                std::vector<std::pair<int, int>> taps;
                for (int f = 0; f < b.TubeCount(); ++f)
                    for (int t = 0; t < b.TubeCount(); ++t)
                        if (f != t && !b.IsEmpty(f) && b.Accepts(f, t)) taps.emplace_back(f, t);
                std::string did;
                if (!taps.empty() && (b.history.empty() || rng() % 3 != 0)) {
                    const auto [f, t] = taps[rng() % taps.size()];
                    did = "pour " + std::to_string(f) + " to " + std::to_string(t) + ": " + std::to_string(b.Pour(f, t));
                } else {
                    did = b.Undo() ? "undo" : "nothing to undo";
                }
                ASSERT_EQ(b.PositionKey(), b.ComputeKey()) << shape.what << ", walk " << walk << ", step " << step << ", " << did;
            }
            // Undoing everything comes back to the start's key.
            while (b.Undo()) {
            }
            EXPECT_EQ(b.PositionKey(), Make(shape).ComputeKey()) << shape.what;
        }
    }
}

TEST(BoardKeyTest, OnlyBoardsTheKeyCoversAreTracked) {
    const struct {
        const char* what;
        Board::Tube tube;
        bool tracked;
    } cases[] = {
        {"eight slots", {8, {1, 2}, 0}, true},
        {"nine slots", {9, {1, 2}, 0}, false},
        {"colour twelve", {4, {12}, 0}, true},
        {"colour thirteen", {4, {13}, 0}, false},
        {"negative colour", {4, {-1}, 0}, false},
        {"more balls than slots", {2, {1, 1, 1}, 0}, false},
    };
    for (const auto& c : cases) {
        Board b;
        b.tubes = {c.tube, {4, {}, 0}};
        EXPECT_EQ(b.TrackKey(), c.tracked) << c.what;
        EXPECT_EQ(b.IsKeyTracked(), c.tracked) << c.what;
    }
}

// The key is bookkeeping: a tracked board equals an untracked one with the same tubes, and a key
// no longer matching the tubes (a tube added afterwards) is no longer tracked.
TEST(BoardKeyTest, TrackingChangesNeitherEqualityNorTheRule) {
    Board plain = Make({"", {{4, {1, 2, 2}, 0}, {4, {2}, 0}, {4, {}, 0}}});
    Board tracked = plain;
    ASSERT_TRUE(tracked.TrackKey());
    EXPECT_EQ(tracked, plain);
    EXPECT_EQ(tracked.Pour(0, 1), plain.Pour(0, 1));
    EXPECT_EQ(tracked, plain);
    tracked.tubes.push_back({4, {}, 0});
    EXPECT_FALSE(tracked.IsKeyTracked());
    EXPECT_EQ(tracked.Pour(2, 3), 0);  // nothing to pour, and no key to keep
}

}  // namespace
