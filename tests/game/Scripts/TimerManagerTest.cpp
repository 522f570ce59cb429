/*
 * Drives the trusted clock through synchronisations with a scripted local backend and checks its
 * state flags, its correction and its callbacks. The fixture replaces the device clock and the
 * server clock, so the difference between them is known exactly. A test usually scripts the next
 * backend answer, starts a synchronisation, steps a few frames and then reads the flags, the
 * subscribers' counters or the captured log. The script must be queued before the start, because
 * an unscripted call is answered from the server clock. The last test covers plain day arithmetic
 * and needs no fixture.
 */
#include <gtest/gtest.h>

#include "Scripts/CustomDateTime.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "services/CloudBackend.h"
#include "services/ObscuredPrefs.h"
#include "support/SavedDataFixture.h"

using engine::DateTime;
using engine::TimeSpan;
using services::LocalCloudFunctions;

namespace {
class TimerManagerTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        // With local time two hours from UTC, mixing up the two kinds would show as a two-hour
        // error instead of passing unnoticed.
        engine::Clock::SetFixedUtcOffset(TimeSpan::FromHours(2));
        engine::Clock::SetManual(DateTime(2025, 3, 1, 10, 0, 0, 0, engine::DateTimeKind::Utc));
        // The server runs one minute ahead of the device.
        services::CloudBackend::ServerClock() = [] {
            // The clock is read at each call, so the server stays one minute ahead after a test
            // moves the device clock with Advance.
            return engine::Clock::UtcNow().ToUnixTimeMilliseconds() + 60'000;
        };
        // Hold the backend's own start-up back: tests start synchronisations themselves.
        auto& fb = FirebaseManager::Instance();
        fb.SetEnabled(false);
        // Without this flag a start fails at once and no request reaches the backend;
        // BackendNotInitialisedFailsInsideTheStartCall clears it for that purpose.
        fb.SetIsInitialized(true);
    }
    static LocalCloudFunctions& Backend() { return services::CloudBackend::LocalFunctions(); }
    // Measures everything added to device time: the server correction and the debug offset
    // together. With a server one minute ahead and a 3600 s offset it gives about 1 h 1 min.
    static TimeSpan Correction() { return TimerManager::Instance().CurrentTime() - DateTime::Now(); }
    // The correction is measured when the answer is handled, a frame after the server read its
    // clock; allow for that travel time.
    static void ExpectCorrection(TimeSpan expected) {
        // Duration drops the sign, so a correction up to 100 ms too large or too small is
        // accepted.
        EXPECT_LE((Correction() - expected).Duration(), TimeSpan::FromMilliseconds(100))
            << Correction().ToString() << " vs " << expected.ToString();
    }
    // The combinations in use are: nothing started (false, false, false), in flight (true, true,
    // and the result of the previous synchronisation), succeeded (true, false, true) and failed
    // (true, false, false).
    static void Flags(bool synced, bool inSync, bool success) {
        auto& t = TimerManager::Instance();
        EXPECT_EQ(t.IsSynced(), synced);
        EXPECT_EQ(t.IsInSync(), inSync);
        EXPECT_EQ(t.IsSyncSuccess(), success);
    }
};
}  // namespace

TEST_F(TimerManagerTest, BeforeAnySyncTrustedTimeIsDeviceLocalNowPlusDebugOffset) {
    auto& timer = TimerManager::Instance();
    EXPECT_EQ(timer.CurrentTime(), DateTime::Now());
    EXPECT_EQ(timer.CurrentTime().Kind(), engine::DateTimeKind::Local);
    DataManager::Instance().SetTimeOffset(TimeSpan::FromSeconds(3600));
    // No synchronisation has run, so the whole difference is the debug offset.
    ExpectCorrection(TimeSpan::FromHours(1));
    EXPECT_EQ(timer.CurrentDay(), timer.CurrentTime().Date());
}

// Walks one manager through never synced, in flight, succeeded, in flight again, failed and
// succeeded again. The debug offset stays at one hour throughout, so each change in the measured
// difference comes from the server correction alone.
TEST_F(TimerManagerTest, SyncStateTableAndCorrection) {
    auto& timer = TimerManager::Instance();
    DataManager::Instance().SetTimeOffset(TimeSpan::FromSeconds(3600));
    Flags(false, false, false);  // never

    timer.StartSyncWithServer("Launch After Firebase");
    Flags(true, true, false);  // in flight, no correction
    ExpectCorrection(TimeSpan::FromHours(1));
    Step(2);
    Flags(true, false, true);  // succeeded
    ExpectCorrection(TimeSpan::FromHours(1) + TimeSpan::FromMinutes(1));

    Backend().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Fail, 2, "UNAVAILABLE", {}});
    timer.StartSyncWithServer("Pause Resume");
    Flags(true, true, true);  // in flight, the old correction kept
    ExpectCorrection(TimeSpan::FromHours(1) + TimeSpan::FromMinutes(1));
    Step(3);
    Flags(true, false, false);  // failed: correction dropped, debug offset stays
    ExpectCorrection(TimeSpan::FromHours(1));

    // The server is now 30 s behind, so the correction is negative: 1 h minus 30 s leaves 59 min
    // 30 s. It also shows that a synchronisation after a failure starts from a clean correction.
    services::CloudBackend::ServerClock() = [] { return engine::Clock::UtcNow().ToUnixTimeMilliseconds() - 30'000; };
    timer.StartSyncWithServer("Network Retry");
    Step(2);
    Flags(true, false, true);
    ExpectCorrection(TimeSpan::FromHours(1) - TimeSpan::FromSeconds(30));
}

TEST_F(TimerManagerTest, TwoStartsInOneFrameMakeOneRequestAndServeBothSubscribers) {
    auto& timer = TimerManager::Instance();
    int a = 0, b = 0;
    int ka = 0, kb = 0;
    // The address of a local variable serves as the subscription's key; the same key is what
    // Remove takes in the tick test.
    timer.DelegateOnSyncSuccess.Add(&ka, [&] { ++a; });
    timer.StartSyncWithServer("one");
    timer.DelegateOnSyncSuccess.Add(&kb, [&] { ++b; });
    // The request from the first start is still in flight, so this start joins it. The second
    // subscriber, added between the two starts, is served by that same answer.
    timer.StartSyncWithServer("two");
    Step(3);
    EXPECT_EQ(Backend().CallCount("getServerTime"), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // This synchronisation makes a new request, but the subscriber was dropped after its first
    // call, so the count stays at 1.
    timer.StartSyncWithServer("three");
    Step(3);
    EXPECT_EQ(a, 1);  // one-shot
}

TEST_F(TimerManagerTest, OneShotSurvivesFailureErrorSubscribersStay) {
    auto& timer = TimerManager::Instance();
    int success = 0, errors = 0, k1 = 0, k2 = 0;
    timer.DelegateOnSyncSuccess.Add(&k1, [&] { ++success; });
    timer.DelegateOnSyncError.Add(&k2, [&] { ++errors; });
    // Scripted answers are used up in order, one for each call: "a" fails, "b" is cancelled, and
    // "c" finds no script left and gets the normal server time.
    Backend().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Fail, 1, "INTERNAL", {}});
    Backend().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Cancel, 1, "", {}});
    timer.StartSyncWithServer("a");
    Step(3);
    timer.StartSyncWithServer("b");
    Step(3);
    // A cancelled call counts as an error just as a failed one does, and the error subscriber is
    // still there for the second. The success subscriber has not been used up by either.
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(success, 0);
    timer.StartSyncWithServer("c");
    Step(3);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(errors, 2);
}

TEST_F(TimerManagerTest, SubscriberAddedDuringSuccessWaitsForNextAndThrowingOneDoesNotStopOthers) {
    auto& timer = TimerManager::Instance();
    int late = 0, after = 0, k1 = 0, k2 = 0, k3 = 0;
    // This subscriber does two awkward things in the middle of the round: it changes the list
    // being called and then throws. The new entry must wait for the next success, and the
    // exception must not leave the synchronisation.
    timer.DelegateOnSyncSuccess.Add(&k1, [&] {
        timer.DelegateOnSyncSuccess.Add(&k2, [&] { ++late; });
        throw std::runtime_error("subscriber failed");
    });
    // Registered after the throwing subscriber, so it is reached only if the round goes on past
    // the exception.
    timer.DelegateOnSyncSuccess.Add(&k3, [&] { ++after; });
    timer.StartSyncWithServer("a");
    Step(3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(late, 0);
    timer.StartSyncWithServer("b");
    Step(3);
    EXPECT_EQ(late, 1);
}

TEST_F(TimerManagerTest, BackendNotInitialisedFailsInsideTheStartCall) {
    FirebaseManager::Instance().SetIsInitialized(false);
    auto& timer = TimerManager::Instance();
    int errors = 0, k = 0;
    timer.DelegateOnSyncError.Add(&k, [&] { ++errors; });
    timer.StartSyncWithServer("Launch After Firebase");
    // There is no Step before this check: the failure and the error callback have both happened by
    // the time StartSyncWithServer returns.
    Flags(true, false, false);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(engine::Debug::CapturedContains("Firebase is not loaded successfully."));
}

TEST_F(TimerManagerTest, TimeOutCountsScaledTimeOnly) {
    auto& timer = TimerManager::Instance();
    std::string error;
    Backend().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::NeverAnswer, 0, "", {}});
    timer.StartSyncWithServer("a");
    engine::Time::SetTimeScale(0);
    // Ten seconds of frames at time scale 0 add nothing to the elapsed time, so the call is still
    // waiting although the limit is about 3 s.
    Step(500, 0.02);
    EXPECT_TRUE(timer.IsInSync());
    engine::Time::SetTimeScale(1);
    // 145 steps of 0.02 s make 2.9 s, just short of the time-out; the ten steps that follow bring
    // it to 3.1 s, just past it.
    Step(145, 0.02);
    EXPECT_TRUE(timer.IsInSync());
    Step(10, 0.02);  // float accumulation may need a frame more or less than 150
    Flags(true, false, false);
    EXPECT_TRUE(engine::Debug::CapturedContains("Error calling GetServerTime: TimeOut"));
}

TEST_F(TimerManagerTest, UnusableServerTimeIsInvalidDataNeverAStuckSync) {
    // Each answer arrives as a successful call but holds no usable time: the key is missing, the
    // text is not a whole number, the type is wrong, the value is out of the date range, or the
    // answer is not an object at all.
    const nlohmann::json answers[] = {
        nlohmann::json{{"other", 1}},
        nlohmann::json{{"serverTime", "soon"}},
        nlohmann::json{{"serverTime", ""}},
        nlohmann::json{{"serverTime", "+-1700000000000"}},
        nlohmann::json{{"serverTime", "-+1700000000000"}},
        nlohmann::json{{"serverTime", "1700000000000ms"}},
        nlohmann::json{{"serverTime", "1.7e12"}},
        nlohmann::json{{"serverTime", nullptr}},
        nlohmann::json{{"serverTime", 9.9e30}},
        nlohmann::json{{"serverTime", 400'000'000'000'000LL}},  // past the year 9999
        nlohmann::json{{"serverTime", -70'000'000'000'000LL}},  // before the year 1
        nlohmann::json::array({1, 2}),
    };
    auto& timer = TimerManager::Instance();
    for (const auto& answer : answers) {
        // Emptied for each row, so the message looked for below must come from this answer and not
        // from an earlier one.
        engine::Debug::ClearCaptured();
        Backend().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Answer, 1, "", answer});
        timer.StartSyncWithServer("x");
        Step(3);
        // The synchronisation must end even though the answer is useless; if it stayed in flight,
        // later starts would join it and no new request would be made.
        EXPECT_FALSE(timer.IsInSync()) << answer.dump();
        EXPECT_FALSE(timer.IsSyncSuccess()) << answer.dump();
        EXPECT_TRUE(engine::Debug::CapturedContains("GetServerTime returned null or invalid data")) << answer.dump();
    }
    // A floating-point or text number is converted.
    for (const nlohmann::json& time : {nlohmann::json(1.7e12), nlohmann::json(" +1700000000000\n")}) {
        // Blanks around the number and one leading plus sign are accepted, while the doubled signs
        // and trailing letters in the list above are not.
        Backend().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Answer, 1, "", {{"serverTime", time}}});
        timer.StartSyncWithServer("y");
        Step(3);
        EXPECT_TRUE(timer.IsSyncSuccess()) << time.dump();
    }
}

// Runs the call's coroutine directly, without StartSyncWithServer, so that each row can choose its
// own time-out and see the exact error text handed to the callback. That text and the logged line
// differ, so both are checked.
TEST_F(TimerManagerTest, ServerTimeCallEndsWithExactlyOneActionAndItsText) {
    struct Case {
        const char* name;
        bool initialised;
        LocalCloudFunctions::Script script;
        float timeout;
        const char* expectedError;  // nullptr: success
        const char* expectedLog;    // the whole error line
    } cases[] = {
        {"not loaded", false, {}, 3.f, "Firebase not loaded",
         "Error calling GetServerTime: Firebase is not loaded successfully."},
        {"failed", true, {LocalCloudFunctions::Outcome::Fail, 1, "UNAVAILABLE", {}}, 3.f, "UNAVAILABLE",
         "Error calling GetServerTime: FunctionsException: UNAVAILABLE"},
        {"cancelled", true, {LocalCloudFunctions::Outcome::Cancel, 1, "", {}}, 3.f, "Unknown Error",
         "Error calling GetServerTime: "},
        {"no answer", true, {LocalCloudFunctions::Outcome::NeverAnswer, 0, "", {}}, 0.1f, "TimeOut",
         "Error calling GetServerTime: TimeOut"},
        {"malformed", true, {LocalCloudFunctions::Outcome::Malformed, 1, "", {}}, 3.f, "Invalid data",
         "GetServerTime returned null or invalid data"},
        // The second step takes elapsed past the time-out; the answer lands after it, before the next
        // step, which then sees a completed call: completed wins over the time-out.
        {"late answer", true, {LocalCloudFunctions::Outcome::Answer, 1, "", {{"serverTime", 1234}}}, 0.03f, nullptr,
         nullptr},
    };
    auto& timer = TimerManager::Instance();
    Step(1);  // a frame time for the first step to add
    for (const auto& c : cases) {
        engine::Debug::ClearCaptured();
        FirebaseManager::Instance().SetIsInitialized(c.initialised);
        // Scripts wait in a queue, so one added for a call that is never made would be handed to
        // the next row instead.
        if (c.initialised) Backend().ScriptNext("getServerTime", c.script);  // no call is made otherwise
        int successes = 0, errors = 0;
        int64_t received = 0;
        std::string error;
        // The callbacks count their calls instead of setting a flag, so a second call, or one of
        // each kind, would show up.
        timer.StartCoroutine(FirebaseManager::Instance().CallGetServerTimeCoroutine(
            c.timeout, [&](int64_t ts) { ++successes, received = ts; }, [&](const std::string& e) { ++errors, error = e; }));
        // Ten default steps of 0.02 s make 0.2 s, enough to pass the 0.1 s time-out of the "no
        // answer" row but far below the 3 s of the others.
        Step(10);
        if (c.expectedError) {
            EXPECT_EQ(successes, 0) << c.name;
            EXPECT_EQ(errors, 1) << c.name;
            EXPECT_EQ(error, c.expectedError) << c.name;
            bool logged = false;
            // The whole message must match and be logged as an error; a line that merely contains
            // the text does not count.
            for (const auto& line : engine::Debug::Captured())
                logged = logged || (line.type == engine::LogType::Error && line.message == c.expectedLog);
            EXPECT_TRUE(logged) << c.name;
        } else {
            EXPECT_EQ(errors, 0) << c.name << ": " << error;
            EXPECT_EQ(successes, 1) << c.name;
            EXPECT_EQ(received, 1234) << c.name;
        }
    }
}

TEST_F(TimerManagerTest, TickEvery200MsOfScaledTimeFromTheFirstFrame) {
    auto& timer = TimerManager::Instance();
    int ticks = 0, k = 0;
    timer.On200MsTimerAction.Add(&k, [&] { ++ticks; });
    Step(1, 0.02);  // first frame: the tick starts
    // Nine steps after the first frame make 0.18 s, so there is no tick yet; the next step reaches
    // 0.2 s and brings the first.
    Step(9, 0.02);
    EXPECT_EQ(ticks, 0);
    Step(1, 0.02);
    EXPECT_EQ(ticks, 1);
    engine::Time::SetTimeScale(0);
    Step(100, 0.02);
    EXPECT_EQ(ticks, 1);
    engine::Time::SetTimeScale(1);
    // Forty steps make 0.8 s, which is four more ticks on top of the first. The 2 s spent at time
    // scale 0 have added none.
    Step(40, 0.02);
    EXPECT_EQ(ticks, 5);
    timer.On200MsTimerAction.Remove(&k);
    // 0.4 s would bring two more ticks if the removed subscriber were still called.
    Step(20, 0.02);
    EXPECT_EQ(ticks, 5);
}

TEST_F(TimerManagerTest, FirstOpenRecordedAtFirstSuccessOnly) {
    auto& timer = TimerManager::Instance();
    auto& data = DataManager::Instance();
    Step(1);  // first frame arms the recorder
    // A failed synchronisation must leave the first-open time at MinValue, which stands for not
    // recorded, and the recorder must stay armed for the next success.
    Backend().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Fail, 1, "x", {}});
    timer.StartSyncWithServer("Launch After Firebase");
    Step(3);
    EXPECT_EQ(data.FirstOpenTime(), DateTime::MinValue());
    timer.StartSyncWithServer("Network Retry");
    Step(3);
    ASSERT_NE(data.FirstOpenTime(), DateTime::MinValue());
    EXPECT_TRUE(data.IsAdventureThemeSwapEnable());
    // Stored as text to the second: equal to trusted now at that moment.
    EXPECT_LE((data.FirstOpenTime() - timer.CurrentTime()).Duration(), TimeSpan::FromSeconds(1));
    DateTime first = data.FirstOpenTime();
    // Moving the clock a whole day makes a second recording visible, as it would store a clearly
    // different time.
    engine::Clock::Advance(TimeSpan::FromDays(1));
    timer.StartSyncWithServer("again");
    Step(3);
    EXPECT_EQ(data.FirstOpenTime(), first);
    // A later launch arms the recorder again; the stored first-open time stays.
    engine::Destroy(timer.gameObject());
    Step(1);
    // The old manager has been destroyed, so Instance provides a new one, as a fresh launch would;
    // the step after it is the first frame that arms the recorder.
    TimerManager& next = TimerManager::Instance();
    Step(1);
    engine::Clock::Advance(TimeSpan::FromDays(1));
    next.StartSyncWithServer("Launch After Firebase");
    Step(3);
    // Without a successful synchronisation the unchanged first-open time would prove nothing.
    ASSERT_TRUE(next.IsSyncSuccess());
    EXPECT_EQ(data.FirstOpenTime(), first);
}

TEST_F(TimerManagerTest, ResumeFromPauseResynchronises) {
    auto& timer = TimerManager::Instance();
    Step(1);
    engine::Runtime::SetPaused(true);
    // Pausing clears the synced flag and resuming starts a new synchronisation; both happen inside
    // SetPaused, with no frame in between.
    EXPECT_FALSE(timer.IsSynced());
    engine::Runtime::SetPaused(false);
    EXPECT_TRUE(timer.IsInSync());
}

TEST(CustomDateTimeTest, DayArithmeticAndComparisons) {
    DateTime lastSecond(2024, 12, 31, 23, 59, 59);
    EXPECT_EQ(CustomDateTime::NextDayOf(lastSecond), DateTime(2025, 1, 1));
    DateTime a(2024, 5, 1, 8, 0, 0), b(2024, 5, 1, 23, 0, 0), c(2024, 5, 2, 0, 0, 0);
    // The difference has no sign: swapping the arguments gives the same span.
    EXPECT_EQ(CustomDateTime::GetSubTimeSpan(a, b), CustomDateTime::GetSubTimeSpan(b, a));
    // The day checks compare dates and ignore the time of day. a (08:00) and b (23:00) share a
    // date, so the day has arrived but is not over, whereas c is only one hour after b and already
    // a day later.
    EXPECT_FALSE(CustomDateTime::IsDayOver(b, a));
    EXPECT_TRUE(CustomDateTime::IsDayArrive(a, b));
    EXPECT_TRUE(CustomDateTime::IsDayOver(c, b));
    // For equal moments "arrive" is true and "over" is false: the first includes the limit, the
    // second does not.
    EXPECT_TRUE(CustomDateTime::IsTimeArrive(a, a));
    EXPECT_FALSE(CustomDateTime::IsTimeOver(a, a));
    // Kinds are ignored.
    EXPECT_TRUE(CustomDateTime::IsTimeArrive(DateTime::SpecifyKind(a, engine::DateTimeKind::Utc), a));
    // The last date has no next day, so the result stays at midnight of that same day instead of
    // overflowing.
    EXPECT_EQ(CustomDateTime::NextDayOf(DateTime::MaxValue()), DateTime::MaxValue().Date());
}
