#pragma once
// DailyTaskManager: the day's short list of goals (win classic levels, win adventure levels, win the
// daily challenge, complete all the others), what their claims pay (adventure tickets, or minutes of
// free undo), the one-time tutorial task, the reset at the next trusted midnight, the daily-task
// button with its badge, and the panel that is also the way into the daily challenge.
//
// The list in force: the tutorial list until the tutorial task has been claimed; afterwards the
// adventure-enable list while an adventure event runs, else the adventure-disable list.  A task is
// claimed today when the claimed set (the saved claim records once the tutorial is over, the
// in-memory tutorial claims before) holds its index, whichever list the record came from.  A task is
// claimable when it is not claimed and its progress has reached its target; a target of 0 (or less)
// is reached from the start, so such a task pays once a day and its bar shows full.
//
// What a claim pays follows the task's list (`mode`): tutorial and adventure-enable tasks add
// tickets up to 5 (a claim at 5 is refused with a reminder and the task stays claimable);
// adventure-disable tasks add free-undo minutes.  Free-undo minutes are saved at the claim in
// "AdventurePendingFreeUndoSeconds", beside the claim record, and moved into the free-undo window at
// the next successful server-time synchronisation, so a failed or missing synchronisation delays
// them but never drops them.
//
// The day resets at the first successful synchronisation after the saved next-reset moment (never
// set on a fresh install): day counters, claims and the complete-all mark are cleared and the next
// trusted midnight is saved.  Cards on a shown panel keep their places and turn back to unclaimed.
//
// The manager follows the driver's level events: an adventure or challenge level start hides the
// daily-task button, and every win checks the complete-all task (the day's counters have moved by
// then).
//
//   DailyTaskManager::Instance()->OpenDailyTaskPanel([] { /* start the next classic level */ });
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/PopupView.h"
#include "engine/Event.h"
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class NormalButtonCtrl;
class DailyTask;
class ScenePlayManager;

// The card's progress bar: the fill and the text, handed over by the builder.
class DailyTaskProgressBarCtrl : public engine::Component {
public:
    engine::Ref<engine::RectTransform> progressRect;
    engine::Ref<engine::RectTransform> fillRect;
    engine::Ref<engine::Text> progressText;

    // "value / target" with value lowered to the target; the fill is value / target of the bar's
    // width, full when the target is 0 or less.
    void SetProgress(int value, int target);

    void Awake() override;
};

class DailyTaskManager : public engine::Component {
public:
    static DailyTaskManager* Instance() { return instance_.Get(); }

    enum class DailyTaskMode { TUTORIAL = 0, ADVENTURE_ENABLE = 1, ADVENTURE_DISABLE = 2 };
    enum class DailyTaskType {
        DAILY_CHALLENGE_LEVEL_FINISH = 0,
        CLASSIC_LEVEL_FINISH = 1,
        ADVENTURE_LEVEL_FINISH = 2,
        DAILY_TASK_COMPLETE_ALL = 3,
        TUTORIAL_PANEL_OPEN = 4
    };
    enum class DailyTaskRewardType { ADVENTURE_TICKET = 0, BOOSTER_UNDO = 1 };
    enum class DailyTaskState { TO_FINISH = 0, TO_REWARD = 1, FINISHED = 2 };

    // One task (editor data).  `mode` decides what a claim pays; `rewardType` what the card shows.
    struct DailyTaskConfig {
        DailyTaskMode mode = DailyTaskMode::ADVENTURE_ENABLE;
        int index = 0;
        DailyTaskType taskType = DailyTaskType::CLASSIC_LEVEL_FINISH;
        int taskTarget = 1;
        DailyTaskRewardType rewardType = DailyTaskRewardType::ADVENTURE_TICKET;
        int rewardNum = 1;  // tickets, or minutes of free undo
    };

    // One claimed task, saved as "{flag}-{index}" (flag 1: claimed from the list without an
    // adventure event).  A text without a hyphen is an index alone (flag 0).  Empty texts, texts
    // with two hyphens and parts that are not integers are refused.
    struct DailyTaskRewardedInfo {
        bool isRewardInAdventureDisableState = false;
        int index = 0;
        std::string ToString() const { return std::string(isRewardInAdventureDisableState ? "1" : "0") + "-" + std::to_string(index); }
        static bool TryGetFromString(std::string_view text, DailyTaskRewardedInfo& info);
    };

    static constexpr float TICKET_REACH_LIMIT_REMINDER_DURATION = 2;
    static constexpr int MAX_TICKET_NUM = 5;
    static constexpr const char* PENDING_FREE_UNDO_KEY = AdventureDataManager::PENDING_FREE_UNDO_KEY;

    // ---- editor data
    std::vector<DailyTaskConfig> tutorailTaskConfigList;
    std::vector<DailyTaskConfig> adventureEnableDailyTaskConfigList;
    std::vector<DailyTaskConfig> adventureDisableDailyTaskConfigList;

    engine::Ref<engine::Button> dailyTaskButton;
    engine::Ref<engine::GameObject> dailyTaskButtonReminder;
    engine::Ref<engine::Text> dailyTaskButtonReminderText;
    engine::Ref<engine::GameObject> dailyTaskTutorialRemindObj;
    engine::Ref<engine::EventTrigger> dailyTaskTutorialRemindEventTrigger;
    PopupView dailyTaskPanel{AppWindow::Name::DailyTaskPanel};
    engine::Ref<engine::Button> dailyTaskCloseButton;
    engine::Ref<engine::Text> ticketText;
    engine::Ref<engine::GameObject> leftTimeRootObj;
    engine::Ref<engine::Text> leftTimeText;
    engine::Ref<engine::GameObject> dailyChallengeRootObj;
    engine::Ref<NormalButtonCtrl> dailyChallengeButtonCtrl;
    engine::Ref<engine::GameObject> ticketReachLimitReminder;
    engine::Ref<engine::GameObject> ticketClaimAnimObj;
    engine::Ref<engine::GameObject> boosterClaimAnimObj;
    // The free-undo card shown by the booster claim animation: its text and its tag.
    engine::Ref<engine::Text> boosterClaimCardText;
    engine::Ref<engine::Text> boosterClaimCardTagText;
    engine::Prefab dailyTaskTemplate;
    engine::Ref<engine::RectTransform> dailyTaskParentTrans;

    // ---- run-time state
    std::vector<DailyTaskRewardedInfo> tutorialFinishedList;
    std::vector<engine::Ref<DailyTask>> dailyTaskCtrlList;

    // Where the manager learns whether an adventure event runs (tests replace it).
    void SetAdventureValidSource(std::function<bool()> source) { adventureValidSource = std::move(source); }
    bool IsAdventureValid() const;

    // ---- rules
    const std::vector<DailyTaskConfig>& CurrentTaskList() const;
    std::vector<DailyTaskRewardedInfo> ClaimedList() const;
    bool IsClaimed(int index) const;
    int GetProgress(DailyTaskType type, int finishedCount) const;
    int GetTaskRewardClaimAvailableCount() const;
    bool IsDailyTaskCompleteAll() const;
    void CheckDailyTaskCompleteAll();
    void TryResetDailyTask();

    // ---- button and panel
    void RefreshDailyTaskButtonState();
    void DisableDailyTaskButtonState();
    void OpenDailyTaskPanel(std::function<void()> onClosed);
    void CloseDailyTaskPanel();
    bool IsPanelShown() const;
    void CreateTaskCards();
    void RefreshTaskCardState();
    void RefreshPanelButtonState();
    void SetTicketText(int ticketNum, int maxTicketNum);
    void RefreshLeftTime();

    void OnTaskRewardClaimClicked(DailyTask* card);
    void OnPanelOpenClicked();
    void OnPanelCloseClicked();
    void OnDailyChallengeClicked();
    void OnDailyTaskTutorialRemindClick();
    void OnTutorialFinished();

    // ---- animations
    void PlayTicketClaimAnim(float animDuration, float textAnimDuration, int startTicket, int endTicket, int maxTicket,
                             std::function<void()> onComplete);
    void StopTicketClaimAnim();
    void PlayBoosterClaimAnim(float animDuration, int rewardValue, std::function<void()> onComplete);
    void StopBoosterClaimAnim();
    void StartTicketReachLimitReminderAnim(float duration);
    void StopTicketReachLimitReminderAnim();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnLevelStarted();
    void SetDailyTaskReminderState();
    int GrantTickets(int startTicket, int rewardNum);
    void SaveFreeUndoReward(int minutes);
    void ResetDay();
    engine::Routine TicketClaimAnim(float animDuration, float textAnimDuration, int start, int end, int max,
                                    std::function<void()> onComplete);
    engine::Routine BoosterClaimAnim(float animDuration, std::function<void()> onComplete);
    engine::Routine TicketReachLimitReminderAnim(float duration);

    std::function<bool()> adventureValidSource;
    std::function<void()> onDailyTaskPanelClosed;
    engine::RoutineHandle ticketClaimAnim_, boosterClaimAnim_, ticketReachLimitAnim_;
    bool resetQueued_ = false;
    // The driver's level starts and wins, heard while this manager lives.
    engine::Connection levelStarted, levelWon;
    static inline engine::Ref<DailyTaskManager> instance_;
};

// One task card, made from the card template for each task shown.
class DailyTask : public engine::Component {
public:
    using DailyTaskConfig = DailyTaskManager::DailyTaskConfig;
    using DailyTaskState = DailyTaskManager::DailyTaskState;

    static constexpr engine::Color normalTextColor{1, 1, 1, 1};
    static constexpr engine::Color claimedTextColor{1, 1, 1, 0.5f};
    static constexpr engine::Color normalOutlineColor{0.749f, 0.337f, 0, 1};
    static constexpr engine::Color claimedOutlineColor{0.749f, 0.337f, 0, 0.5f};

    // Editor-set.
    engine::Ref<engine::RectTransform> rectTrans;
    engine::Ref<engine::Text> taskDescrpitionText;
    engine::Ref<engine::GameObject> ticketRewardRootObj;
    engine::Ref<engine::Text> ticketRewardNumText;
    engine::Ref<engine::GameObject> boosterRewardRootObj;
    engine::Ref<engine::Image> boosterRewardImage;
    engine::Ref<engine::Text> boosterRewardNumText;
    engine::Ref<engine::Button> taskButton;
    engine::Ref<engine::Text> taskText;
    engine::Ref<engine::Image> taskTextOutline;
    engine::Ref<engine::GameObject> claimRemindObj;
    engine::Ref<engine::GameObject> claimRemindHandObj;
    engine::Ref<DailyTaskProgressBarCtrl> taskProgressBarCtrl;
    engine::Ref<engine::Animator> fadeAtor;

    DailyTaskConfig config;
    DailyTaskState state = DailyTaskState::TO_FINISH;
    std::function<void(DailyTask*)> onClaimClicked;

    void Init(const DailyTaskConfig& c, engine::Vector2 anchoredPosition, float fadeDelay, std::function<void(DailyTask*)> onClaim);
    void SetConfig(const DailyTaskConfig& c);
    void SetState(int value, bool isFinished, bool isTutorial);
    void RefreshState(DailyTaskState s, bool isTutorial);
    float RectHeight() const;
    void StartDelayFade(float delay);

    // The card's texts by task and reward.
    static std::string DescriptionText(const DailyTaskConfig& c);
    static std::string RewardText(const DailyTaskConfig& c);

    void Awake() override;
    void OnDisable() override;

private:
    engine::Routine DelayFade(float delay);
    engine::RoutineHandle fade_;
};
