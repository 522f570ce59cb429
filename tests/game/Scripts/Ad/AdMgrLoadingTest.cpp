/*
 * Drives the advertisement manager frame by frame against a scripted local mediation service and
 * checks when each unit asks for a load. A test trims the unit set with Keep, scripts load
 * results, then calls Boot, because units and purchase state are read from there on. Frames
 * advances time in steps of kDt, and the recorded service calls are compared with the expected
 * frames. RetryGaps turns those calls and the units' failure flags into waiting times. The later
 * tests change purchase, configuration or loading state and follow which units leave or rejoin the
 * load queue.
 */
#include <gtest/gtest.h>

#include "Scripts/Ad/MaxBannerCtrl.h"
#include "Scripts/Ad/MaxRewardedCtrl.h"
#include "Scripts/TimerManager.h"
#include "support/AdFixture.h"

namespace {

using AdType = Model_Ad::AdType;

class AdMgrLoadingTest : public AdTest {
protected:
    // Delays are measured from this frame. The at(0) throws when no InitializeSdk call was
    // recorded, so call it only after Boot.
    int InitFrame() const { return ads.CallsNamed("InitializeSdk").at(0).frame; }
};

TEST_F(AdMgrLoadingTest, ServiceStartsWithConsentAndQueuedUnitsLoadOnePerFrame) {
    Keep({"Inter_android_1", "Inter_android_2", "Banner_android_1", "Banner_android_2"});
    Boot();
    EXPECT_TRUE(ads.HasUserConsent());
    EXPECT_FALSE(ads.DoNotSell());
    EXPECT_TRUE(AdMgr::Instance().IsAdPlatformReady());
    EXPECT_TRUE(Loads().empty()) << "the queue was filled after this frame's request step";
    // Exact equality after each frame catches both a skipped frame and two loads sent in the same
    // one.
    for (int i = 1; i <= 4; ++i) {
        Frames(1);
        EXPECT_EQ(Loads().size(), static_cast<size_t>(i)) << "four queued loads take four frames";
    }
    EXPECT_EQ(Loads(), (std::vector<std::string>{"Inter_android_1", "Inter_android_2", "Banner_android_1",
                                                 "Banner_android_2"}));
    // The banner view: bottom centre, transparent, adaptive, auto-refresh off.
    const auto* view = ads.FindBanner("Banner_android_1");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->position, services::IAdMediation::BannerPosition::BottomCenter);
    EXPECT_EQ(view->color[3], 0.f);
    EXPECT_EQ(view->extras.at("adaptive_banner"), "true");
}

TEST_F(AdMgrLoadingTest, RewardedUnitsLoadAtTheirDelaysAfterTheServiceIsReady) {
    Keep({"RV_android_1", "RV_android_2", "RV_android_3", "RV_android_4", "RV_android_5"});
    Boot();
    // At 0.125 s a frame, the last delay of 100 s falls on frame 800 after initialisation, so 801
    // frames just cover it.
    Frames(801);
    // The first unit has no delay of its own: it is queued when the service answers and goes out
    // one frame later, hence kDt and not 0.
    const std::vector<std::pair<const char*, double>> expected = {
        {"RV_android_1", kDt}, {"RV_android_2", 10}, {"RV_android_3", 40}, {"RV_android_4", 70}, {"RV_android_5", 100}};
    for (const auto& [id, seconds] : expected) {
        const auto frames = LoadFrames(id);
        // Must stay an ASSERT, since frames[0] is read next. Loads succeed here, so a second entry
        // would mean a needless reload.
        ASSERT_EQ(frames.size(), 1u) << id;
        EXPECT_DOUBLE_EQ((frames[0] - InitFrame()) * kDt, seconds) << id;
    }
}

TEST_F(AdMgrLoadingTest, NoInitialisationAnswerMeansNoLoad) {
    ads.SetInitializeAnswers(false);
    Boot();
    // 100 frames are 12.5 s, long enough for the second rewarded unit's 10 s delay to have passed
    // as well.
    Frames(100);
    EXPECT_TRUE(Loads().empty());
    EXPECT_FALSE(AdMgr::Instance().IsAdLoaded(AdType::REWARDED));
}

// Frames from each failure report to the next load call, for one unit failing every load.
std::vector<int> RetryGaps(const std::string& id, int frames) {
    // Works by sampling once a frame: a rise in the unit's load calls closes a gap, and a change
    // of IsLoadFailed from false to true opens the next. A failure is therefore noticed only if
    // the flag was seen false at the end of an earlier frame, or if it is the first one seen in
    // this call.
    std::vector<int> gaps;
    // Stays -1 until a failure is seen, so the first load, and calls logged before this function
    // ran, add no gap.
    int failedAt = -1;
    bool wasFailed = false;
    size_t loads = 0;
    auto& ads = services::AdMediation::Local();
    for (int i = 0; i < frames; ++i) {
        engine::Runtime::Frame(0.125);
        // Looked up again each frame because a unit can be taken out of its group while this runs.
        // The null result then counts as not failed.
        auto unit = [&]() -> std::shared_ptr<AdCtrl> {
            for (auto& [type, g] : Model_Ad::Instance().AdCtrlDict())
                for (auto& c : g.AdCtrls)
                    if (c->SlotId() == id) return c;
            return nullptr;
        }();
        // Recounted from the whole call log. A banner's first load appears as CreateBanner and
        // later ones as LoadBanner, so both names count; several calls within one frame still add
        // a single gap.
        size_t nowLoads = 0;
        for (const auto& c : ads.Calls())
            if ((c.name == "Load" || c.name == "CreateBanner" || c.name == "LoadBanner") && c.adUnitId == id) ++nowLoads;
        // Has to come before failedAt is updated, so that the gap is taken from the previous
        // failure and not from one reported in this same frame.
        if (nowLoads > loads && failedAt >= 0) gaps.push_back(engine::Time::frameCount() - failedAt);
        loads = nowLoads;
        const bool failed = unit && unit->IsLoadFailed;
        if (failed && !wasFailed) failedAt = engine::Time::frameCount();
        wasFailed = failed;
    }
    return gaps;
}

TEST_F(AdMgrLoadingTest, BannerReloadsBackOffFromTwoToSixtyFourSeconds) {
    Keep({"Banner_android_1"});
    ads.Script("Banner_android_1").loadSucceeds = false;
    Boot();
    // The seven waits add up to 190 s, and 2000 frames give 250 s, which leaves room for the extra
    // frame in each gap.
    const std::vector<int> gaps = RetryGaps("Banner_android_1", 2000);
    ASSERT_GE(gaps.size(), 7u);
    // The wait doubles after each failure and stops growing at 64 s, which is why 64 appears
    // twice. A 2 s wait is 16 frames, and the reload goes out on the 17th.
    const std::vector<double> seconds = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 0; i < seconds.size(); ++i)
        EXPECT_DOUBLE_EQ(gaps[i] * kDt, seconds[i] + kDt) << "reload " << i + 1;
    EXPECT_EQ(ads.CallsNamed("CreateBanner").size(), 1u) << "later loads reuse the view";
}

TEST_F(AdMgrLoadingTest, ThirdRewardedUnitRetriesEveryThirtySecondsAndLeavesAfterFourFailures) {
    Keep({"RV_android_1", "RV_android_2", "RV_android_3"});
    for (const char* id : {"RV_android_1", "RV_android_2", "RV_android_3"}) ads.Script(id).loadSucceeds = false;
    Boot();
    // 40 s is 320 frames, so stopping one frame short lets RetryGaps see the first load and its
    // failure from the start.
    Frames(319);  // up to the 3rd unit's first load at 40 s
    const std::vector<int> gaps = RetryGaps("RV_android_3", 2400);
    // 30 s is 240 frames, plus the one frame before the request goes out. The fourth failure adds
    // no gap, because the unit then leaves its group and no load follows.
    EXPECT_EQ(gaps, (std::vector<int>{241, 241, 241})) << "30 s plus one frame";
    EXPECT_EQ(LoadFrames("RV_android_3").size(), 4u) << "first load and three reloads";
    EXPECT_EQ(GroupIds(AdType::REWARDED), (std::vector<std::string>{"RV_android_1", "RV_android_2"}));
    const size_t first = LoadFrames("RV_android_1").size();
    // 125 s is more than four of the 30 s waits, so a unit that was still retrying would show up
    // here.
    Frames(1000);
    EXPECT_EQ(LoadFrames("RV_android_3").size(), 4u) << "never requested again";
    EXPECT_GT(LoadFrames("RV_android_1").size(), first) << "the 1st keeps retrying";
}

TEST_F(AdMgrLoadingTest, ALoadAfterFailuresResetsTheBackOff) {
    Keep({"Inter_android_1"});
    // Outcomes are used up one per load: the first load and first reload fail, the second reload
    // succeeds, and the load after the show fails.
    ads.Script("Inter_android_1").loadOutcomes = {false, false, true, false};
    Boot();
    const std::vector<int> gaps = RetryGaps("Inter_android_1", 200);
    // 2 s, 4 s; the success resets the count, so the failure after a spent show waits 2 s again.
    ASSERT_GE(gaps.size(), 2u);
    EXPECT_DOUBLE_EQ(gaps[0] * kDt, 2 + kDt);
    EXPECT_DOUBLE_EQ(gaps[1] * kDt, 4 + kDt);
    EXPECT_EQ(Unit("Inter_android_1")->RetryTimes, 0);
    OpenCooldown();
    AdMgr::Instance().ShowAd(AdType::INTERSTITIAL, "Next", {}, {}, {});
    ads.Close();  // the unit reloads at once after its close and that load fails
    // A new call starts without a remembered failure, so the earlier gaps cannot mix in. 40 frames
    // are 5 s, enough for the 17 frames expected.
    const std::vector<int> after = RetryGaps("Inter_android_1", 40);
    ASSERT_GE(after.size(), 1u);
    EXPECT_DOUBLE_EQ(after[0] * kDt, 2 + kDt);
}

TEST_F(AdMgrLoadingTest, APermanentOwnerAtLaunchLoadsOnlyRewardedUnits) {
    DataManager::Instance().SetNoForcedAdsPurchaseType("NonConsumable");
    // Loading is marked finished so that a missing app-open load is due to the purchase and not to
    // the wait for the end of loading.
    DataManager::Instance().SetIsLoadFinished(true);
    Boot();
    Frames(200);
    // rfind with position 0 matches only at the start of the string, which makes it a prefix test.
    for (const auto& id : Loads()) EXPECT_EQ(id.rfind("RV_android_", 0), 0u) << id;
    EXPECT_EQ(LoadFrames("RV_android_1").size(), 1u);
    EXPECT_EQ(Model_Ad::Instance().RemovedAdCtrlList().size(), 5u);
    EXPECT_TRUE(GroupIds(AdType::APP_OPEN).empty());
    EXPECT_TRUE(GroupIds(AdType::BANNER).empty());
}

TEST_F(AdMgrLoadingTest, AnEndingPassBringsTheUnitsBackOnePerFrame) {
    Keep({"App_open_1", "RV_android_1", "Inter_android_1", "Inter_android_2", "Banner_android_1"});
    DataManager::Instance().SetNoForcedAdsPurchaseType("Consumable");
    Boot();
    Frames(20);
    EXPECT_EQ(Loads(), (std::vector<std::string>{"RV_android_1"}));
    // The setter itself puts the units back, so the removed list is already empty before another
    // frame runs. Only their loads are spread over the next frames.
    DataManager::Instance().SetNoForcedAdsPurchaseType("");  // the 24-hour pass ends
    EXPECT_TRUE(Model_Ad::Instance().RemovedAdCtrlList().empty());
    for (int i = 1; i <= 4; ++i) {
        Frames(1);
        EXPECT_EQ(Loads().size(), static_cast<size_t>(1 + i));
    }
    // Returning units load at once, app-open included (loading has not even finished).
    EXPECT_EQ(Loads(), (std::vector<std::string>{"RV_android_1", "App_open_1", "Inter_android_1", "Inter_android_2",
                                                 "Banner_android_1"}));
    Frames(5);
    EXPECT_EQ(ads.ShownBanner(), "Banner_android_1") << "shown again when its load completes";
    // A new pass takes them out again; a displayed banner disappears.
    DataManager::Instance().SetNoForcedAdsPurchaseType("Consumable");
    EXPECT_EQ(ads.ShownBanner(), "");
    EXPECT_EQ(Model_Ad::Instance().RemovedAdCtrlList().size(), 4u);
}

// With allow_bannerinter off, the end of a pass brings back the app-open unit alone. Banners and
// interstitials must not slip back in by way of the removed list.
TEST_F(AdMgrLoadingTest, BannerAndInterstitialOffStayOutForGood) {
    Keep({"App_open_1", "RV_android_1", "Inter_android_1", "Banner_android_1"});
    Config().allow_bannerinter = false;
    DataManager::Instance().SetNoForcedAdsPurchaseType("Consumable");
    Boot();
    Frames(5);
    DataManager::Instance().SetNoForcedAdsPurchaseType("");
    Frames(20);
    EXPECT_EQ(Loads(), (std::vector<std::string>{"RV_android_1", "App_open_1"}));
    EXPECT_TRUE(GroupIds(AdType::INTERSTITIAL).empty());
    EXPECT_TRUE(GroupIds(AdType::BANNER).empty());
}

TEST_F(AdMgrLoadingTest, AppOpenLoadsOnceLoadingFinishesOnItsUnlockDay) {
    struct Case {
        int daysUntilUnlocked;
        int firstOpenDaysAgo;
        bool active;
        bool loads;
    };
    // The unit loads once the days since first open reach the configured number: 1 of 2 days is
    // too early, 2 of 2 is enough. Zero and negative numbers unlock at once, an inactive setting
    // wins over an unlocked day, and the two integer limits check that the day arithmetic does not
    // wrap.
    const std::vector<Case> cases = {
        {0, 0, true, true},   {2, 1, true, false}, {2, 2, true, true},
        {0, 0, false, false}, {-5, 0, true, true}, {std::numeric_limits<int>::max(), 0, true, false},
        {std::numeric_limits<int>::min(), 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.daysUntilUnlocked) + " days, first open " + std::to_string(c.firstOpenDaysAgo));
        Fresh();
        Keep({"App_open_1"});
        Config().days_until_app_open_unlocked = c.daysUntilUnlocked;
        Config().app_open_ad_active = c.active;
        DataManager::Instance().SetFirstOpenTime(TimerManager::Instance().CurrentTime().AddDays(-c.firstOpenDaysAgo));
        Boot();
        Frames(10);
        EXPECT_TRUE(Loads().empty()) << "waits for the end of loading";
        DataManager::Instance().SetIsLoadFinished(true);
        Frames(3);
        // The preload decision is made when loading finishes, so the three frames after it are
        // enough to see a load or its absence.
        EXPECT_EQ(Loads().size(), c.loads ? 1u : 0u);
        EXPECT_TRUE(Model_Ad::Instance().AppOpenAdPreloadDelayList().empty()) << "kept or dropped for the run";
    }
}

TEST_F(AdMgrLoadingTest, NotReadyHintRunsTwoSecondsOfGameTimeAndRestarts) {
    Keep({});
    AdMgr& mgr = Boot();
    mgr.PopupAdsNotReady();
    Frames(8);
    mgr.PopupAdsNotReady();  // restarts at 2 s
    // The first call alone would have run out 8 frames into this stretch. After the restart 15
    // frames are 1.875 s, still inside the 2 s, and the next frame ends it.
    Frames(15);
    EXPECT_TRUE(mgr.AdNotReadyRemindShow());
    Frames(1);
    EXPECT_FALSE(mgr.AdNotReadyRemindShow());
}

}  // namespace
