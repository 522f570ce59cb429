#pragma once
// GameModeCardCtrl_Challenge: the weekly adventure card.  The trophy is ready once every level of
// the season is clear; the button plays the season, or moves on to the next one when the season
// is over.
//
//   card->SetData({{1, 7}, engine::TimeSpan(3, 4, 0, 0), 5, 20, false, false}, false);  // "Lv. 5 / 20", "3d 4h"
#include <functional>

#include "Scripts/GameModeCardCtrl.h"

class GameModeCardCtrl_Challenge : public GameModeCardCtrl {
public:
    struct Data {
        TrophyDataManager::TrophyInfo TrophyInfo;  // Key: the season
        engine::TimeSpan SeasonLeftTime;
        int CurrentLevel = 1;
        int TrophyLevel = 1;
        bool IsLevelAllClear = false;
        bool IsTrophyCollected = false;
    };

    static constexpr const char* TITLE = "Weekly Adventure";
    static constexpr const char* COMPLETED_TEXT = "Completed";
    static constexpr const char* NEXT_SEASON_TEXT = "Next Season";
    static constexpr const char* ADVENTURE_TEXT = "Adventure";

    // Run by the button: once the season is over, and while it lasts.
    std::function<void()> onButtonClickedWithSeasonEnd;
    std::function<void()> onButtonClickedWithSeasonIn;

    // Fills the card; the hand points at the button while the guide is played and the trophy is not
    // yet ready.
    void SetData(const Data& data, bool isGameModeGuidePlay);
    // Fills the card without the guide and changes the trophy with its animation; `onComplete` runs
    // when the trophy area has changed.
    void RefreshData(const Data& data, std::function<void()> onComplete);

    void Awake() override;

private:
    TrophyDataManager::State Apply(const Data& data, bool isGameModeGuidePlay);
};
