/*
 * Fills the widgets of a play-mode card and runs its refresh animation. Widgets are references
 * that may be unset, so each is fetched and tested before use, and a card without a given part
 * simply skips it. The derived cards fill the card through SetProgress, SetLeftTime and
 * PlayRemindAnim, then hand the trophy its state through ShowTrophyState. The shrink-and-grow
 * routine is held in a single handle, which a new run and the disabling of the card both stop.
 */
#include "Scripts/GameModeCardCtrl.h"

#include <algorithm>
#include <utility>

#include "Scripts/CoroutineHelper.h"
#include "Scripts/ProgressBarCtrl.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/TextFormat.h"

void GameModeCardCtrl::Awake() {
    if (NormalButtonCtrl* b = buttonCtrl.Get()) b->OnButtonClicked().Add(this, &GameModeCardCtrl::OnButtonClick);
}

void GameModeCardCtrl::OnDisable() {
    if (engine::GameObject* hand = guideHand.Get()) hand->SetActive(false);
    // A routine stopped here does not run its remaining callbacks, so a caller must not count on
    // onComplete once the card is disabled.
    StopCoroutine(refreshAnim_);
    refreshAnim_.Reset();
}

void GameModeCardCtrl::OnButtonClick() {
    // The action is read at the click, so a derived card may replace it at any time after Awake.
    if (onButtonClicked) onButtonClicked();
}

float GameModeCardCtrl::SetProgress(int currentLevel, int trophyLevel) {
    SetProgressText(engine::FormatText(PROGRESS_FORMAT, {std::to_string(currentLevel), std::to_string(trophyLevel)}));
    // The division below needs a target of at least 1; the text above still shows the trophy level
    // as it was passed.
    const int target = progress_bar_detail::SafeTarget(trophyLevel, "GameModeCardCtrl");
    // The current level is not yet won, hence the minus 1: level 12 of 100 gives 0.11, and level
    // 101 of 100 gives exactly 1, the value the classic card tests for.
    const float fill = engine::Mathf::Clamp01(static_cast<float>(currentLevel - 1) / static_cast<float>(target));
    if (TextureProgressBarCtrl* bar = progressBarCtrl.Get()) bar->SetProgressBar(fill);
    return fill;
}

void GameModeCardCtrl::SetLeftTime(engine::TimeSpan span) {
    engine::Text* text = leftTimeText.Get();
    engine::Image* icon = leftTimeIcon.Get();
    if (!text || !icon) return;
    if (span > engine::TimeSpan::Zero()) {
        const int days = span.Days();
        // Under an hour would read "0d 0h", so it is raised: 20 minutes shows "0d 1h". With a day
        // or more left the zero stays, and exactly 2 days shows "2d 0h".
        const int hours = days == 0 && span.Hours() == 0 ? 1 : span.Hours();
        text->SetText(engine::FormatText(LEFT_TIME_FORMAT, {std::to_string(days), std::to_string(hours)}));
        icon->SetColor(engine::Color::white());
    } else {
        text->SetText("");
        // Zero alpha hides the icon while its object stays active.
        icon->SetColor(engine::Color{1, 1, 1, 0});
    }
}

void GameModeCardCtrl::ShowHandAt(engine::Component* target) {
    engine::GameObject* hand = guideHand.Get();
    if (!hand) return;
    hand->SetActive(true);
    hand->transform()->SetLocalScale({GUIDE_HAND_SIZE, GUIDE_HAND_SIZE, GUIDE_HAND_SIZE});
    // Without a target the hand still shows, at the position it had before.
    if (target) hand->transform()->SetPosition(target->transform()->position());
}

void GameModeCardCtrl::PlayRemindAnim(RemindType type) {
    engine::GameObject* guide = guideText.Get();
    switch (type) {
        case RemindType::BUTTON:
            ShowHandAt(buttonCtrl.Get());
            if (guide) guide->SetActive(true);
            break;
        case RemindType::TROPHY:
            ShowHandAt(trophyAreaCtrl.Get());
            // The guide text goes with the button only, so pointing at the trophy hides it.
            if (guide) guide->SetActive(false);
            break;
        case RemindType::NULL_:
            if (engine::GameObject* hand = guideHand.Get()) hand->SetActive(false);
            if (guide) guide->SetActive(false);
            break;
    }
}

void GameModeCardCtrl::SetProgressText(const std::string& text) {
    if (engine::Text* t = progressText.Get()) t->SetText(text);
}
void GameModeCardCtrl::SetButtonText(const std::string& text) {
    if (engine::Text* t = buttonText.Get()) t->SetText(text);
}
void GameModeCardCtrl::SetTitleText(const std::string& text) {
    if (engine::Text* t = titleText.Get()) t->SetText(text);
}

TrophyDataManager::State GameModeCardCtrl::GetTrophyState(bool isCollected, bool isReady) {
    using State = TrophyDataManager::State;
    // Collected wins over ready, so a trophy already taken is not offered again.
    if (isCollected) return State::COLLECTED;
    return isReady ? State::READY : State::DISABLE;
}

void GameModeCardCtrl::ShowTrophyState(TrophyDataManager::State state, bool animated, std::function<void()> onComplete) {
    TrophyAreaCtrl* area = trophyAreaCtrl.Get();
    if (!area) {
        // With no trophy area there is no animation to wait for, so the callback runs here and the
        // caller's sequence goes on.
        if (animated && onComplete) onComplete();
        return;
    }
    if (animated)
        area->RefreshState(state, nullptr, std::move(onComplete));
    else
        area->SetState(state);
}

void GameModeCardCtrl::ScaleCard(float s) { transform()->SetLocalScale({s, s, s}); }

void GameModeCardCtrl::PlayRefreshAnim(std::function<void()> onShrinkFinished, std::function<void()> onComplete) {
    // Two running routines would both write the scale, so the old one goes first.
    StopCoroutine(refreshAnim_);
    refreshAnim_.Reset();
    if (!isActiveAndEnabled()) {
        ScaleCard(1);
        if (onShrinkFinished) onShrinkFinished();
        if (onComplete) onComplete();
        return;
    }
    refreshAnim_ = StartCoroutine(RefreshAnim(std::move(onShrinkFinished), std::move(onComplete)));
}

engine::Routine GameModeCardCtrl::RefreshAnim(std::function<void()> onShrinkFinished, std::function<void()> onComplete) {
    std::function<void(float)> scale = [this](float s) { ScaleCard(s); };
    co_await CoroutineHelper::Tween(SHRINK_TIME, CoroutineHelper::EaseLinear, scale, {.startNow = true, .from = 1, .to = 0});
    // The card is at scale 0 here, so its content can change unseen before it grows back.
    if (onShrinkFinished) onShrinkFinished();
    co_await CoroutineHelper::Tween(GROW_TIME, CoroutineHelper::EaseLinear, scale, {.startNow = true});
    if (onComplete) onComplete();
}
