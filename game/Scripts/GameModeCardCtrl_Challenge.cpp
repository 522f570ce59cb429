/*
 * Turns a season's record into the look of the challenge card and chooses which callback its
 * button runs. SetData and RefreshData both go through Apply, which fills the card and returns the
 * trophy's state for ShowTrophyState; they differ in the guide flag and in whether the trophy
 * changes at once or animated.
 */
#include "Scripts/GameModeCardCtrl_Challenge.h"

#include <utility>

void GameModeCardCtrl_Challenge::Awake() {
    GameModeCardCtrl::Awake();
    SetTitleText(TITLE);
    if (TrophyAreaCtrl* area = trophyAreaCtrl.Get()) area->Init(TrophyDataManager::Type::CHALLENGE, true, false, 1);
}

TrophyDataManager::State GameModeCardCtrl_Challenge::Apply(const Data& data, bool isGameModeGuidePlay) {
    using State = TrophyDataManager::State;
    if (TrophyAreaCtrl* area = trophyAreaCtrl.Get()) area->SetTrophyInfo(data.TrophyInfo);
    // SetProgress would leave a gap at the last level (level 20 of 20 fills only 0.95), so a
    // cleared season sets the full bar itself.
    if (data.IsLevelAllClear) {
        SetProgressText(COMPLETED_TEXT);
        if (TextureProgressBarCtrl* bar = progressBarCtrl.Get()) bar->SetProgressBar(1.f);
    } else {
        SetProgress(data.CurrentLevel, data.TrophyLevel);
    }
    const State state = GetTrophyState(data.IsTrophyCollected, data.IsLevelAllClear);
    // The guide points at the button only while the trophy is out of reach. A ready trophy takes
    // the hand with or without the guide, and a collected one hides it.
    PlayRemindAnim(state == State::DISABLE && isGameModeGuidePlay ? RemindType::BUTTON
                   : state == State::READY                        ? RemindType::TROPHY
                                                                  : RemindType::NULL_);
    SetLeftTime(data.SeasonLeftTime);

    const bool seasonOver = data.SeasonLeftTime <= engine::TimeSpan::Zero();
    // False in one case only: the season still runs and all its levels are clear.
    if (NormalButtonCtrl* button = buttonCtrl.Get()) button->InitState(seasonOver || !data.IsLevelAllClear);
    SetButtonText(seasonOver || data.IsLevelAllClear ? NEXT_SEASON_TEXT : ADVENTURE_TEXT);
    // Chosen anew at each fill, so a click follows the season's state as last applied, not as it
    // is at the click.
    if (seasonOver)
        onButtonClicked = [this] {
            if (onButtonClickedWithSeasonEnd) onButtonClickedWithSeasonEnd();
        };
    else
        onButtonClicked = [this] {
            if (onButtonClickedWithSeasonIn) onButtonClickedWithSeasonIn();
        };
    return state;
}

void GameModeCardCtrl_Challenge::SetData(const Data& data, bool isGameModeGuidePlay) {
    ShowTrophyState(Apply(data, isGameModeGuidePlay), false, nullptr);
}

void GameModeCardCtrl_Challenge::RefreshData(const Data& data, std::function<void()> onComplete) {
    ShowTrophyState(Apply(data, false), true, std::move(onComplete));
}
