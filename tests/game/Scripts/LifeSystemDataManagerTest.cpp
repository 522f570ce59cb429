// Lives against a trusted clock set by hand: the device clock is manual in UTC and every
// synchronisation is answered with the device's own time, so trusted time is the device time.
#include <gtest/gtest.h>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/LifeSystemDataManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Clock.h"
#include "support/AnalyticsFixture.h"

using engine::DateTime;
using engine::TimeSpan;
using Lives = LifeSystemDataManager;

namespace {

// On this one fixed day, and with the zero offset set in SetUp, At and Local given the same
// numbers name the same moment; clock readings are written with At, stored due times with Local.
DateTime At(int h, int m, int s = 0) { return DateTime(2026, 6, 1, h, m, s, engine::DateTimeKind::Utc); }
DateTime Local(int h, int m, int s = 0) { return DateTime(2026, 6, 1, h, m, s, engine::DateTimeKind::Local); }

// A typical test puts a count and a due time into the data store with Hold, moves the clock with
// Now, calls the static lives methods and reads the result back with Num and Due.
class LifeSystemDataManagerTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        engine::Clock::SetFixedUtcOffset(TimeSpan::FromHours(0));
        engine::Clock::SetManual(At(12, 0));
        Lives::Instance();
        Synced();
    }
    static void Synced() { TimerManager::Instance().OnSyncSuccess(TimerManager::LocalTimeToUnixTimeMilliseconds()); }
    static void SyncFailed() { TimerManager::Instance().OnSyncError("UNAVAILABLE"); }
    static void Now(int h, int m, int s = 0) { engine::Clock::SetManual(At(h, m, s)); }
    // Writes the store directly, past the rules of spending and claiming, so counts outside 0 to 5
    // can be set up too.
    static void Hold(int lives, DateTime due) {
        DataManager::Instance().SetLiveHeartNum(lives);
        DataManager::Instance().SetLiveHeartNextFreeTime(due);
    }
    static int Num() { return DataManager::Instance().LiveHeartNum(); }
    static DateTime Due() { return DataManager::Instance().LiveHeartNextFreeTime(); }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : EventNames()) n += e == name;
        return n;
    }
};

}  // namespace

TEST_F(LifeSystemDataManagerTest, RegisteringLinksTheClaimToTheDataStoresTick) {
    ASSERT_TRUE(DataManager::FreeLiveHeartsClaimer);
    // Three due times have passed by 12:00 (11:00, 11:30, 12:00), but only one life is missing, so
    // the count stops at 5.
    Hold(4, Local(11, 0));
    DataManager::FreeLiveHeartsClaimer();
    EXPECT_EQ(Num(), 5);
}

TEST_F(LifeSystemDataManagerTest, SpendingAFullSetStartsTheClockAndTheLabelCountsDown) {
    Hold(5, Local(1, 0));  // stale while full
    EXPECT_EQ(Lives::LiveHeartNextFreeTimeStr(), "Full");
    Lives::ConsumeLiveHearts();
    EXPECT_EQ(Num(), 4);
    // The wait is 30 minutes from the spending at 12:00. Had the stale 01:00 been kept, the life
    // just spent would have been due back at once.
    EXPECT_EQ(Due(), Local(12, 30));
    Now(12, 20);
    EXPECT_EQ(Lives::LiveHeartNextFreeTimeStr(), "10:00");
    Now(12, 29, 59);
    Lives::ClaimFreeLiveHearts();
    EXPECT_EQ(Num(), 4) << "one second early";
    EXPECT_EQ(Lives::LiveHeartNextFreeTimeStr(), "00:01");
    Now(12, 30);
    EXPECT_EQ(Lives::LiveHeartNextFreeTimeStr(), "00:00");
    Now(12, 30, 1);
    EXPECT_EQ(Lives::LiveHeartNextFreeTimeStr(), "00:00") << "a due time passed reads 00:00 until the claim";
    Lives::ClaimFreeLiveHearts();
    EXPECT_EQ(Num(), 5);
    EXPECT_EQ(Lives::LiveHeartNextFreeTimeStr(), "Full");
}

TEST_F(LifeSystemDataManagerTest, SpendingBelowFullKeepsTheDueTime) {
    Hold(3, Local(12, 10));
    Lives::ConsumeLiveHearts();
    EXPECT_EQ(Num(), 2);
    EXPECT_EQ(Due(), Local(12, 10));
}

// Every life granted moves the due time on by 30 minutes from the old due time, not from now. With
// 3 lives due at 12:30 and the clock at 13:05, 12:30 and 13:00 have passed: 5 lives, next due
// 13:30.
TEST_F(LifeSystemDataManagerTest, ClaimTable) {
    struct Case {
        const char* what;
        int lives;
        DateTime due;
        DateTime now;
        int livesAfter;
        // Granting stops at five, so the due time can end up in the past: from 08:00 with no lives
        // it moves 5 x 30 minutes to 10:30 although the clock reads 20:00.
        DateTime dueAfter;
    } cases[] = {
        {"nothing due", 3, Local(12, 30), At(12, 29), 3, Local(12, 30)},
        {"exactly due", 3, Local(12, 30), At(12, 30), 4, Local(13, 0)},
        {"long absence: every due life, phase kept", 3, Local(12, 30), At(13, 5), 5, Local(13, 30)},
        {"hours away: capped at five", 0, Local(8, 0), At(20, 0), 5, Local(10, 30)},
        {"fresh install: due never set", 0, DateTime::MinValue(), At(12, 0), 5,
         DateTime::MinValue() + TimeSpan::FromMinutes(150)},
        {"clock moved back: nothing", 2, Local(12, 30), At(9, 0), 2, Local(12, 30)},
        {"already full: due left stale", 5, Local(1, 0), At(12, 0), 5, Local(1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hold(c.lives, c.due);
        engine::Clock::SetManual(c.now);
        Synced();
        Lives::ClaimFreeLiveHearts();
        EXPECT_EQ(Num(), c.livesAfter);
        EXPECT_EQ(Due(), c.dueAfter);
    }
}

TEST_F(LifeSystemDataManagerTest, NoClaimWithoutTrustedTimeThenTheDueLivesArrive) {
    Hold(2, Local(12, 30));
    Now(12, 40);
    SyncFailed();
    Lives::ClaimFreeLiveHearts();
    EXPECT_EQ(Num(), 2);
    EXPECT_EQ(Lives::LiveHeartNextFreeTimeStr(), "Asyncing");
    // Spending below full leaves the due time at 12:30, which is why a life is still waiting when
    // the claim works again further down.
    Lives::ConsumeLiveHearts();
    EXPECT_EQ(Num(), 1) << "spending works without trusted time";

    TimerManager::Instance().StartSyncWithServer("Network Retry");
    ASSERT_TRUE(TimerManager::Instance().IsInSync());
    Lives::ClaimFreeLiveHearts();
    EXPECT_EQ(Num(), 1) << "nothing while a synchronisation runs";
    EXPECT_EQ(Lives::LiveHeartNextFreeTimeStr(), "Asyncing");

    Synced();
    Lives::ClaimFreeLiveHearts();
    EXPECT_EQ(Num(), 2);
    EXPECT_EQ(Due(), Local(13, 0));
    EXPECT_EQ(Lives::LiveHeartNextFreeTimeStr(), "20:00");

    // A new synchronisation after a success keeps the correction, yet nothing is granted until it ends.
    Now(13, 0);
    TimerManager::Instance().StartSyncWithServer("Pause Resume");
    ASSERT_TRUE(TimerManager::Instance().IsInSync());
    // The success flag stays up during a repeated synchronisation, so a claim that looked at this
    // flag alone would grant the 13:00 life too early.
    ASSERT_TRUE(TimerManager::Instance().IsSyncSuccess());
    Lives::ClaimFreeLiveHearts();
    EXPECT_EQ(Num(), 2);
    EXPECT_EQ(Lives::LiveHeartNextFreeTimeStr(), "Asyncing");
    Synced();
    Lives::ClaimFreeLiveHearts();
    EXPECT_EQ(Num(), 3);
}

// The event belongs to the step from one life to none; a press at zero must neither log it again
// nor touch the due time.
TEST_F(LifeSystemDataManagerTest, LastLifeLogsOnceAndSpendingAtZeroChangesNothing) {
    Hold(2, Local(12, 30));
    Lives::ConsumeLiveHearts();
    EXPECT_EQ(Count("no_more_lives"), 0) << "one life is left";
    Lives::ConsumeLiveHearts();
    EXPECT_EQ(Num(), 0);
    Lives::ConsumeLiveHearts();
    EXPECT_EQ(Num(), 0);
    EXPECT_EQ(Due(), Local(12, 30));
    EXPECT_EQ(Count("no_more_lives"), 1);
}

TEST_F(LifeSystemDataManagerTest, DamagedCountsAreReadWithinBounds) {
    Hold(-3, Local(12, 30));
    Lives::ConsumeLiveHearts();
    EXPECT_EQ(Num(), -3) << "nothing spent below zero";
    Now(12, 30);
    Lives::ClaimFreeLiveHearts();
    // A negative count is taken as zero before the due life is added: 0 + 1, not -3 + 1.
    EXPECT_EQ(Num(), 1);
    Hold(9, Local(12, 0));
    EXPECT_TRUE(Lives::IsLiveHeartArriveMax());
    // Nine is taken as five, so one spending leaves 4, and adding 7 stops at 5.
    Lives::ConsumeLiveHearts();
    EXPECT_EQ(Num(), 4);
    Lives::AddLiveHearts(7);
    EXPECT_EQ(Num(), 5);
}

TEST_F(LifeSystemDataManagerTest, TitleByMode) {
    DataManager& data = DataManager::Instance();
    data.SetChallengeLevel(8);
    data.GameMode = MapManager::GameMode::CHALLENGE;
    EXPECT_EQ(Lives::GetTitleText(), "Challenge 8");
    data.SetClassicLevel(37);
    data.GameMode = MapManager::GameMode::CLASSIC;
    EXPECT_EQ(Lives::GetTitleText(), "Classic 37");
    data.GameMode = MapManager::GameMode::GUIDE;
    // rfind with start position 0 can match only at the beginning, so this checks the prefix and
    // leaves the number open.
    EXPECT_EQ(Lives::GetTitleText().rfind("Guide ", 0), 0u);
    data.GameMode = static_cast<MapManager::GameMode>(7);
    EXPECT_EQ(Lives::GetTitleText().rfind("Level ", 0), 0u);
    data.GameMode = MapManager::GameMode::ADVENTURE;
    data.SetAdventureEvent(2);
    data.SetAdventureStage(1);
    EXPECT_EQ(Lives::GetTitleText(), "Adventure 2-1-" + std::to_string(AdventureDataManager::Instance().SelectAdventureLevel()));
}
