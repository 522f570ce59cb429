/*
 * Backs a panel that edits saved progress through a set of working copies. EnterLevelSetPanel
 * loads the copies from DataManager, the end-edit handlers pass typed text through Take, which
 * limits it and writes it back, and nothing is saved until OnConfirmButtonClicked. The adventure
 * fields depend on each other: the event limits the stage, and the stage limits the won levels.
 * Confirming stores the values, restarts the level if a scene manager exists and closes the panel.
 */
#include "Scripts/LevelSetCtrl.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/TimerManager.h"
#include "engine/ui/UI.h"

void LevelSetCtrl::Awake() {
    if (engine::Button* b = confirmButton.Get()) b->onClick.Add(this, &LevelSetCtrl::OnConfirmButtonClicked);
    if (engine::Button* b = adButton.Get()) b->onClick.Add(this, &LevelSetCtrl::OnAdButtonClicked);
    // Ties one field to its handler through a member pointer; a field that is not set is skipped
    // and the others still work.
    auto bind = [this](const engine::Ref<engine::InputField>& field, void (LevelSetCtrl::*handler)(const std::string&)) {
        if (engine::InputField* f = field.Get())
            f->onEndEdit.AddFor(this, [this, handler](std::string text) { (this->*handler)(text); }, f);
    };
    bind(coinInputField, &LevelSetCtrl::OnCoinInputFieldEndEdit);
    bind(classicLevelInputField, &LevelSetCtrl::OnClassicLevelInputFieldEndEdit);
    bind(challengeLevelInputField, &LevelSetCtrl::OnChallengeLevelInputFieldEndEdit);
    bind(adventureTicketCountInputField, &LevelSetCtrl::OnAdventureTicketInputFieldEndEdit);
    bind(adventureEventIndexInputField, &LevelSetCtrl::OnAdventureEventIndexInputFieldEndEdit);
    bind(adventureMapIndexInputField, &LevelSetCtrl::OnAdventureMapIndexInputFieldEndEdit);
    bind(adventurePuzzleCountInputField, &LevelSetCtrl::OnAdventurePuzzleCountInputFieldEndEdit);
    bind(timeOffsetHourInputField, &LevelSetCtrl::OnTimeOffsetHourInputFieldEndEdit);
    bind(timeOffsetMinuteInputField, &LevelSetCtrl::OnTimeOffsetMinuteInputFieldEndEdit);
    bind(timeOffsetSecondInputField, &LevelSetCtrl::OnTimeOffsetSecondInputFieldEndEdit);
}

void LevelSetCtrl::OnSettingTitleClicked() {
    if (!DataManager::Instance().RemoteConfigData().allow_cheat_button) return;
    // Taps add up without a time limit; the fifth opens the panel and the count starts again from
    // zero. Taps made while the switch is off are not counted.
    if (++clickCount < OPEN_TAP_COUNT) return;
    clickCount = 0;
    EnterLevelSetPanel();
}

void LevelSetCtrl::Show(const engine::Ref<engine::InputField>& field, int value) {
    // Written without notifying, so that showing a value does not come back as a change made by
    // the user.
    if (engine::InputField* f = field.Get()) f->SetTextWithoutNotify(std::to_string(value));
}

void LevelSetCtrl::EnterLevelSetPanel() {
    DataManager& data = DataManager::Instance();
    if (engine::GameObject* panel = levelSetPanel.Get()) panel->SetActive(true);
    // Every opening reloads the copies, so edits that were left unconfirmed are lost.
    inputCoin = data.Diamond();
    inputClassicLevel = data.ClassicLevel();
    inputChallengeLevel = data.ChallengeLevel();
    inputAdventureEventIndex = data.AdventureEvent();
    inputAdventureMapIndex = data.AdventureStage();
    // Only the number of won levels is kept here, not which ones; confirming rebuilds the list as
    // 1 to that number.
    inputAdventurePuzzleCount = static_cast<int>(data.AdventureLevelList().size());
    inputAdventureTicketCount = data.AdventureTicketNum();
    const double total = data.TimeOffset().TotalSeconds();
    // Truncation, division and remainder all round toward zero, so the three parts share one sign:
    // -3661 seconds becomes -1 h, -1 min and -1 s, which add up to -3661 again on confirming.
    // Fractions of a second are dropped.
    const long long seconds = static_cast<long long>(std::trunc(total));
    inputTimeOffsetHour = static_cast<int>(seconds / 3600);
    inputTimeOffsetMinute = static_cast<int>((seconds % 3600) / 60);
    inputTimeOffsetSecond = static_cast<int>(seconds % 60);
    Show(coinInputField, inputCoin);
    Show(classicLevelInputField, inputClassicLevel);
    Show(challengeLevelInputField, inputChallengeLevel);
    Show(adventureEventIndexInputField, inputAdventureEventIndex);
    Show(adventureMapIndexInputField, inputAdventureMapIndex);
    Show(adventurePuzzleCountInputField, inputAdventurePuzzleCount);
    Show(adventureTicketCountInputField, inputAdventureTicketCount);
    Show(timeOffsetHourInputField, inputTimeOffsetHour);
    Show(timeOffsetMinuteInputField, inputTimeOffsetMinute);
    Show(timeOffsetSecondInputField, inputTimeOffsetSecond);
}

void LevelSetCtrl::ExitLevelSetPanel() {
    if (engine::GameObject* panel = levelSetPanel.Get()) panel->SetActive(false);
}

bool LevelSetCtrl::Take(const std::string& text, int& value, int lo, int hi, const engine::Ref<engine::InputField>& field) {
    // One integer, no list separators: the game's list reader does the strict reading.
    if (text.empty() || text.find('#') != std::string::npos) return false;
    const std::vector<int> parsed = DataManager::ParseIntList(text);
    if (parsed.size() != 1) return false;
    // std::clamp needs lo <= hi, which the callers must ensure. A ticket count of 9 becomes 5
    // here, and Show then replaces the typed 9.
    value = std::clamp(parsed[0], lo, hi);
    Show(field, value);
    return true;
}

int LevelSetCtrl::StageCount() const {
    const auto& events = AdventureDataManager::Instance().adventureEventConfigList;
    // Event numbers start at 1 and 0 means no event, so event 3 is events[2]. A number outside the
    // list counts as having no stages.
    if (inputAdventureEventIndex < 1 || inputAdventureEventIndex > static_cast<int>(events.size())) return 0;
    return static_cast<int>(events[static_cast<size_t>(inputAdventureEventIndex - 1)].configs.size());
}

int LevelSetCtrl::StageLevelCount() const {
    const auto& events = AdventureDataManager::Instance().adventureEventConfigList;
    if (inputAdventureEventIndex < 1 || inputAdventureEventIndex > static_cast<int>(events.size())) return 0;
    const auto& stages = events[static_cast<size_t>(inputAdventureEventIndex - 1)].configs;
    // Stage numbers also start at 1; without a valid stage there are no levels to mark as won.
    if (inputAdventureMapIndex < 1 || inputAdventureMapIndex > static_cast<int>(stages.size())) return 0;
    return stages[static_cast<size_t>(inputAdventureMapIndex - 1)].levelCount;
}

void LevelSetCtrl::OnCoinInputFieldEndEdit(const std::string& text) { Take(text, inputCoin, 0, INT_MAX, coinInputField); }
void LevelSetCtrl::OnClassicLevelInputFieldEndEdit(const std::string& text) {
    Take(text, inputClassicLevel, 1, INT_MAX, classicLevelInputField);
}
void LevelSetCtrl::OnChallengeLevelInputFieldEndEdit(const std::string& text) {
    Take(text, inputChallengeLevel, 1, INT_MAX, challengeLevelInputField);
}
void LevelSetCtrl::OnAdventureTicketInputFieldEndEdit(const std::string& text) {
    Take(text, inputAdventureTicketCount, 0, MAX_TICKETS, adventureTicketCountInputField);
}

void LevelSetCtrl::OnAdventureEventIndexInputFieldEndEdit(const std::string& text) {
    const int events = static_cast<int>(AdventureDataManager::Instance().adventureEventConfigList.size());
    // The upper limit is the number of configured events, so with an empty list only 0 can be
    // stored.
    if (!Take(text, inputAdventureEventIndex, 0, events, adventureEventIndexInputField)) return;
    // The old stage number may not exist in the chosen event, so the selection goes back to its
    // first stage.
    if (inputAdventureEventIndex > 0) {
        inputAdventureMapIndex = 1;
        Show(adventureMapIndexInputField, inputAdventureMapIndex);
    }
}

void LevelSetCtrl::OnAdventureMapIndexInputFieldEndEdit(const std::string& text) {
    // Without an event the only stage allowed is 0, which also makes confirming skip the adventure
    // data.
    if (inputAdventureEventIndex <= 0) {
        Take(text, inputAdventureMapIndex, 0, 0, adventureMapIndexInputField);
        return;
    }
    // The max keeps the upper limit from falling below 1 when the event has no stages, as Take's
    // clamp requires.
    if (!Take(text, inputAdventureMapIndex, 1, std::max(1, StageCount()), adventureMapIndexInputField)) return;
    // The won count belonged to the previous stage and could exceed the level count of this one.
    inputAdventurePuzzleCount = 0;
    Show(adventurePuzzleCountInputField, inputAdventurePuzzleCount);
}

void LevelSetCtrl::OnAdventurePuzzleCountInputFieldEndEdit(const std::string& text) {
    // With no event or stage selected the limit is 0, so any number typed ends up as 0.
    const int hi = inputAdventureEventIndex <= 0 || inputAdventureMapIndex <= 0 ? 0 : StageLevelCount();
    Take(text, inputAdventurePuzzleCount, 0, hi, adventurePuzzleCountInputField);
}

void LevelSetCtrl::OnTimeOffsetHourInputFieldEndEdit(const std::string& text) {
    Take(text, inputTimeOffsetHour, -MAX_TIME_OFFSET_HOURS, MAX_TIME_OFFSET_HOURS, timeOffsetHourInputField);
}
void LevelSetCtrl::OnTimeOffsetMinuteInputFieldEndEdit(const std::string& text) {
    // Minutes and seconds carry their own sign, independent of the hours: 1 h with -30 min gives
    // an offset of 1800 seconds.
    Take(text, inputTimeOffsetMinute, -59, 59, timeOffsetMinuteInputField);
}
void LevelSetCtrl::OnTimeOffsetSecondInputFieldEndEdit(const std::string& text) {
    Take(text, inputTimeOffsetSecond, -59, 59, timeOffsetSecondInputField);
}

void LevelSetCtrl::OnConfirmButtonClicked() {
    DataManager& data = DataManager::Instance();
    const double seconds = inputTimeOffsetHour * 3600.0 + inputTimeOffsetMinute * 60.0 + inputTimeOffsetSecond;
    // Stored before the adventure end time is worked out below, because that time is counted from
    // the clock this offset shifts.
    data.SetTimeOffset(engine::TimeSpan::FromSeconds(seconds));
    data.SetDiamond(inputCoin);
    data.SetClassicLevel(inputClassicLevel);
    // Has to compare before SetChallengeLevel overwrites the stored level. Confirming with the
    // level unchanged keeps the daily count of finished levels.
    if (inputChallengeLevel != data.ChallengeLevel()) data.SetDailyChallengeLevelFinished(0);
    data.SetChallengeLevel(inputChallengeLevel);
    data.SetAdventureTicketNum(inputAdventureTicketCount);
    // Both numbers must be set; otherwise the saved adventure progress stays as it is.
    if (inputAdventureEventIndex > 0 && inputAdventureMapIndex > 0) {
        data.SetAdventureEvent(inputAdventureEventIndex);
        data.SetAdventureStage(inputAdventureMapIndex);
        std::vector<int> won;
        // The won levels always run from 1 without gaps: a count of 3 stores 1, 2, 3, and a count
        // of 0 stores an empty list.
        for (int i = 1; i <= inputAdventurePuzzleCount; ++i) won.push_back(i);
        data.SetAdventureLevelList(won);
        // The event gets its full duration, counted from the moment of confirming.
        data.SetAdventureEndTime(TimerManager::Instance().CurrentTime() + AdventureDataManager::ADVENTURE_DURATION_TIME_SPAN());
        data.SetIsAdventureBallTrying(true);
        data.SetIsAdventureThemeTryReminded(false);
        data.SetAdventureTrilaThemeStartCount(0);
    }
    // Reset for all three modes, whichever one is restarted below.
    data.SetIsClassicPropAddUsed(false);
    data.SetIsChallengePropAddUsed(false);
    data.SetIsAdventurePropAddUsed(false);
    // The level restarts only after all values are stored, so that it begins from them. Without a
    // scene manager the values are saved all the same.
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        driver->ContainersClear();
        driver->LevelStart();
    }
    ExitLevelSetPanel();
}

void LevelSetCtrl::OnAdButtonClicked() {
    // The ad-mediation service's debugging screen comes with the advertisement work; counted for now.
    ++adButtonPressCount;
}
