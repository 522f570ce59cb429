#pragma once
// MistplayHexIconController: when the Mistplay partner's floating hex button may show and counts as
// shown, where it first appears (the home entry or the large level-win panel), and how the level-win
// panel's own hex icon looks meanwhile.  The partner's service draws the button; the game only keeps
// this state.  Owned by MistplayManager, which calls it from its entry points; the controller asks
// the owner back for availability, unlock state, positions and the level-win block.
//
// The first successful show decides the placement for good: only a first appearance at the level-win
// panel uses the level-win look (LOADING, then GLOW), and marks a return to the home position as
// pending until the button has been sent there.  A full-screen advertisement closes the button and
// records whether (and where) to restore it when the advertisement ends.
//
// The launch step marks the player not eligible; only the partner's service could say otherwise, so
// as the game stands the button never shows.  `SetIsEligible` is where that answer would land.
//
// This header also holds the views of the home entry button and the level-win block, and the screen
// position utility.
#include <deque>
#include <functional>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

class MistplayManager;
class ProgressBarCtrl_Rect;

enum class MistplayHexIconVisualState { HIDDEN = 0, LOADING = 1, GLOW = 2 };

// Screen position of a rectangle's centre, in percent of the screen (x from the left, y from the top).
struct MistplayUIUtility {
    static bool TryGetRectTransformPositionPercent(const engine::RectTransform* targetRect, engine::Vector2& positionPercent);
};

// The home panel's entry button.
struct HomeEntryButtonView {
    engine::Ref<engine::GameObject> rootObj;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::GameObject> unlockedRootObj, lockedRootObj, infoRootObj;
    engine::Ref<engine::Text> infoText;
    engine::Ref<engine::RectTransform> hexIconPlaceholder;

    engine::GameObject* Root() const;
    bool IsVisible() const;
    bool IsPlacementVisible() const;
    void SetActive(bool active) const;
    // "GET\nREWARDS" when unlocked, "UNLOCKED\nAT LV{0}" when locked.
    void SetUnlocked(bool isUnlocked, int unlockLevel) const;
    bool TryGetHexIconPositionPercent(engine::Vector2& positionPercent) const;
};

// The locked progress bar of the level-win block.
struct LevelWinProgressContentView {
    engine::Ref<engine::GameObject> rootObj;
    engine::Ref<ProgressBarCtrl_Rect> progressBarCtrl;

    void SetActive(bool active) const;
    void SetProgress(float percentValue) const;
    void SetProgress(int currentLevel, int unlockLevel) const;
    void SetProgress(float percentValue, int currentLevel, int unlockLevel) const;
};

// The unlocked hex icon of the level-win block.
struct LevelWinIconContentView {
    engine::Ref<engine::GameObject> rootObj, loadingObj;
    engine::Ref<engine::RectTransform> glowTrans, hexIconPlaceholder;
    MistplayHexIconVisualState visualState = MistplayHexIconVisualState::HIDDEN;

    bool ShouldHideCoinPack() const {
        return visualState == MistplayHexIconVisualState::LOADING || visualState == MistplayHexIconVisualState::GLOW;
    }
    void SetActive(bool active) const;
    void SetHexIconVisualState(MistplayHexIconVisualState state);
    void RotateGlow(float rotateSpeed) const;
};

// The unlock-progress block on the large level-win panel.
struct LevelWinProgressView {
    static constexpr float PROGRESS_ANIM_DURATION = 0.5f;

    engine::Ref<engine::GameObject> rootObj;
    LevelWinProgressContentView lockedProgress;
    LevelWinIconContentView unlockedIcon;
    bool hasUnlockedIcon = false;  // the block has an icon (an editor-set record that may be missing)
    engine::Ref<engine::GameObject> coinPackObj;
    bool isMistplayProgressVisible = false;

    bool IsVisible() const;
    void SetActive(bool active);
    void SetUnlocked(bool isUnlocked);
    // The level-win panel's coin pack gives way to the progress bar or a loading or glowing icon.
    void RefreshCoinPackVisibility(bool isMistplayEntryVisible);
    void SetHexIconVisualState(MistplayHexIconVisualState state);
    void SetProgress(int currentLevel, int unlockLevel) const { lockedProgress.SetProgress(currentLevel, unlockLevel); }
    void SetProgress(float percentValue) const { lockedProgress.SetProgress(percentValue); }
    void RotateGlow(float rotateSpeed) const;
    bool TryGetHexIconPositionPercent(engine::Vector2& positionPercent) const;
    // Bar from fromLevel to toLevel over 0.5 s of game time, then onComplete.
    engine::Routine PlayProgressAnimation(int fromLevel, int toLevel, int unlockLevel, std::function<void()> onComplete);
};

class MistplayHexIconController {
public:
    enum class Placement { HOME_SCREEN = 0, LEVEL_WIN = 1 };
    static constexpr float GLOW_ROTATE_SPEED = 60;  // degrees per second

    explicit MistplayHexIconController(MistplayManager& owner) : owner(owner) {}

    bool IsLaunchFinished() const { return isLaunchFinished; }
    void SetIsLaunchFinished(bool v) { isLaunchFinished = v; }
    bool IsEligible() const { return isEligible; }
    void SetIsEligible(bool v) { isEligible = v; }
    bool IsFullScreenAdDisplaying() const { return isFullScreenAdDisplaying; }
    bool IsHexFloatingButtonDisplayed() const { return isHexFloatingButtonDisplayed; }
    bool IsLevelWinHexVisualActive() const { return isLevelWinHexVisualActive; }
    bool IsFirstLevelWinHexReturnToHomePending() const { return isFirstLevelWinHexReturnToHomePending; }

    bool CanDisplayHexFloatingButton() const;
    void StartLaunch();
    void RefreshFloatingButtonState();

    bool TryShowHexWithInitialPosition(Placement preferredPlacement);
    bool TryShowFromHomeEntry();
    bool TryShowFromLevelWinEntry() { return TryShowHexWithInitialPosition(Placement::LEVEL_WIN); }
    bool TryShowHexPreservePosition(bool useLevelWinVisual);
    bool TryMoveHexToPositionAndShow(engine::Vector2 positionPercent, bool useLevelWinVisual, bool markInitialPositionApplied,
                                     const std::function<void()>& onShowExecuted, const std::function<void()>& onShowSkipped);
    bool TryReturnFirstLevelWinHexToHome();

    bool TryCacheHomeHexStickerPosition();
    bool TryGetHomeHexStickerPosition(engine::Vector2& positionPercent);
    bool TryGetHexIconPosition(Placement placement, engine::Vector2& positionPercent);

    void OnFullScreenAdShowStarted();
    void OnFullScreenAdShowFinished();
    void RestoreHexFloatingButtonAfterFullScreenAd(bool forceHomePlacement);
    void CloseFullScreenBlockedHexImmediately();

    bool TryHandleMistplayEvent(const std::string& eventName);
    static bool IsExpectedHexCloseEvent(const std::string& eventName);

    void CloseImmediately();
    void Close(bool forceSdkClose);
    void HideLevelWinHexIconVisual();
    void SetLevelWinHexIconVisualState(MistplayHexIconVisualState state);
    void ShowLevelWinHexIconLoadingIfCurrent();
    void ShowLevelWinHexIconGlowIfCurrent();
    void MarkHexFloatingButtonDisplayed();
    bool ShouldExecuteQueuedShow() const { return isHexFloatingButtonDisplayed && CanDisplayHexFloatingButton(); }
    void OnFirstLevelWinHexReturnedToHome();
    void FlushExecutionQueue();
    void Tick(float deltaTime);
    void ApplyInitialHomeHexStickerPosition() {}
    void ApplyHexStickerPosition(engine::Vector2 /*positionPercent*/) {}

    // Deferred actions, run in order by FlushExecutionQueue.
    std::deque<std::function<void()>> hexExecutionQueue;

private:
    bool TryCloseBecauseMistplayLocked();
    bool TryCloseBecauseDisplayIsNotAllowed();

    MistplayManager& owner;
    bool isHexFloatingButtonDisplayed = false;
    bool hasHomeHexStickerPosition = false;
    engine::Vector2 homeHexStickerPositionPercent{0, 0};
    bool hasHexFirstDisplayPositionApplied = false;
    bool isFirstLevelWinHexReturnToHomePending = false;
    bool isFirstLevelWinHexReturnToHomeQueued = false;
    bool isLevelWinHexVisualActive = false;
    bool isFullScreenAdDisplaying = false;
    bool shouldRestoreHexAfterFullScreenAd = false;
    bool shouldRestoreFirstLevelWinHexAtHomeAfterFullScreenAd = false;
    bool isLaunchFinished = false;
    bool isEligible = false;
};
