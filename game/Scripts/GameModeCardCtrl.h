#pragma once
// GameModeCardCtrl: a play-mode card: a title, a progress text over a bar, the time left with its
// icon, a play button with its text, a trophy area, and a guide hand with its text that points at
// the button or the trophy.  The button runs `onButtonClicked`; the two kinds of card
// (GameModeCardCtrl_Classic, GameModeCardCtrl_Challenge) fill the card from their data records.
//
//   card->SetProgress(12, 100);                 // "Lv. 12 / 100", fill 0.11
//   card->SetLeftTime(engine::TimeSpan(2, 5, 0, 0));  // "2d 5h"
//   card->PlayRemindAnim(GameModeCardCtrl::RemindType::TROPHY);
#include <functional>
#include <string>

#include "Scripts/NormalButtonCtrl.h"
#include "Scripts/TextureProgressBarCtrl.h"
#include "Scripts/TrophyAreaCtrl.h"
#include "Scripts/TrophyDataManager.h"
#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class GameModeCardCtrl : public engine::Component {
public:
    // What the guide hand points at.  (`NULL_` stands for "nothing": NULL is a C macro.)
    enum class RemindType { NULL_ = 0, TROPHY = 1, BUTTON = 2 };

    static constexpr const char* PROGRESS_FORMAT = "Lv. {0} / {1}";
    static constexpr const char* LEFT_TIME_FORMAT = "{0}d {1}h";
    static constexpr float GUIDE_HAND_SIZE = 0.6f;
    static constexpr float SHRINK_TIME = 0.3f;
    static constexpr float GROW_TIME = 0.5f;

    // Set by whoever builds the card.
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> progressText;
    engine::Ref<TextureProgressBarCtrl> progressBarCtrl;
    engine::Ref<engine::Text> leftTimeText;
    engine::Ref<engine::Image> leftTimeIcon;
    engine::Ref<NormalButtonCtrl> buttonCtrl;
    engine::Ref<engine::Text> buttonText;
    engine::Ref<TrophyAreaCtrl> trophyAreaCtrl;
    engine::Ref<engine::GameObject> guideHand;
    engine::Ref<engine::GameObject> guideText;

    // Run by the button.
    std::function<void()> onButtonClicked;

    // "Lv. {current} / {trophy}" and the bar at (current - 1) / trophy within [0, 1]; returns the fill.
    // A trophy level of 0 or less counts as 1.
    float SetProgress(int currentLevel, int trophyLevel);
    // "{days}d {hours}h" (at least 1 h) with a white icon while time is left; otherwise no text and a
    // clear icon.  Nothing when the card has no left-time text or icon.
    void SetLeftTime(engine::TimeSpan span);
    void PlayRemindAnim(RemindType type);
    void SetProgressText(const std::string& text);
    void SetButtonText(const std::string& text);
    void SetTitleText(const std::string& text);
    static TrophyDataManager::State GetTrophyState(bool isCollected, bool isReady);
    // Shrinks the card to nothing in 0.3 s, runs `onShrinkFinished`, grows it back in 0.5 s and runs
    // `onComplete`.  A new call stops a running one; a hidden card takes its full size and runs both
    // at once.
    void PlayRefreshAnim(std::function<void()> onShrinkFinished, std::function<void()> onComplete);

    void Awake() override;
    void OnDisable() override;

protected:
    // The trophy's state: at once, or animated with `onComplete` run when the area has changed.
    void ShowTrophyState(TrophyDataManager::State state, bool animated, std::function<void()> onComplete);

private:
    void OnButtonClick();
    void ShowHandAt(engine::Component* target);
    engine::Routine RefreshAnim(std::function<void()> onShrinkFinished, std::function<void()> onComplete);
    void ScaleCard(float s);

    engine::RoutineHandle refreshAnim_;
};
