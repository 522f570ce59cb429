/*
 * Runs the daily tasks: it picks the task list in force, measures progress, shows one card per
 * task and pays out claims as tickets or free-undo minutes. Progress and claims are read from
 * DataManager, while claims made during the tutorial stay in this object. A click on a card
 * travels through its callback to OnTaskRewardClaimClicked, which records the claim, grants the
 * reward, refreshes the cards and then plays an animation. A 200 ms timer checks for the day's
 * end, and the reset itself waits for a successful time sync.
 */
#include "Scripts/DailyTaskManager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/CustomDateTime.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/MegaRewardsManager.h"
#include "Scripts/NormalButtonCtrl.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/Parse.h"
#include "engine/Saturating.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "services/ObscuredPrefs.h"

namespace {

using Type = DailyTaskManager::DailyTaskType;
using Mode = DailyTaskManager::DailyTaskMode;
using Info = DailyTaskManager::DailyTaskRewardedInfo;
using engine::DateTime;
using engine::TimeSpan;

// The result points into the given list, so it holds only while that list is unchanged;
// CreateTaskCards copies the entry at once. An index that is not in the list gives null.
const DailyTaskManager::DailyTaskConfig* FindTask(const std::vector<DailyTaskManager::DailyTaskConfig>& list, int index) {
    for (const auto& c : list)
        if (c.index == index) return &c;
    return nullptr;
}

}  // namespace

// ================================================================ claim record

bool DailyTaskManager::DailyTaskRewardedInfo::TryGetFromString(std::string_view text, DailyTaskRewardedInfo& info) {
    // Reads two forms: a bare index, or flag-index. "3" gives {false, 3}, "1-3" gives {true, 3}
    // and "0-3" gives {false, 3}; a second hyphen, as in "1-2-3", is refused. On failure info is
    // left as it was, so callers must check the result before using it.
    if (text.empty()) return false;
    const size_t hyphen = text.find('-');
    int flag = 0, index = 0;
    if (hyphen == std::string_view::npos) {
        if (!engine::Parse::TryInteger(text, index)) return false;
        info = {false, index};
        return true;
    }
    const std::string_view rest = text.substr(hyphen + 1);
    if (rest.find('-') != std::string_view::npos) return false;
    if (!engine::Parse::TryInteger(text.substr(0, hyphen), flag) || !engine::Parse::TryInteger(rest, index)) return false;
    // Only a flag of exactly 1 means true; another integer still parses, but as false.
    info = {flag == 1, index};
    return true;
}

// ================================================================ progress bar

void DailyTaskProgressBarCtrl::Awake() {
    progressRect = gameObject()->GetComponent<engine::RectTransform>();
}

// The shown number is capped at the target, so value 7 with target 5 reads "5 / 5". With value 3,
// target 5 and a bar 200 wide, the fraction is 0.6 and the fill becomes 120 wide, its height
// unchanged.
void DailyTaskProgressBarCtrl::SetProgress(int value, int target) {
    const int shown = std::min(value, std::max(target, 0));
    // A target of 0 is reached from the start: the bar is full rather than divided by zero.
    const float fraction = target > 0 ? static_cast<float>(shown) / static_cast<float>(target) : 1.f;
    engine::RectTransform* bar = progressRect.Get();
    if (engine::RectTransform* fill = fillRect.Get(); fill && bar)
        fill->SetSizeDelta({fraction * bar->sizeDelta().x, fill->sizeDelta().y});
    if (engine::Text* t = progressText.Get()) t->SetText(std::to_string(shown) + " / " + std::to_string(target));
}

// ================================================================ card

void DailyTask::Awake() {
    // A transform that is already assigned is kept; the lookup only fills a gap.
    if (!rectTrans) rectTrans = gameObject()->GetComponent<engine::RectTransform>();
}

// Stops a fade that is still waiting out its delay, so it does not act on a card that has been
// switched off.
void DailyTask::OnDisable() { StopCoroutine(fade_); }

std::string DailyTask::DescriptionText(const DailyTaskConfig& c) {
    switch (c.taskType) {
        case Type::DAILY_CHALLENGE_LEVEL_FINISH: return "Complete\nDaily Challenge";
        case Type::CLASSIC_LEVEL_FINISH: return engine::FormatText("Complete\n{0} Classic Levels", {std::to_string(c.taskTarget)});
        case Type::ADVENTURE_LEVEL_FINISH: return engine::FormatText("Complete\n{0} Adventure Levels", {std::to_string(c.taskTarget)});
        case Type::DAILY_TASK_COMPLETE_ALL: return "Complete\nAll Daily Tasks";
        case Type::TUTORIAL_PANEL_OPEN: return "Get Free Ticket";
    }
    return "";
}

std::string DailyTask::RewardText(const DailyTaskConfig& c) {
    if (c.rewardType == DailyTaskManager::DailyTaskRewardType::BOOSTER_UNDO)
        return engine::FormatText("Free\n{0}min", {std::to_string(c.rewardNum)});
    // Amounts above 4 are shown as a word rather than a number: 4 gives "x4", 5 gives "REFILL".
    // This affects the label only; GrantTickets works from the real amount.
    return c.rewardNum > 4 ? "REFILL" : "x" + std::to_string(c.rewardNum);
}

// Prepares a freshly created card, but not its claim state: that needs a later SetState, which
// RefreshTaskCardState supplies once the cards exist.
void DailyTask::Init(const DailyTaskConfig& c, engine::Vector2 anchoredPosition, float fadeDelay,
                     std::function<void(DailyTask*)> onClaim) {
    SetConfig(c);
    if (engine::RectTransform* rt = rectTrans.Get()) rt->SetAnchoredPosition(anchoredPosition);
    onClaimClicked = std::move(onClaim);
    if (engine::Button* b = taskButton.Get()) {
        // Clearing first keeps a repeated Init from stacking listeners, which would run one claim
        // several times per click.
        b->onClick.Clear();
        engine::Ref<DailyTask> self(this);
        // The callback is looked up at click time through the reference, so a card that no longer
        // exists is skipped and a replaced onClaimClicked takes effect without adding a new
        // listener.
        b->onClick.AddFor(this, [self] {
            DailyTask* card = self.Get();
            if (card && card->onClaimClicked) card->onClaimClicked(card);
        });
    }
    StartDelayFade(fadeDelay);
}

void DailyTask::SetConfig(const DailyTaskConfig& c) {
    // The copy is what SetState later measures against and what the claim handler reads, so the
    // configuration must be set before either of them runs.
    config = c;
    if (engine::Text* t = taskDescrpitionText.Get()) t->SetText(DescriptionText(c));
    const bool booster = c.rewardType == DailyTaskManager::DailyTaskRewardType::BOOSTER_UNDO;
    view::SetActive(boosterRewardRootObj.Get(), booster);
    view::SetActive(ticketRewardRootObj.Get(), !booster);
    if (engine::Text* t = (booster ? boosterRewardNumText : ticketRewardNumText).Get()) t->SetText(RewardText(c));
}

// A claim outranks progress. With target 3, an unclaimed value of 2 gives TO_FINISH and 3 gives
// TO_REWARD, while a claimed card is FINISHED whatever its value.
void DailyTask::SetState(int value, bool isFinished, bool isTutorial) {
    if (DailyTaskProgressBarCtrl* bar = taskProgressBarCtrl.Get()) bar->SetProgress(value, config.taskTarget);
    const DailyTaskState s = isFinished ? DailyTaskState::FINISHED
                             : value >= config.taskTarget ? DailyTaskState::TO_REWARD
                                                          : DailyTaskState::TO_FINISH;
    RefreshState(s, isTutorial);
}

void DailyTask::RefreshState(DailyTaskState s, bool isTutorial) {
    state = s;
    // TO_REWARD is the one state in which the button reacts, so moving a card to FINISHED right
    // after a claim also blocks a second click on it. An unfinished card keeps the "Claim" label
    // but takes the same muted colours as a claimed one.
    const bool claimable = s == DailyTaskState::TO_REWARD;
    if (engine::Button* b = taskButton.Get()) b->SetInteractable(claimable);
    if (engine::Text* t = taskText.Get()) {
        t->SetText(s == DailyTaskState::FINISHED ? "Claimed" : "Claim");
        t->SetColor(claimable ? normalTextColor : claimedTextColor);
    }
    if (engine::Image* o = taskTextOutline.Get()) o->SetColor(claimable ? normalOutlineColor : claimedOutlineColor);
    view::SetActive(claimRemindObj.Get(), claimable);
    view::SetActive(claimRemindHandObj.Get(), claimable && isTutorial);
}

// CreateTaskCards stacks the cards by this height; a card without a transform reports 0 and so
// takes up no room in the stack.
float DailyTask::RectHeight() const {
    const engine::RectTransform* rt = rectTrans.Get();
    return rt ? rt->rect().height : 0.f;
}

// Any earlier fade is stopped first, so at most one is pending per card. Nothing is started while
// the card is inactive in the hierarchy, which is why the panel has to be open before its cards
// are initialised.
void DailyTask::StartDelayFade(float delay) {
    StopCoroutine(fade_);
    if (gameObject()->activeInHierarchy()) fade_ = StartCoroutine(DelayFade(delay));
}

engine::Routine DailyTask::DelayFade(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (engine::Animator* a = fadeAtor.Get()) a->SetBool("fade", true);
}

// ================================================================ manager: set-up

void DailyTaskManager::Awake() {
    instance_ = this;
    if (engine::Button* b = dailyTaskButton.Get()) b->onClick.Add(this, &DailyTaskManager::OnPanelOpenClicked);
    if (engine::Button* b = dailyTaskCloseButton.Get()) b->onClick.Add(this, &DailyTaskManager::OnPanelCloseClicked);
    if (NormalButtonCtrl* c = dailyChallengeButtonCtrl.Get()) c->OnButtonClicked().Add(this, &DailyTaskManager::OnDailyChallengeClicked);
    if (engine::EventTrigger* t = dailyTaskTutorialRemindEventTrigger.Get()) {
        engine::Ref<DailyTaskManager> self(this);
        t->GetOrAddEntry(engine::EventTriggerType::PointerClick).callback.AddFor(this, [self](engine::BaseEventData&) {
            if (DailyTaskManager* m = self.Get()) m->OnDailyTaskTutorialRemindClick();
        });
    }
}

// Runs the reset check and the countdown once straight away, then leaves both to the 200 ms timer.
// The two timer handlers added here are the ones OnDestroy removes.
void DailyTaskManager::Start() {
    TryResetDailyTask();
    RefreshLeftTime();
    TimerManager& timer = TimerManager::Instance();
    timer.On200MsTimerAction.Add(this, &DailyTaskManager::TryResetDailyTask);
    timer.On200MsTimerAction.Add(this, &DailyTaskManager::RefreshLeftTime);
    // Free-undo minutes saved by a claim of an earlier run that never saw a successful sync.
    if (services::ObscuredPrefs::GetInt(PENDING_FREE_UNDO_KEY, 0) > 0) AdventureDataManager::Instance().QueuePendingFreeUndo();
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        levelStarted = driver->LevelStarted().Connect(this, &DailyTaskManager::OnLevelStarted);
        levelWon = driver->LevelWon().Connect(this, &DailyTaskManager::CheckDailyTaskCompleteAll);
    }
}

void DailyTaskManager::OnDestroy() {
    // The timer may already be gone when this object is destroyed, for example at shutdown, so its
    // existence is tested before it is reached.
    if (TimerManager::isInstanceAlive()) {
        TimerManager& timer = TimerManager::Instance();
        timer.On200MsTimerAction.Remove(this, &DailyTaskManager::TryResetDailyTask);
        timer.On200MsTimerAction.Remove(this, &DailyTaskManager::RefreshLeftTime);
    }
    // Another manager's Awake may have taken over the shared pointer by now; it is cleared only
    // while it still refers to this object.
    if (instance_.Get() == this) instance_ = nullptr;
}

// ================================================================ rules

bool DailyTaskManager::IsAdventureValid() const {
    // When a source function is set, its answer fully replaces the one from the adventure data.
    if (adventureValidSource) return adventureValidSource();
    return AdventureDataManager::Instance().IsAdventureValid();
}

const std::vector<DailyTaskManager::DailyTaskConfig>& DailyTaskManager::CurrentTaskList() const {
    // An unfinished tutorial takes precedence over adventure availability. The result is a
    // reference to a member list, so callers should not alter that list while looping over it.
    if (!DataManager::Instance().IsDailyTaskTutorialFinished()) return tutorailTaskConfigList;
    return IsAdventureValid() ? adventureEnableDailyTaskConfigList : adventureDisableDailyTaskConfigList;
}

// Must follow the same tutorial test as CurrentTaskList, so that claims and tasks belong together.
// Tutorial claims come from the in-memory list; once the tutorial is marked finished they drop out
// and only the saved daily claims count.
std::vector<Info> DailyTaskManager::ClaimedList() const {
    DataManager& data = DataManager::Instance();
    if (!data.IsDailyTaskTutorialFinished()) return tutorialFinishedList;
    return data.DailyTaskRewardedList<Info>();
}

bool DailyTaskManager::IsClaimed(int index) const {
    const std::vector<Info> claimed = ClaimedList();
    // Claims are matched by index alone; the flag that tells which list a claim came from plays no
    // part.
    return std::any_of(claimed.begin(), claimed.end(), [index](const Info& i) { return i.index == index; });
}

// Level tasks read the day's counters, but the complete-all task counts claims: finishing three
// levels does not advance it until their rewards are collected. Callers pass in the size of the
// claimed list for that purpose. The tutorial task reports 1 from the start.
int DailyTaskManager::GetProgress(DailyTaskType type, int finishedCount) const {
    DataManager& data = DataManager::Instance();
    switch (type) {
        case Type::DAILY_CHALLENGE_LEVEL_FINISH: return data.DailyChallengeLevelFinished();
        case Type::CLASSIC_LEVEL_FINISH: return data.DailyClassicLevelFinished();
        case Type::ADVENTURE_LEVEL_FINISH: return data.DailyAdventureLevelFinished();
        case Type::DAILY_TASK_COMPLETE_ALL: return finishedCount;
        case Type::TUTORIAL_PANEL_OPEN: return 1;
    }
    return 0;
}

int DailyTaskManager::GetTaskRewardClaimAvailableCount() const {
    const std::vector<Info> claimed = ClaimedList();
    // The claims are read once, before the loop, so each task is judged against the same count.
    // With three claims and a complete-all target of 3, that task is counted too unless it is
    // claimed itself.
    const int finished = static_cast<int>(claimed.size());
    int count = 0;
    for (const DailyTaskConfig& c : CurrentTaskList()) {
        const bool isClaimed = std::any_of(claimed.begin(), claimed.end(), [&c](const Info& i) { return i.index == c.index; });
        if (!isClaimed && GetProgress(c.taskType, finished) >= c.taskTarget) ++count;
    }
    return count;
}

// Asks whether the day's levels are done, claimed or not, which is a different question from the
// progress of the complete-all task. That task is skipped here because its progress depends on
// claims. During the tutorial, or while the adventure is unavailable, the answer is false.
bool DailyTaskManager::IsDailyTaskCompleteAll() const {
    if (!DataManager::Instance().IsDailyTaskTutorialFinished() || !IsAdventureValid()) return false;
    const int finished = static_cast<int>(ClaimedList().size());
    for (const DailyTaskConfig& c : adventureEnableDailyTaskConfigList) {
        if (c.taskType == Type::DAILY_TASK_COMPLETE_ALL) continue;
        if (GetProgress(c.taskType, finished) < c.taskTarget) return false;
    }
    return true;
}

void DailyTaskManager::CheckDailyTaskCompleteAll() {
    DataManager& data = DataManager::Instance();
    // The saved flag limits the log entry and the offer request to once per day; ResetDay clears
    // it again. The offer is requested here, at the win, under the same placement that the
    // complete-all claim later uses for its popup.
    if (data.DailyTaskCompleteAll() || !IsDailyTaskCompleteAll()) return;
    data.SetDailyTaskCompleteAll(true);
    FirebaseManager::Instance().LogDailyTasksComplete(data.AdventureTicketNum(), data.AdventureEvent(), data.AdventureStage(),
                                                      static_cast<int>(data.AdventureLevelList().size()));
    MegaRewardsManager::Instance().RequestOffer(MegaRewardsManager::Placement::DAILY_TASK_COMPLETE);
}

void DailyTaskManager::TryResetDailyTask() {
    TimerManager& timer = TimerManager::Instance();
    // Skips the tick while a sync is running, while the last one has not succeeded, or while a
    // reset is already queued. Without the queued flag, each 200 ms tick past the deadline could
    // add another handler and ask for another sync.
    if (timer.IsInSync() || !timer.IsSyncSuccess() || resetQueued_) return;
    // The deadline itself still belongs to the old day; only a strictly later time starts the
    // reset.
    if (timer.CurrentTime() <= DataManager::Instance().DailyTaskFinishedTime()) return;
    resetQueued_ = true;
    engine::Ref<DailyTaskManager> self(this);
    // The handler is registered before the sync is started, so a success reported immediately is
    // not missed.
    timer.DelegateOnSyncSuccess.AddFor(this, [self] {
        if (DailyTaskManager* m = self.Get()) m->ResetDay();
    });
    timer.StartSyncWithServer("Daily Task");
}

// Starts a new day after the sync. The deadline is computed from the current time and not from the
// old deadline, so a player who was away for several days gets one reset and not one per missed
// day. At 14:30 the new deadline is the coming midnight.
void DailyTaskManager::ResetDay() {
    resetQueued_ = false;
    DataManager& data = DataManager::Instance();
    data.SetDailyTaskFinishedTime(CustomDateTime::NextDayOf(TimerManager::Instance().CurrentTime()));
    data.SetDailyClassicLevelFinished(0);
    data.SetDailyChallengeLevelFinished(0);
    data.SetDailyAdventureLevelFinished(0);
    data.SetDailyTaskCompleteAll(false);
    data.SetDailyTaskRewardedList(std::vector<Info>{});
    services::ObscuredPrefs::Save();
    // The existing cards are updated in place, not rebuilt, so their number and order stay as they
    // were when the panel was filled.
    if (IsPanelShown()) {
        RefreshTaskCardState();
        RefreshPanelButtonState();
    }
}

// ================================================================ button

void DailyTaskManager::RefreshDailyTaskButtonState() {
    DataManager& data = DataManager::Instance();
    engine::GameObject* button = dailyTaskButton ? dailyTaskButton->gameObject() : nullptr;
    if (!data.IsDailyTaskTutorialFinished()) {
        // The tutorial reward is paid in tickets, so the tutorial button appears only when the
        // adventure is available and the ticket count is not at its maximum. When it is hidden,
        // the reminder and badge are left untouched.
        const bool shown = IsAdventureValid() && data.AdventureTicketNum() != MAX_TICKET_NUM;
        view::SetActive(button, shown);
        if (!shown) return;
        view::SetActive(dailyTaskTutorialRemindObj.Get(), !data.IsDailyTaskTutorialTagClicked());
    } else {
        view::SetActive(button, true);
        view::SetActive(dailyTaskTutorialRemindObj.Get(), false);
    }
    SetDailyTaskReminderState();
}

void DailyTaskManager::SetDailyTaskReminderState() {
    const int count = GetTaskRewardClaimAvailableCount();
    view::SetActive(dailyTaskButtonReminder.Get(), count > 0);
    // At zero the text keeps its old number, which does not show because the badge has just been
    // hidden.
    if (engine::Text* t = dailyTaskButtonReminderText.Get(); t && count > 0) t->SetText(std::to_string(count));
}

void DailyTaskManager::DisableDailyTaskButtonState() {
    if (dailyTaskButton) view::SetActive(dailyTaskButton->gameObject(), false);
}

void DailyTaskManager::OnLevelStarted() {
    // The mode has to be set before the level starts, because it is read here. In other modes the
    // button is left as it is.
    const MapManager::GameMode mode = DataManager::Instance().GameMode;
    if (mode == MapManager::GameMode::ADVENTURE || mode == MapManager::GameMode::CHALLENGE) DisableDailyTaskButtonState();
}

void DailyTaskManager::OnDailyTaskTutorialRemindClick() {
    DataManager::Instance().SetIsDailyTaskTutorialTagClicked(true);
    view::SetActive(dailyTaskTutorialRemindObj.Get(), false);
}

// ================================================================ panel

bool DailyTaskManager::IsPanelShown() const { return dailyTaskPanel.IsOpen(); }

void DailyTaskManager::OpenDailyTaskPanel(std::function<void()> onClosed) {
    // Replaces any callback from an earlier opening; the new one runs once, when the panel closes.
    onDailyTaskPanelClosed = std::move(onClosed);
    // Opening comes before the rest: RefreshLeftTime does nothing unless the panel is shown, and a
    // card's fade starts only when the card is active. The cards must in turn exist before
    // RefreshTaskCardState can give them their states.
    dailyTaskPanel.Open();
    CreateTaskCards();
    RefreshTaskCardState();
    SetTicketText(DataManager::Instance().AdventureTicketNum(), MAX_TICKET_NUM);
    RefreshPanelButtonState();
    RefreshLeftTime();
    if (AdventureManager* a = AdventureManager::Instance()) a->SetAdventureButtonEffectHideState(true, "daily_task");
}

// Stopping a claim animation also drops its completion callback, but not the reward: tickets are
// saved before the animation begins. The hide state is released under the same "daily_task" key
// that opening used, so the two calls must keep matching keys.
void DailyTaskManager::CloseDailyTaskPanel() {
    StopTicketClaimAnim();
    StopBoosterClaimAnim();
    StopTicketReachLimitReminderAnim();
    dailyTaskPanel.Close();
    if (AdventureManager* a = AdventureManager::Instance()) a->SetAdventureButtonEffectHideState(false, "daily_task");
    // The callback is moved out and the member emptied before the call. The callback can therefore
    // open the panel again with a new callback of its own without having it wiped afterwards.
    std::function<void()> onClosed = std::move(onDailyTaskPanelClosed);
    onDailyTaskPanelClosed = nullptr;
    if (onClosed) onClosed();
}

void DailyTaskManager::CreateTaskCards() {
    DataManager& data = DataManager::Instance();
    std::vector<DailyTaskConfig> shown;
    if (!data.IsDailyTaskTutorialFinished()) {
        shown = tutorailTaskConfigList;
    } else {
        // Today's claims first, in claim order, then the unclaimed tasks of the list in force.
        std::set<int> claimedIndices;
        for (const Info& info : data.DailyTaskRewardedList<Info>()) {
            // Each claim remembers which list it was made from, so a card claimed while the
            // adventure was off still shows its own task and reward after the adventure becomes
            // available.
            const auto& list = info.isRewardInAdventureDisableState ? adventureDisableDailyTaskConfigList : adventureEnableDailyTaskConfigList;
            const DailyTaskConfig* c = FindTask(list, info.index);
            if (!c) {
                engine::Debug::LogWarning("DailyTaskManager: the claim record " + info.ToString() + " matches no task; skipped");
                continue;
            }
            shown.push_back(*c);
            claimedIndices.insert(c->index);
        }
        for (const DailyTaskConfig& c : CurrentTaskList())
            if (!claimedIndices.count(c.index)) shown.push_back(c);
    }

    // Cards from the previous filling are removed before new ones are made; otherwise reopening
    // the panel would pile up duplicates.
    for (const auto& card : dailyTaskCtrlList)
        if (card) engine::Destroy(card->gameObject());
    dailyTaskCtrlList.clear();

    engine::RectTransform* parent = dailyTaskParentTrans.Get();
    if (!parent || !dailyTaskTemplate) return;
    float y = 0;
    engine::Ref<DailyTaskManager> self(this);
    for (size_t i = 0; i < shown.size(); ++i) {
        DailyTask* card = engine::Instantiate<DailyTask>(dailyTaskTemplate, parent->gameObject());
        if (!card) {
            engine::Debug::LogError("DailyTaskManager: the card template has no DailyTask component");
            return;
        }
        // Fades are staggered by 0.1 s, so the third card waits 0.2 s. With cards 150 high, the
        // first three sit at 0, -150 and -300, and the parent ends up 450 high. The click handler
        // goes through a reference, so it does nothing once the manager is gone.
        card->Init(shown[i], {0, -y}, static_cast<float>(i) * 0.1f, [self](DailyTask* c) {
            if (DailyTaskManager* m = self.Get()) m->OnTaskRewardClaimClicked(c);
        });
        y += card->RectHeight();
        dailyTaskCtrlList.emplace_back(card);
    }
    parent->SetSizeDelta({parent->sizeDelta().x, y});
}

// Rereads claims and counters and pushes them into the existing cards. One new claim can change
// two cards: its own becomes FINISHED, and the complete-all card moves a step nearer to its
// target.
void DailyTaskManager::RefreshTaskCardState() {
    const std::vector<Info> claimed = ClaimedList();
    const int finished = static_cast<int>(claimed.size());
    const bool tutorial = !DataManager::Instance().IsDailyTaskTutorialFinished();
    for (const auto& ref : dailyTaskCtrlList) {
        DailyTask* card = ref.Get();
        if (!card) continue;
        const int index = card->config.index;
        const bool isClaimed = std::any_of(claimed.begin(), claimed.end(), [index](const Info& i) { return i.index == index; });
        card->SetState(GetProgress(card->config.taskType, finished), isClaimed, tutorial);
    }
}

void DailyTaskManager::RefreshPanelButtonState() {
    DataManager& data = DataManager::Instance();
    const bool finished = data.IsDailyTaskTutorialFinished();
    // Until the tutorial is finished the close button stays disabled. Closing would stop the
    // ticket animation, whose completion is what marks the tutorial as finished.
    if (engine::Button* b = dailyTaskCloseButton.Get()) b->SetInteractable(finished);
    view::SetActive(leftTimeRootObj.Get(), finished);
    view::SetActive(dailyChallengeRootObj.Get(), finished);
    if (NormalButtonCtrl* c = dailyChallengeButtonCtrl.Get(); c && finished) c->InitState(data.DailyChallengeLevelFinished() <= 0);
}

void DailyTaskManager::SetTicketText(int ticketNum, int maxTicketNum) {
    if (engine::Text* t = ticketText.Get()) t->SetText(std::to_string(ticketNum) + "/" + std::to_string(maxTicketNum));
}

void DailyTaskManager::RefreshLeftTime() {
    // This runs on every 200 ms tick, so it leaves early while nothing would be visible. A running
    // sync is tested before a failed one, so a retry shows as syncing and not as an error.
    if (!IsPanelShown()) return;
    const engine::GameObject* root = leftTimeRootObj.Get();
    engine::Text* text = leftTimeText.Get();
    if (!root || !root->activeSelf() || !text) return;
    TimerManager& timer = TimerManager::Instance();
    if (timer.IsInSync()) {
        text->SetText("Syncing Time...");
    } else if (!timer.IsSyncSuccess()) {
        text->SetText("Sync Time Error");
    } else {
        TimeSpan left = DataManager::Instance().DailyTaskFinishedTime() - timer.CurrentTime();
        if (left < TimeSpan()) left = TimeSpan();  // the reset is due: it is being asked for
        text->SetText(engine::ClockText(left, engine::ClockForm::HoursOfDayMinutesSeconds));
    }
}

// ================================================================ claims

int DailyTaskManager::GrantTickets(int startTicket, int rewardNum) {
    DataManager& data = DataManager::Instance();
    const int sum = engine::SaturatingAdd(startTicket, engine::NonNegative(rewardNum));
    const int end = std::min(sum, MAX_TICKET_NUM);
    data.SetAdventureTicketNum(end);
    // Reaching the maximum clears the saved time of the next free ticket; the test uses the
    // uncapped sum, so landing exactly on the maximum counts as well.
    if (sum >= MAX_TICKET_NUM) data.SetAdventureNextFreeTicketClaimTime(DateTime::MinValue());
    services::ObscuredPrefs::Save();
    return end;
}

// Minutes are turned into seconds, 15 becoming 900, with negative values treated as zero. The
// reward is handed over before the sync is requested, so that this sync can already pick it up.
void DailyTaskManager::SaveFreeUndoReward(int minutes) {
    // The adventure data keeps the minutes in its saved pending key while the clock is not trusted
    // and moves them into the free-undo window at the next successful synchronisation.
    AdventureDataManager::Instance().IncAdventureRewardFreeUndoLeftTime(TimeSpan::FromSeconds(std::max(minutes, 0) * 60.0));
    TimerManager::Instance().StartSyncWithServer("Free Booster Reward Set From Daily Task");
}

void DailyTaskManager::OnTaskRewardClaimClicked(DailyTask* card) {
    if (!card) return;
    AudioManager::Instance().PlayAudioButtonPress();
    DataManager& data = DataManager::Instance();
    // The configuration is copied because the card may be destroyed later, when the tutorial's end
    // rebuilds the list. The old ticket count is also read before the grant, since the animation
    // counts up from it.
    const DailyTaskConfig c = card->config;
    const int t0 = data.AdventureTicketNum();
    // The branch follows the mode stored in the card's own configuration, so a card keeps its kind
    // of reward even if adventure availability changes while the panel is open.
    switch (c.mode) {
        case Mode::ADVENTURE_DISABLE: {
            std::vector<Info> list = data.DailyTaskRewardedList<Info>();
            list.push_back({true, c.index});
            data.SetDailyTaskRewardedList(list);
            SaveFreeUndoReward(c.rewardNum);
            RefreshTaskCardState();
            PlayBoosterClaimAnim(1.5f, c.rewardNum, nullptr);
            break;
        }
        case Mode::ADVENTURE_ENABLE: {
            // With tickets already full, nothing is recorded or granted: the player sees a short
            // notice and the task stays claimable for later.
            if (t0 >= MAX_TICKET_NUM) {
                StartTicketReachLimitReminderAnim(TICKET_REACH_LIMIT_REMINDER_DURATION);
                return;
            }
            std::vector<Info> list = data.DailyTaskRewardedList<Info>();
            list.push_back({false, c.index});
            // The claim is stored before the tickets are granted, and GrantTickets then saves the
            // preferences, so one save covers both the record and the reward.
            data.SetDailyTaskRewardedList(list);
            const int t1 = GrantTickets(t0, c.rewardNum);
            RefreshTaskCardState();
            std::function<void()> after;
            // The popup waits for the counting animation to finish, and only the complete-all task
            // has one.
            if (c.taskType == Type::DAILY_TASK_COMPLETE_ALL)
                after = [] { MegaRewardsManager::Instance().TryPopupMegaRewards(MegaRewardsManager::Placement::DAILY_TASK_COMPLETE, nullptr, {}); };
            PlayTicketClaimAnim(1, 0.5f, t0, t1, MAX_TICKET_NUM, std::move(after));
            break;
        }
        case Mode::TUTORIAL: {
            // This claim goes to the in-memory list, which ClaimedList reads until the tutorial is
            // finished. The tutorial is marked finished only after the animation, so the claimed
            // card stays visible while the tickets count up.
            tutorialFinishedList.push_back({false, c.index});
            const int t1 = GrantTickets(t0, c.rewardNum);
            RefreshTaskCardState();
            engine::Ref<DailyTaskManager> self(this);
            PlayTicketClaimAnim(1, 0.5f, t0, t1, MAX_TICKET_NUM, [self] {
                if (DailyTaskManager* m = self.Get()) m->OnTutorialFinished();
            });
            break;
        }
    }
    SetDailyTaskReminderState();
}

void DailyTaskManager::OnTutorialFinished() {
    // The flag must change first: the calls below all consult it to choose the daily list, the
    // saved claims, the close button and the countdown. The cards are rebuilt, not just refreshed,
    // because a different set of tasks now applies.
    DataManager::Instance().SetIsDailyTaskTutorialFinished(true);
    services::ObscuredPrefs::Save();
    CreateTaskCards();
    RefreshTaskCardState();
    SetTicketText(DataManager::Instance().AdventureTicketNum(), MAX_TICKET_NUM);
    RefreshPanelButtonState();
    RefreshLeftTime();
}

void DailyTaskManager::OnPanelOpenClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    OpenDailyTaskPanel(nullptr);
}

void DailyTaskManager::OnPanelCloseClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    // The button and its badge are brought up to date before closing, so they are already correct
    // when the close callback runs.
    RefreshDailyTaskButtonState();
    CloseDailyTaskPanel();
}

void DailyTaskManager::OnDailyChallengeClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    // Closing comes first, so its callback still sees the previous game mode. The new mode is then
    // set before LevelStart, because OnLevelStarted reads it to decide whether to hide the button.
    CloseDailyTaskPanel();
    DataManager::Instance().GameMode = MapManager::GameMode::CHALLENGE;
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        driver->ContainersClear();
        driver->LevelStart();
    }
}

// ================================================================ animations

void DailyTaskManager::PlayTicketClaimAnim(float animDuration, float textAnimDuration, int startTicket, int endTicket, int maxTicket,
                                           std::function<void()> onComplete) {
    StopTicketClaimAnim();
    ticketClaimAnim_ = StartCoroutine(TicketClaimAnim(animDuration, textAnimDuration, startTicket, endTicket, maxTicket, std::move(onComplete)));
}

void DailyTaskManager::StopTicketClaimAnim() {
    StopCoroutine(ticketClaimAnim_);
    // A stopped routine cannot reach its own hiding step, so the object is hidden here.
    view::SetActive(ticketClaimAnimObj.Get(), false);
}

engine::Routine DailyTaskManager::TicketClaimAnim(float animDuration, float textAnimDuration, int start, int end, int max,
                                                  std::function<void()> onComplete) {
    view::SetActive(ticketClaimAnimObj.Get(), true);
    co_await engine::WaitForSeconds(animDuration);
    view::SetActive(ticketClaimAnimObj.Get(), false);
    std::function<void(float)> count = [this, start, end, max](float p) {
        // Going from 2 to 5, halfway gives 3.5 and shows 4; going from 2 to 3, halfway gives 2.5
        // and shows 2.
        const float v = static_cast<float>(start) + static_cast<float>(end - start) * p;
        SetTicketText(static_cast<int>(std::nearbyint(v)), max);  // halves to the even number
    };
    // startNow writes the starting number in the same frame, so the old text does not linger for a
    // frame. The braces select the TweenOptions overload, not the one that takes a bool.
    co_await CoroutineHelper::Tween(textAnimDuration, CoroutineHelper::EaseLinear, std::move(count), {.startNow = true});
    co_await engine::NextFrame{};
    SetTicketText(end, max);
    if (onComplete) onComplete();
}

// Both texts are filled in before the routine switches the object on, so the previous reward's
// minutes do not flash up.
void DailyTaskManager::PlayBoosterClaimAnim(float animDuration, int rewardValue, std::function<void()> onComplete) {
    StopBoosterClaimAnim();
    if (engine::Text* t = boosterClaimCardText.Get()) t->SetText(engine::FormatText("Free UNDO\r\nfor {0} min", {std::to_string(rewardValue)}));
    if (engine::Text* t = boosterClaimCardTagText.Get()) t->SetText(engine::FormatText("Free\r\n{0}m", {std::to_string(rewardValue)}));
    boosterClaimAnim_ = StartCoroutine(BoosterClaimAnim(animDuration, std::move(onComplete)));
}

void DailyTaskManager::StopBoosterClaimAnim() {
    StopCoroutine(boosterClaimAnim_);
    view::SetActive(boosterClaimAnimObj.Get(), false);
}

engine::Routine DailyTaskManager::BoosterClaimAnim(float animDuration, std::function<void()> onComplete) {
    view::SetActive(boosterClaimAnimObj.Get(), true);
    co_await engine::WaitForSeconds(animDuration);
    view::SetActive(boosterClaimAnimObj.Get(), false);
    if (onComplete) onComplete();
}

void DailyTaskManager::StartTicketReachLimitReminderAnim(float duration) {
    // Clicking again while the notice is showing restarts its full duration; otherwise the older
    // routine would hide it too early.
    StopTicketReachLimitReminderAnim();
    ticketReachLimitAnim_ = StartCoroutine(TicketReachLimitReminderAnim(duration));
}

void DailyTaskManager::StopTicketReachLimitReminderAnim() {
    StopCoroutine(ticketReachLimitAnim_);
    view::SetActive(ticketReachLimitReminder.Get(), false);
}

engine::Routine DailyTaskManager::TicketReachLimitReminderAnim(float duration) {
    view::SetActive(ticketReachLimitReminder.Get(), true);
    co_await engine::WaitForSeconds(duration);
    view::SetActive(ticketReachLimitReminder.Get(), false);
}
