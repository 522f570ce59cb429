/*
 * Checks how long the game waits between interstitials, first on the separate parts and then
 * through the ad manager. Schedule text is parsed and resolved to seconds by day, level and phase,
 * with a reason given when a fallback value is served. A bare clock is then fed hand-picked frame
 * lengths. The wiring tests boot the ad manager and step frames: Init and Start at the end of
 * loading give a duration to a clock that has been running since boot, and closing an
 * advertisement begins a new regular cycle. Their frame counts rest on eight frames to the second.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Scripts/Ad/InterstitialCooldownManager.h"
#include "Scripts/Ad/InterstitialCooldownSchedule.h"
#include "engine/Runtime.h"
#include "support/AdFixture.h"

namespace {

using Phase = InterstitialCooldownPhase;

// The day entry with the highest from_day not above the player's day is taken, then the level
// entry inside it by the same rule. Day 1, level 25 lands on day entry 0 and level entry 20, so
// the regular cooldown is 60; day 5, level 2 lands on day entry 3, which gives 45.
const char* kExample =
    R"([{"from_day":0,"levels":[{"from_level":1,"initial_cooldown":30,"regular_cooldown":90},)"
    R"({"from_level":20,"initial_cooldown":0,"regular_cooldown":60}]},)"
    R"({"from_day":3,"levels":[{"from_level":1,"initial_cooldown":0,"regular_cooldown":45}]}])";

// Parse, validation and resolution: text, day, level, phase -> seconds and where they came from.
TEST(InterstitialCooldownScheduleTest, ValidationAndResolutionExamples) {
    struct Case {
        std::string text;
        int day, level;
        Phase phase;
        int seconds;
        std::string reason;  // "" for a schedule match
    };
    const std::string onlyDay2 = R"([{"from_day":2,"levels":[{"from_level":1,"initial_cooldown":5,"regular_cooldown":6}]}])";
    // An entry may lack one phase and still serve the other: Initial resolves to 7 while Regular
    // falls back.
    const std::string noRegular = R"([{"from_day":0,"levels":[{"from_level":1,"initial_cooldown":7}]}])";
    // The fallbacks are 11 for Initial and 61 for Regular, numbers that no schedule here contains,
    // so a fallback cannot pass for a match. A from_day must be a non-negative integer written as
    // one: 1e1 is refused although it equals ten, and 2147483648 is refused because it is one past
    // the int maximum. As a cooldown, 2147483647 is still accepted.
    const std::vector<Case> cases = {
        {kExample, 1, 25, Phase::Regular, 60, ""},
        {kExample, 5, 2, Phase::Regular, 45, ""},
        {kExample, 0, 1, Phase::Initial, 30, ""},
        {kExample, 2, 19, Phase::Regular, 90, ""},
        {kExample, 0, 0, Phase::Regular, 61, "no_matching_level"},  // no fallback to a lower day or level
        {"", 0, 1, Phase::Regular, 61, "schedule_empty"},
        {"  \n\t", 0, 1, Phase::Initial, 11, "schedule_empty"},
        {"[", 0, 1, Phase::Regular, 61, "invalid_json"},
        {"[] []", 0, 1, Phase::Regular, 61, "invalid_json"},
        {"{}", 0, 1, Phase::Regular, 61, "root_not_array"},
        {"[1]", 0, 1, Phase::Regular, 61, "invalid_day"},
        {R"([{"from_day":-1,"levels":[]}])", 0, 1, Phase::Regular, 61, "invalid_day"},
        {R"([{"from_day":2.5,"levels":[]}])", 0, 1, Phase::Regular, 61, "invalid_day"},
        {R"([{"from_day":1e1,"levels":[]}])", 0, 1, Phase::Regular, 61, "invalid_day"},
        {R"([{"from_day":"0","levels":[]}])", 0, 1, Phase::Regular, 61, "invalid_day"},
        {R"([{"from_day":2147483648,"levels":[]}])", 0, 1, Phase::Regular, 61, "invalid_day"},
        {R"([{"from_day":0,"levels":[]},{"from_day":0,"levels":[]}])", 0, 1, Phase::Regular, 61, "duplicate_from_day"},
        {R"([{"from_day":0}])", 0, 1, Phase::Regular, 61, "levels_not_array"},
        {R"([{"from_day":0,"levels":{}}])", 0, 1, Phase::Regular, 61, "levels_not_array"},
        {R"([{"from_day":0,"levels":[{"from_level":1.5}]}])", 0, 1, Phase::Regular, 61, "invalid_level"},
        {R"([{"from_day":0,"levels":[{"from_level":1},{"from_level":1}]}])", 0, 1, Phase::Regular, 61,
         "duplicate_from_level"},
        {"[]", 0, 1, Phase::Regular, 61, "no_matching_day"},
        {onlyDay2, 0, 1, Phase::Regular, 61, "no_matching_day"},
        {noRegular, 0, 1, Phase::Regular, 61, "missing_or_invalid_regular_cooldown"},
        {noRegular, 0, 1, Phase::Initial, 7, ""},
        {R"([{"from_day":0,"levels":[{"from_level":1,"regular_cooldown":-3}]}])", 0, 1, Phase::Regular, 61,
         "missing_or_invalid_regular_cooldown"},
        {R"([{"from_day":0,"levels":[{"from_level":1,"regular_cooldown":2147483647}]}])", 0, 1, Phase::Regular,
         std::numeric_limits<int>::max(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " day " + std::to_string(c.day) + " level " + std::to_string(c.level));
        // Parse returns a schedule even for broken text; the reason only shows when Resolve is
        // asked.
        const auto schedule = InterstitialCooldownSchedule::Parse(c.text, 11, 61);
        const auto r = schedule.Resolve(c.day, c.level, c.phase);
        EXPECT_EQ(r.CooldownSeconds, c.seconds);
        EXPECT_EQ(r.FallbackReason, c.reason);
        EXPECT_EQ(r.ConfigSource, c.reason.empty() ? InterstitialCooldownConfigSource::Schedule
                                                   : InterstitialCooldownConfigSource::Fallback);
        if (c.reason.empty()) {
            EXPECT_TRUE(r.MatchedFromDay.has_value());
            EXPECT_TRUE(r.MatchedFromLevel.has_value());
        }
    }
}

// The clock adds up the frame lengths it is given, but drops the first frame after a start, a new
// cycle, a return from the background or the end of an advertisement, since that frame may contain
// time that must not count.
TEST(InterstitialCooldownClockTest, CountsOnlyForegroundTimeWithoutAdvertisementsAndDropsTheFirstFrameAfter) {
    InterstitialCooldownManager clock;
    clock.Advance(5);
    EXPECT_EQ(clock.ElapsedCooldownSeconds(), 0) << "not started";
    clock.StartSessionTiming();
    EXPECT_FALSE(clock.HasCooldownElapsed()) << "nothing configured";
    EXPECT_EQ(clock.GetRemainingCooldownSeconds(), std::numeric_limits<double>::infinity());
    clock.Advance(1);  // the first frame is dropped
    clock.Advance(2);
    EXPECT_EQ(clock.ElapsedCooldownSeconds(), 2);
    // Setting a duration keeps the 2 s already counted, so one more second completes it.
    clock.SetCurrentCooldownDuration(3);
    clock.Advance(0);
    // A negative frame must not take time away: if it did, the count would be 1 here and only 2
    // after the next second, short of the 3 needed below.
    clock.Advance(-1);
    EXPECT_FALSE(clock.HasCooldownElapsed());
    clock.Advance(1);
    EXPECT_TRUE(clock.HasCooldownElapsed()) << "3 s reached: at least the duration";

    // A new cycle counts from 0 again. Of the frames that follow, only 20 and the final 1 count,
    // which makes 21.
    clock.StartCooldownCycle(Phase::Regular, 60);
    clock.Advance(0.5);  // dropped
    clock.Advance(20);
    clock.SetApplicationPaused(true);
    clock.Advance(600);  // ten minutes in the background
    clock.SetApplicationPaused(false);
    clock.Advance(600);  // the long first frame after the return
    clock.Advance(1);
    EXPECT_EQ(clock.ElapsedCooldownSeconds(), 21);

    // Pauses are kept by id, so the clock resumes only when the id that began the pause ends it.
    clock.BeginFullScreenAdPause("int");
    clock.Advance(30);
    clock.EndFullScreenAdPause("other");  // not in the set: still paused
    clock.Advance(30);
    clock.EndFullScreenAdPause("int");
    clock.Advance(30);  // dropped
    EXPECT_EQ(clock.ElapsedCooldownSeconds(), 21);
    clock.EndFullScreenAdPause("never-shown");  // a display failure ends a pause it never started
    clock.Advance(2);
    EXPECT_EQ(clock.ElapsedCooldownSeconds(), 23) << "no frame dropped for an id that was not in the set";
    // 60 s of duration less the 23 s counted.
    EXPECT_DOUBLE_EQ(clock.GetRemainingCooldownSeconds(), 37);
}

class CooldownWiringTest : public AdTest {};

// Time spent loading counts towards the first cooldown, so a player who waited 2 s has 1 s left of
// the 3.
TEST_F(CooldownWiringTest, LoadingEndConfiguresTheInitialPhaseKeepingTheElapsedTime) {
    Keep({"Inter_android_1"});
    Config().inter_first_appearance_cooldown_time = 3;
    AdMgr& mgr = Boot();  // the clock's first frame is dropped
    Frames(16);           // 2 s of loading
    // Time has passed but no duration is set yet, and an unconfigured cooldown is never eligible.
    EXPECT_FALSE(mgr.IsInterstitialCooldownEligible());
    mgr.InitInterstitialCooldownConfig(Config());
    mgr.StartInterstitialCooldown();
    EXPECT_EQ(mgr.CooldownClock().CurrentCooldownDurationSeconds(), 3);
    // Seven frames add 0.875 s and reach 2.875 s; the eighth reaches exactly 3.
    Frames(7);
    EXPECT_FALSE(mgr.IsInterstitialCooldownEligible());
    Frames(1);
    EXPECT_TRUE(mgr.IsInterstitialCooldownEligible()) << "3 s since start-up";
    Config().Inter_cool_down_seconds = 99;
    mgr.InitInterstitialCooldownConfig(Config());  // later calls do nothing
    EXPECT_EQ(mgr.CooldownSchedule()->RegularFallbackSeconds(), 60);
}

// The manager's clock runs on real foreground time: a stopped game clock (time scale 0) still
// counts, the background and the long first frame after it do not.
TEST_F(CooldownWiringTest, TheCooldownCountsRealForegroundTimeOnly) {
    Keep({"Inter_android_1"});
    AdMgr& mgr = Boot();
    mgr.InitInterstitialCooldownConfig(Config());
    mgr.StartInterstitialCooldown();
    // The short initial cycle is replaced by a known 60 s one, which also drops the next frame.
    mgr.CooldownClock().StartCooldownCycle(InterstitialCooldownPhase::Regular, 60);
    Frames(9);  // one dropped frame, then 1 s
    EXPECT_DOUBLE_EQ(mgr.CooldownClock().ElapsedCooldownSeconds(), 1);
    engine::Time::SetTimeScale(0);
    Frames(8);
    engine::Time::SetTimeScale(1);
    EXPECT_DOUBLE_EQ(mgr.CooldownClock().ElapsedCooldownSeconds(), 2) << "a stopped game clock still counts";
    engine::Runtime::SetPaused(true);
    Step(1, 30);  // a frame while in the background
    engine::Runtime::SetPaused(false);
    Step(1, 30);  // the long first frame after the return
    Frames(8);
    EXPECT_DOUBLE_EQ(mgr.CooldownClock().ElapsedCooldownSeconds(), 3) << "the background counts nothing";
    EXPECT_FALSE(mgr.IsInterstitialCooldownEligible());
}

// A rewarded advertisement restarts the interstitial cooldown too, so the 20 s gathered before it
// are lost.
TEST_F(CooldownWiringTest, ARewardedCloseTwentySecondsIntoACycleRestartsIt) {
    Keep({"RV_android_1", "Inter_android_1"});
    ads.Script("RV_android_1").closeAfterFrames = 2;
    AdMgr& mgr = Boot();
    Frames(4);
    mgr.InitInterstitialCooldownConfig(Config());
    mgr.StartInterstitialCooldown();
    mgr.CooldownClock().StartCooldownCycle(InterstitialCooldownPhase::Regular, 60);
    Frames(161);  // one dropped frame, then 20 s
    EXPECT_DOUBLE_EQ(mgr.CooldownClock().ElapsedCooldownSeconds(), 20);
    mgr.ShowAd(Model_Ad::AdType::REWARDED, "DailyBonus", {}, {}, {});
    Frames(2);  // displayed: the clock stops behind the advertisement
    EXPECT_TRUE(mgr.CooldownClock().IsTimeAccumulationPaused());
    Frames(3);  // hidden: a new regular cycle from 0
    EXPECT_EQ(mgr.CooldownClock().CurrentPhase(), InterstitialCooldownPhase::Regular);
    // The exact frame of the close is left open: a restarted count is at most two frames long,
    // while a count that went on would be above 20 s.
    EXPECT_LE(mgr.CooldownClock().ElapsedCooldownSeconds(), 2 * kDt);
    EXPECT_FALSE(mgr.IsInterstitialCooldownEligible());
}

// The close sets the phase to Regular even though no duration is known yet. When loading ends, the
// cycle must take the regular value, not the initial one.
TEST_F(CooldownWiringTest, ACloseBeforeLoadingEndsStartsAnUnconfiguredCycleThatLoadingConfigures) {
    Keep({"RV_android_1"});
    ads.Script("RV_android_1").closeAfterFrames = 1;
    AdMgr& mgr = Boot();
    Frames(4);
    mgr.ShowAd(Model_Ad::AdType::REWARDED, "DailyBonus", {}, {}, {});
    Frames(4);
    EXPECT_EQ(mgr.CooldownClock().CurrentPhase(), InterstitialCooldownPhase::Regular);
    EXPECT_FALSE(mgr.CooldownClock().IsCurrentCooldownConfigured());
    Frames(9);
    // No frame runs between this reading and the last check, so the two values can be compared
    // exactly.
    const double elapsed = mgr.CooldownClock().ElapsedCooldownSeconds();
    mgr.InitInterstitialCooldownConfig(Config());
    mgr.StartInterstitialCooldown();
    EXPECT_EQ(mgr.CooldownClock().CurrentCooldownDurationSeconds(), 60) << "the regular fallback";
    EXPECT_EQ(mgr.CooldownClock().ElapsedCooldownSeconds(), elapsed) << "kept";
}

// A reload swaps the schedule without touching the running cycle. The new 15 s is picked up when
// the interstitial closes and the next regular cycle begins.
TEST_F(CooldownWiringTest, AFreshScheduleAfterLoadingServesFromTheNextCycle) {
    Keep({"Inter_android_1"});
    ads.Script("Inter_android_1").closeAfterFrames = 1;
    AdMgr& mgr = Boot();
    Frames(4);
    mgr.InitInterstitialCooldownConfig(Config());
    mgr.StartInterstitialCooldown();
    Config().inter_cooldown_schedule = R"([{"from_day":0,"levels":[{"from_level":1,"regular_cooldown":15}]}])";
    mgr.ReloadInterstitialCooldownConfig(Config());
    EXPECT_EQ(mgr.CooldownClock().CurrentCooldownDurationSeconds(), 0) << "the running cycle keeps its duration";
    mgr.ShowAd(Model_Ad::AdType::INTERSTITIAL, "Next", {}, {}, {});
    Frames(4);
    EXPECT_EQ(mgr.CooldownClock().CurrentCooldownDurationSeconds(), 15);
}

}  // namespace
