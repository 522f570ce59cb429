#include "Scripts/ContainerCtrl.h"

#include <gtest/gtest.h>

#include "Scripts/EffectCtrl/RainbowTubeGlowEmitter.h"
#include "Scripts/EffectCtrl/UIRainbowTubePolarEdgeController.h"
#include "Scripts/RainbowFestManager.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "support/PlayFixture.h"

namespace {

using State = ContentCtrl::BallActState;

// One row of the move rule: a board, the taps (index -1 is the locked extra tube), and what the
// board holds afterwards.
struct MoveCase {
    const char* name;
    std::vector<TubeSetup> board;
    std::vector<int> taps;
    std::vector<std::vector<int>> after;  // colours of each map tube, bottom first
    int selected;                         // index of the selected tube, -1 for none
    std::vector<int> records;             // balls moved by each undo record
    bool rainbow = false;                 // the empty tube of largest capacity is the active rainbow-fest tube
    bool peek = false;                    // a level where only the top slot's ball shows
};
// Test listings name a case by its name, not by its bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// The selection of the move rule over the shared board: what a tap does besides the pour.
struct BoardTaps {
    Board board;
    Board start = board;
    int selected = -1;
    std::vector<bool> forceFixed = std::vector<bool>(board.tubes.size(), false);

    void Tap(int t) {
        if (t < 0) return;  // the locked extra tube is not on the board
        if (board.IsCompleted(t) || forceFixed[static_cast<size_t>(t)]) return;
        if (selected < 0 || board.IsEmpty(selected)) {
            selected = t;
            return;
        }
        if (selected == t) {
            selected = -1;
            return;
        }
        if (!board.Accepts(selected, t)) {
            selected = t;
            return;
        }
        board.Pour(selected, t);
        if (board.IsSolved())
            for (int k = 0; k < board.TubeCount(); ++k)
                if (!board.IsEmpty(k)) forceFixed[static_cast<size_t>(k)] = true;
        selected = -1;
    }
    std::vector<int> Records() const {
        std::vector<int> out;
        for (const auto& p : board.history) out.push_back(p.count);
        return out;
    }
};

class MoveRuleTest : public PlayTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    // The hidden balls at the bottom of tube i, counted as the board counts them.
    int HiddenCount(int i) const {
        int hidden = 0;
        const auto& balls = Tube(i)->ballList;
        for (size_t k = 0; k < balls.size(); ++k)
            if (balls[k] && balls[k]->IsUnknownState()) hidden = static_cast<int>(k) + 1;
        return hidden;
    }
};

TEST_P(MoveRuleTest, TapsLeaveTheBoardAsExpected) {
    const MoveCase& c = GetParam();
    if (c.rainbow) {
        engine::GameObject::Create("RainbowFest")->AddComponent<RainbowFestManager>();
        DataManager::Instance().RemoteConfigData().life_system_enable = true;
        DataManager::Instance().SetIsRainbowFestActive(true);
    }
    StartBoard(c.board, c.peek ? 1 : 0);
    UntilPlay();  // taps reach only tubes that have come in
    // The same taps on the shared board, read from the tubes as the level built them.
    BoardTaps board{ContainerCtrl::BoardOf(driver->Containers())};
    for (int t : c.taps) {
        Tap(t);
        board.Tap(t);
    }
    for (size_t i = 0; i < c.after.size(); ++i) {
        EXPECT_EQ(Colors(static_cast<int>(i)), c.after[i]) << "tube " << i;
        EXPECT_EQ(board.board.tubes[i].colors, c.after[i]) << "board tube " << i;
        EXPECT_EQ(board.board.tubes[i].hidden, HiddenCount(static_cast<int>(i))) << "board tube " << i;
    }
    EXPECT_EQ(SelectedIndex(), c.selected);
    EXPECT_EQ(board.selected, c.selected);
    EXPECT_EQ(RecordNums(), c.records);
    EXPECT_EQ(board.Records(), c.records);
    // Undo on the board gives back the start, as the driver's undo does for the tubes.
    while (board.board.Undo()) {
    }
    for (size_t i = 0; i < c.board.size(); ++i)
        EXPECT_EQ(board.board.tubes[i].colors, board.start.tubes[i].colors) << "undone tube " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Taps, MoveRuleTest,
    ::testing::Values(
        MoveCase{"FirstTapSelects", {{4, {1, 2}}, {4, {2}}}, {0}, {{1, 2}, {2}}, 0, {}},
        MoveCase{"SecondTapOnTheSamePutsBack", {{4, {1, 2}}, {4, {2}}}, {0, 0}, {{1, 2}, {2}}, -1, {}},
        MoveCase{"EmptySelectionGivesWayToTheNextTube", {{4, {1, 2}}, {4, {}}}, {1, 0}, {{1, 2}, {}}, 0, {}},
        MoveCase{"EmptySelectionGivesWayToAnotherEmptyTube", {{4, {1, 2}}, {4, {}}, {4, {}}}, {1, 2}, {{1, 2}, {}, {}}, 2, {}},
        MoveCase{"FullTargetRefusedAndSelectedInstead", {{2, {1, 2}}, {2, {1, 2}}}, {0, 1}, {{1, 2}, {1, 2}}, 1, {}},
        MoveCase{"OtherColourRefused", {{3, {1}}, {3, {2}}}, {0, 1}, {{1}, {2}}, 1, {}},
        MoveCase{"WholeRunPours", {{4, {2, 1, 1, 1}}, {4, {1}}}, {0, 1}, {{2}, {1, 1, 1, 1}}, -1, {3}},
        MoveCase{"RunPoursIntoAnEmptyTube", {{4, {1, 2, 2}}, {4, {}}}, {0, 1}, {{1}, {2, 2}}, -1, {2}},
        MoveCase{"PartialPourWhereRoomEnds", {{4, {2, 1, 1, 1}}, {4, {2, 2, 1}}}, {0, 1}, {{2, 1, 1}, {2, 2, 1, 1}}, -1, {1}},
        MoveCase{"HiddenTopBallNeverMovesButIsRecorded", {{4, {1, 2}}, {4, {}}}, {0, 1}, {{1, 2}, {}}, -1, {0}, false, true},
        MoveCase{"RainbowTubeTakesAForeignColourOnceThenTheRunFollows",
                 {{4, {3, 1, 1}}, {4, {2}}, {4, {}}},
                 {1, 2, 0, 2},
                 {{3}, {}, {2, 1, 1}},
                 -1,
                 {1, 2},
                 true},
        MoveCase{"ForceCompletedTubesIgnoreTaps", {{4, {1, 1, 1, 2}}, {4, {2, 2}}, {4, {}}}, {0, 1, 0}, {{1, 1, 1}, {2, 2, 2}, {}}, -1, {1}},
        MoveCase{"CompletedTubeTapLeavesTheLiftedBall", {{4, {1, 1, 1, 1}}, {4, {2, 3}}, {4, {3}}}, {1, 0}, {{1, 1, 1, 1}, {2, 3}, {3}}, 1, {}},
        MoveCase{"LockedExtraTubeIsNeverSelected", {{4, {1, 2}}, {4, {2, 1}}}, {-1}, {{1, 2}, {2, 1}}, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class ContainerCtrlTest : public PlayTest {};

TEST_F(ContainerCtrlTest, LiftedBallRisesAndPutBackBallSinks) {
    StartBoard({{4, {1, 2}}, {4, {2}}});
    UntilPlay();  // taps reach only tubes that have come in
    ContentCtrl* top = Tube(0)->GetTopBall();
    Tap(0);
    EXPECT_EQ(top->ballActState, State::POP);
    Tap(0);
    EXPECT_EQ(top->ballActState, State::PUSH);
}

TEST_F(ContainerCtrlTest, RefusedTargetLiftsItsOwnTopBall) {
    StartBoard({{3, {1}}, {3, {2}}});
    UntilPlay();  // taps reach only tubes that have come in
    ContentCtrl* a = Tube(0)->GetTopBall();
    ContentCtrl* b = Tube(1)->GetTopBall();
    Tap(0);
    Tap(1);
    EXPECT_EQ(a->ballActState, State::PUSH);
    EXPECT_EQ(b->ballActState, State::POP);
}

TEST_F(ContainerCtrlTest, CompletedTubeTapKeepsTheOtherBallLifted) {
    StartBoard({{4, {1, 1, 1, 1}}, {4, {2, 3}}, {4, {3}}});
    UntilPlay();  // taps reach only tubes that have come in
    ContentCtrl* lifted = Tube(1)->GetTopBall();
    Tap(1);
    Tap(0);
    EXPECT_EQ(lifted->ballActState, State::POP);
    EXPECT_TRUE(Tube(0)->IsFixOk());
}

TEST_F(ContainerCtrlTest, TapOnTheLockedExtraTubeRunsTheExtraTubeBooster) {
    StartBoard({{4, {1, 2}}, {4, {2, 1}}});
    UntilPlay();  // taps reach only tubes that have come in
    DataManager::Instance().SetBoosterTubeNum(1);
    ContainerCtrl* extra = Tube(-1);
    Tap(-1);
    EXPECT_FALSE(driver->ExternalContainer()) << "the extra tube joins the board";
    EXPECT_EQ(driver->Containers().back().Get(), extra);
    EXPECT_EQ(DataManager::Instance().BoosterTubeNum(), 0);
}

TEST_F(ContainerCtrlTest, ForceCompletionMarksWholeColoursThatAreNotFull) {
    StartBoard({{4, {1, 1, 1, 2}}, {4, {2, 2}}, {4, {}}});
    UntilPlay();  // taps reach only tubes that have come in
    Tap(0);
    Tap(1);
    EXPECT_TRUE(Tube(0)->isForceFix);
    EXPECT_TRUE(Tube(1)->isForceFix);
    EXPECT_FALSE(Tube(2)->isForceFix) << "empty tubes take no part";
    EXPECT_FALSE(Tube(0)->IsFixOk());
}

TEST_F(ContainerCtrlTest, NoForceCompletionWhileAColourIsSplit) {
    StartBoard({{4, {1, 1, 2}}, {4, {2, 2}}, {4, {1}}});
    UntilPlay();  // taps reach only tubes that have come in
    Tap(0);
    Tap(1);
    EXPECT_FALSE(ContainerCtrl::TryFixAllContainer());
    EXPECT_FALSE(Tube(0)->isForceFix);
    EXPECT_FALSE(Tube(1)->isForceFix);
}

TEST_F(ContainerCtrlTest, PeekLevelShowsOnlyTheTopSlotAndRevealsAfterAPour) {
    StartBoard({{4, {1, 2, 3, 3}}, {4, {3, 3}}, {4, {}}}, 1);
    UntilPlay();  // taps reach only tubes that have come in
    auto hidden = [&](int t) {
        std::vector<bool> out;
        for (auto& b : Tube(t)->ballList) out.push_back(b->IsUnknownState());
        return out;
    };
    EXPECT_EQ(hidden(0), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(hidden(1), (std::vector<bool>{true, true})) << "below the top slot even when it is the tube's top ball";
    Tap(0);
    Tap(2);  // one 3 moves (the 3 beneath it is hidden), the source's new top shows
    EXPECT_EQ(Colors(2), (std::vector<int>{3}));
    EXPECT_EQ(hidden(0), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(hidden(2), (std::vector<bool>{false}));
    ContentCtrl* lifted = Tube(1)->GetTopBall();
    Tap(1);
    Tap(2);  // the hidden 3 does not move, but is revealed; the undo record holds 0
    EXPECT_EQ(RecordNums(), (std::vector<int>{1, 0}));
    EXPECT_EQ(lifted->ballActState, State::PUSH) << "the lifted ball goes back into its tube";
    EXPECT_EQ(hidden(1), (std::vector<bool>{true, false}));
}

TEST_F(ContainerCtrlTest, PureTargetShowsAllItsBalls) {
    StartBoard({{4, {2, 2, 1}}, {4, {1, 1, 1}}, {4, {}}}, 1);
    UntilPlay();  // taps reach only tubes that have come in
    for (auto& b : Tube(1)->ballList) EXPECT_TRUE(b->IsUnknownState());
    Tap(0);
    Tap(1);
    for (auto& b : Tube(1)->ballList) EXPECT_FALSE(b->IsUnknownState());
}

TEST_F(ContainerCtrlTest, RainbowTubeRegistersEachColourOnce) {
    engine::GameObject::Create("RainbowFest")->AddComponent<RainbowFestManager>();
    DataManager::Instance().RemoteConfigData().life_system_enable = true;
    DataManager::Instance().SetIsRainbowFestActive(true);
    StartBoard({{4, {3, 1}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();  // taps reach only tubes that have come in
    ASSERT_EQ(driver->RainbowFestContainer(), Tube(2));
    Tap(0);
    Tap(2);
    Tap(1);
    Tap(2);
    EXPECT_EQ(Colors(2), (std::vector<int>{1, 1}));
    EXPECT_EQ(driver->RainbowFestTubeCachedColors().size(), 1u);
    EXPECT_EQ(driver->RainbowFestTubeRemainingColorSlots(), 3);
    EXPECT_TRUE(driver->IsRainbowFestTubeUsed());
}

// The active rainbow-fest tube shows its overlay with the rainbow edge fading in and sparks round
// it; switched off, the sparks are cleared and hidden.  Other tubes show neither.
TEST_F(ContainerCtrlTest, RainbowTubeGlowsAndFadesItsEdgeInWhileItsOverlayIsOn) {
    engine::GameObject::Create("RainbowFest")->AddComponent<RainbowFestManager>();
    DataManager::Instance().RemoteConfigData().life_system_enable = true;
    DataManager::Instance().SetIsRainbowFestActive(true);
    StartBoard({{4, {3, 1}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    ContainerCtrl* rainbow = Tube(2);
    ASSERT_EQ(driver->RainbowFestContainer(), rainbow);
    RainbowTubeGlowEmitter* glow = rainbow->rainbowGlowEmitter.Get();
    ASSERT_NE(glow, nullptr);
    engine::ParticleSystem* sparks = glow->targetParticleSystem.Get();
    ASSERT_NE(sparks, nullptr);
    engine::GameObject* overlay = rainbow->rainbowOverlayTrans->gameObject();
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_TRUE(glow->gameObject()->activeSelf());
    EXPECT_TRUE(sparks->isPlaying());
    EXPECT_GT(sparks->particleCount(), 0) << "sparks while the tube came into view";
    for (int i : {0, 1}) {
        EXPECT_FALSE(Tube(i)->rainbowOverlayTrans->gameObject()->activeSelf()) << "tube " << i;
        EXPECT_FALSE(Tube(i)->rainbowGlowTrans->gameObject()->activeSelf()) << "tube " << i;
    }

    engine::Image* edge = overlay->GetComponent<engine::Image>();
    ASSERT_NE(edge->material(), nullptr);
    auto opacity = [edge] { return edge->material()->GetFloat("_RainbowOpacity"); };
    EXPECT_FLOAT_EQ(opacity(), 1.f) << "faded in while the tube came into view";

    rainbow->SetRainbowOverlay(false);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_FALSE(glow->gameObject()->activeSelf());
    EXPECT_EQ(sparks->particleCount(), 0) << "cleared, not left to die out";
    const int emitted = sparks->totalEmitted();
    Step(30, 1.0 / 60);
    EXPECT_EQ(sparks->totalEmitted(), emitted) << "no sparks while off";

    // On again: the edge fades from 0 over 0.4 s and the sparks start afresh.
    rainbow->SetRainbowOverlay(true);
    EXPECT_TRUE(glow->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(opacity(), 0.f);
    EXPECT_FLOAT_EQ(glow->emissionAccumulator, 0.f);
    Step(1, 0.2);
    EXPECT_NEAR(opacity(), 0.5f, 1e-5f);
    EXPECT_GT(sparks->totalEmitted(), emitted);
    Step(1, 0.2);
    EXPECT_FLOAT_EQ(opacity(), 1.f);
}

// A tube whose glow child carries no emitter still switches that child with its overlay.
TEST_F(ContainerCtrlTest, GlowChildWithoutAnEmitterFollowsTheOverlay) {
    StartBoard({{4, {1, 1}}, {4, {}}});
    UntilPlay();  // taps reach only tubes that have come in
    ContainerCtrl* tube = Tube(0);
    engine::DestroyImmediate(tube->rainbowGlowEmitter.Get());
    ASSERT_EQ(tube->rainbowGlowEmitter.Get(), nullptr);
    tube->SetRainbowOverlay(true);
    EXPECT_TRUE(tube->rainbowGlowTrans->gameObject()->activeSelf());
    tube->SetRainbowOverlay(false);
    EXPECT_FALSE(tube->rainbowGlowTrans->gameObject()->activeSelf());
}

}  // namespace
