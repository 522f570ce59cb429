#pragma once
// GameModeCardCtrl_Classic: the classic card.  The trophy is ready once the player has passed its
// level; the button continues the classic levels.
//
//   card->SetData({101, {0, 100}}, false);   // "Lv. 101 / 100", full bar, trophy ready
#include <functional>

#include "Scripts/GameModeCardCtrl.h"

class GameModeCardCtrl_Classic : public GameModeCardCtrl {
public:
    struct Data {
        int CurrentLevel = 1;
        TrophyDataManager::TrophyInfo TrophyInfo;  // Key: the trophy's level
    };

    static constexpr const char* TITLE = "Classic Mode";
    static constexpr const char* BUTTON_TEXT = "Classic";

    // Run by the button.
    std::function<void()> onButtonClickedContinue;

    // Fills the card; the hand points at the button while the guide is played.
    void SetData(const Data& data, bool isGameModeGuidePlay);
    // Fills the card without the guide and changes the trophy with its animation; `onComplete` runs
    // when the trophy area has changed.
    void RefreshData(const Data& data, std::function<void()> onComplete);

    void Awake() override;

private:
    TrophyDataManager::State Apply(const Data& data, bool isGameModeGuidePlay);
};
