// The play scene played the way a player plays it: taps through the event system, at the centre
// of each tube, with the moves chosen by the hint solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Scripts/BeginnerGuid.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/MapArrange.h"
#include "Scripts/NextStepSolver.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "support/PlayFixture.h"

namespace {

using engine::ui::TestInput;
using GameState = ScenePlayManager::GameState;

// The helpers form one loop: Hint solves the board as it stands, Click taps the two tubes it
// names, and PlayToWin repeats this until the state leaves PLAY_GAME. Tests then check the
// driver's state, the saved progress and the logged events.
class PlaySceneTest : public PlayTest {
protected:
    // Counts the logged events by exact name, so a win reported twice shows as 2 and not merely as
    // "won".
    int Wins() const {
        const auto events = EventNames();
        return static_cast<int>(std::count(events.begin(), events.end(), "level_won"));
    }
    // Solves from the containers' present content, so a result holds only until the board changes.
    // SolveStart has to come before CanBeSolved, which fills in the result; an empty optional
    // means there is no move to offer.
    std::optional<NextStepSolver::SolveResult> Hint() {
        NextStepSolver& solver = NextStepSolver::Instance();
        solver.SolveStart(driver->Containers(), MapManager::Instance().MapArrangeData->colorTypeList, nullptr, {}, 0);
        std::optional<NextStepSolver::SolveResult> r;
        if (!solver.CanBeSolved(r)) return std::nullopt;
        return r;
    }
    // The assertion is fatal only inside this helper: after a failed tap the calling test still
    // runs on. Index -1 addresses the extra tube.
    void Click(int tube) { ASSERT_TRUE(TestInput::Click(Tube(tube)->gameObject())) << "tube " << tube; }
    engine::Vector3 HandPosition() const { return BeginnerGuid::Instance()->guidePoint->position(); }

    // Plays the current level to its win with the solver's moves; returns the moves made.
    int PlayToWin(int maxMoves = 200) {
        UntilPlay();
        int moves = 0;
        // Three things end the loop: the state leaving PLAY_GAME, the move limit, and a board
        // without a hint. The last two are no win, so callers check the state themselves.
        while (driver->State() == GameState::PLAY_GAME && moves < maxMoves) {
            auto hint = Hint();
            if (!hint) break;
            // A move takes two taps: the first lifts the ball from the source, the second sends it
            // to the target.
            Click(hint->fromIndex);
            Click(hint->toIndex);
            ++moves;
            // The next Hint reads the containers again, so the move is given time to finish first.
            SettleBalls();
            Step(5);
        }
        // The win may be declared some frames after the last move; this waits at most 100 steps
        // for it.
        for (int i = 0; i < 100 && driver->State() == GameState::PLAY_GAME; ++i) Step();
        return moves;
    }
};

TEST_F(PlaySceneTest, ShippedClassicLevelIsWonByTapsOnce) {
    StartClassicLevelOne();
    DataManager& data = DataManager::Instance();
    const int moves = PlayToWin();
    // Zero moves would mean that no tap had played the level, whatever the state says.
    EXPECT_GT(moves, 0);
    EXPECT_EQ(driver->State(), GameState::END_GAME);
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(data.ClassicLevel(), 2);
    Step(60);  // the win panel opens, nothing runs twice
    EXPECT_TRUE(TestInput::Find("Canvas/IMG_LevelWin")->activeSelf());
    EXPECT_EQ(Wins(), 1);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Next"));
    Step(70);  // the star's animation leads on
    EXPECT_EQ(driver->State(), GameState::INIT_GAME) << "level 2 starts";
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_LevelWin")->activeSelf());
    EXPECT_FALSE(driver->Containers().empty());
}

TEST_F(PlaySceneTest, GuideLevelOneHandFollowsTheTapsAndTheGuideGoesOn) {
    DataManager& data = DataManager::Instance();
    ASSERT_EQ(data.GameMode, MapManager::GameMode::GUIDE);
    ASSERT_EQ(data.Level(), 1);
    UntilPlay();
    // One hint serves all the taps below, because putting the ball back restores the board it was
    // solved for.
    auto hint = Hint();
    ASSERT_TRUE(hint);
    EXPECT_EQ(HandPosition(), Tube(hint->fromIndex)->GetBottomPosition()) << "the hand starts on the source";
    EXPECT_TRUE(TestInput::Find("Canvas/IMG_Guide/BUT_Skip")->activeSelf());

    Click(hint->fromIndex);
    EXPECT_EQ(HandPosition(), Tube(hint->toIndex)->GetBottomPosition()) << "with a ball lifted, on the target";
    Click(hint->fromIndex);
    EXPECT_EQ(HandPosition(), Tube(hint->fromIndex)->GetBottomPosition()) << "put back: on the source again";
    Click(hint->fromIndex);
    // Taken with the ball lifted again, so this is the target's position, which the hand must keep
    // after the move.
    const engine::Vector3 beforeMove = HandPosition();
    Click(hint->toIndex);
    EXPECT_EQ(HandPosition(), beforeMove) << "a move leaves the hand where it was";

    for (int i = 0; i < 200 && driver->State() != GameState::END_GAME; ++i) Step();
    ASSERT_EQ(driver->State(), GameState::END_GAME);
    EXPECT_EQ(Wins(), 1);
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_Guide/IMG_GuideLv1")->activeSelf()) << "a win clears the guide";
    // Runs 2.1 seconds in steps of 0.02, about 105 steps. No tap is made: the guide has to go on
    // to level 2 by itself.
    engine::Runtime::Advance(2.1, 0.02);
    EXPECT_EQ(data.GameMode, MapManager::GameMode::GUIDE);
    EXPECT_EQ(data.Level(), 2);
    EXPECT_TRUE(TestInput::Find("Canvas/IMG_Guide/IMG_GuideLv2")->activeSelf());
    // Checked again after the wait, so a win logged a second time on the way to level 2 is caught.
    EXPECT_EQ(Wins(), 1);
}

TEST_F(PlaySceneTest, GuidePlayedThroughLeadsToTheFirstClassicLevel) {
    DataManager& data = DataManager::Instance();
    const int guideLevels = MapManager::Instance().MaxGuideLevel();
    // With no guide levels the loop below would not run and the test would play nothing.
    ASSERT_GT(guideLevels, 0);
    // The counter only sets the number of rounds and labels failures; PlayToWin plays whichever
    // level the game has moved on to.
    for (int level = 1; level <= guideLevels; ++level) {
        ASSERT_EQ(data.GameMode, MapManager::GameMode::GUIDE) << level;
        PlayToWin();
        ASSERT_EQ(driver->State(), GameState::END_GAME) << level;
        // The same wait follows the last guide level, where it leads to the classic mode checked
        // below.
        engine::Runtime::Advance(2.1, 0.02);
    }
    EXPECT_TRUE(data.IsGuideModeFinished());
    EXPECT_EQ(data.GameMode, MapManager::GameMode::CLASSIC);
    EXPECT_EQ(driver->State(), GameState::INIT_GAME);
    EXPECT_TRUE(driver->g_playUI->activeSelf());
    EXPECT_EQ(Wins(), guideLevels);
}

TEST_F(PlaySceneTest, SkipButtonEndsTheGuideAndStartsAClassicLevel) {
    // Read before the tap, so the later comparison shows that skipping neither pays nor costs
    // coins.
    const int coins = DataManager::Instance().Diamond();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Guide/BUT_Skip"));
    EXPECT_TRUE(DataManager::Instance().IsGuideModeFinished());
    EXPECT_EQ(DataManager::Instance().GameMode, MapManager::GameMode::CLASSIC);
    EXPECT_TRUE(driver->ExternalContainer()) << "a classic board";
    EXPECT_EQ(DataManager::Instance().Diamond(), coins);
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_Guide/BUT_Skip")->activeSelf());
}

TEST_F(PlaySceneTest, TapOnALockedExtraTubeRunsTheBooster) {
    StartBoard({{4, {1, 2}}, {4, {2, 1}}});
    UntilPlay();
    // Exactly one booster is in stock, so a single use must bring the count to 0.
    DataManager::Instance().SetBoosterTubeNum(1);
    Click(-1);
    EXPECT_FALSE(driver->ExternalContainer());
    // The board starts with two tubes; the unlocked one joins them as the third and no longer
    // counts as the external container.
    EXPECT_EQ(driver->Containers().size(), 3u);
    EXPECT_EQ(DataManager::Instance().BoosterTubeNum(), 0);
    // The tap is spent on unlocking and must not also leave a tube chosen as the source of a move.
    EXPECT_EQ(driver->ChosenContainer(), nullptr);
}

}  // namespace
