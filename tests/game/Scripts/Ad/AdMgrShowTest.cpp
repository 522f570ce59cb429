/*
 * Checks what happens once units are loaded: which unit a show request picks, in which frame its
 * success, failed and complete actions run, and what is reported to analytics and attribution.
 * Tests script rewards, closes, failures and revenues on the local mediation service, boot, ask
 * for a show through AdMgr, and then run frames so that the scripted events reach the callbacks.
 * ActionLog records those callbacks with their frame offsets. Interstitials also need an open
 * cooldown first, so most tests that show one call OpenCooldown. The last group covers banners and
 * the app-open advertisement at resume.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Scripts/Ad/MaxBannerCtrl.h"
#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/TimerManager.h"
#include "services/Attribution.h"
#include "support/AdFixture.h"

namespace {

using AdType = Model_Ad::AdType;

// Which action ran in which frame, counted from the frame the show was asked in (0: at once).
struct ActionLog {
    std::vector<std::string> lines;
    int base = 0;
    // The returned action holds a pointer to this log and reads base only when it runs. The log
    // must therefore outlive every show that uses it, and moving base also shifts the offsets of
    // actions still pending from an earlier show.
    AdMgr::Action Note(const std::string& what) {
        return [this, what] { lines.push_back(std::to_string(engine::Time::frameCount() - base) + " " + what); };
    }
};

class AdMgrShowTest : public AdTest {
protected:
    // Boots with these units and waits until every one has loaded.
    void BootLoaded(std::initializer_list<const char*> keys) {
        // One queued load goes out per frame, so the wait grows with the number of units, plus a
        // few frames for the last load to finish. A second rewarded unit waits 10 s for its first
        // load and needs more frames than this.
        Keep(keys);
        Boot();
        Frames(static_cast<int>(keys.size()) + 4);
    }
    void Show(AdType type, const std::string& placement, ActionLog& log) {
        // Set before ShowAd because some requests finish inside the call, and those actions must
        // be logged as frame 0.
        log.base = Frame();
        AdMgr::Instance().ShowAd(type, placement, log.Note("success"), log.Note("failed"), log.Note("complete"));
    }
    // The frames the scenario runs after the show.
    static void Run(int frames) { Frames(frames); }
};

// A mask swallows one request: neither success nor failed runs, complete runs inside the call, and
// the service sees no Show. It is a flag and not a counter, so masking again before the show
// changes nothing.
TEST_F(AdMgrShowTest, AMaskedShowOnlyCompletesAndClearsTheMask) {
    BootLoaded({"Inter_android_1"});
    OpenCooldown();
    ActionLog log;
    AdMgr::Instance().MaskAd(AdType::INTERSTITIAL);
    AdMgr::Instance().MaskAd(AdType::INTERSTITIAL);  // twice still skips one show
    Show(AdType::INTERSTITIAL, "Next", log);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 complete"}));
    EXPECT_TRUE(ads.CallsNamed("Show").empty());
    EXPECT_FALSE(AdMgr::Instance().IsAdMasked(AdType::INTERSTITIAL));
    Show(AdType::INTERSTITIAL, "Next", log);
    EXPECT_EQ(ads.ShowingUnit(), "Inter_android_1") << "the next request is treated normally";
}

TEST_F(AdMgrShowTest, TheCooldownHoldsBackInterstitialsNotRewardedAdvertisements) {
    BootLoaded({"RV_android_1", "Inter_android_1"});
    ActionLog log;
    // OpenCooldown is deliberately not called, so the loaded interstitial is held back. The caller
    // still gets complete at once and can carry on with its flow.
    Show(AdType::INTERSTITIAL, "Next", log);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 complete"})) << "no cooldown configured yet";
    EXPECT_TRUE(ads.CallsNamed("Show").empty());
    Show(AdType::REWARDED, "DailyBonus", log);
    EXPECT_EQ(ads.ShowingUnit(), "RV_android_1");
}

// The reward and the close are handled separately. The reward runs success and complete, and the
// later close runs failed and complete, so a caller must expect complete twice and failed even
// after a paid reward.
TEST_F(AdMgrShowTest, RewardedWatchedToItsRewardThenClosed) {
    BootLoaded({"RV_android_1"});
    ads.Script("RV_android_1").rewardAfterFrames = 2;
    ads.Script("RV_android_1").closeAfterFrames = 4;
    ActionLog log;
    Show(AdType::REWARDED, "DailyBonus", log);
    EXPECT_EQ(Model_Ad::Instance().AdTypeFullScreenShowList(), (std::vector<std::string>{"RV_android_1"}));
    Run(10);
    // Reward reported in frame 3 and paid out in frame 4; hidden in frame 5, its actions in frame 6.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4 success", "4 complete", "6 failed", "6 complete"}));
    EXPECT_TRUE(Model_Ad::Instance().AdTypeFullScreenShowList().empty());
    EXPECT_EQ(LoadFrames("RV_android_1").size(), 2u) << "reloaded right after the close";
    EXPECT_GT(DataManager::Instance().InterstitialAdDisplayTime(), engine::DateTime::MinValue());
}

// With no reward before the close, only failed and complete run. Actions follow the scripted frame
// by two: a close scripted at 2 is acted on in frame 4.
TEST_F(AdMgrShowTest, RewardedClosedBeforeItsReward) {
    BootLoaded({"RV_android_1"});
    ads.Script("RV_android_1").closeAfterFrames = 2;
    ActionLog log;
    Show(AdType::REWARDED, "DailyBonus", log);
    Run(10);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4 failed", "4 complete"}));
}

// No close event comes after a display failure, so the failure itself has to end the request and
// start the reload. The second load is the proof that the unit does not stay stuck.
TEST_F(AdMgrShowTest, ADisplayFailureFailsTheRequestAndReloadsTheUnit) {
    BootLoaded({"RV_android_1"});
    ads.Script("RV_android_1").displayFails = true;
    ActionLog log;
    Show(AdType::REWARDED, "DailyBonus", log);
    Run(6);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"2 failed", "2 complete"}));
    EXPECT_EQ(LoadFrames("RV_android_1").size(), 2u);
    // The id ShowAd listed stays until that unit next closes.
    EXPECT_EQ(Model_Ad::Instance().AdTypeFullScreenShowList(), (std::vector<std::string>{"RV_android_1"}));
}

TEST_F(AdMgrShowTest, NothingReadyRemindsForRewardedAndCompletesAtOnce) {
    Keep({"RV_android_1"});
    ads.Script("RV_android_1").loadSucceeds = false;
    Boot();
    // Gives the single load time to go out and fail, so the request meets a unit that is known to
    // have failed and not one still loading.
    Frames(4);
    ActionLog log;
    EXPECT_FALSE(AdMgr::Instance().IsAdLoaded(AdType::REWARDED));
    Show(AdType::REWARDED, "DailyBonus", log);
    // Neither success nor failed runs when there is nothing to show, so the only sign for the
    // player is the reminder checked next.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 complete"}));
    EXPECT_TRUE(AdMgr::Instance().AdNotReadyRemindShow());
}

TEST_F(AdMgrShowTest, AnInterstitialPayingStrictlyMoreStandsInForRewarded) {
    struct Case {
        double interRevenue;
        const char* shown;
        std::vector<std::string> events;
        std::vector<std::string> actions;
    };
    const std::vector<Case> cases = {
        {0.5, "Inter_android_1", {"rv_shown", "rv_tap_int_shown", "ad_impression"}, {"4 success", "4 complete"}},
        {0.2, "RV_android_1", {"rv_shown", "ad_impression"}, {"4 failed", "4 complete"}},  // equal: rewarded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Each case needs its own start, because shows, events, tracked tokens and unit flags from
        // the case before would otherwise be counted again.
        Fresh();
        ads.DefaultScript().closeAfterFrames = 2;
        ads.DefaultScript().reward = false;
        ads.Script("RV_android_1").revenue = 0.2;
        ads.Script("Inter_android_1").revenue = c.interRevenue;
        BootLoaded({"RV_android_1", "Inter_android_1"});
        ActionLog log;
        Show(AdType::REWARDED, "LevelTribleCoin", log);
        EXPECT_EQ(ads.ShowingUnit(), c.shown);
        Run(8);
        EXPECT_EQ(AdEvents(), c.events);
        EXPECT_EQ(log.lines, c.actions);
        EXPECT_FALSE(Unit("Inter_android_1")->IsReplaced) << "cleared by its reload";
        // Attribution counts the show as a rewarded one whichever unit stood in.
        const auto tokens = services::AttributionService::Local().TrackedTokens();
        EXPECT_EQ(std::count(tokens.begin(), tokens.end(), AdjustManager::RewardedAdShowToken()), 1);
        EXPECT_EQ(std::count(tokens.begin(), tokens.end(), AdjustManager::InterstitialAdShowToken()), 0);
    }
}

// What feeds the daily purchase-popup counters: an interstitial that shows counts toward both no-ads
// popups, a rewarded one toward the coin-pack popup; one held back by the cooldown counts nothing.
TEST_F(AdMgrShowTest, ShownAdvertisementsFeedTheDailyPurchasePopupCounters) {
    // A close scripted at frame 1 is over by frame 3, so the four frames run after each show are
    // enough before the counters are read.
    ads.DefaultScript().closeAfterFrames = 1;
    BootLoaded({"RV_android_1", "Inter_android_1"});
    DataManager& data = DataManager::Instance();
    // Order of the values: non-consumable popup, special consumable popup, consumable popup. The
    // first two move together on an interstitial, the third on a rewarded show.
    auto counts = [&] {
        return std::vector<int>{data.IAPNonconsumablePanelAutoPopupCount(), data.IAPConsumableSpecPanelAutoPopupCount(),
                                data.IAPConsumablePanelAutoPopupCount()};
    };
    AdMgr::Instance().ShowAd(AdType::INTERSTITIAL, "Next", {}, {}, {});
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0})) << "held back by the cooldown";
    OpenCooldown();
    AdMgr::Instance().ShowAd(AdType::INTERSTITIAL, "Next", {}, {}, {});
    EXPECT_EQ(ads.ShowingUnit(), "Inter_android_1");
    Run(4);
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 0}));
    AdMgr::Instance().ShowAd(AdType::REWARDED, "DailyBonus", {}, {}, {});
    Run(4);
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1}));
}

// Each request must keep its own callbacks while both advertisements are up. The two units are
// given different timings so that swapped callbacks would show in the logs.
TEST_F(AdMgrShowTest, TwoOverlappingRewardedShowsArePaidByTheirOwnAdvertisements) {
    ads.DefaultScript().rewardAfterFrames = 2;
    ads.DefaultScript().closeAfterFrames = 4;
    ads.Script("RV_android_2").rewardAfterFrames = 5;
    ads.Script("RV_android_2").closeAfterFrames = 7;
    BootLoaded({"RV_android_1", "RV_android_2"});
    // BootLoaded ran 6 frames, and 80 more make 86, past the 80 frames that 10 s take.
    Frames(80);  // the 2nd unit's first load at 10 s
    ASSERT_TRUE(ads.IsReady(services::AdFormat::Rewarded, "RV_android_2"));
    ActionLog first, second;
    // Both requests are made in the same frame, so the two logs share one base. The first takes
    // RV_android_1, and the second has to take the other unit because that one is already up.
    Show(AdType::REWARDED, "first", first);
    Show(AdType::REWARDED, "second", second);
    EXPECT_EQ(ads.ShowingCount(), 2);
    Run(12);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"4 success", "4 complete", "6 failed", "6 complete"}));
    // Scripted reward 5 and close 7, each acted on two frames later, give 7 and 9. The first log
    // has 4 and 6 from 2 and 4.
    EXPECT_EQ(second.lines, (std::vector<std::string>{"7 success", "7 complete", "9 failed", "9 complete"}));
}

TEST_F(AdMgrShowTest, APaidValueIsAnImpressionAndZeroIsNot) {
    ads.DefaultScript().closeAfterFrames = 1;
    ads.Script("Inter_android_1").paidValue = 0;
    ads.Script("Inter_android_2").paidValue = 0.0001;
    BootLoaded({"Inter_android_1", "Inter_android_2"});
    OpenCooldown();
    // Drops the events of boot and loading, so the lists below hold only what the two shows send.
    ClearEvents();
    AdMgr::Instance().ShowAd(AdType::INTERSTITIAL, "Next", {}, {}, {});
    Frames(5);
    EXPECT_EQ(AdEvents(), (std::vector<std::string>{"int_shown"}));
    // The clock is set up again between the shows so that the second interstitial is not held back
    // by the cooldown.
    AdMgr::Instance().InitInterstitialCooldownConfig(Config());
    AdMgr::Instance().CooldownClock().StartCooldownCycle(InterstitialCooldownPhase::Regular, 0);
    AdMgr::Instance().ShowAd(AdType::INTERSTITIAL, "Next", {}, {}, {});
    Frames(5);
    EXPECT_EQ(AdEvents(), (std::vector<std::string>{"int_shown", "int_shown", "ad_impression"}));
    // Kept in a local because impression is a reference into it. The impression is the last event
    // sent, so back() finds it.
    const auto events = Events();
    const auto& impression = events.back();
    EXPECT_EQ(Param(impression, "ad_unit_name"), "Inter_android_2");
    EXPECT_EQ(Param(impression, "ad_format"), "interstitial");
    EXPECT_EQ(Param(impression, "ad_placement"), "Next");
    EXPECT_DOUBLE_EQ(Param(impression, "value").get<double>(), 0.0001);
}

TEST_F(AdMgrShowTest, AnInterstitialThatCannotShowReportsBothErrorsAndOffersTheFallback) {
    Keep({"Inter_android_1", "Inter_android_2"});
    ads.Script("Inter_android_1").loadSucceeds = false;
    ads.Script("Inter_android_1").loadError = "No Fill";
    ads.Script("Inter_android_2").loadSucceeds = false;
    ads.Script("Inter_android_2").loadError = "Timeout";
    Boot();
    OpenCooldown();
    ActionLog log;
    // Asked before any frame has run, so neither load has an outcome yet. The request completes,
    // but no int_not_shown is sent because there is no error to give.
    Show(AdType::INTERSTITIAL, "Next", log);
    EXPECT_TRUE(EventNames().empty() || AdEvents().empty()) << "still loading: nothing to report";
    Frames(4);
    int popups = 0;
    // The opener is shared by the whole AdMgr class and captures the local counter by reference,
    // so it must not be called after this test has returned. Returning true tells AdMgr that the
    // popup was opened.
    AdMgr::fallbackPopupOpener = [&](IAPManager::CustomProductType type, float duration) {
        EXPECT_EQ(type, IAPManager::CustomProductType::NonConsumable);
        EXPECT_EQ(duration, 5.f);
        ++popups;
        return true;
    };
    Show(AdType::INTERSTITIAL, "Next", log);
    EXPECT_EQ(AdEvents(), (std::vector<std::string>{"int_not_shown", "fallback_popup_shown"}));
    // The errors differ per unit so that a swap would be noticed: err_msg_1 belongs to the first
    // interstitial and err_msg_2 to the second. The list check above already makes sure that such
    // an event exists.
    for (const auto& e : Events())
        if (e.value("name", "") == "int_not_shown") {
            EXPECT_EQ(Param(e, "err_msg_1"), "No Fill");
            EXPECT_EQ(Param(e, "err_msg_2"), "Timeout");
        }
    EXPECT_EQ(popups, 1);
    // Show resets base for each request, so both completions read as frame 0 although they are
    // frames apart.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 complete", "0 complete"}));
}

TEST_F(AdMgrShowTest, FallbackPopupsCountInAWindowFromTheFirst) {
    Keep({"Inter_android_1"});
    ads.Script("Inter_android_1").loadSucceeds = false;
    Boot();
    Frames(3);
    bool storeAccepts = true;
    int popups = 0;
    AdMgr::fallbackPopupOpener = [&](IAPManager::CustomProductType, float) {
        if (storeAccepts) ++popups;
        return storeAccepts;
    };
    DataManager& data = DataManager::Instance();
    const engine::DateTime first = TimerManager::Instance().CurrentTime();
    // Seven tries at hours 0 to 6 against a limit of five: those at hours 0 to 4 open a popup, the
    // last two are refused. The clock stands at hour 7 afterwards.
    for (int i = 0; i < 7; ++i) {
        AdMgr::Instance().PopupFallbackIAP();
        engine::Clock::Advance(engine::TimeSpan::FromHours(1));
    }
    EXPECT_EQ(popups, 5);
    EXPECT_EQ(data.InterstitialFallbackPopupCount(), 5);
    // The stored time stays that of the first popup. If each popup moved it, the window would
    // slide, and the try at 24 h below would still be refused.
    EXPECT_LT(std::abs((data.InterstitialFallbackPopupTime() - first).TotalSeconds()), 1.0);
    engine::Clock::Advance(engine::TimeSpan::FromHours(16));  // 23 h after the first
    AdMgr::Instance().PopupFallbackIAP();
    EXPECT_EQ(popups, 5);
    engine::Clock::Advance(engine::TimeSpan::FromHours(1));  // 24 h
    const engine::DateTime third = TimerManager::Instance().CurrentTime();
    AdMgr::Instance().PopupFallbackIAP();
    EXPECT_EQ(popups, 6);
    // The first popup after the window starts a new one: the count restarts at 1, not 0, because
    // this popup is already part of it.
    EXPECT_EQ(data.InterstitialFallbackPopupCount(), 1);
    EXPECT_LT(std::abs((data.InterstitialFallbackPopupTime() - third).TotalSeconds()), 1.0);

    // A refusing store or an unknown popup name leaves the counters alone.
    storeAccepts = false;
    AdMgr::Instance().PopupFallbackIAP();
    storeAccepts = true;
    // An unknown name selects no product, so the opener must not accept anything: popups stays at
    // 6 although the store would accept again.
    Config().select_fallback_popup = "mystery_box";
    AdMgr::Instance().PopupFallbackIAP();
    EXPECT_EQ(popups, 6);
    EXPECT_EQ(data.InterstitialFallbackPopupCount(), 1);
    EXPECT_LT(std::abs((data.InterstitialFallbackPopupTime() - third).TotalSeconds()), 1.0);
}

// Adding the largest int of hours to a date passes the last year a calendar date can hold, so the
// end of the window cannot simply be computed and compared. A window that long has to count as
// still open, even ten years later.
TEST_F(AdMgrShowTest, HugeOrNegativeResetHoursNeitherWrapNorCrash) {
    Keep({});
    Boot();
    int popups = 0;
    // Counts the call and accepts it in one expression, since the incremented value is above 0.
    AdMgr::fallbackPopupOpener = [&](IAPManager::CustomProductType, float) { return ++popups > 0; };
    // With a limit of one, a second popup can open only if the window has ended, so popups tells
    // directly which way the comparison went.
    Config().fallback_popup_count_max = 1;
    Config().fallback_popup_count_reset_hour = std::numeric_limits<int>::max();
    AdMgr::Instance().PopupFallbackIAP();
    engine::Clock::Advance(engine::TimeSpan::FromDays(3650));
    AdMgr::Instance().PopupFallbackIAP();
    EXPECT_EQ(popups, 1) << "the window ends past the calendar's end";
    Config().fallback_popup_count_reset_hour = std::numeric_limits<int>::min();
    AdMgr::Instance().PopupFallbackIAP();
    EXPECT_EQ(popups, 2) << "a negative window is over at once";
}

// ---- Banners -------------------------------------------------------------------------------------

TEST_F(AdMgrShowTest, ABannerShowsAtItsFirstLoadAndIsReplacedWhenItFails) {
    BootLoaded({"Banner_android_1", "Banner_android_2"});
    EXPECT_EQ(ads.ShownBanner(), "Banner_android_1");
    const auto* view = ads.FindBanner("Banner_android_1");
    EXPECT_TRUE(view->autoRefresh);
    // The cast is unchecked and relies on the id belonging to a banner unit. Holding the shared
    // pointer also keeps the unit usable after another banner has replaced it.
    auto shown = std::static_pointer_cast<MaxBannerCtrl>(Unit("Banner_android_1"));
    EXPECT_FALSE(shown->CanShow()) << "on screen: loaded but not showable";
    // The shown banner's refresh fails: the other one takes its place.
    ads.Script("Banner_android_1").loadSucceeds = false;
    // Asks for the load directly in place of waiting for a refresh. With the script changed just
    // before, this load fails while the unit is still on screen.
    shown->Request();
    Frames(3);
    EXPECT_EQ(ads.ShownBanner(), "Banner_android_2");
    EXPECT_FALSE(shown->IsDisplay());
}

// Pauses are kept per trigger, not as one flag. The banner returns only when no trigger is left,
// so whoever sets one must also clear that same one.
TEST_F(AdMgrShowTest, PauseTriggersHideTheBannerUntilTheLastGoes) {
    BootLoaded({"Banner_android_1"});
    AdMgr& mgr = AdMgr::Instance();
    mgr.SetBannerPause(true, Model_Ad::BannerPauseTrigger::MISTPLAY_MILESTONE_DISPLAY);
    mgr.SetBannerPause(true, Model_Ad::BannerPauseTrigger::FULL_SCREEN_AD_DISPLAY);
    EXPECT_EQ(ads.ShownBanner(), "");
    mgr.SetBannerPause(false, Model_Ad::BannerPauseTrigger::MISTPLAY_MILESTONE_DISPLAY);
    EXPECT_EQ(ads.ShownBanner(), "") << "one trigger left";
    mgr.SetBannerPause(false, Model_Ad::BannerPauseTrigger::FULL_SCREEN_AD_DISPLAY);
    EXPECT_EQ(ads.ShownBanner(), "Banner_android_1");
}

TEST_F(AdMgrShowTest, ABannerClickMasksTheNextAppOpen) {
    // Set before boot, because the app-open unit does not load until loading has finished.
    DataManager::Instance().SetIsLoadFinished(true);
    BootLoaded({"App_open_1", "Banner_android_1"});
    ASSERT_TRUE(AdMgr::Instance().IsAdLoaded(AdType::APP_OPEN));
    ads.Click("Banner_android_1");
    Frames(2);
    // A pause followed by a resume stands for leaving the game and coming back. The first return
    // uses up the mask left by the banner click, so only the second shows the app-open
    // advertisement.
    engine::Runtime::SetPaused(true);
    engine::Runtime::SetPaused(false);
    EXPECT_EQ(ads.ShowingUnit(), "") << "no app-open at this return";
    EXPECT_FALSE(AdMgr::Instance().IsAdMasked(AdType::APP_OPEN)) << "the return cleared the mask";
    engine::Runtime::SetPaused(true);
    engine::Runtime::SetPaused(false);
    EXPECT_EQ(ads.ShowingUnit(), "App_open_1");
    EXPECT_EQ(ads.ShowingPlacement(), "HotBoot");
}

TEST_F(AdMgrShowTest, ResumeShowsHotBootUnlessAFullScreenAdvertisementOrAPurchaseWasUp) {
    struct Case {
        const char* name;
        bool rewardedUp;
        bool purchaseUp;
        bool appOpenShown;
    };
    for (const Case& c : {Case{"plain", false, false, true}, Case{"rewarded up", true, false, false},
                          Case{"purchase running", false, true, false}}) {
        SCOPED_TRACE(c.name);
        Fresh();
        DataManager::Instance().SetIsLoadFinished(true);
        BootLoaded({"App_open_1", "RV_android_1"});
        if (c.rewardedUp) AdMgr::Instance().ShowAd(AdType::REWARDED, "DailyBonus", {}, {}, {});
        // A running purchase is marked by an entry in the same list that holds the units on
        // screen, so resume needs to look in one place for both reasons.
        if (c.purchaseUp) Model_Ad::Instance().AdTypeFullScreenShowList().push_back("IAP");
        Frames(2);
        engine::Runtime::SetPaused(true);
        engine::Runtime::SetPaused(false);
        // Counts Show calls for the app-open unit itself, because in the rewarded case another
        // unit is on screen and ShowingUnit would not be empty.
        EXPECT_EQ(ads.CallsNamed("Show", "App_open_1").size(), c.appOpenShown ? 1u : 0u);
    }
}

// Only the refresh is switched while the game is paused. The view itself stays, so resume needs no
// new load to bring the banner back.
TEST_F(AdMgrShowTest, PauseSwitchesTheShownBannersRefreshOffAndResumeOn) {
    BootLoaded({"Banner_android_1"});
    engine::Runtime::SetPaused(true);
    EXPECT_FALSE(ads.FindBanner("Banner_android_1")->autoRefresh);
    engine::Runtime::SetPaused(false);
    EXPECT_TRUE(ads.FindBanner("Banner_android_1")->autoRefresh);
}

}  // namespace
