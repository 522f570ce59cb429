/*
 * Decides when the floating hex button counts as shown and drives the home and level-win views
 * that go with it. Show requests pass through CanDisplayHexFloatingButton, then update the display
 * flag and the level-win look; the look travels through the owner, and the block's view swaps its
 * icon parts and coin pack to match. Partner events confirm or close the display, and a
 * full-screen ad closes it and later asks for it back. The "pending" and "queued" flags follow the
 * one trip from the level-win panel to home. Tick drains deferred actions and turns the glow.
 */
#include "Scripts/MistplayHexIconController.h"

#include <algorithm>
#include <cmath>

#include "Scripts/CoroutineHelper.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"

using engine::Mathf;
using engine::Vector2;
using Placement = MistplayHexIconController::Placement;
using Visual = MistplayHexIconVisualState;

// ---- Screen position --------------------------------------------------------------------------

bool MistplayUIUtility::TryGetRectTransformPositionPercent(const engine::RectTransform* targetRect, Vector2& positionPercent) {
    // The output is zeroed before any check, so a caller that ignores a false return still reads a
    // defined value.
    positionPercent = {0, 0};
    const float width = engine::Canvas::kReferenceWidth, height = engine::Canvas::kReferenceHeight;
    if (!targetRect || !targetRect->IsAlive() || !(width > 0) || !(height > 0)) return false;
    // Every canvas of the game draws as a screen overlay: world points are screen points.
    const auto corners = targetRect->GetWorldCorners();
    // Corners 0 and 2 are taken as diagonal opposites, so their midpoint is the centre.
    const Vector2 centre = engine::RectTransformUtility::WorldToScreenPoint((corners[0] + corners[2]) * 0.5f);
    // Screen y grows upwards while the result counts from the top, hence the flip. On a 1000 by
    // 2000 canvas, a centre at (250, 1500) gives x = 25 and y = (2000 - 1500) / 2000 * 100 = 25. A
    // centre off the screen is clamped to the nearest edge.
    positionPercent = {Mathf::Clamp01(centre.x / width) * 100.f, Mathf::Clamp01((height - centre.y) / height) * 100.f};
    return true;
}

// ---- Home entry -------------------------------------------------------------------------------

engine::GameObject* HomeEntryButtonView::Root() const {
    // The explicit root wins; the button's own object stands in when no root is set, and the
    // callers here accept null when both are missing.
    if (rootObj) return rootObj.Get();
    if (button) return button->gameObject();
    return nullptr;
}

bool HomeEntryButtonView::IsVisible() const {
    engine::GameObject* root = Root();
    return root && root->activeInHierarchy();
}

// Asks whether the place that holds the entry is on screen, not the entry itself: with an active
// parent this is true even while the entry is switched off. Without a parent, the entry's own
// state decides.
bool HomeEntryButtonView::IsPlacementVisible() const {
    engine::GameObject* root = Root();
    if (!root) return false;
    engine::Transform* parent = root->transform()->parent();
    return parent ? parent->gameObject()->activeInHierarchy() : root->activeInHierarchy();
}

void HomeEntryButtonView::SetActive(bool active) const { view::SetActive(Root(), active); }

void HomeEntryButtonView::SetUnlocked(bool isUnlocked, int unlockLevel) const {
    view::SetActive(lockedRootObj, !isUnlocked);
    view::SetActive(unlockedRootObj, isUnlocked);
    view::SetActive(infoRootObj, true);
    view::SetText(infoText, isUnlocked ? std::string("GET\nREWARDS") : "UNLOCKED\nAT LV" + std::to_string(unlockLevel));
}

bool HomeEntryButtonView::TryGetHexIconPositionPercent(Vector2& positionPercent) const {
    return MistplayUIUtility::TryGetRectTransformPositionPercent(hexIconPlaceholder.Get(), positionPercent);
}

// ---- Level-win block --------------------------------------------------------------------------

void LevelWinProgressContentView::SetActive(bool active) const { view::SetActive(rootObj, active); }

// Despite its name, percentValue is a fraction from 0 to 1; passing 50 would fill the bar
// completely. The label is left as it was.
void LevelWinProgressContentView::SetProgress(float percentValue) const {
    if (progressBarCtrl) progressBarCtrl->SetProgressBarDirect(Mathf::Clamp01(percentValue));
}

void LevelWinProgressContentView::SetProgress(int currentLevel, int unlockLevel) const {
    if (!progressBarCtrl) return;
    // A target of at least 1 avoids division by zero and keeps the clamp's bounds in order. Level
    // 7 of 20 fills 0.35; level 25 of 20 is cut to 20 and fills 1.
    const int target = std::max(1, unlockLevel);
    const int value = std::clamp(currentLevel, 0, target);
    progressBarCtrl->SetProgressBarDirect(static_cast<float>(value) / static_cast<float>(target));
    progressBarCtrl->SetProgressText(value, target);
}

// Fill and label are given separately so that an animation can move the bar between whole levels
// while the label shows whole numbers.
void LevelWinProgressContentView::SetProgress(float percentValue, int currentLevel, int unlockLevel) const {
    if (!progressBarCtrl) return;
    const int target = std::max(1, unlockLevel);
    progressBarCtrl->SetProgressBarDirect(Mathf::Clamp01(percentValue));
    progressBarCtrl->SetProgressText(std::clamp(currentLevel, 0, target), target);
}

void LevelWinIconContentView::SetActive(bool active) const { view::SetActive(rootObj, active); }

void LevelWinIconContentView::SetHexIconVisualState(Visual state) {
    // The state is stored even when the loading or glow object is missing, because the coin pack
    // decision reads this field and not the objects.
    visualState = state;
    view::SetActive(loadingObj, state == Visual::LOADING);
    if (glowTrans) glowTrans->gameObject()->SetActive(state == Visual::GLOW);
}

void LevelWinIconContentView::RotateGlow(float rotateSpeed) const {
    if (!glowTrans || !glowTrans->gameObject()->activeInHierarchy()) return;
    auto euler = glowTrans->localEulerAngles();
    // Scaled by frame time, so the speed does not depend on the frame rate: 60 degrees per second
    // over a 0.02 s frame adds 1.2 degrees.
    euler.z += engine::Time::deltaTime() * rotateSpeed;
    glowTrans->SetLocalEulerAngles(euler);
}

bool LevelWinProgressView::IsVisible() const { return rootObj && rootObj->activeInHierarchy(); }

void LevelWinProgressView::SetActive(bool active) {
    view::SetActive(rootObj, active);
    // Passes on the requested state instead of IsVisible(), which also depends on whether the
    // parents are active.
    RefreshCoinPackVisibility(active);
}

void LevelWinProgressView::SetUnlocked(bool isUnlocked) {
    // Must be set before the refresh at the end, which reads it to decide whether the coin pack
    // gives way to the bar.
    isMistplayProgressVisible = !isUnlocked;
    lockedProgress.SetActive(!isUnlocked);
    if (hasUnlockedIcon) unlockedIcon.SetActive(isUnlocked);
    RefreshCoinPackVisibility(IsVisible());
}

// A hidden block always gives the space back to the coin pack. In a visible block the pack shows
// only if neither the bar nor the icon needs the space: unlocked with a HIDDEN icon shows it,
// unlocked with LOADING hides it.
void LevelWinProgressView::RefreshCoinPackVisibility(bool isMistplayEntryVisible) {
    if (!isMistplayEntryVisible) {
        view::SetActive(coinPackObj, true);
        return;
    }
    const bool iconHidden = !hasUnlockedIcon || unlockedIcon.visualState == Visual::HIDDEN;
    view::SetActive(coinPackObj, iconHidden && !isMistplayProgressVisible);
}

void LevelWinProgressView::SetHexIconVisualState(Visual state) {
    // The icon's state has to change first, since the refresh below reads it. The refresh runs
    // even for a block without an icon.
    if (hasUnlockedIcon) unlockedIcon.SetHexIconVisualState(state);
    RefreshCoinPackVisibility(IsVisible());
}

void LevelWinProgressView::RotateGlow(float rotateSpeed) const {
    if (hasUnlockedIcon) unlockedIcon.RotateGlow(rotateSpeed);
}

bool LevelWinProgressView::TryGetHexIconPositionPercent(Vector2& positionPercent) const {
    positionPercent = {0, 0};
    if (!hasUnlockedIcon) return false;
    return MistplayUIUtility::TryGetRectTransformPositionPercent(unlockedIcon.hexIconPlaceholder.Get(), positionPercent);
}

engine::Routine LevelWinProgressView::PlayProgressAnimation(int fromLevel, int toLevel, int unlockLevel,
                                                            std::function<void()> onComplete) {
    const int target = std::max(1, unlockLevel);
    // The bar is copied into the coroutine and then into the step, so nothing after the first
    // suspension reads a member of this view.
    const LevelWinProgressContentView bar = lockedProgress;
    // A named step: a lambda made inside the co_await expression is not safe with this compiler.
    std::function<void(float)> step = [=](float t) {
        // The fill uses the fractional level and the label its floor. From level 4 to 6 with a
        // target of 10, t = 0.25 gives 4.5: the bar stands at 0.45 and the label at 4.
        const float value = static_cast<float>(fromLevel) + static_cast<float>(toLevel - fromLevel) * Mathf::Clamp01(t);
        bar.SetProgress(value / static_cast<float>(target), Mathf::FloorToInt(value), target);
    };
    co_await CoroutineHelper::Tween(PROGRESS_ANIM_DURATION, CoroutineHelper::EaseLinear, std::move(step));
    // Sets the exact end state whatever the last tween step was, and does so before onComplete, so
    // the callback finds the bar finished.
    bar.SetProgress(static_cast<float>(std::clamp(toLevel, 0, target)) / static_cast<float>(target), toLevel, target);
    if (onComplete) onComplete();
}

// ---- The floating button ----------------------------------------------------------------------

bool MistplayHexIconController::CanDisplayHexFloatingButton() const {
    // Worked out afresh on each call, while isHexFloatingButtonDisplayed is only a record; the two
    // can differ until a refresh, an event or a close brings them together.
    return owner.IsMistplayAvailable() && owner.IsMistplayUnlocked() && !isFullScreenAdDisplaying;
}

void MistplayHexIconController::StartLaunch() {
    // Set before the owner's calls, because RefreshFloatingButtonState does nothing until the
    // launch counts as finished.
    isLaunchFinished = true;
    isEligible = false;  // only the partner's service could say otherwise
    owner.RefreshAllEntryStates();
    owner.TryAutoPopupMistplayOnHome();
    // Cleared after the owner's calls, so launch ends with the button recorded as hidden whatever
    // those calls did to the flag.
    isHexFloatingButtonDisplayed = false;
    HideLevelWinHexIconVisual();
}

void MistplayHexIconController::RefreshFloatingButtonState() {
    if (!owner.IsInitStarted() || !isLaunchFinished) return;
    if (!CanDisplayHexFloatingButton()) {
        isHexFloatingButtonDisplayed = false;
        HideLevelWinHexIconVisual();
        return;
    }
    // A button already displayed is left alone: showing it again for home would switch off an
    // active level-win look.
    if (!isHexFloatingButtonDisplayed) TryShowHexWithInitialPosition(Placement::HOME_SCREEN);
}

// Chooses a placement only until the first display position is recorded; after that, each call
// keeps the current position and uses the plain look. Before that it tries the level-win spot if
// preferred, then the live or cached home spot, and at last shows without any position.
bool MistplayHexIconController::TryShowHexWithInitialPosition(Placement preferredPlacement) {
    if (hasHexFirstDisplayPositionApplied) return TryShowHexPreservePosition(false);
    Vector2 position;
    if (preferredPlacement == Placement::LEVEL_WIN && TryGetHexIconPosition(Placement::LEVEL_WIN, position)) {
        const bool shown = TryMoveHexToPositionAndShow(position, true, true, nullptr, nullptr);
        // Only a show that succeeded owes a return to home; after a refused one there is nothing
        // to send back.
        if (shown) isFirstLevelWinHexReturnToHomePending = true;
        return shown;
    }
    if (TryGetHomeHexStickerPosition(position)) return TryMoveHexToPositionAndShow(position, false, true, nullptr, nullptr);
    return TryShowHexPreservePosition(false);
}

bool MistplayHexIconController::TryShowFromHomeEntry() {
    // Cached separately because the next call returns early, without measuring home, once a first
    // position has been applied. The fresh value then serves a later return to home.
    TryCacheHomeHexStickerPosition();
    return TryShowHexWithInitialPosition(Placement::HOME_SCREEN);
}

bool MistplayHexIconController::TryMoveHexToPositionAndShow(Vector2 positionPercent, bool useLevelWinVisual,
                                                           bool markInitialPositionApplied,
                                                           const std::function<void()>& onShowExecuted,
                                                           const std::function<void()>& /*onShowSkipped*/) {
    // A refusal changes no state and calls neither callback, so the caller must undo its own
    // preparations when this returns false.
    if (!CanDisplayHexFloatingButton()) return false;
    ApplyHexStickerPosition(positionPercent);
    isHexFloatingButtonDisplayed = true;
    isLevelWinHexVisualActive = useLevelWinVisual;
    if (markInitialPositionApplied) hasHexFirstDisplayPositionApplied = true;
    if (!useLevelWinVisual) SetLevelWinHexIconVisualState(Visual::HIDDEN);
    else if (!isFullScreenAdDisplaying) SetLevelWinHexIconVisualState(Visual::LOADING);
    // Runs synchronously and last, so the callback sees the updated display flags and may change
    // them.
    if (onShowExecuted) onShowExecuted();
    return true;
}

bool MistplayHexIconController::TryShowHexPreservePosition(bool useLevelWinVisual) {
    if (!CanDisplayHexFloatingButton()) return false;
    // Only the change from hidden to shown marks the first position as applied. If the very first
    // show comes through here, later shows no longer choose a placement. For a button already
    // shown, only the look changes.
    if (!isHexFloatingButtonDisplayed) {
        isHexFloatingButtonDisplayed = true;
        hasHexFirstDisplayPositionApplied = true;
    }
    isLevelWinHexVisualActive = useLevelWinVisual;
    if (!useLevelWinVisual) SetLevelWinHexIconVisualState(Visual::HIDDEN);
    else if (!isFullScreenAdDisplaying) SetLevelWinHexIconVisualState(Visual::LOADING);
    return true;
}

bool MistplayHexIconController::TryReturnFirstLevelWinHexToHome() {
    if (!isFirstLevelWinHexReturnToHomePending) return false;
    if (isFirstLevelWinHexReturnToHomeQueued) return true;
    Vector2 home;
    if (!TryGetHomeHexStickerPosition(home)) return false;
    // Raised before the move because the success callback runs inside it and clears both the
    // pending and the queued flag; raised afterwards, it would stay set. A refused move lowers it
    // again so that a later call can retry.
    isFirstLevelWinHexReturnToHomeQueued = true;
    if (!TryMoveHexToPositionAndShow(home, false, true, [this] { OnFirstLevelWinHexReturnedToHome(); }, nullptr)) {
        isFirstLevelWinHexReturnToHomeQueued = false;
        return false;
    }
    return true;
}

// The cache is written only after a successful measurement, so a hidden home panel does not erase
// the last known position.
bool MistplayHexIconController::TryCacheHomeHexStickerPosition() {
    Vector2 position;
    if (!TryGetHexIconPosition(Placement::HOME_SCREEN, position)) return false;
    hasHomeHexStickerPosition = true;
    homeHexStickerPositionPercent = position;
    return true;
}

bool MistplayHexIconController::TryGetHomeHexStickerPosition(Vector2& positionPercent) {
    if (TryCacheHomeHexStickerPosition()) {
        positionPercent = homeHexStickerPositionPercent;
        return true;
    }
    // The live measurement failed, so the last cached position is used. If none was ever cached,
    // this writes {0, 0} and returns false.
    positionPercent = homeHexStickerPositionPercent;
    return hasHomeHexStickerPosition;
}

bool MistplayHexIconController::TryGetHexIconPosition(Placement placement, Vector2& positionPercent) {
    // Canvases are updated before the owner measures, so that the position reflects the current
    // layout.
    engine::Canvas::ForceUpdateCanvases();
    const bool ok = placement == Placement::HOME_SCREEN ? owner.TryGetHomeHexIconPositionPercent(positionPercent)
                                                        : owner.TryGetLevelWinHexIconPositionPercent(positionPercent);
    if (!ok) positionPercent = {0, 0};
    return ok;
}

// ---- Full-screen advertisements ---------------------------------------------------------------

void MistplayHexIconController::OnFullScreenAdShowStarted() {
    // Must come before the ad flag is set and the button closed, since both would turn these
    // conditions false. Joining with the old value matters when a second start arrives before the
    // finish: by then the button is hidden and not displayable, yet the wish to restore it
    // survives.
    shouldRestoreHexAfterFullScreenAd = shouldRestoreHexAfterFullScreenAd || isHexFloatingButtonDisplayed || CanDisplayHexFloatingButton();
    shouldRestoreFirstLevelWinHexAtHomeAfterFullScreenAd =
        shouldRestoreFirstLevelWinHexAtHomeAfterFullScreenAd || isFirstLevelWinHexReturnToHomePending;
    isFullScreenAdDisplaying = true;
    CloseFullScreenBlockedHexImmediately();
}

void MistplayHexIconController::OnFullScreenAdShowFinished() {
    // The wishes are copied and the flags reset before restoring. The ad flag in particular must
    // be down first, or CanDisplayHexFloatingButton would refuse the show.
    const bool restore = shouldRestoreHexAfterFullScreenAd;
    const bool atHome = shouldRestoreFirstLevelWinHexAtHomeAfterFullScreenAd;
    isFullScreenAdDisplaying = false;
    shouldRestoreHexAfterFullScreenAd = false;
    shouldRestoreFirstLevelWinHexAtHomeAfterFullScreenAd = false;
    if (restore) RestoreHexFloatingButtonAfterFullScreenAd(atHome);
}

void MistplayHexIconController::RestoreHexFloatingButtonAfterFullScreenAd(bool forceHomePlacement) {
    // If no home position is known or the move is refused, the button is still asked to show where
    // it is, and the return to home stays pending.
    if (forceHomePlacement && TryReturnFirstLevelWinHexToHome()) return;
    TryShowHexPreservePosition(false);
}

void MistplayHexIconController::CloseFullScreenBlockedHexImmediately() { CloseImmediately(); }

// ---- Partner events ---------------------------------------------------------------------------

bool MistplayHexIconController::IsExpectedHexCloseEvent(const std::string& eventName) {
    return eventName == MistplayEvent::TIME_TRACKING_STOP || eventName == MistplayEvent::HIDE_HEX;
}

bool MistplayHexIconController::TryCloseBecauseMistplayLocked() {
    if (owner.IsMistplayUnlocked()) return false;
    CloseImmediately();
    return true;
}

bool MistplayHexIconController::TryCloseBecauseDisplayIsNotAllowed() {
    // Before the launch has finished this never closes anything, so an early partner event can
    // still be recorded as a display.
    if (!isLaunchFinished || CanDisplayHexFloatingButton()) return false;
    CloseImmediately();
    return true;
}

// Returns true when the event's name belongs to this controller, even if the outcome was to close
// the button; false leaves the event to the caller.
bool MistplayHexIconController::TryHandleMistplayEvent(const std::string& name) {
    if (name == MistplayEvent::PROGRESS_METER_CLICK) {
        // The click is reported as a level-win interaction only while that look is active;
        // otherwise it is consumed without a report.
        if (isLevelWinHexVisualActive) {
            FirebaseManager::ReportPopupInteraction(AppWindow::Name::LevelWinPopup, AppWindow::PopupAction::OpenOffer);
            FirebaseManager::Instance().LogMistplayLevelWinButtonClicked();
        }
        return true;
    }
    const bool tracked = name == MistplayEvent::ADD_TIME_SAVED || name == MistplayEvent::ADD_TIME_RESUMED;
    const bool visible = name == MistplayEvent::START_HEX || name == MistplayEvent::SHOW_HEX;
    const bool started = name == MistplayEvent::TIME_TRACKING_START;
    if (!tracked && !visible && !started) return false;
    // The partner may announce a button the game does not allow now. SHOW_HEX during a full-screen
    // ad, after launch, closes the button again instead of marking it displayed.
    if (TryCloseBecauseMistplayLocked() || TryCloseBecauseDisplayIsNotAllowed()) return true;
    MarkHexFloatingButtonDisplayed();
    // Only START_HEX and SHOW_HEX turn loading into glow; time tracking events prove a display but
    // leave the look unchanged.
    if (visible) ShowLevelWinHexIconGlowIfCurrent();
    return true;
}

// ---- Closing and the level-win look -----------------------------------------------------------

void MistplayHexIconController::CloseImmediately() {
    isHexFloatingButtonDisplayed = false;
    HideLevelWinHexIconVisual();
    // Drained after the display flag is cleared, so a queued action that checks
    // ShouldExecuteQueuedShow finds it false.
    FlushExecutionQueue();
}

void MistplayHexIconController::Close(bool forceSdkClose) {
    // Forcing runs the reset even when the button is already recorded as hidden. Unlike
    // CloseImmediately, queued actions are left for the next flush.
    if (!isHexFloatingButtonDisplayed && !forceSdkClose) return;
    isHexFloatingButtonDisplayed = false;
    HideLevelWinHexIconVisual();
}

void MistplayHexIconController::HideLevelWinHexIconVisual() {
    // With this flag down, a late show event can no longer make the icon glow.
    isLevelWinHexVisualActive = false;
    SetLevelWinHexIconVisualState(Visual::HIDDEN);
}

void MistplayHexIconController::SetLevelWinHexIconVisualState(Visual state) { owner.SetLevelWinHexIconVisualState(state); }

void MistplayHexIconController::ShowLevelWinHexIconLoadingIfCurrent() {
    if (isLevelWinHexVisualActive && !isFullScreenAdDisplaying) SetLevelWinHexIconVisualState(Visual::LOADING);
}

void MistplayHexIconController::ShowLevelWinHexIconGlowIfCurrent() {
    if (isLevelWinHexVisualActive && !isFullScreenAdDisplaying) SetLevelWinHexIconVisualState(Visual::GLOW);
}

void MistplayHexIconController::MarkHexFloatingButtonDisplayed() {
    isHexFloatingButtonDisplayed = true;
    // An event accepted before launch has finished may arrive while display is not allowed; it
    // then leaves the first placement still to be chosen.
    if (CanDisplayHexFloatingButton()) hasHexFirstDisplayPositionApplied = true;
}

void MistplayHexIconController::OnFirstLevelWinHexReturnedToHome() {
    isFirstLevelWinHexReturnToHomePending = false;
    isFirstLevelWinHexReturnToHomeQueued = false;
    // The return is done, so the end of an ad must not ask for it a second time.
    shouldRestoreFirstLevelWinHexAtHomeAfterFullScreenAd = false;
}

void MistplayHexIconController::FlushExecutionQueue() {
    while (!hexExecutionQueue.empty()) {
        // Each action is taken off the queue before it runs, so it may add actions or flush again
        // without being run twice. Additions run in the same pass, which means an action that
        // always requeues itself would never let the loop end. Empty functions are skipped.
        auto action = std::move(hexExecutionQueue.front());
        hexExecutionQueue.pop_front();
        if (action) action();
    }
}

void MistplayHexIconController::Tick(float /*deltaTime*/) {
    // Flushed before the glow turns, so a look changed by a queued action already counts in this
    // frame's rotation.
    FlushExecutionQueue();
    owner.RotateLevelWinHexGlow(GLOW_ROTATE_SPEED);
}
