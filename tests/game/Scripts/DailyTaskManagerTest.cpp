/*
 * Checks the daily tasks from their saved text form up to the panel the player sees: records are
 * parsed, tasks become cards, claims pay tickets or free undo minutes, and a day's progress is
 * wiped at midnight. Most panel tests set counters in DataManager, open the panel, click a card's
 * button and then read back the balance, the saved records and the card states. Time is driven by
 * hand: the clock is set, a sync gives the manager a time it accepts, and a tick lets it act on
 * that time. The order matters, because the first reset clears the day's counters and records, so
 * a test that needs progress sets it after that reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenes/DailyTaskPanels.h"
#include "Scenes/SceneKit.h"
#include "Scripts/DailyTaskManager.h"
#include "Scripts/NormalButtonCtrl.h"
#include "Scripts/TimerManager.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/ui/TestInput.h"
#include "services/CloudBackend.h"
#include "services/ObscuredPrefs.h"
#include "support/AnalyticsFixture.h"
#include "Scripts/DataManager.h"
#include "Scripts/Obscure/Obscured.h"
#include "support/SavedDataFixture.h"

namespace {

using Info = DailyTaskManager::DailyTaskRewardedInfo;

TEST(DailyTaskRewardedInfo, TextForms) {
    struct Case {
        std::string text;
        bool ok;
        bool disableList;
        int index;
    };
    // A record is a flag and an index joined by one dash. Just the flag "1" means the event-off
    // list: "2-3" still parses but reads as false, and a bare "3" is taken as if it were "0-3". A
    // second dash, a missing index or a part that is not a number makes the whole text fail.
    const Case cases[] = {
        {"1-3", true, true, 3},  {"0-3", true, false, 3}, {"3", true, false, 3},   {"2-3", true, false, 3},
        {"a-3", false, false, 0}, {"", false, false, 0},   {"1-2-3", false, false, 0}, {"1-", false, false, 0},
        {"x", false, false, 0},
    };
    for (const Case& c : cases) {
        Info info{};
        ASSERT_EQ(Info::TryGetFromString(c.text, info), c.ok) << '"' << c.text << '"';
        // Rejected texts end here; what the parser leaves in info after a failure is not part of
        // the check.
        if (!c.ok) continue;
        EXPECT_EQ(info.isRewardInAdventureDisableState, c.disableList) << c.text;
        EXPECT_EQ(info.index, c.index) << c.text;
    }
    // Writing puts the flag in front even when it is false, so a record read from the bare form
    // "2" would be saved again as "0-2".
    EXPECT_EQ((Info{true, 7}).ToString(), "1-7");
    EXPECT_EQ((Info{false, 2}).ToString(), "0-2");
}

class DailyTaskRecordListTest : public SavedDataTest {};

TEST_F(DailyTaskRecordListTest, MalformedRecordsAreSkippedAndTheRestKept) {
    DataManager& d = DataManager::Instance();
    d.SetDailyTaskRewardedList(std::vector<Info>{{true, 1}, {false, 4}});
    EXPECT_EQ(d.DailyTaskRewardedList<Info>().size(), 2u);
    // Split at '#', this gives five pieces: "1-1", "a-2", "1-2-3", an empty one and "0-5". The
    // middle three do not parse and are dropped, and the two good ones keep their order.
    Obscured::SetDailyTaskFinishedList("1-1#a-2#1-2-3##0-5");
    const auto list = d.DailyTaskRewardedList<Info>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ToString(), "1-1");
    EXPECT_EQ(list[1].ToString(), "0-5");
}


using engine::DateTime;
using engine::TimeSpan;
using Config = DailyTaskManager::DailyTaskConfig;
using M = DailyTaskManager::DailyTaskMode;
using T = DailyTaskManager::DailyTaskType;
using R = DailyTaskManager::DailyTaskRewardType;
using S = DailyTaskManager::DailyTaskState;
using services::LocalCloudFunctions;

// The play scene's daily-task objects over a fresh data folder, with small task lists of the
// test's own and an adventure event switched by hand.  The device clock stands at 10:00 (UTC,
// zone offset 0) and the server answers from it.
class DailyTaskTest : public AnalyticsTest {
protected:
    // The base fixture comes first, then the clock, so the manager is built at a known time. The
    // small task lists and the event switch are put in before the first Step, so the manager's
    // first frame already runs with them.
    void SetUp() override {
        AnalyticsTest::SetUp();
        // With a zero offset local midnight and UTC midnight are the same moment, so the reset
        // times expected below hold in whatever zone the machine runs.
        engine::Clock::SetFixedUtcOffset(TimeSpan());
        engine::Clock::SetManual(DateTime(2026, 6, 1, 10, 0, 0, engine::DateTimeKind::Utc));
        canvas = SceneKit::MakeCanvas("Canvas");
        m = DailyTaskPanels::Build(canvas);
        // The lambda reads the field at each call, so a test starts or ends an event just by
        // assigning to adventure; no second call to the manager is needed.
        m->SetAdventureValidSource([this] { return adventure; });
        m->tutorailTaskConfigList = {{M::TUTORIAL, 0, T::TUTORIAL_PANEL_OPEN, 1, R::ADVENTURE_TICKET, 2}};
        // Index 1 is used in this list and in the event-off list below on purpose: claims are
        // matched by index across the two lists, and one test depends on that overlap.
        m->adventureEnableDailyTaskConfigList = {
            {M::ADVENTURE_ENABLE, 1, T::CLASSIC_LEVEL_FINISH, 2, R::ADVENTURE_TICKET, 3},
            {M::ADVENTURE_ENABLE, 2, T::ADVENTURE_LEVEL_FINISH, 1, R::ADVENTURE_TICKET, 1},
            {M::ADVENTURE_ENABLE, 5, T::DAILY_TASK_COMPLETE_ALL, 3, R::ADVENTURE_TICKET, 5},
            {M::ADVENTURE_ENABLE, 6, T::DAILY_CHALLENGE_LEVEL_FINISH, 1, R::ADVENTURE_TICKET, 1},
        };
        // Index 4 has a target of zero, so it is claimable from the start of the day with no
        // progress at all.
        m->adventureDisableDailyTaskConfigList = {
            {M::ADVENTURE_DISABLE, 1, T::CLASSIC_LEVEL_FINISH, 2, R::BOOSTER_UNDO, 10},
            {M::ADVENTURE_DISABLE, 3, T::DAILY_CHALLENGE_LEVEL_FINISH, 1, R::BOOSTER_UNDO, 15},
            {M::ADVENTURE_DISABLE, 4, T::CLASSIC_LEVEL_FINISH, 0, R::BOOSTER_UNDO, 5},
            {M::ADVENTURE_DISABLE, 7, T::DAILY_TASK_COMPLETE_ALL, 3, R::BOOSTER_UNDO, 30},
        };
        Step();
    }
    static DataManager& Data() { return DataManager::Instance(); }
    static TimerManager& Timer() { return TimerManager::Instance(); }
    static LocalCloudFunctions& Backend() { return services::CloudBackend::LocalFunctions(); }
    static int SyncCalls() { return Backend().CallCount("getServerTime"); }
    // A successful synchronisation, answered within a few frames.
    static void Sync() {
        Timer().StartSyncWithServer("test");
        Step(3);
    }
    // Lets the 200 ms tick run and any synchronisation it asks for be answered.
    static void Tick() { Step(20); }
    // Through the first synchronisation and the reset it brings, past the tutorial.
    void StartDay() {
        // The flag is set first so the panel lists the day's tasks and not the tutorial one. The
        // Sync and Tick that follow bring the first reset, which sets the counters back to 0;
        // progress set before calling StartDay would be lost.
        Data().SetIsDailyTaskTutorialFinished(true);
        Sync();
        Tick();
    }
    // Gives the live cards in the manager's list order and skips references whose card is gone.
    // The index and state helpers build on it, so their vectors line up position by position.
    std::vector<DailyTask*> Cards() const {
        std::vector<DailyTask*> out;
        for (const auto& c : m->dailyTaskCtrlList)
            if (c) out.push_back(c.Get());
        return out;
    }
    // Returns the first card with this task index, or null if none is listed. The index alone does
    // not tell which list the task came from.
    DailyTask* CardOf(int index) const {
        for (DailyTask* c : Cards())
            if (c->config.index == index) return c;
        return nullptr;
    }
    std::vector<int> CardIndices() const {
        std::vector<int> out;
        for (DailyTask* c : Cards()) out.push_back(c->config.index);
        return out;
    }
    std::vector<S> CardStates() const {
        std::vector<S> out;
        for (DailyTask* c : Cards()) out.push_back(c->state);
        return out;
    }
    static bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }
    // Asserts that the card exists and that its button took the click, not that anything was paid:
    // a claim refused at the ticket cap passes here as well. Callers check the balance, records or
    // state themselves. A failed assertion leaves this helper but not the test that called it.
    void Claim(int index) {
        DailyTask* card = CardOf(index);
        ASSERT_NE(card, nullptr) << index;
        ASSERT_TRUE(engine::ui::TestInput::Click(card->taskButton->gameObject())) << index;
    }
    std::string TicketText() const { return m->ticketText->text(); }
    std::string Records() const { return Obscured::DailyTaskFinishedList(); }

    engine::GameObject* canvas = nullptr;
    DailyTaskManager* m = nullptr;
    bool adventure = false;
};

TEST_F(DailyTaskTest, FreshInstallResetsAtTheFirstSyncAndThenAtEachTrustedMidnight) {
    Data().SetDailyClassicLevelFinished(2);
    // A stored record, like the counter above, gives the reset something visible to clear. Both
    // must outlive ticks that come before the first sync.
    Data().SetDailyTaskRewardedList(std::vector<Info>{{true, 1}});
    Tick();
    EXPECT_EQ(SyncCalls(), 0) << "no trusted time yet: nothing is asked";
    EXPECT_EQ(Data().DailyClassicLevelFinished(), 2);

    Sync();
    Tick();
    // One call is the helper's own; the other comes from the tick, which finds the reset time
    // unset and confirms the time again before it clears anything.
    EXPECT_EQ(SyncCalls(), 2) << "the never-set reset time asks for one more sync";
    EXPECT_EQ(Data().DailyTaskFinishedTime(), DateTime(2026, 6, 2, 0, 0, 0, engine::DateTimeKind::Local));
    EXPECT_EQ(Data().DailyClassicLevelFinished(), 0);
    EXPECT_EQ(Records(), "");

    Data().SetDailyChallengeLevelFinished(1);
    Data().SetDailyTaskCompleteAll(true);
    // One second before the stored midnight and, further down, one second after it: the two sides
    // of the boundary. The second costs exactly one more sync and moves the reset time on by a
    // day, from June 2 to June 3.
    engine::Clock::SetManual(DateTime(2026, 6, 1, 23, 59, 59, engine::DateTimeKind::Utc));
    Tick();
    EXPECT_EQ(SyncCalls(), 2) << "before midnight nothing happens";
    engine::Clock::SetManual(DateTime(2026, 6, 2, 0, 0, 1, engine::DateTimeKind::Utc));
    Tick();
    EXPECT_EQ(SyncCalls(), 3);
    EXPECT_EQ(Data().DailyChallengeLevelFinished(), 0);
    EXPECT_FALSE(Data().DailyTaskCompleteAll());
    EXPECT_EQ(Data().DailyTaskFinishedTime(), DateTime(2026, 6, 3, 0, 0, 0, engine::DateTimeKind::Local));
}

TEST_F(DailyTaskTest, NoResetAfterAFailedSyncUntilOneSucceeds) {
    Sync();
    // Scripted after the successful Sync, so the failure is kept for the call the reset makes.
    // Placed earlier, the helper's own call would use it up and there would be no accepted time to
    // start from.
    Backend().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Fail, 2, "UNAVAILABLE", {}});
    Data().SetDailyClassicLevelFinished(4);
    Tick();  // the reset's own sync fails
    EXPECT_EQ(Data().DailyClassicLevelFinished(), 4);
    // A failed reset must leave the reset time unset as well as the counter untouched; otherwise
    // the day would count as already handled.
    EXPECT_EQ(Data().DailyTaskFinishedTime(), DateTime::MinValue());
    const int calls = SyncCalls();
    Tick();
    EXPECT_EQ(SyncCalls(), calls) << "after a failure the tick asks nothing";
    Sync();  // the waiting reset runs at this success
    EXPECT_EQ(Data().DailyClassicLevelFinished(), 0);
}

TEST_F(DailyTaskTest, TutorialButtonPanelAndClaimEndTheTutorial) {
    // StartDay is not used here because it marks the tutorial as finished, and this test needs it
    // still open.
    Sync();
    Tick();
    struct Case {
        bool adventure;
        int tickets;
        bool shown;
    };
    // The button needs a running event and room for tickets: 2 tickets without an event hide it,
    // and so do 5 tickets with one. The shown case stands last because the rest of the test goes
    // on from its state, an event with 2 tickets.
    for (const Case c : {Case{false, 2, false}, Case{true, 5, false}, Case{true, 2, true}}) {
        adventure = c.adventure;
        Data().SetAdventureTicketNum(c.tickets);
        m->RefreshDailyTaskButtonState();
        EXPECT_EQ(Shown(m->dailyTaskButton->gameObject()), c.shown) << c.adventure << " " << c.tickets;
    }
    EXPECT_TRUE(Shown(m->dailyTaskTutorialRemindObj));
    EXPECT_TRUE(Shown(m->dailyTaskButtonReminder)) << "the tutorial task is claimable at once";
    ASSERT_TRUE(engine::ui::TestInput::Click(m->dailyTaskTutorialRemindObj.Get()));
    EXPECT_TRUE(Data().IsDailyTaskTutorialTagClicked());
    EXPECT_FALSE(Shown(m->dailyTaskTutorialRemindObj));

    ASSERT_TRUE(engine::ui::TestInput::Click(m->dailyTaskButton->gameObject()));
    ASSERT_TRUE(m->IsPanelShown());
    EXPECT_EQ(CardIndices(), std::vector<int>{0});
    EXPECT_EQ(CardStates(), std::vector<S>{S::TO_REWARD});
    EXPECT_TRUE(Shown(CardOf(0)->claimRemindHandObj)) << "the hand points at the tutorial claim";
    EXPECT_FALSE(m->dailyTaskCloseButton->interactable());
    EXPECT_FALSE(Shown(m->leftTimeRootObj));
    EXPECT_FALSE(Shown(m->dailyChallengeRootObj));
    EXPECT_EQ(TicketText(), "2/5");

    Claim(0);
    // The tickets are paid at the click, 2 + 2 = 4, while the tutorial flag and the switch to the
    // day's tasks wait for the animation.
    EXPECT_EQ(Data().AdventureTicketNum(), 4);
    EXPECT_EQ(CardStates(), std::vector<S>{S::FINISHED});
    EXPECT_EQ(Records(), "") << "tutorial claims are not saved";
    EXPECT_FALSE(Data().IsDailyTaskTutorialFinished()) << "the count-up runs first";
    Step(90);  // 1 s + 0.5 s and a few frames
    EXPECT_TRUE(Data().IsDailyTaskTutorialFinished());
    EXPECT_EQ(CardIndices(), (std::vector<int>{1, 2, 5, 6}));
    EXPECT_TRUE(m->dailyTaskCloseButton->interactable());
    EXPECT_TRUE(Shown(m->leftTimeRootObj));
    EXPECT_TRUE(Shown(m->dailyChallengeRootObj));
    EXPECT_EQ(TicketText(), "4/5");
}

TEST_F(DailyTaskTest, TicketsStopAtFiveClearTheWaitAndAClaimAtFiveIsRefused) {
    adventure = true;
    StartDay();
    Data().SetDailyClassicLevelFinished(2);
    Data().SetDailyAdventureLevelFinished(1);
    Data().SetAdventureTicketNum(4);
    // A waiting time is stored so that its clearing can be seen: reaching the cap of five ends the
    // wait for the next free ticket.
    Data().SetAdventureNextFreeTicketClaimTime(DateTime(2026, 6, 1, 10, 20, 0));
    m->OpenDailyTaskPanel(nullptr);
    // In card order: 2 of 2 classic levels, 1 of 1 adventure level, 0 of 3 claims and 0 of 1 daily
    // challenge.
    EXPECT_EQ(CardStates(), (std::vector<S>{S::TO_REWARD, S::TO_REWARD, S::TO_FINISH, S::TO_FINISH}));

    Claim(1);  // pays 3 from 4
    // 4 + 3 would be 7; the balance stops at 5 and the surplus is dropped. The claim still counts
    // and is recorded.
    EXPECT_EQ(Data().AdventureTicketNum(), 5);
    EXPECT_EQ(Data().AdventureNextFreeTicketClaimTime(), DateTime::MinValue());
    EXPECT_EQ(Records(), "0-1");
    EXPECT_TRUE(Shown(m->ticketClaimAnimObj));
    Step(52);  // past 1 s: the count starts at the old number
    EXPECT_FALSE(Shown(m->ticketClaimAnimObj));
    EXPECT_EQ(TicketText(), "4/5");
    Step(30);
    EXPECT_EQ(TicketText(), "5/5");

    Claim(2);
    EXPECT_EQ(Data().AdventureTicketNum(), 5);
    EXPECT_EQ(Records(), "0-1") << "refused at the cap";
    EXPECT_TRUE(Shown(m->ticketReachLimitReminder));
    EXPECT_EQ(CardOf(2)->state, S::TO_REWARD) << "the task stays claimable";
    // A step is 0.02 s, so 95 steps end at 1.9 s with the reminder still up, and the next 10 reach
    // 2.1 s, past its two seconds.
    Step(95);
    EXPECT_TRUE(Shown(m->ticketReachLimitReminder));
    Step(10);
    EXPECT_FALSE(Shown(m->ticketReachLimitReminder)) << "hidden after 2 s";
}

TEST_F(DailyTaskTest, CompleteAllTaskCountsClaimsFromEitherListAndClaimsShowAcrossLists) {
    StartDay();  // no event: the free-undo list
    Data().SetDailyClassicLevelFinished(2);
    Data().SetDailyChallengeLevelFinished(1);
    m->OpenDailyTaskPanel(nullptr);
    EXPECT_EQ(CardIndices(), (std::vector<int>{1, 3, 4, 7}));
    Claim(1);
    Claim(3);
    EXPECT_EQ(Records(), "1-1#1-3");
    EXPECT_EQ(CardOf(7)->state, S::TO_FINISH) << "2 of 3 claims";
    // Closed before the event starts, so the next opening lists the cards anew from the records
    // and the event list.
    m->CloseDailyTaskPanel();

    adventure = true;  // an event starts the same day
    Data().SetDailyAdventureLevelFinished(1);
    m->OpenDailyTaskPanel(nullptr);
    // The claimed records first, then the event list's tasks whose index is not claimed.
    EXPECT_EQ(CardIndices(), (std::vector<int>{1, 3, 2, 5, 6}));
    // The record "1-1" carries the event-off flag, so its card is taken from that list, even
    // though the event list has an index 1 of its own.
    EXPECT_EQ(CardOf(1)->config.mode, M::ADVENTURE_DISABLE);
    EXPECT_EQ(CardStates(), (std::vector<S>{S::FINISHED, S::FINISHED, S::TO_REWARD, S::TO_FINISH, S::TO_REWARD}));
    // Tasks 2 and 6 have reached their targets. The event list's task 1 has too, with 2 of 2
    // classic levels, but it is left out because index 1 is already claimed.
    EXPECT_EQ(m->GetTaskRewardClaimAvailableCount(), 2) << "index 1 counts as claimed in the event list";
    Claim(2);
    EXPECT_EQ(CardOf(5)->state, S::TO_REWARD) << "three claims, two of them from the other list";
    EXPECT_EQ(m->GetProgress(T::DAILY_TASK_COMPLETE_ALL, 3), 3);
    // Its own claim asks for the mega-rewards popup once the tickets have counted up (here the
    // popup is not in the scene, which the offers' manager says).
    auto& config = Data().RemoteConfigData();
    config.mega_rewards_enabled = true;
    config.mega_rewards_placement_daily_task_complete_enabled = true;
    // Drops messages captured so far, so the two checks below see what follows this claim: nothing
    // after 0.2 s, then the message once the count-up is over.
    engine::Debug::ClearCaptured();
    Claim(5);
    Step(10);
    EXPECT_FALSE(engine::Debug::CapturedContains("Mega Rewards popup is not in the scene")) << "not before the count-up";
    Step(90);
    EXPECT_TRUE(engine::Debug::CapturedContains("Mega Rewards popup is not in the scene"));
}

TEST_F(DailyTaskTest, CompleteAllIgnoresClaimsFiresOncePerDayAndNeverWithoutAnEvent) {
    StartDay();
    // All three ordinary tasks of the event list are now reached and none is claimed, so what
    // holds the first check back is the missing event.
    Data().SetDailyClassicLevelFinished(2);
    Data().SetDailyAdventureLevelFinished(1);
    Data().SetDailyChallengeLevelFinished(1);
    // Clears what the setup logged, so the exact list of events compared below holds just what the
    // checks send.
    ClearEvents();
    m->CheckDailyTaskCompleteAll();
    EXPECT_FALSE(Data().DailyTaskCompleteAll()) << "no event runs";
    adventure = true;
    Data().SetDailyAdventureLevelFinished(0);
    m->CheckDailyTaskCompleteAll();
    EXPECT_FALSE(Data().DailyTaskCompleteAll()) << "the adventure task is not reached";
    Data().SetDailyAdventureLevelFinished(1);
    Data().SetAdventureTicketNum(3);
    m->CheckDailyTaskCompleteAll();
    // The second call finds the day already marked complete and must send nothing more, which the
    // two-entry event list confirms.
    m->CheckDailyTaskCompleteAll();
    EXPECT_TRUE(Data().DailyTaskCompleteAll());
    // Once, with the mega-rewards offer of the moment asked for.
    ASSERT_EQ(EventNames(), (std::vector<std::string>{"daily_tasks_complete", "mega_rewards_requested"}));
    Tick();
    engine::Clock::SetManual(DateTime(2026, 6, 2, 0, 0, 1, engine::DateTimeKind::Utc));
    Tick();
    EXPECT_FALSE(Data().DailyTaskCompleteAll()) << "the next day starts again";
}

TEST_F(DailyTaskTest, ATargetOfZeroIsReachedOnceAndItsBarIsFull) {
    StartDay();
    m->OpenDailyTaskPanel(nullptr);
    DailyTask* zero = CardOf(4);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->state, S::TO_REWARD);
    DailyTaskProgressBarCtrl* bar = zero->taskProgressBarCtrl.Get();
    // Zero of zero gives no usable fraction, so a full bar has to be a case of its own: the fill
    // is as wide as the whole track.
    EXPECT_FLOAT_EQ(bar->fillRect->sizeDelta().x, bar->progressRect->sizeDelta().x);
    EXPECT_EQ(bar->progressText->text(), "0 / 0");
    // Only index 4 counts: the classic, challenge and complete-all tasks all stand at 0 with
    // targets above zero.
    EXPECT_EQ(m->GetTaskRewardClaimAvailableCount(), 1);
    Claim(4);
    EXPECT_EQ(zero->state, S::FINISHED);
    EXPECT_EQ(m->GetTaskRewardClaimAvailableCount(), 0);
    Claim(4);  // the button no longer answers
    EXPECT_EQ(Records(), "1-4");
}

// Uses a card copied from the template, apart from the panel, so SetProgress is called directly.
// The value is lowered to the target in both the text and the width: 7 of 3 reads "3 / 3" with a
// full bar, while 2 of 4 fills half.
TEST_F(DailyTaskTest, ProgressBarLowersTheValueToTheTarget) {
    DailyTask* card = engine::Instantiate<DailyTask>(m->dailyTaskTemplate, canvas);
    DailyTaskProgressBarCtrl* bar = card->taskProgressBarCtrl.Get();
    const float width = bar->progressRect->sizeDelta().x;
    struct Case {
        int value, target;
        float fraction;
        const char* text;
    };
    for (const Case c : {Case{0, 3, 0, "0 / 3"}, Case{2, 4, 0.5f, "2 / 4"}, Case{7, 3, 1, "3 / 3"}, Case{3, 3, 1, "3 / 3"}}) {
        bar->SetProgress(c.value, c.target);
        EXPECT_FLOAT_EQ(bar->fillRect->sizeDelta().x, c.fraction * width) << c.text;
        EXPECT_EQ(bar->progressText->text(), c.text);
    }
}

TEST_F(DailyTaskTest, FreeUndoClaimedBeforeAnySyncIsKeptUntilOneSucceeds) {
    // StartDay would bring a successful sync, so the tutorial flag is set by hand and no sync has
    // been made when the claim comes.
    Data().SetIsDailyTaskTutorialFinished(true);
    Data().SetDailyClassicLevelFinished(2);
    m->OpenDailyTaskPanel(nullptr);
    // Has to be scripted before the claim, because claiming starts a sync itself and that call
    // must be the one to fail.
    Backend().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Fail, 2, "UNAVAILABLE", {}});
    Claim(1);  // 10 minutes, while no synchronisation has succeeded
    EXPECT_EQ(Records(), "1-1");
    // The reward is given in minutes but stored in seconds: 10 * 60 = 600. It stays under this key
    // until a sync succeeds, so the player does not lose it.
    EXPECT_EQ(services::ObscuredPrefs::GetInt(DailyTaskManager::PENDING_FREE_UNDO_KEY, 0), 600);
    EXPECT_TRUE(Shown(m->boosterClaimAnimObj));
    EXPECT_EQ(m->boosterClaimCardText->text(), "Free UNDO\r\nfor 10 min");
    Step(3);  // that sync fails: the minutes wait
    EXPECT_EQ(services::ObscuredPrefs::GetInt(DailyTaskManager::PENDING_FREE_UNDO_KEY, 0), 600);
    Step(80);
    EXPECT_FALSE(Shown(m->boosterClaimAnimObj)) << "hidden after 1.5 s";
    Sync();
    EXPECT_FALSE(services::ObscuredPrefs::HasKey(DailyTaskManager::PENDING_FREE_UNDO_KEY)) << "moved into the window";
}

TEST_F(DailyTaskTest, FreeUndoLeftFromAnEarlierRunIsAppliedAtTheFirstSuccess) {
    // Stored before the manager is built again, as if an earlier run had ended with 15 minutes
    // waiting (900 seconds).
    services::ObscuredPrefs::SetInt(DailyTaskManager::PENDING_FREE_UNDO_KEY, 900);
    // Destroy takes effect at the next frame, so one Step passes before the new manager is built
    // on the same canvas. The event switch from SetUp is not given to this one, and the test does
    // not need it.
    engine::Destroy(m->gameObject());
    Step();
    m = DailyTaskPanels::Build(canvas);
    Step();
    EXPECT_EQ(services::ObscuredPrefs::GetInt(DailyTaskManager::PENDING_FREE_UNDO_KEY, 0), 900);
    Sync();
    EXPECT_FALSE(services::ObscuredPrefs::HasKey(DailyTaskManager::PENDING_FREE_UNDO_KEY));
}

TEST_F(DailyTaskTest, DailyChallengeButtonIsEnabledUntilTheFirstChallengeWinOfTheDay) {
    StartDay();
    m->OpenDailyTaskPanel(nullptr);
    NormalButtonCtrl* challenge = m->dailyChallengeButtonCtrl.Get();
    EXPECT_TRUE(challenge->isEnable);
    m->CloseDailyTaskPanel();
    Data().SetDailyChallengeLevelFinished(1);
    m->OpenDailyTaskPanel(nullptr);
    EXPECT_FALSE(challenge->isEnable);
    // The panel is still open when the clock passes midnight, so the button has to change without
    // the panel being opened again.
    engine::Clock::SetManual(DateTime(2026, 6, 2, 0, 0, 1, engine::DateTimeKind::Utc));
    Tick();
    EXPECT_TRUE(challenge->isEnable) << "the reset refreshes a shown panel";

    int closed = 0;
    m->CloseDailyTaskPanel();
    m->OpenDailyTaskPanel([&closed] { ++closed; });
    ASSERT_TRUE(engine::ui::TestInput::Click(challenge->gameObject()));
    EXPECT_FALSE(m->IsPanelShown());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Data().GameMode, MapManager::GameMode::CHALLENGE);
    // Opening with no action and closing again must leave the count at 1: the earlier action is
    // not kept for a later close.
    m->OpenDailyTaskPanel(nullptr);
    m->CloseDailyTaskPanel();
    EXPECT_EQ(closed, 1) << "the closing action runs once";
}

TEST_F(DailyTaskTest, AResetWhileThePanelIsShownKeepsTheCardsAndUnclaimsThem) {
    StartDay();
    Data().SetDailyClassicLevelFinished(2);
    m->OpenDailyTaskPanel(nullptr);
    // Claimed in the order 4, 1 so that the reopened panel can show that claimed cards follow the
    // order of the records and not the order of the list.
    Claim(4);
    Claim(1);
    m->CloseDailyTaskPanel();
    m->OpenDailyTaskPanel(nullptr);
    // Keeps the card pointers themselves; comparing them after the reset shows that the same cards
    // were updated in place, not replaced by new ones.
    const std::vector<DailyTask*> before = Cards();
    EXPECT_EQ(CardIndices(), (std::vector<int>{4, 1, 3, 7}));
    EXPECT_EQ(CardStates(), (std::vector<S>{S::FINISHED, S::FINISHED, S::TO_FINISH, S::TO_FINISH}));
    engine::Clock::SetManual(DateTime(2026, 6, 2, 0, 0, 1, engine::DateTimeKind::Utc));
    Tick();
    EXPECT_EQ(Cards(), before);
    // With the records gone, index 4 is claimable again at once because its target is zero. Index
    // 1 falls back to unfinished, since the reset also took its classic count from 2 to 0.
    EXPECT_EQ(CardStates(), (std::vector<S>{S::TO_REWARD, S::TO_FINISH, S::TO_FINISH, S::TO_FINISH}));
}

TEST_F(DailyTaskTest, CardsStackFromTheTopFadeInTurnAndTheClockShowsTheSyncState) {
    StartDay();
    m->OpenDailyTaskPanel(nullptr);
    const std::vector<DailyTask*> cards = Cards();
    ASSERT_EQ(cards.size(), 4u);
    // The height is checked to be above zero, because with zero every card would sit at y = 0 and
    // the stacking checks would pass without showing anything. Card 2, for example, must stand at
    // -2h, and the parent must be 4h high.
    const float h = cards[0]->RectHeight();
    ASSERT_GT(h, 0);
    for (size_t i = 0; i < cards.size(); ++i)
        EXPECT_FLOAT_EQ(cards[i]->rectTrans->anchoredPosition().y, -h * static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(m->dailyTaskParentTrans->sizeDelta().y, 4 * h);
    Step(6);  // 0.12 s: the first two cards have started to fade in
    EXPECT_TRUE(cards[1]->fadeAtor->GetBool("fade"));
    EXPECT_FALSE(cards[2]->fadeAtor->GetBool("fade"));

    Tick();
    // Fourteen hours to midnight, less the few milliseconds the server's answer travelled.
    const std::string left = m->leftTimeText->text();
    EXPECT_TRUE(left == "14:00:00" || left == "13:59:59") << left;
    Backend().ScriptNext("getServerTime", {LocalCloudFunctions::Outcome::Fail, 2, "UNAVAILABLE", {}});
    Timer().StartSyncWithServer("test");
    Step(10);
    EXPECT_EQ(m->leftTimeText->text(), "Syncing Time...");
    Step(2);
    Tick();
    EXPECT_EQ(m->leftTimeText->text(), "Sync Time Error");
    // A reset that is due shows a zero countdown while it is asked for.
    Sync();
    // Puts the reset one minute in the past. RefreshLeftTime is then called directly, with no
    // frame in between, so the tick cannot carry out the reset and move the time on first.
    Data().SetDailyTaskFinishedTime(Timer().CurrentTime() - engine::TimeSpan::FromMinutes(1));
    m->RefreshLeftTime();
    EXPECT_EQ(m->leftTimeText->text(), "00:00:00");
}

TEST(DailyTaskCard, TextsByTaskAndReward) {
    struct Case {
        Config c;
        const char* description;
        const char* reward;
    };
    // Five tickets fill the balance from any level, so they read "REFILL" where four read "x4".
    // The daily challenge, complete-all and tutorial texts leave out the target number.
    const Case cases[] = {
        {{M::ADVENTURE_ENABLE, 1, T::DAILY_CHALLENGE_LEVEL_FINISH, 1, R::ADVENTURE_TICKET, 4}, "Complete\nDaily Challenge", "x4"},
        {{M::ADVENTURE_ENABLE, 1, T::CLASSIC_LEVEL_FINISH, 5, R::ADVENTURE_TICKET, 5}, "Complete\n5 Classic Levels", "REFILL"},
        {{M::ADVENTURE_ENABLE, 1, T::ADVENTURE_LEVEL_FINISH, 2, R::ADVENTURE_TICKET, 1}, "Complete\n2 Adventure Levels", "x1"},
        {{M::ADVENTURE_DISABLE, 1, T::DAILY_TASK_COMPLETE_ALL, 3, R::BOOSTER_UNDO, 30}, "Complete\nAll Daily Tasks", "Free\n30min"},
        {{M::TUTORIAL, 0, T::TUTORIAL_PANEL_OPEN, 1, R::ADVENTURE_TICKET, 2}, "Get Free Ticket", "x2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DailyTask::DescriptionText(c.c), c.description);
        EXPECT_EQ(DailyTask::RewardText(c.c), c.reward);
    }
}

TEST_F(DailyTaskRecordListTest, ShippedListsLetANewPlayerClaimOnTheFirstDayAndPayByTheirKind) {
    // A bare manager without a canvas or panel is enough, since just the lists that FillTaskLists
    // writes are read.
    DailyTaskManager& m = *engine::GameObject::Create("Tasks")->AddComponent<DailyTaskManager>();
    DailyTaskPanels::FillTaskLists(m);
    ASSERT_FALSE(m.tutorailTaskConfigList.empty());
    const Config& first = m.tutorailTaskConfigList.front();
    EXPECT_EQ(first.taskType, T::TUTORIAL_PANEL_OPEN) << "reached as the panel opens";
    // Together with the lower bound of 1 checked for each task below, this pins the tutorial
    // target to exactly 1.
    EXPECT_LE(first.taskTarget, 1);
    struct List {
        const std::vector<Config>& tasks;
        M mode;
        R reward;
    };
    for (const List& l : {List{m.tutorailTaskConfigList, M::TUTORIAL, R::ADVENTURE_TICKET},
                          List{m.adventureEnableDailyTaskConfigList, M::ADVENTURE_ENABLE, R::ADVENTURE_TICKET},
                          List{m.adventureDisableDailyTaskConfigList, M::ADVENTURE_DISABLE, R::BOOSTER_UNDO}}) {
        // Starts empty for each list: an index may appear in both daily lists but not twice in
        // one, because cards and saved claims are told apart by index within a list.
        std::vector<int> seen;
        bool easyClassic = false;
        for (const Config& c : l.tasks) {
            EXPECT_EQ(c.mode, l.mode);
            EXPECT_EQ(c.rewardType, l.reward);
            EXPECT_GE(c.taskTarget, 1);
            EXPECT_GT(c.rewardNum, 0);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), c.index), 0) << "index " << c.index << " twice";
            seen.push_back(c.index);
            if (c.taskType == T::CLASSIC_LEVEL_FINISH && c.taskTarget <= 3) easyClassic = true;
        }
        // The tutorial list is exempt, as it leads into the daily tasks and need not hold a
        // classic one.
        if (l.mode != M::TUTORIAL) {
            EXPECT_TRUE(easyClassic) << "a few classic wins pay on the first day";
        }
    }
}

}  // namespace
