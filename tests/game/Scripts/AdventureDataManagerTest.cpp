// The adventure event model against a trusted clock driven by hand.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "Scenes/AdventureCatalogue.h"
#include "Scripts/AdjustCtrl/AdjustTokens.h"
#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePuzzlePieceCtrl.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/MapManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Assets.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "services/Attribution.h"
#include "services/CloudBackend.h"
#include "services/ObscuredPrefs.h"
#include "support/KillWhileSaving.h"
#include "support/SavedDataFixture.h"

using engine::DateTime;
using engine::TimeSpan;
using Reward = AdventureDataManager::AdventureReward;
using services::LocalCloudFunctions;

namespace {

// Stands for "not set" in saved dates: no wait for a free ticket, or no event with an end.
const DateTime kNever = DateTime::MinValue();

// Trusted time runs a few frames ahead of the still device clock and dates are saved to the whole
// second: two moments within a second are the same moment here.
#define EXPECT_SPAN(actual, expected)                                                      \
    EXPECT_LT(((actual) - (expected)).Duration(), TimeSpan::FromSeconds(1)) << (actual).ToString()
// Duration() drops the sign, so a value slightly early passes just like one slightly late.
#define EXPECT_AT(actual, expected)                                                                  \
    EXPECT_LT(((actual) - (expected)).Duration(), TimeSpan::FromSeconds(1)) << (actual).ToString() \
                                                                           << " vs " << (expected).ToString()

// Runs the model on a device clock that is set by hand, with a local server that reads the same
// clock. The catalogue is replaced by two small events, so the expected levels and rewards can be
// worked out on paper. Tests move time with Advance, then use Sync or FailNextSync to decide
// whether the model may trust it.
class AdventureModelTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        // A fixed offset keeps the results independent of the time zone of the machine.
        engine::Clock::SetFixedUtcOffset(TimeSpan::Zero());
        engine::Clock::SetManual(DateTime(2026, 5, 1, 9, 0, 0, 0, engine::DateTimeKind::Utc));
        // A successful synchronisation therefore returns the time set by hand, including any later
        // Advance.
        services::CloudBackend::ServerClock() = [] { return engine::Clock::UtcNow().ToUnixTimeMilliseconds(); };
        auto& fb = FirebaseManager::Instance();
        fb.SetEnabled(false);
        fb.SetIsInitialized(true);
        // Event 1: stages of 9 and 16 levels; event 2: 9, 16 and 25.
        AdventureDataManager& adv = Adv();
        // Each stage is a level count, a picture and its rewards; the number after the stages is
        // the classic level that unlocks the event, here 10 and 20.
        adv.adventureEventConfigList = {
            {{{9, nullptr, {Reward::FILL_ADVENTURE_TICKET}}, {16, nullptr, {Reward::BALL_THEME_UNLOCK, Reward::UNDO_UNLIMITED_30_MIN}}}, 10},
            {{{9}, {16}, {25, nullptr, {Reward::BALL_THEME_UNLOCK}}}, 20},
        };
        Step();  // first frames: the service and the clock start
        Sync();
    }
    static AdventureDataManager& Adv() { return AdventureDataManager::Instance(); }
    static DataManager& Data() { return DataManager::Instance(); }
    // Reads the trusted clock, not the device clock, because that is the one the model's dates are
    // built from.
    static DateTime Now() { return TimerManager::Instance().CurrentTime(); }
    // The answer arrives over the following frames, so they must be stepped before the clock
    // counts as trusted.
    static void Sync() {
        TimerManager::Instance().StartSyncWithServer("Test");
        Step(3);
        ASSERT_TRUE(AdventureDataManager::IsClockTrusted());
    }
    // The scripted failure serves one request only. A test that expects a second failure has to
    // script it again, as the spending test below does.
    static void FailNextSync() {
        services::CloudBackend::LocalFunctions().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Fail, 2, "UNAVAILABLE", {}});
        TimerManager::Instance().StartSyncWithServer("Test");
        Step(3);
        ASSERT_FALSE(AdventureDataManager::IsClockTrusted());
    }
    // Moves the device clock only; a Sync afterwards brings trusted time into line with it.
    static void Advance(TimeSpan by) { engine::Clock::SetManual(engine::Clock::UtcNow() + by); }
    // Starts event 1 as a successful synchronisation would.
    static void StartFirstEvent() {
        // The classic level is the one being played, so 11 means that level 10, the unlock level
        // of event 1, is completed.
        Data().SetClassicLevel(11);
        ASSERT_TRUE(Adv().TryStartNewAdventure());
        Adv().StartNewAdventure();
    }
    // Builds a puzzle piece that knows only its number within the stage, which is what the model
    // needs to work out levels and record wins.
    AdventurePuzzlePieceCtrl* Piece(int subLevel) {
        auto* go = engine::GameObject::Create("Piece" + std::to_string(subLevel));
        auto* p = go->AddComponent<AdventurePuzzlePieceCtrl>();
        p->Init(subLevel, nullptr, nullptr);
        return p;
    }
};

// Level 10 is not enough because it is still being played; 11 is. A new event gives five tickets,
// the full count, so no wait for a free one is running.
TEST_F(AdventureModelTest, AnEventStartsOnceItsUnlockLevelIsCompleted) {
    Data().SetClassicLevel(10);
    EXPECT_FALSE(Adv().TryStartNewAdventure());
    Data().SetClassicLevel(11);
    EXPECT_TRUE(Adv().TryStartNewAdventure());
    Adv().StartNewAdventure();
    EXPECT_EQ(Data().AdventureEvent(), 1);
    EXPECT_EQ(Data().AdventureStage(), 1);
    EXPECT_EQ(Data().AdventureTicketNum(), 5);
    EXPECT_EQ(Data().AdventureNextFreeTicketClaimTime(), kNever);
    EXPECT_AT(Data().AdventureEndTime(), Now() + TimeSpan::FromDays(7));
    EXPECT_TRUE(Data().IsAdventureBallTrying());
    EXPECT_TRUE(Adv().IsAdventureValid());
    EXPECT_EQ(Adv().AdventureEventLeftTimeString(), "Ends in 6d 23h");  // a moment has passed since the start
    // A running event never starts another.
    Data().SetClassicLevel(50);
    // Level 50 is far past the second unlock level of 20, yet event 1 is still running and blocks
    // it.
    EXPECT_FALSE(Adv().TryStartNewAdventure());
    EXPECT_EQ(Adv().AdventureDisableReminderStr(), "Adventure will be unlocked\r\nafter completing Level 20");
    EXPECT_EQ(Adv().AdventureAutoReminderStr(), "Complete Level 20 to\r\nget access to Adventure 2");
}

// Event 2 is the last in the list and stage -1 means it is no longer running, so there is no next
// configuration, however high the classic level.
TEST_F(AdventureModelTest, AfterTheLastEventNothingStartsAndTheTextsSaySo) {
    Data().SetAdventureEvent(2);
    Data().SetAdventureStage(-1);
    Data().SetClassicLevel(500);
    EXPECT_FALSE(Adv().TryStartNewAdventure());
    EXPECT_FALSE(Adv().IsAdventureValid());
    EXPECT_EQ(Adv().AdventureDisableReminderStr(), "You have completed all the adventures\r\nNew adventures will be coming soon.");
    EXPECT_EQ(Adv().AdventureAutoReminderStr(), "");
    EXPECT_EQ(Adv().NextConfig(), nullptr);
}

// One ticket is due at the saved time and another every 30 minutes after it. With 1 ticket and a
// time 65 minutes ago, tickets fell due 65, 35 and 5 minutes ago, which makes 4, and the next is
// 25 minutes away. Starting a fresh 30 minutes instead would lose the 5 already waited. From 3
// tickets and 120 minutes the count stops at 5 and the wait is cleared.
TEST_F(AdventureModelTest, TicketsArriveByTimeKeepingThePhaseOfTheWait) {
    struct Case {
        int count;
        double minutesAgo;
        int expected;
        double nextInMinutes;  // < 0: no wait
    } cases[] = {{1, 65, 4, 25}, {3, 120, 5, -1}, {4, 0, 5, -1}, {2, -10, 2, 10}};
    for (const Case& c : cases) {
        Data().SetAdventureTicketNum(c.count);
        Data().SetAdventureNextFreeTicketClaimTime(Now() - TimeSpan::FromMinutes(c.minutesAgo));
        Adv().ClaimTicketByTime();
        Step(3);  // the grant waits for its synchronisation
        EXPECT_EQ(Data().AdventureTicketNum(), c.expected) << c.count << " " << c.minutesAgo;
        if (c.nextInMinutes < 0) {
            EXPECT_EQ(Data().AdventureNextFreeTicketClaimTime(), kNever);
        } else {
            EXPECT_AT(Data().AdventureNextFreeTicketClaimTime(), Now() + TimeSpan::FromMinutes(c.nextInMinutes));
        }
    }
}

// The wait is a date, so it can only be set from a trusted clock. Spending itself must work at
// once, even when the clock is not trusted.
TEST_F(AdventureModelTest, SpendingFromFiveStartsTheWaitAtTheNextSynchronisation) {
    StartFirstEvent();
    FailNextSync();
    // Spending asks for a synchronisation of its own, so that one has to fail as well.
    services::CloudBackend::LocalFunctions().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Fail, 2, "UNAVAILABLE", {}});
    Adv().ConsumeTicket();
    EXPECT_EQ(Data().AdventureTicketNum(), 4);
    Step(3);  // its synchronisation fails: no wait yet, and no ticket by time
    EXPECT_EQ(Data().AdventureNextFreeTicketClaimTime(), kNever);
    Advance(TimeSpan::FromMinutes(3));
    Sync();
    const DateTime due = Data().AdventureNextFreeTicketClaimTime();
    // The 30 minutes run from the synchronisation, not from the spending three minutes earlier.
    EXPECT_AT(due, Now() + TimeSpan::FromMinutes(30));
    Adv().ConsumeTicket();  // from 4: the wait stays
    Step(3);
    EXPECT_EQ(Data().AdventureTicketNum(), 3);
    EXPECT_EQ(Data().AdventureNextFreeTicketClaimTime(), due);
    // Spending at 0 does nothing.
    Data().SetAdventureTicketNum(0);
    Adv().ConsumeTicket();
    EXPECT_EQ(Data().AdventureTicketNum(), 0);
}

// Four tickets without a wait is the state left when the spending was saved but its
// synchronisation never finished. The regular tick repairs it, so the player is not left without
// free tickets.
TEST_F(AdventureModelTest, BelowFiveWithoutAWaitTheWaitStartsOnTheTrustedTick) {
    Data().SetAdventureTicketNum(4);
    Data().SetAdventureNextFreeTicketClaimTime(kNever);
    Step(12);  // past one 200 ms tick
    EXPECT_AT(Data().AdventureNextFreeTicketClaimTime(), Now() + TimeSpan::FromMinutes(30));
}

// A claimed ticket that fills the count to 5 ends the wait. Below 5 it starts a full 30 minutes
// and discards the 12 that were left.
TEST_F(AdventureModelTest, ClaimAndBoost) {
    Data().SetAdventureTicketNum(4);
    Data().SetAdventureNextFreeTicketClaimTime(Now() + TimeSpan::FromMinutes(12));
    Adv().ClaimTicket();
    EXPECT_EQ(Data().AdventureTicketNum(), 5);
    EXPECT_EQ(Data().AdventureNextFreeTicketClaimTime(), kNever);
    Data().SetAdventureTicketNum(2);
    Data().SetAdventureNextFreeTicketClaimTime(Now() + TimeSpan::FromMinutes(12));
    Adv().ClaimTicket();
    EXPECT_EQ(Data().AdventureTicketNum(), 3);
    EXPECT_AT(Data().AdventureNextFreeTicketClaimTime(), Now() + TimeSpan::FromMinutes(30));

    Data().SetAdventureNextFreeTicketClaimTime(Now() + TimeSpan::FromMinutes(20));
    // A boost halves the time left and returns it before and after: 20 becomes 10.
    auto [before, after] = Adv().BoostLeftTime();
    EXPECT_SPAN(before, TimeSpan::FromMinutes(20));
    EXPECT_SPAN(after, TimeSpan::FromMinutes(10));
    // This is a second boost, not a second reading: it halves the saved 10 minutes to 5.
    EXPECT_SPAN(Adv().BoostLeftTime().second, TimeSpan::FromMinutes(5));
    EXPECT_AT(Data().AdventureNextFreeTicketClaimTime(), Now() + TimeSpan::FromMinutes(5));
}

// An untrusted clock must never end an event, since the device time alone proves nothing. Even on
// a trusted clock the event stays valid until TrySetAdventureExpired is called.
TEST_F(AdventureModelTest, AnEventExpiresOnlyOnATrustedClockPastItsEnd) {
    StartFirstEvent();
    EXPECT_FALSE(Adv().TrySetAdventureExpired());
    Advance(TimeSpan::FromDays(7) + TimeSpan::FromSeconds(1));
    FailNextSync();
    Step(12);  // the countdown follows at the next tick
    EXPECT_FALSE(Adv().TrySetAdventureExpired());
    EXPECT_EQ(Adv().AdventureEventLeftTimeString(), "Time Asyncing...");
    Sync();
    Step(12);
    // Past the end but not yet checked: still running, the countdown at its end.
    EXPECT_EQ(Adv().AdventureEventLeftTimeString(), "Adventure Ends");
    EXPECT_TRUE(Adv().IsAdventureValid());
    EXPECT_TRUE(Adv().TrySetAdventureExpired());
    EXPECT_EQ(Data().AdventureStage(), -1);
    EXPECT_EQ(Data().AdventureEndTime(), kNever);
    // An expired event is not a finished one, so it stays out of the list. The event number also
    // stays, which makes event 2 the next candidate.
    EXPECT_TRUE(Data().AdventureFinishedEventList().empty());
    EXPECT_EQ(Data().AdventureEvent(), 1);
    EXPECT_FALSE(Adv().IsAdventureValid());
    // The next one may start at once when its unlock level is passed.
    Data().SetClassicLevel(21);
    EXPECT_TRUE(Adv().TryStartNewAdventure());
}

// IncStage takes the event, the completed stage and the number of stages. Stage 1 of 2 moves on to
// 2; stage 2 of 2 ends the event, setting the stage to -1 and clearing the end time and the level
// list.
TEST_F(AdventureModelTest, CompletingTheLastStageFinishesTheEventOnce) {
    StartFirstEvent();
    Adv().IncStage(1, 1, 2);
    EXPECT_EQ(Data().AdventureStage(), 2);
    Data().SetAdventureLevelList({1, 2});
    Adv().IncStage(1, 2, 2);
    EXPECT_EQ(Data().AdventureStage(), -1);
    EXPECT_EQ(Data().AdventureEndTime(), kNever);
    EXPECT_TRUE(Data().AdventureLevelList().empty());
    // The stage is put back to complete the event a second time. The finished list must still hold
    // it once, although both completions are reported.
    Data().SetAdventureStage(2);
    Adv().IncStage(1, 2, 2);
    EXPECT_EQ(Data().AdventureFinishedEventList(), std::vector<int>{1});
    // Each completion of the last stage reports the finished event to attribution.
    const std::string finished = AdjustTokens::Token("adventure_finished:1");
    const auto tracked = services::AttributionService::Local().TrackedTokens();
    EXPECT_EQ(std::count(tracked.begin(), tracked.end(), finished), 2);
}

// Time is added to the end of a window that is still running: 10 and 30 minutes make 40. After an
// hour that window is over, and the next 30 minutes count from now, not from the old end.
TEST_F(AdventureModelTest, FreeUndoAddsToARunningWindowOrStartsANewOne) {
    Adv().IncAdventureRewardFreeUndoLeftTime(TimeSpan::FromMinutes(10));
    Adv().IncAdventureRewardFreeUndoLeftTime(TimeSpan::FromMinutes(30));
    EXPECT_SPAN(Adv().AdventureRewardFreeUndoLeftTime(), TimeSpan::FromMinutes(40));
    Advance(TimeSpan::FromHours(1));
    Sync();
    EXPECT_EQ(Adv().AdventureRewardFreeUndoLeftTime(), TimeSpan::Zero());
    Adv().IncAdventureRewardFreeUndoLeftTime(TimeSpan::FromMinutes(30));
    EXPECT_SPAN(Adv().AdventureRewardFreeUndoLeftTime(), TimeSpan::FromMinutes(30));
}

// Without a trusted clock no end time can be set, so the granted seconds are summed under a key:
// 15 and 30 minutes give 2700. The key is removed when the time is granted, or the next
// synchronisation would grant it again.
TEST_F(AdventureModelTest, FreeUndoGrantedOnAnUntrustedClockWaitsInItsKeyForTheNextSync) {
    FailNextSync();
    Adv().IncAdventureRewardFreeUndoLeftTime(TimeSpan::FromMinutes(15));
    Adv().IncAdventureRewardFreeUndoLeftTime(TimeSpan::FromMinutes(30));
    EXPECT_EQ(services::ObscuredPrefs::GetInt(AdventureDataManager::PENDING_FREE_UNDO_KEY), 45 * 60);
    EXPECT_EQ(Adv().AdventureRewardFreeUndoLeftTime(), TimeSpan::Zero());
    Sync();
    EXPECT_SPAN(Adv().AdventureRewardFreeUndoLeftTime(), TimeSpan::FromMinutes(45));
    EXPECT_FALSE(services::ObscuredPrefs::HasKey(AdventureDataManager::PENDING_FREE_UNDO_KEY));
}

// The ball theme is listed twice but must be unlocked once. Event 1 unlocks theme 1, which joins
// the owned theme 7, and the refill takes the tickets from 1 to 5.
TEST_F(AdventureModelTest, StageRewardsAreGrantedOncePerKind) {
    StartFirstEvent();
    Data().SetAdventureTicketNum(1);
    Data().SetAdventureNextFreeTicketClaimTime(Now() + TimeSpan::FromMinutes(12));  // the refill ends this wait
    Data().SetBallUnlockStr("7");
    Adv().rewardList = {Reward::BALL_THEME_UNLOCK, Reward::BALL_THEME_UNLOCK, Reward::UNDO_UNLIMITED_30_MIN,
                        Reward::FILL_ADVENTURE_TICKET};
    Adv().ClaimReward();
    EXPECT_EQ(Adv().rewardBallThemeIndex, 1);
    EXPECT_EQ(Data().AdventureTicketNum(), 5);
    EXPECT_EQ(Data().AdventureNextFreeTicketClaimTime(), kNever);
    // The free undo needs a synchronisation before its window can start, so it arrives some frames
    // after the other rewards.
    Step(3);
    EXPECT_SPAN(Adv().AdventureRewardFreeUndoLeftTime(), TimeSpan::FromMinutes(30));
    EXPECT_EQ(Data().BallUnlockList(), (std::vector<int>{1, 7})) << "unlocked once, through the data store's sorted path";
    // A theme already owned is not shown again.
    Adv().rewardBallThemeIndex = 0;
    Adv().rewardList = {Reward::BALL_THEME_UNLOCK};
    Adv().ClaimReward();
    EXPECT_EQ(Adv().rewardBallThemeIndex, 0);
}

// The text shows the two largest units, and minutes alone below an hour. Seconds are cut off, so
// 59 min 59 s reads 59m, but 45 s reads 1m because a running event must not show 0m. MinValue
// marks a clock that is not trusted, and zero marks the end.
TEST_F(AdventureModelTest, CountdownTexts) {
    struct Case {
        TimeSpan left;
        const char* text;
    } cases[] = {
        {TimeSpan(2, 3, 59, 0), "Ends in 2d 3h"}, {TimeSpan(1, 5, 0, 0), "Ends in 1d 5h"}, {TimeSpan(0, 1, 0, 0), "Ends in 1h 0m"},
        {TimeSpan::FromSeconds(45), "Ends in 1m"}, {TimeSpan(0, 0, 59, 59), "Ends in 59m"},
        {TimeSpan::Zero(), "Adventure Ends"},      {TimeSpan::MinValue(), "Time Asyncing..."},
    };
    for (const Case& c : cases) {
        // The field is written directly and no frame runs before the check, so the tick cannot
        // overwrite it.
        Adv().adventureEventLeftTime = c.left;
        EXPECT_EQ(Adv().AdventureEventLeftTimeString(), c.text);
    }
}

// A real level counts through all earlier events and stages. Event 2, stage 2, piece 5 is 25
// levels of event 1, plus 9 of stage 1, plus 5, which gives 39. Event 2, stage 3, piece 25 is 25 +
// 9 + 16 + 25 = 75.
TEST_F(AdventureModelTest, RealLevelsNumberTheWholeTrack) {
    EXPECT_EQ(Adv().SelectAdventureRealLevel(), 0);  // no piece chosen
    struct Case {
        int event, stage, piece, level;
    } cases[] = {{1, 1, 1, 1}, {2, 2, 5, 39}, {2, 3, 25, 75}, {1, 2, 16, 25}};
    for (const Case& c : cases) {
        Data().SetAdventureEvent(c.event);
        Data().SetAdventureStage(c.stage);
        Adv().SetSelectAdventurePuzzlePieceCtrl(Piece(c.piece));
        EXPECT_EQ(Adv().SelectAdventureLevel(), c.piece);
        EXPECT_EQ(Adv().SelectAdventureRealLevel(), c.level) << c.event << "-" << c.stage << "-" << c.piece;
    }
    EXPECT_EQ(Adv().GetNextUnlockClassicLevel(9), 10);
    // The next unlock level must be strictly higher than the given one, so 10 gives 20. After the
    // last one the answer is 0.
    EXPECT_EQ(Adv().GetNextUnlockClassicLevel(10), 20);
    EXPECT_EQ(Adv().GetNextUnlockClassicLevel(20), 0);
    const auto& e2 = Adv().adventureEventConfigList[1];
    EXPECT_EQ(e2.GetTotalLevel(), 50);
    // The 9 levels of stage 1 plus 3 of stage 2; an event that is not running counts as 0.
    EXPECT_EQ(e2.GetFinishedLevel(2, 3), 12);
    EXPECT_EQ(e2.GetFinishedLevel(-1, 3), 0);
}

// Piece 9 completes the nine-level stage, so the next stage, the emptied list and the ticket
// refill are saved in the same call. The pending win keeps the eight earlier pieces, because the
// saved list is already empty when a popup needs them.
TEST_F(AdventureModelTest, AWinIsSavedWithItsStageRewardsBeforeAnyPopup) {
    StartFirstEvent();
    Data().SetAdventureTicketNum(2);
    Data().SetAdventureLevelList({1, 2, 3, 4, 5, 6, 7, 8});
    Adv().SetSelectAdventurePuzzlePieceCtrl(Piece(9));
    ASSERT_TRUE(Adv().RecordSelectedPieceWin());
    EXPECT_EQ(Data().AdventureStage(), 2);
    EXPECT_TRUE(Data().AdventureLevelList().empty());
    EXPECT_EQ(Data().AdventureTicketNum(), 5);  // the stage's refill
    ASSERT_TRUE(Adv().PendingWin().has_value());
    EXPECT_TRUE(Adv().PendingWin()->stageCompleted);
    EXPECT_EQ(Adv().PendingWin()->listBefore.size(), 8u);
    // The same piece is never recorded twice.
    Data().SetAdventureLevelList({4});
    // Piece 4 is already in the list, so the win is refused.
    Adv().SetSelectAdventurePuzzlePieceCtrl(Piece(4));
    EXPECT_FALSE(Adv().RecordSelectedPieceWin());
}

// ---- The level start's event check ---------------------------------------------------------------

TEST_F(AdventureModelTest, ALevelStartBeforeTheClockIsTrustedQueuesOneEventStart) {
    auto* manager = engine::GameObject::Create("Adventure")->AddComponent<AdventureManager>();
    Data().SetClassicLevel(11);
    int completions = 0;
    services::CloudBackend::LocalFunctions().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Fail, 2, "UNAVAILABLE", {}});
    EXPECT_TRUE(manager->CheckNewAdventureStart([&] { ++completions; }));
    Step(3);
    EXPECT_EQ(completions, 1);  // at once; the start waits
    EXPECT_EQ(Data().AdventureEvent(), 0);
    EXPECT_TRUE(manager->CheckNewAdventureStart([&] { ++completions; }));  // a second level start
    Step(3);
    EXPECT_EQ(Data().AdventureEvent(), 1);  // started once
    EXPECT_EQ(Data().AdventureStage(), 1);
    EXPECT_FALSE(manager->IsNewAdventureStartPending());
    // The queue is empty by now, so a further synchronisation must not start another event.
    Sync();
    EXPECT_EQ(Data().AdventureEvent(), 1);
}

// ---- Kills ------------------------------------------------------------------------------------------

// Runs `action` in a child that is killed once it has flushed; the parent then reloads the stores.
void KillRightAfter(const std::function<void()>& action) {
    // Makes the action run once, however often the callback is called.
    bool done = false;
    testsupport::KillWhileSaving(
        1,
        [&] {
            if (!done) {
                action();
                services::ObscuredPrefs::Flush();
                engine::PlayerPrefs::Flush();
                done = true;
            }
        },
        [](int) {
            // What the child wrote never reaches the parent's memory. Both stores are read again
            // from disk, as a restarted game would do.
            services::ObscuredPrefs::ReloadForTests();
            engine::PlayerPrefs::ReloadForTests();
        });
}

// The child saves the spent ticket but is killed before its synchronisation can answer, so the
// count is 4 and no wait is stored. The tick after the restart has to start it.
TEST_F(AdventureModelTest, KilledRightAfterSpendingFromFiveTheWaitStillStarts) {
    StartFirstEvent();
    // Puts the started event on disk, so the child's save builds on it and the later reload finds
    // it.
    services::ObscuredPrefs::Flush();
    KillRightAfter([] { AdventureDataManager::Instance().ConsumeTicket(); });
    EXPECT_EQ(Data().AdventureTicketNum(), 4);
    EXPECT_EQ(Data().AdventureNextFreeTicketClaimTime(), kNever);
    Step(12);  // the restarted game's trusted tick
    EXPECT_AT(Data().AdventureNextFreeTicketClaimTime(), Now() + TimeSpan::FromMinutes(30));
}

// Fifteen of the sixteen pieces of the last stage are done, and piece 16 completes the event. Its
// rewards must be on disk together with the completed stage, because a finished stage cannot be
// played again to earn them.
TEST_F(AdventureModelTest, KilledRightAfterAStageCompletesTheRewardsAreKept) {
    StartFirstEvent();
    Data().SetAdventureStage(2);
    Data().SetAdventureTicketNum(1);
    Data().SetAdventureLevelList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    services::ObscuredPrefs::Flush();
    AdventurePuzzlePieceCtrl* last = Piece(16);
    KillRightAfter([last] {
        AdventureDataManager::Instance().SetSelectAdventurePuzzlePieceCtrl(last);
        AdventureDataManager::Instance().RecordSelectedPieceWin();
    });
    EXPECT_EQ(Data().AdventureStage(), -1);
    EXPECT_EQ(Data().AdventureFinishedEventList(), std::vector<int>{1});
    EXPECT_EQ(Data().AdventureEndTime(), kNever);
    const auto owned = Data().BallUnlockList();
    EXPECT_NE(std::find(owned.begin(), owned.end(), 1), owned.end());
    // The free undo of the stage waits in its key and arrives at the next synchronisation of the
    // restarted game.
    EXPECT_EQ(services::ObscuredPrefs::GetInt(AdventureDataManager::PENDING_FREE_UNDO_KEY), 30 * 60);
    // Destroying the object lets the next Adv() call build a fresh manager, as a restart would. It
    // then needs its event list set again before the synchronisation grants the stored undo time.
    engine::Destroy(Adv().gameObject());
    Step();
    Adv().adventureEventConfigList = AdventureCatalogue::Events();
    Step();
    Sync();
    EXPECT_SPAN(Adv().AdventureRewardFreeUndoLeftTime(), TimeSpan::FromMinutes(30));
}

// ---- The shipped catalogue ------------------------------------------------------------------------

TEST(AdventureCatalogueTest, ThirtyEventsInStartOrderWithEveryRewardKindAndDistinctPictures) {
    const auto events = AdventureCatalogue::Events();
    ASSERT_EQ(events.size(), 30u);
    // Indexed by the number of the reward kind, so a new kind needs a larger array and another
    // check at the end.
    bool kinds[3] = {};
    // Holds plain pointers, which stay valid because the events own the pictures until the test
    // ends.
    std::vector<const AdventurePicture*> pictures;
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(events[i].unlockClassicLevel, events[i - 1].unlockClassicLevel);
        }
        ASSERT_GE(events[i].configs.size(), 1u);
        ASSERT_LE(events[i].configs.size(), 3u);
        for (const auto& stage : events[i].configs) {
            EXPECT_TRUE(stage.levelCount == 9 || stage.levelCount == 16 || stage.levelCount == 25);
            ASSERT_NE(stage.imageSprite, nullptr);
            for (const AdventurePicture* other : pictures) {
                const bool same = other->sky == stage.imageSprite->sky && other->ground == stage.imageSprite->ground &&
                                  other->pattern == stage.imageSprite->pattern;
                EXPECT_FALSE(same) << "event " << i + 1;
            }
            pictures.push_back(stage.imageSprite.get());
            for (Reward r : stage.rewardList) kinds[static_cast<int>(r)] = true;
        }
    }
    EXPECT_TRUE(kinds[0] && kinds[1] && kinds[2]);
}

// Adds up the levels of all events, the same numbering the real levels use. Levels count from 1
// and maps from 0, so level 39 needs a valid map at index 38. More maps than levels are allowed,
// fewer are not.
TEST(AdventureCatalogueTest, TheAdventureMapCoversTheWholeNumberedTrack) {
    int track = 0;
    for (const auto& e : AdventureCatalogue::Events()) track += e.GetTotalLevel();
    std::string text, err;
    ASSERT_TRUE(engine::Assets::ReadText("Maps/AdventureModeMap.json", text, &err)) << err;
    const auto maps = MapManager::ParseMaps(text, "AdventureModeMap.json");
    ASSERT_TRUE(maps.has_value());
    ASSERT_GE(static_cast<int>(maps->datas.size()), track);
    for (int level = 1; level <= track; ++level) EXPECT_TRUE(maps->valid[static_cast<size_t>(level - 1)]) << level;
}

}  // namespace
