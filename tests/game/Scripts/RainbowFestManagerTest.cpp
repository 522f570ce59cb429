/*
 * Drives the rainbow-fest manager directly through its win hook and its progress-clearing call,
 * without a play scene, and checks the outcome in saved data and in the logged analytics events.
 * Wins first unlock the event, then charge progress up to a target, then activate a session in
 * which further wins build a streak. The state lives in DataManager and the limits in the remote
 * config, and tests change both between hook calls, so the order of those writes and calls
 * matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Scripts/DataManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/RainbowFestManager.h"
#include "engine/GameObject.h"
#include "engine/ui/UI.h"
#include "support/AnalyticsFixture.h"

namespace {

using Mode = MapManager::GameMode;

class RainbowFestTest : public AnalyticsTest {
protected:
    // Lives must be on and the mode classic, or the hooks would not charge anything. Events are
    // dropped last, so a test sees just what its own calls log.
    void SetUp() override {
        AnalyticsTest::SetUp();
        Remote().life_system_enable = true;
        fest = engine::GameObject::Create("RainbowFest")->AddComponent<RainbowFestManager>();
        Data().GameMode = Mode::CLASSIC;
        ClearEvents();
    }
    static DataManager& Data() { return DataManager::Instance(); }
    static RemoteConfigData& Remote() { return DataManager::Instance().RemoteConfigData(); }
    // Wins classic levels from..to, each as the level just completed.
    void WinLevels(int from, int to) {
        for (int l = from; l <= to; ++l) fest->OnClassicLevelWon(l);
    }
    // A snapshot of the five saved values, so one comparison shows both what a call changed and
    // what it left alone.
    struct State {
        bool unlocked, active;
        int progress, sessions, streak;
        bool operator==(const State&) const = default;
    };
    static State Now() {
        DataManager& d = Data();
        return {d.IsRainbowFestUnlocked(), d.IsRainbowFestActive(), d.RainbowFestProgress(), d.RainbowFestSessionCount(),
                d.RainbowFestStreakLength()};
    }
    RainbowFestManager* fest = nullptr;
};


TEST_F(RainbowFestTest, DefaultsUnlockAtLevelTenAndActivateOnTheTenthWinAfter) {
    WinLevels(1, 9);
    EXPECT_FALSE(Data().IsRainbowFestUnlocked());
    EXPECT_TRUE(EventNames().empty());
    fest->OnClassicLevelWon(10);
    EXPECT_TRUE(Data().IsRainbowFestUnlocked());
    EXPECT_EQ(Data().RainbowFestProgress(), 0) << "the unlocking win does not count";
    EXPECT_EQ(EventNames(), std::vector<std::string>{"rainbowfest_unlocked"});
    // Level 10 did no more than unlock, so these nine wins bring progress to 9, one short of the
    // default target of 10.
    WinLevels(11, 19);
    EXPECT_EQ(Data().RainbowFestProgress(), 9);
    EXPECT_FALSE(Data().IsRainbowFestActive());
    ClearEvents();
    fest->OnClassicLevelWon(20);
    EXPECT_TRUE(Data().IsRainbowFestActive());
    EXPECT_EQ(Data().RainbowFestProgress(), 10);
    EXPECT_EQ(Data().RainbowFestSessionCount(), 1);
    ASSERT_EQ(EventNames(), std::vector<std::string>{"rainbowfest_activated"});
    const auto e = Events().back();
    EXPECT_EQ(Param(e, "classic_level_id"), 20);
    EXPECT_EQ(Param(e, "rainbow_session_number"), 1);
    WinLevels(21, 23);
    EXPECT_EQ(Data().RainbowFestStreakLength(), 3);
    EXPECT_EQ(Data().RainbowFestProgress(), 10) << "progress stays at the target while active";
}

TEST_F(RainbowFestTest, LossesWhileChargingKeepProgressWhileActiveResetAndLogStreakPlusOne) {
    WinLevels(10, 14);  // unlock, then 4 wins
    fest->ClearProgress();
    EXPECT_EQ(Data().RainbowFestProgress(), 4);
    WinLevels(15, 20);  // 6 more: active
    ASSERT_TRUE(Data().IsRainbowFestActive());
    WinLevels(21, 22);  // streak 2
    // The reset event takes its level id from the saved classic level, not from the last level
    // given to the win hook, which was 22.
    Data().SetClassicLevel(23);
    ClearEvents();
    fest->ClearProgress();
    EXPECT_EQ(Now(), (State{true, false, 0, 1, 0}));
    ASSERT_EQ(EventNames(), std::vector<std::string>{"rainbowfest_reset"});
    const auto e = Events().back();
    EXPECT_EQ(Param(e, "classic_level_id"), 23);
    EXPECT_EQ(Param(e, "rainbow_session_number"), 1);
    // The stored streak of 2 plus the lost level itself gives 3, although the saved streak is
    // already back at 0.
    EXPECT_EQ(Param(e, "streak_length"), 3);
    // The event stays unlocked after a reset, so levels 24 to 33 are ten charging wins and reach
    // the target again.
    WinLevels(24, 33);
    EXPECT_EQ(Data().RainbowFestSessionCount(), 2) << "the next activation is session 2";
}

TEST_F(RainbowFestTest, OtherModesChangeNothing) {
    WinLevels(10, 12);
    // Progress is 2 here (10 unlocks, 11 and 12 charge), so a win counted in another mode would
    // show.
    const State before = Now();
    for (Mode m : {Mode::CHALLENGE, Mode::ADVENTURE, Mode::GUIDE}) {
        Data().GameMode = m;
        fest->OnClassicLevelWon(50);
        fest->ClearProgress();
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(RainbowFestTest, LivesSwitchedOffClearsAtTheNextHookAndReEnablingResumesAtZero) {
    WinLevels(10, 20);
    ASSERT_TRUE(Data().IsRainbowFestActive());
    Remote().life_system_enable = false;
    EXPECT_FALSE(fest->IsFeatureEnabled());
    fest->OnClassicLevelWon(21);
    EXPECT_EQ(Now(), (State{true, false, 0, 1, 0})) << "unlock flag and sessions survive";
    Remote().life_system_enable = true;
    fest->OnClassicLevelWon(22);
    EXPECT_EQ(Data().RainbowFestProgress(), 1) << "resumes charging, no second unlock";
}

TEST_F(RainbowFestTest, TargetZeroOrLessDisablesTheFeature) {
    for (int target : {0, -3}) {
        Remote().rainbowfest_level_progression = target;
        // Set again in each round so that the clearing is visible: with the feature on, a loss
        // while charging would keep this 4.
        Data().SetRainbowFestProgress(4);
        EXPECT_FALSE(fest->IsFeatureEnabled());
        fest->ClearProgress();
        EXPECT_EQ(Data().RainbowFestProgress(), 0);
    }
}

TEST_F(RainbowFestTest, PlayerPastTheUnlockLevelUnlocksOnTheFirstClassicWin) {
    // 57 is well above the default unlock level of 10, so the rule is "at least", not "equal to".
    fest->OnClassicLevelWon(57);
    EXPECT_TRUE(Data().IsRainbowFestUnlocked());
    Remote().rainbowfest_unlock_at_level = 58;
    EXPECT_FALSE(fest->IsUnlockableAtLevel(57));
    EXPECT_TRUE(fest->IsUnlockableAtLevel(58));
}

TEST_F(RainbowFestTest, LoweredTargetActivatesAtTheNextChargingWin) {
    WinLevels(10, 16);  // progress 6
    Remote().rainbowfest_level_progression = 3;
    // Progress 6 is already past the new target of 3, so activation has to test for "at or above";
    // an equality test would never fire.
    fest->OnClassicLevelWon(17);
    EXPECT_TRUE(Data().IsRainbowFestActive());
    EXPECT_EQ(Data().RainbowFestProgress(), 6) << "a progress above the target is not raised";
}

}  // namespace

TEST_F(RainbowFestTest, SessionAndStreakCountsStopAtTheLargestInt) {
    constexpr int kMax = std::numeric_limits<int>::max();
    Data().SetIsRainbowFestUnlocked(true);
    Data().SetRainbowFestSessionCount(kMax);
    // One short of the target, so the single win below activates the event and tries to add a
    // session.
    Data().SetRainbowFestProgress(Remote().rainbowfest_level_progression - 1);
    fest->OnClassicLevelWon(50);  // activates: one more session
    ASSERT_TRUE(Data().IsRainbowFestActive());
    EXPECT_EQ(Data().RainbowFestSessionCount(), kMax);
    Data().SetRainbowFestStreakLength(kMax);
    fest->OnClassicLevelWon(51);
    // A win while active and this direct call both lengthen the streak, and both must stop at the
    // limit, since signed overflow is undefined behaviour.
    fest->IncStreakLength();
    EXPECT_EQ(Data().RainbowFestStreakLength(), kMax);
}
