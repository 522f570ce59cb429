/*
 * Fills the classic card from the player's level and the trophy's level. Apply does the shared
 * work and returns the trophy's state, which SetData shows at once and RefreshData animates.
 */
#include "Scripts/GameModeCardCtrl_Classic.h"

#include <utility>

void GameModeCardCtrl_Classic::Awake() {
    GameModeCardCtrl::Awake();
    SetTitleText(TITLE);
    if (TrophyAreaCtrl* area = trophyAreaCtrl.Get()) area->Init(TrophyDataManager::Type::CLASSIC, true, false, 1);
    onButtonClicked = [this] {
        if (onButtonClickedContinue) onButtonClickedContinue();
    };
}

TrophyDataManager::State GameModeCardCtrl_Classic::Apply(const Data& data, bool isGameModeGuidePlay) {
    const float fill = SetProgress(data.CurrentLevel, data.TrophyInfo.Key);
    // The equality is reliable because the fill is clamped to 1: level 100 of 100 gives 0.99,
    // level 101 gives 1.
    const bool ready = fill == 1;
    if (TrophyAreaCtrl* area = trophyAreaCtrl.Get()) area->SetTrophyInfo(data.TrophyInfo);
    // The guide comes before a ready trophy here, unlike on the challenge card.
    PlayRemindAnim(isGameModeGuidePlay ? RemindType::BUTTON : ready ? RemindType::TROPHY : RemindType::NULL_);
    // This card has no time limit; zero clears the text and the icon.
    SetLeftTime(engine::TimeSpan::Zero());
    SetButtonText(BUTTON_TEXT);
    return ready ? TrophyDataManager::State::READY : TrophyDataManager::State::DISABLE;
}

void GameModeCardCtrl_Classic::SetData(const Data& data, bool isGameModeGuidePlay) {
    ShowTrophyState(Apply(data, isGameModeGuidePlay), false, nullptr);
}

void GameModeCardCtrl_Classic::RefreshData(const Data& data, std::function<void()> onComplete) {
    ShowTrophyState(Apply(data, false), true, std::move(onComplete));
}
