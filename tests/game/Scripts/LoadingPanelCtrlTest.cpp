#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/Obscure/Obscured.h"
#include "Scripts/TimerManager.h"
#include "engine/Debug.h"
#include "engine/ui/Slider.h"
#include "services/ObscuredPrefs.h"
#include "services/RemoteConfigService.h"
#include "support/ShellFixture.h"

namespace {

class LoadingPanelCtrlTest : public ShellTest {
protected:
    // Frames until the panel's per-frame steps ran once (0 or 1: the panel's first frame).
    int FirstPanelFrame(double dt) {
        for (int i = 1; i <= 3; ++i) {
            Step(1, dt);
            if (panel->loadingTextTime > 0 || panel->isCompleted) return i;
        }
        return -1;
    }
    float Bar() const { return panel->loadingSlider->value(); }
};

TEST_F(LoadingPanelCtrlTest, OpenFromTheFirstFrameFillsInOneSixthOfTheLength) {
    gate = OpenGate();
    Load();
    const double dt = 1.0 / 64;  // exact in binary, so the bar's sum is too
    ASSERT_EQ(FirstPanelFrame(dt), 1);
    EXPECT_TRUE(PanelShown());
    // 6 / 64 s of bar per frame: 5 s of bar (5 / 6 s of play) are reached on frame 54.
    const int more = UntilLoaded(dt);
    EXPECT_EQ(1 + more, 54);
    EXPECT_FLOAT_EQ(Bar(), 1.f);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(DataManager::Instance().IsLoadFinished());
}

TEST_F(LoadingPanelCtrlTest, LateOpeningRunsTheRestSixTimesFaster) {
    Load();
    const double dt = 0.25;  // exact in binary: the clock reads whole quarter seconds
    ASSERT_EQ(FirstPanelFrame(dt), 1);
    Step(3, dt);  // 1 s shut
    EXPECT_FLOAT_EQ(panel->loadingTime, 1.f);
    EXPECT_FLOAT_EQ(Bar(), 0.2f);
    gate = OpenGate();
    // (5 - 1) / 6 s more, 1.5 s of bar per frame: 3 frames (4.0 + 1.5 * 2 = 4 ... 5.5).
    EXPECT_EQ(UntilLoaded(dt), 3);
    EXPECT_FALSE(PanelShown());
}

TEST_F(LoadingPanelCtrlTest, ShutGateHoldsTheBarJustShortOfItsEndAndPullsBackAFastBar) {
    Load();
    const double dt = 0.25;
    Step(40, dt);  // 10 s
    EXPECT_FLOAT_EQ(panel->loadingTime, 4.99f);
    EXPECT_NEAR(Bar(), 0.998f, 1e-5);
    EXPECT_FALSE(panel->isCompleted);
    EXPECT_TRUE(PanelShown());
    EXPECT_FALSE(DataManager::Instance().IsLoadFinished());

    // A bar past the end's margin at the fast speed is pulled back when the gate shuts again.
    panel->loadingTime = 2;
    panel->gateWaitTime = 0;
    gate = OpenGate();
    Step(1, 0.2);  // 2 + 1.2 = 3.2
    EXPECT_FLOAT_EQ(panel->loadingTime, 3.2f);
    Step(1, 0.2);  // 4.4
    gate = {};
    panel->loadingTime = 4.995f;
    Step(1, 0.2);
    EXPECT_FLOAT_EQ(panel->loadingTime, 4.99f);
}

TEST_F(LoadingPanelCtrlTest, ShutGateOpensAfterFifteenSecondsAtTheEndAndLaterFetchStillApplies) {
    Load();
    const double dt = 0.25;
    ASSERT_EQ(FirstPanelFrame(dt), 1);
    // 4.99 s to reach the end (20 frames), then 15 s of waiting there.
    Step(19, dt);
    EXPECT_FLOAT_EQ(panel->loadingTime, 4.99f);
    Step(59, dt);
    EXPECT_FALSE(panel->isCompleted) << "still inside the 15 s";
    EXPECT_TRUE(PanelShown());
    const int frames = UntilLoaded(dt, 10);
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 3);
    EXPECT_TRUE(panel->openedByWaitLimit);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(engine::Debug::CapturedContains("going on without: remote configuration fetch, server-time "
                                                "synchronisation, attribution ids, sign-in"));
    // The cached record stays; the manager keeps waiting for a fetch to apply.
    EXPECT_TRUE(LoadingManager::Instance()->IsWatchingLateRemoteConfig());
}

// The gate opened on its bound: a fetch arriving later brings a fresh cooldown schedule, used from
// the next cycle on (the running cycle keeps its duration).
TEST_F(LoadingPanelCtrlTest, LateFetchReplacesTheCooldownScheduleForTheNextCycle) {
    Load();
    const double dt = 0.25;
    ASSERT_EQ(FirstPanelFrame(dt), 1);
    Step(19 + 59, dt);
    ASSERT_GT(UntilLoaded(dt, 10), 0);
    AdMgr& mgr = AdMgr::Instance();
    ASSERT_TRUE(mgr.CooldownSchedule().has_value());
    EXPECT_EQ(mgr.CooldownSchedule()->ValidationError(), "schedule_empty");
    services::RemoteConfigService::Local().SetServerValue(
        "inter_cooldown_schedule", R"([{"from_day":0,"levels":[{"from_level":1,"regular_cooldown":15}]}])");
    FirebaseManager::Instance().FetchDataAsync();
    Step(10, dt);
    ASSERT_TRUE(FirebaseManager::Instance().IsRemoteConfigFetchedFinished());
    EXPECT_FALSE(LoadingManager::Instance()->IsWatchingLateRemoteConfig()) << "applied";
    EXPECT_EQ(mgr.CooldownSchedule()->ValidationError(), "");
    EXPECT_EQ(mgr.CooldownSchedule()->Resolve(0, 1, InterstitialCooldownPhase::Regular).CooldownSeconds, 15);
    EXPECT_EQ(mgr.CooldownClock().CurrentCooldownDurationSeconds(), 0) << "the running cycle keeps its duration";
}

// After loading, a fetch that fails (here a malformed configuration file) is not retried: the next
// fetch waits for the next launch, so a broken file is not read and reported every 3 s for the run.
TEST_F(LoadingPanelCtrlTest, AFetchFailingAfterLoadingIsNotRetried) {
    Load();
    const double dt = 0.25;
    ASSERT_EQ(FirstPanelFrame(dt), 1);
    Step(19 + 59, dt);
    ASSERT_GT(UntilLoaded(dt, 10), 0);
    ASSERT_TRUE(LoadingManager::Instance()->IsWatchingLateRemoteConfig());

    auto& service = services::RemoteConfigService::Local();
    std::ofstream(service.OverrideFilePath()) << "{ not json";
    (void)FirebaseManager::Instance().FetchDataAsync();  // a fetch still running when loading ended
    for (int i = 0; i < 10 && !FirebaseManager::Instance().IsRemoteConfigFetchedFailed(); ++i) Step(1, dt);
    ASSERT_TRUE(FirebaseManager::Instance().IsRemoteConfigFetchedFailed());
    const int fetches = service.FetchCount();
    Step(1, dt);
    EXPECT_FALSE(LoadingManager::Instance()->IsWatchingLateRemoteConfig());
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "the cached record stays until the next launch"));
    Step(120, dt);  // 30 s
    EXPECT_EQ(service.FetchCount(), fetches) << "no fetch of its own after loading";
}

TEST_F(LoadingPanelCtrlTest, GateReadsItsFourConditionsFromTheirOwners) {
    Load();
    FirebaseManager::Instance();  // no start-up of its own (fixture)
    TimerManager& timer = TimerManager::Instance();
    EXPECT_FALSE(LoadingGate::Read().timeSyncEnded) << "no synchronisation ever started";
    timer.StartSyncWithServer("test");
    EXPECT_FALSE(LoadingGate::Read().timeSyncEnded) << "one running";
    timer.OnSyncError("offline");
    EXPECT_TRUE(LoadingGate::Read().timeSyncEnded) << "a failed one has ended";
    const LoadingGate g = LoadingGate::Read();
    EXPECT_TRUE(g.attributionSynced);  // the fixture's backend has its ids
    EXPECT_FALSE(g.remoteConfigFetched);
    EXPECT_FALSE(g.authFinished);
    EXPECT_FALSE(g.IsOpen());
}

TEST_F(LoadingPanelCtrlTest, FailedFetchIsRetriedEveryThreeSecondsAndTheCountRestarts) {
    gate.remoteConfigFetchFailed = true;
    Load();
    const double dt = 0.25;
    ASSERT_EQ(FirstPanelFrame(dt), 1);
    Step(11, dt);  // 3.0 s counted: not above 3 yet
    EXPECT_EQ(fetches, 0);
    Step(1, dt);
    EXPECT_EQ(fetches, 1);
    EXPECT_FLOAT_EQ(panel->remoteFetchRetryDelay, 0.f);
    Step(20, dt);  // the fetch runs: no counting, no retry
    EXPECT_EQ(fetches, 1);
    EXPECT_FLOAT_EQ(panel->remoteFetchRetryDelay, 0.f);
    gate.remoteConfigFetchFailed = true;  // it failed again: a fresh 3 s from 0
    Step(12, dt);
    EXPECT_EQ(fetches, 1);
    Step(1, dt);
    EXPECT_EQ(fetches, 2);
    gate.remoteConfigFetched = true;  // a finished fetch is never retried
    gate.remoteConfigFetchFailed = true;
    Step(20, dt);
    EXPECT_EQ(fetches, 2);
}

TEST_F(LoadingPanelCtrlTest, TextCountsItsDotsOnePerSecond) {
    Load();
    const double dt = 0.25;
    ASSERT_EQ(FirstPanelFrame(dt), 1);
    auto text = [this] { return panel->loadingText->text(); };
    const char* expected[] = {"loading", "loading.", "loading..", "loading...", "loading"};
    // After frame k the text time is k / 4 s; sample the last frame of each second.
    Step(2, dt);  // 0.75 s
    for (const char* e : expected) {
        EXPECT_EQ(text(), e) << panel->loadingTextTime;
        Step(4, dt);
    }
}

TEST_F(LoadingPanelCtrlTest, BarLengthIsReadOnceAndAnUnusableOneReadsAsFive) {
    struct Case {
        float configured, used;
    } cases[] = {
        {5.f, 5.f},
        {8.f, 8.f},
        {0.02f, 0.02f},
        {0.01f, 5.f},
        {0.f, 5.f},
        {-3.f, 5.f},
        {std::numeric_limits<float>::quiet_NaN(), 5.f},
        {std::numeric_limits<float>::infinity(), 5.f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(LoadingPanelCtrl::SanitizedLoadingDuration(c.configured), c.used) << c.configured;

    DataManager::Instance().RemoteConfigData().LoadingMaxDuration = 2;
    Load();
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(panel->loadingOutSecond, 2.f);
    DataManager::Instance().RemoteConfigData().LoadingMaxDuration = 9;  // arrives later: no effect
    Step(3, 0.25);
    EXPECT_FLOAT_EQ(panel->loadingOutSecond, 2.f);
}

// ---------------------------------------------------------------- start routing

class StartRoutingTest : public ShellTest {};

TEST_F(StartRoutingTest, FreshInstallStartsGuideLevelOneWithTheInitialCounts) {
    gate = OpenGate();
    Load();
    ASSERT_GT(UntilLoaded(0.1), 0);
    DataManager& data = DataManager::Instance();
    EXPECT_EQ(data.GameMode, MapManager::GameMode::GUIDE);
    EXPECT_EQ(data.guideLevel, 1);
    EXPECT_EQ(data.Diamond(), 0);
    const auto& start = data.GameStartConfigs();
    EXPECT_EQ(start.BoosterHintInit, 2);
    EXPECT_EQ(start.BoosterTubeInit, 1);
    EXPECT_EQ(start.BoosterUndoInit, 3);
    EXPECT_EQ(data.BoosterHintNum(), 2);
    EXPECT_EQ(data.BoosterTubeNum(), 1);
    EXPECT_EQ(data.BoosterUndoNum(), 3);
    EXPECT_FALSE(home->IsHomePanelShown());
    EXPECT_FALSE(ScenePlayManager::Instance()->Containers().empty()) << "the guide board is built";
    EXPECT_TRUE(engine::Debug::CapturedContains("Checking Version Start: Current ["));
}

TEST_F(StartRoutingTest, UnfinishedGuideKeepsBalancesThePlayerAlreadyHolds) {
    DataManager& data = DataManager::Instance();
    data.SetDiamond(120);
    data.SetBoosterHintNum(7);
    data.SetBoosterTubeNum(0);  // held and used up: still the player's own count
    gate = OpenGate();
    Load();
    ASSERT_GT(UntilLoaded(0.1), 0);
    EXPECT_EQ(data.GameMode, MapManager::GameMode::GUIDE);
    EXPECT_EQ(data.Diamond(), 120);
    EXPECT_EQ(data.BoosterHintNum(), 7);
    EXPECT_EQ(data.BoosterTubeNum(), 0);
    EXPECT_EQ(data.BoosterUndoNum(), 3) << "never held: the initial count";
}

TEST_F(StartRoutingTest, FinishedGuideOpensHomeAfterLoadingWithBalancesUntouched) {
    DataManager& data = DataManager::Instance();
    data.SetIsGuideModeFinished(true);
    data.SetDiamond(345);
    data.SetBoosterHintNum(9);
    gate = OpenGate();
    Load();
    std::vector<IAPStoreManager::HolidayBundlePopupSource> tried;
    home->autoPopups.tryHolidayBundle = [&tried](IAPStoreManager::HolidayBundlePopupSource s) {
        tried.push_back(s);
        return false;
    };
    ASSERT_GT(UntilLoaded(0.1), 0);
    EXPECT_TRUE(home->IsHomePanelShown());
    EXPECT_EQ(tried, std::vector<IAPStoreManager::HolidayBundlePopupSource>{IAPStoreManager::HolidayBundlePopupSource::AutoLaunch});
    EXPECT_EQ(data.Diamond(), 345);
    EXPECT_EQ(data.BoosterHintNum(), 9);
    EXPECT_FALSE(PanelShown());
}

}  // namespace
