/*
 * Drives FirebaseManager through start-up, failure and recovery against local services whose
 * answers are scripted. An answer has to be scripted before the frame that asks for it, so tests
 * set up the backend first, then touch Fb() to bring the manager to life and advance frames for
 * the check, the sign-in, the configuration fetch and the server time request. What happened is
 * read from the manager's flags, the services' call counters and the captured log. Those counters
 * and logs are shared state, so where they are cleared or reset decides what a later expectation
 * counts.
 */
#include <gtest/gtest.h>

#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/RemoteConfig/RemoteConfigData.h"
#include "Scripts/TimerManager.h"
#include "engine/Debug.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"

using services::CloudBackend;
using services::DependencyStatus;
using services::LocalBackendAuth;
using services::LocalRemoteConfigService;

namespace {

class FirebaseManagerTest : public SavedDataTest {
protected:
    static FirebaseManager& Fb() { return FirebaseManager::Instance(); }
    static services::LocalAnalytics& Analytics() { return CloudBackend::LocalAnalyticsClient(); }
    static LocalRemoteConfigService& Rc() { return services::RemoteConfigService::Local(); }
    // Signs a user in and forgets everything else, as a previous launch would leave it.
    static void PreviousLaunchSignedIn() {
        // The queue is drained by hand instead of stepping frames, so the sign-in can be answered
        // before any manager exists.
        auto t = CloudBackend::LocalAuth().SignInAnonymouslyAsync();
        for (int i = 0; i < 3; ++i) engine::MainThreadQueue::Drain();
        ASSERT_TRUE(t.IsCompletedSuccessfully());
        // Clears the sign-in count but leaves the user signed in; the start-up test relies on
        // both, expecting a ready user with zero sign-ins.
        CloudBackend::LocalAuth().Reset();
    }
    static void LogNamed(const std::string& name) { Fb().LogEvent({name, {}}); }
    // Enough frames for every answer of a start-up chain to arrive (each hop takes a frame).
    static void Settle() { Step(15); }
};

}  // namespace

TEST_F(FirebaseManagerTest, FailedDependencyCheckStartsNothingHoldsEventsAndIsRetried) {
    // Scripts one answer only: the first check fails and the retry gets the default answer, which
    // lets start-up go through.
    CloudBackend::LocalApp().ScriptNext({DependencyStatus::UnavailableMissing, 1, false});
    Fb();
    // The sync flag alone must not release events; they stay queued until the manager is
    // initialised too.
    Fb().SetIsSyncWithAdjust(true);
    // One event is logged before the check runs and one after it failed, so both moments are
    // covered and the later expectation can prove that the queue keeps its order.
    LogNamed("first");
    Step(5);
    LogNamed("second");
    EXPECT_FALSE(Fb().IsInitialized());
    EXPECT_TRUE(engine::Debug::CapturedContains("Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_EQ(CloudBackend::LocalAuth().SignInCount(), 0);
    EXPECT_EQ(Rc().FetchCount(), 0);
    EXPECT_EQ(Rc().SetDefaultsCount(), 0);
    EXPECT_EQ(CloudBackend::LocalFunctions().CallCount("getServerTime"), 0);
    EXPECT_FALSE(TimerManager::Instance().IsSynced());
    EXPECT_TRUE(Analytics().EventNames().empty());
    EXPECT_EQ(CloudBackend::LocalApp().CheckCount(), 1);

    // The first retry is due after 30 s: 29 s must still show one check, and 1.5 s more crosses
    // the limit and shows the second.
    engine::Runtime::Advance(29.0, 0.5);
    EXPECT_EQ(CloudBackend::LocalApp().CheckCount(), 1);
    engine::Runtime::Advance(1.5, 0.5);
    EXPECT_EQ(CloudBackend::LocalApp().CheckCount(), 2);
    Step(2);
    ASSERT_TRUE(Fb().IsInitialized());
    EXPECT_EQ(Analytics().EventNames(), (std::vector<std::string>{"first", "second"}));
    LogNamed("third");  // now sent at once
    EXPECT_EQ(Analytics().EventNames().back(), "third");
    EXPECT_EQ(CloudBackend::LocalFunctions().CallCount("getServerTime"), 1);
}

// Re-checks only check, and come less often: 30 s, then doubling up to 10 min; the failure is
// logged once, and the recovery once.
TEST_F(FirebaseManagerTest, DependencyRechecksOnlyCheckAndBackOff) {
    auto& app = CloudBackend::LocalApp();
    // A default answer, unlike a scripted one, applies to every check, so the retries keep failing
    // until it is replaced.
    app.SetDefault({DependencyStatus::UnavailableMissing, 1, false});
    Fb();
    Step(3);
    ASSERT_EQ(app.CheckCount(), 1);
    std::vector<double> at;
    double t = 0;
    int seen = 1;
    // The expected waits add up to 30+60+120+240+480+600+600 = 2130 s, so 2200 s covers the
    // seventh retry with some margin and ends well before an eighth.
    while (t < 2200) {
        engine::Runtime::Advance(1.0, 0.5);
        t += 1.0;
        // The counter is sampled once per simulated second, so a recorded time can lag the real
        // check slightly; the 1.5 s tolerance below absorbs that.
        if (app.CheckCount() != seen) {
            seen = app.CheckCount();
            at.push_back(t);
        }
    }
    const std::vector<double> waits = {30, 60, 120, 240, 480, 600, 600};
    ASSERT_GE(at.size(), waits.size());
    double previous = 0;
    for (size_t i = 0; i < waits.size(); ++i) {
        EXPECT_NEAR(at[i] - previous, waits[i], 1.5) << "wait " << i;
        previous = at[i];
    }
    EXPECT_EQ(app.FixCount(), 1) << "only the first check may repair";
    int failures = 0;
    for (const auto& l : engine::Debug::Captured()) failures += l.message.find("Could not resolve all Firebase dependencies") != std::string::npos;
    EXPECT_EQ(failures, 1) << "one line while the status stays the same";
    EXPECT_EQ(FirebaseManager::DependencyRetryDelay(1), 30.f);
    // A large failure count must stay at the 600 s cap, whatever repeated doubling would give.
    EXPECT_EQ(FirebaseManager::DependencyRetryDelay(100), 600.f);

    app.SetDefault({DependencyStatus::Available, 1, false});
    // Just over the longest wait, so one more check is certain to fall inside it and meet the new
    // answer.
    engine::Runtime::Advance(601.0, 0.5);
    Step(2);
    EXPECT_TRUE(Fb().IsInitialized());
    EXPECT_TRUE(engine::Debug::CapturedContains("Firebase dependencies resolved"));
}

TEST_F(FirebaseManagerTest, StartUpOrderAndTheReturningUserIsReadyAtOnce) {
    PreviousLaunchSignedIn();
    Fb();
    Step(1);  // first frame: the check starts
    EXPECT_FALSE(Fb().IsInitialized());
    Step(1);  // its answer: the whole start-up runs in this step
    EXPECT_TRUE(Fb().IsInitialized());
    EXPECT_TRUE(Fb().IsAuthReady());
    EXPECT_TRUE(Fb().IsAuthFinished());
    EXPECT_FALSE(Fb().IsAuthFailed());
    EXPECT_EQ(CloudBackend::LocalAuth().SignInCount(), 0);
    EXPECT_TRUE(TimerManager::Instance().IsInSync());  // "Launch After Firebase" started
    const auto& lines = Analytics().Log().Lines();
    // Stops the test here if lines are missing, since the indexing below would read past the end.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "collection");
    EXPECT_EQ(lines[1]["name"], "purchaser");
    EXPECT_EQ(lines[1]["value"], "0");
    EXPECT_EQ(CloudBackend::LocalMessaging().PermissionRequests(), 1);
}

TEST_F(FirebaseManagerTest, SignInOutcomes) {
    struct Case {
        const char* name;
        LocalBackendAuth::Outcome outcome;
        bool ready, failed;
        const char* log;  // expected error line (prefix), or nullptr
    } cases[] = {
        {"success", LocalBackendAuth::Outcome::Succeed, true, false, nullptr},
        {"offline", LocalBackendAuth::Outcome::Fail, false, true, "Firebase Auth failed [failed]: FirebaseException: offline"},
        {"cancelled", LocalBackendAuth::Outcome::Cancel, false, true, "Firebase Auth failed [canceled]"},
        {"throws", LocalBackendAuth::Outcome::Throw, false, true, "Firebase Auth failed [exception]: FirebaseException: offline"},
    };
    for (const auto& c : cases) {
        engine::Debug::ClearCaptured();
        Fb().SetEnabled(false);  // no start-up of its own: only the sign-in under test
        // The first case leaves a user signed in; without this the later cases would not start
        // from a signed-out state.
        CloudBackend::LocalAuth().SignOut();
        CloudBackend::LocalAuth().ScriptNext({c.outcome, 2, "offline"});
        Fb().Authorize();
        // A throwing sign-in is settled inside Authorize() itself, while the other outcomes arrive
        // frames later and must not look finished yet.
        if (c.outcome != LocalBackendAuth::Outcome::Throw) {
            EXPECT_FALSE(Fb().IsAuthFinished()) << c.name;
            Step(4);
        }
        // Finished means answered, whether well or badly; ready and failed tell the two apart.
        EXPECT_TRUE(Fb().IsAuthFinished()) << c.name;
        EXPECT_EQ(Fb().IsAuthReady(), c.ready) << c.name;
        EXPECT_EQ(Fb().IsAuthFailed(), c.failed) << c.name;
        if (c.log) {
            bool found = false;
            for (const auto& l : engine::Debug::Captured())
                found = found || (l.type == engine::LogType::Error && l.message == c.log);
            EXPECT_TRUE(found) << c.name;
        }
    }
}

TEST_F(FirebaseManagerTest, FailedFetchIsFlaggedEachRetryClearsItAndSuccessFinishesAfterActivation) {
    // Only this fetch is scripted to fail. The flag still being set after settling shows that the
    // manager leaves the retry to its caller.
    Rc().ScriptNextFetch({LocalRemoteConfigService::Outcome::Fail, 1});
    Fb();
    Settle();
    ASSERT_TRUE(Fb().IsInitialized());
    EXPECT_TRUE(Fb().IsRemoteConfigFetchedFailed());
    EXPECT_FALSE(Fb().IsRemoteConfigFetchedFinished());
    EXPECT_TRUE(engine::Debug::CapturedContains("FetchComplete was unsuccessful\nLastFetchStatus: Failure"));

    Rc().ScriptNextFetch({LocalRemoteConfigService::Outcome::NeverAnswer, 1});
    Fb().FetchDataAsync();
    EXPECT_FALSE(Fb().IsRemoteConfigFetchedFailed());  // cleared at the start
    Step(10);
    EXPECT_FALSE(Fb().IsRemoteConfigFetchedFailed());  // still running: no second retry
    EXPECT_FALSE(Fb().IsRemoteConfigFetchedFinished());

    // Nothing is scripted now, so the fetch succeeds, and it does so although the previous one is
    // still unanswered.
    auto done = Fb().FetchDataAsync();
    Settle();
    EXPECT_TRUE(done.IsCompleted());
    EXPECT_FALSE(Fb().IsRemoteConfigFetchedFailed());
    EXPECT_TRUE(Fb().IsRemoteConfigFetchedFinished());
}

TEST_F(FirebaseManagerTest, FetchTaskNotFinishedCountsAsFailed) {
    // The source is never completed, so its task is still pending when handed to FetchComplete.
    engine::TaskCompletionSource<> pending;
    Fb().FetchComplete(pending.GetTask());
    EXPECT_TRUE(Fb().IsRemoteConfigFetchedFailed());
    EXPECT_TRUE(engine::Debug::CapturedContains("Retrieval hasn't finished."));
}

TEST_F(FirebaseManagerTest, FetchTaskThatFailedCountsAsFailedWhateverAnEarlierFetchLeftAsTheStatus) {
    Fb();
    Settle();
    ASSERT_TRUE(Fb().IsRemoteConfigFetchedFinished());  // the service's last status is a success now
    engine::TaskCompletionSource<> failed;
    // The task carries the failure while the service's last status still says success; the task
    // has to win.
    failed.TrySetException("offline", "FetchFailedException: offline");
    Fb().FetchComplete(failed.GetTask());
    EXPECT_TRUE(Fb().IsRemoteConfigFetchedFailed());
}

TEST_F(FirebaseManagerTest, RecordIsSavedAfterTheDefaultsAndFetchedValuesWaitForTheNextRefresh) {
    // Set before start-up, so the launch's own fetch already brings 7.5, yet the record must keep
    // showing 5.0 until it is refreshed.
    Rc().SetServerValue("LoadingMaxDuration", "7.5");
    Fb();
    Settle();
    ASSERT_TRUE(Fb().IsRemoteConfigFetchedFinished());
    // Saved once the defaults were set: what the service served then (the defaults).
    EXPECT_FLOAT_EQ(RemoteConfigData::LoadFromLocal().LoadingMaxDuration, 5.0f);
    EXPECT_FLOAT_EQ(DataManager::Instance().RemoteConfigData().LoadingMaxDuration, 5.0f);
    // The loading bar's completion refreshes and saves again with the fetched value.
    Fb().SetConfigData();
    // The copy in memory and the one on the device are checked separately, because a refresh has
    // to update both.
    EXPECT_FLOAT_EQ(DataManager::Instance().RemoteConfigData().LoadingMaxDuration, 7.5f);
    EXPECT_FLOAT_EQ(RemoteConfigData::LoadFromLocal().LoadingMaxDuration, 7.5f);
}

TEST_F(FirebaseManagerTest, ValuesActivatedInAnEarlierLaunchReachTheRecordRightAfterTheDefaults) {
    Rc().SetServerValue("LoadingMaxDuration", "6.5");
    Fb();
    Settle();
    ASSERT_TRUE(Fb().IsRemoteConfigFetchedFinished());
    // Next launch: a fresh world, the service forgets, the device keeps the activated values.
    engine::Runtime::ResetForTests();
    Rc().Reset();
    // Reads the activated values back from the device after the service has forgotten its server
    // value.
    CloudBackend::RemoteConfig().Reload();
    // With this fetch unanswered, 6.5 can only come from the values kept on the device.
    Rc().ScriptNextFetch({LocalRemoteConfigService::Outcome::NeverAnswer, 1});
    Fb();
    Settle();
    EXPECT_EQ(Rc().FetchCount(), 1);  // the fetch of this launch never answers
    EXPECT_FLOAT_EQ(DataManager::Instance().RemoteConfigData().LoadingMaxDuration, 6.5f);
}

TEST_F(FirebaseManagerTest, SyncBeforeInitialisedReleasesTheQueueBeforeTheServerTimeRequest) {
    Fb().SetIsSyncWithAdjust(true);
    LogNamed("held");
    EXPECT_TRUE(Analytics().EventNames().empty());
    Fb();
    // One frame starts the dependency check and the next delivers its answer, which runs the
    // start-up.
    Step(2);
    ASSERT_TRUE(Fb().IsInitialized());
    EXPECT_EQ(Analytics().EventNames(), std::vector<std::string>{"held"});
    EXPECT_TRUE(TimerManager::Instance().IsInSync());
}

TEST_F(FirebaseManagerTest, DestroyedManagerUnsubscribesMessaging) {
    Fb();
    Step(2);
    // Held by reference so that the checks after the destruction need not go through Fb() again.
    auto& messaging = CloudBackend::LocalMessaging();
    EXPECT_EQ(messaging.TokenReceived.Count(), 1u);
    engine::Destroy(Fb().gameObject());
    // Destroy takes effect with the frame, so the subscriptions are counted after a step.
    Step(1);
    EXPECT_EQ(messaging.TokenReceived.Count(), 0u);
    EXPECT_EQ(messaging.MessageReceived.Count(), 0u);
}

TEST_F(FirebaseManagerTest, ResumeBeforeTheBackendStartedAsksNothing) {
    // Delays the check's answer far beyond the two frames stepped below, so the pause and resume
    // happen while the backend has not started.
    CloudBackend::LocalApp().ScriptNext({DependencyStatus::Available, 50, false});
    Fb();
    TimerManager::Instance();
    Step(2);
    engine::Runtime::SetPaused(true);
    engine::Runtime::SetPaused(false);
    EXPECT_FALSE(TimerManager::Instance().IsSynced());
    EXPECT_FALSE(engine::Debug::CapturedContains("Firebase is not loaded successfully."));
    // Long enough for the delayed answer to arrive and start-up to run; a count of two would mean
    // the early resume had sent a request as well.
    Step(60);
    EXPECT_EQ(CloudBackend::LocalFunctions().CallCount("getServerTime"), 1);  // the launch's own
}
