/*
 * Runs the Mistplay promotion: the home entry, the locked and unlocked popups, the check made
 * after an install click, the tube reward and the level-win progress block. Init reads the remote
 * config and starts the launch, and entries and popups stay hidden until that launch has finished
 * and the user is eligible. OpenPopupView is the one way into a popup, and it records the view and
 * its open source, which later decide how that popup closes. An install click drops the popups,
 * stamps the time and shows the checking overlay; the next resume compares the time away with the
 * configured seconds and shows success or failure. Coroutine callbacks hold a Ref to the manager
 * and test it again, because the manager may be gone when they run.
 */
#include "Scripts/MistplayManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Saturating.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"

using engine::Color;
using engine::Mathf;
using engine::Vector3;
using Window = AppWindow::Name;
using Action = AppWindow::PopupAction;

namespace {

const RemoteConfigData& Remote() { return DataManager::Instance().RemoteConfigData(); }

// Whole seconds between the stamp and now, truncated toward zero (0 when the clock went back far).
int SecondsAway(engine::DateTime since) {
    const double s = (TimerManager::Instance().CurrentTime() - since).TotalSeconds();
    if (!std::isfinite(s)) return 0;
    // The clamp has to come before the cast, because converting a double outside the int range is
    // undefined behaviour. A span of 12.9 seconds gives 12.
    return static_cast<int>(std::clamp(std::trunc(s), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

}  // namespace

// ---- The promotion popups ---------------------------------------------------------------------

void MistplayManager::MistplayPopup::Init() {
    // Records the colour, scale and position laid out in the scene as the visible pose, which
    // PlayTransition and ResetVisual use later. It must run before any transition has moved the
    // panel, or a half-animated pose would be stored as the normal one.
    if (!rootObj) return;
    if (backgroundImage) backgroundVisibleColor = backgroundImage->color();
    if (panelRect) {
        panelVisibleScale = panelRect->localScale();
        panelVisiblePosition = panelRect->localPosition();
    }
    rootObj->SetActive(false);
}

// Goes through the window when it has a root, so that opening and closing pass through the window
// kit. A popup without one just has its root object switched.
void MistplayManager::MistplayPopup::SetActive(bool isActive) {
    if (!rootObj) return;
    if (window.Root()) {
        isActive ? window.Open() : window.Close();
    } else {
        rootObj->SetActive(isActive);
    }
}

// Puts back the pose stored by Init. A closing transition heads for a clear background and a panel
// scaled to zero, so FinishClose calls this to leave the popup in its normal look.
void MistplayManager::MistplayPopup::ResetVisual() const {
    if (backgroundImage) backgroundImage->SetColor(backgroundVisibleColor);
    if (panelRect) {
        panelRect->SetLocalScale(panelVisibleScale);
        panelRect->SetLocalPosition(panelVisiblePosition);
    }
}

// The unlocked popup has just a reward title, so it returns early. The locked one also shows the
// goal and the bar: with unlock level 20 and a reward of 3 it reads "Reach Level 20" and "Claim 3
// Tube Boosters".
void MistplayManager::MistplayPopup::SetContent(bool isUnlockedPopup, int currentLevel, int unlockLevel, int tubeReward) const {
    if (isUnlockedPopup) {
        view::SetText(tubeBoosterTitleText, engine::FormatText("Tubes x{0}", {std::to_string(tubeReward)}));
        return;
    }
    view::SetText(subtitleText, engine::FormatText("Reach Level {0}", {std::to_string(unlockLevel)}));
    view::SetText(tubeBoosterTitleText, engine::FormatText("Claim {0} Tube Boosters", {std::to_string(tubeReward)}));
    SetProgress(currentLevel, unlockLevel);
}

void MistplayManager::MistplayPopup::SetProgress(int currentLevel, int unlockLevel) const {
    if (!progressBarCtrl) return;
    // A target of at least 1 keeps the division below valid when the unlock level is 0. With 7 of
    // 20 levels done the bar stands at 0.35; with 25 done the value is cut to 20 and the bar is
    // full.
    const int target = std::max(1, unlockLevel);
    const int value = std::clamp(currentLevel, 0, target);
    progressBarCtrl->SetProgressBarDirect(static_cast<float>(value) / static_cast<float>(target));
    progressBarCtrl->SetProgressText(value, target);
}

// Animates the popup between a hidden and a shown pose, in the direction given by isFadeIn. With
// no background or panel there is nothing to move, so onComplete runs at once and callers that
// wait for it still go on.
engine::Routine MistplayManager::MistplayPopup::PlayTransition(bool isFadeIn, bool hasOriginPosition, Vector3 originPosition,
                                                             std::function<void()> onComplete) {
    engine::Ref<engine::Image> bg = backgroundImage;
    engine::Ref<engine::RectTransform> panel = panelRect;
    if (!bg || !panel) {
        if (onComplete) onComplete();
        co_return;
    }
    PopupTransition::Pose shown{backgroundVisibleColor, panelVisibleScale, panelVisiblePosition};
    // Without an origin the panel grows and shrinks in place, since both poses share the visible
    // position. With one, the hidden position is replaced so that the panel travels from or to
    // that point.
    PopupTransition::Pose hidden{Color{0, 0, 0, 0}, Vector3{0, 0, 0}, panelVisiblePosition};
    // Positions in the panel's parent space: the origin comes as a world point.
    if (hasOriginPosition) {
        // The transition works on local positions, so the world point is converted into the space
        // of the panel's parent. A panel with no parent has local and world positions that agree.
        engine::Transform* space = panel->parent();
        hidden.position = space ? space->InverseTransformPoint(originPosition) : originPosition;
        if (!isFadeIn) shown.position = panel->localPosition();  // closes from where it stands
    }
    PopupTransition move{.dim = bg, .panel = panel, .seconds = POPUP_ANIM_DURATION};
    move.Between(isFadeIn, hidden, shown);
    co_await PopupTransition::Play(std::move(move));
    // Reached only when the transition runs to its end. If StopPopupAnim stops the coroutine
    // first, onComplete is dropped, so whoever stops it must do the remaining cleanup.
    if (onComplete) onComplete();
}

// ---- The result overlay -----------------------------------------------------------------------

void MistplayManager::TopPropInfoView::CacheTextRefs() {
    if (!rootRect) return;
    engine::GameObject* root = rootRect->gameObject();
    // Fills a reference only while it is empty, so one that is already set is kept and a lookup
    // that failed is tried again at the next call.
    auto find = [root](engine::Ref<engine::Text>& text, const char* path) {
        if (text) return;
        if (engine::GameObject* go = root->Find(path)) text = go->GetComponent<engine::Text>();
    };
    find(coinText, "IMG_Coin/TEXT_Num");
    find(tubeText, "IMG_Prop_Add/TEXT_Num");
    find(backText, "IMG_Prop_Back/TEXT_Num");
    find(hintText, "IMG_Prop_Remind/TEXT_Num");
    find(skipTicketText, "IMG_SkipTicket/TEXT_Num");
}

void MistplayManager::TopPropInfoView::SetOwnedValues(int coinNum, int tubeNum, int backNum, int hintNum, int skipTicketNum) {
    CacheTextRefs();
    view::SetText(coinText, std::to_string(coinNum));
    view::SetText(tubeText, std::to_string(tubeNum));
    view::SetText(backText, std::to_string(backNum));
    view::SetText(hintText, std::to_string(hintNum));
    view::SetText(skipTicketText, std::to_string(skipTicketNum));
}

void MistplayManager::TopPropInfoView::SetTubeCount(int tubeNum) {
    CacheTextRefs();
    view::SetText(tubeText, std::to_string(tubeNum));
}

void MistplayManager::ResultFailView::SetActive(bool isActive) const { view::SetActive(rootObj, isActive); }

void MistplayManager::ResultRewardView::SetActive(bool isActive) const { view::SetActive(rootObj, isActive); }

// The animator is rewound to its first frame before the fly objects are set, so that the choice
// made in SetTubeRewardVisualState lands on top of the rewound pose and not beneath it.
void MistplayManager::ResultRewardView::PlayTubeReward(int coinNum, int tubeNum, int backNum, int hintNum, int skipTicketNum) {
    SetActive(true);
    if (animator) {
        animator->Rebind();
        animator->Update(0);
    }
    SetTubeRewardVisualState();
    topPropInfo.SetOwnedValues(coinNum, tubeNum, backNum, hintNum, skipTicketNum);
}

// The reward consists of tubes alone, so the coin, hint and back fly objects are switched off and
// the tube one on.
void MistplayManager::ResultRewardView::SetTubeRewardVisualState() const {
    view::SetActive(coinFlyRootObj, false);
    view::SetActive(hintFlyRootObj, false);
    view::SetActive(backFlyRootObj, false);
    view::SetActive(tubeFlyRootObj, true);
}

void MistplayManager::ResultRewardView::SetImageActive(const engine::Ref<engine::Image>& image, bool isActive) {
    if (image) image->gameObject()->SetActive(isActive);
}

void MistplayManager::ResultView::Init() const {
    view::SetActive(rootObj.Get(), false);
    failView.SetActive(false);
    rewardView.SetActive(false);
}

// Checking, failure and reward share one root object; each is opened under its own window name, so
// the kit can tell them apart.
void MistplayManager::ResultView::Show(AppWindow::Name display) { rootObj.OpenAs(display); }

void MistplayManager::ResultView::SetActive(bool isActive) { isActive ? rootObj.Open() : rootObj.Close(); }

void MistplayManager::ResultView::ShowChecking(Color backgroundColor) {
    Show(Window::MistplayResultLoadingPopup);
    // The colour must be set again on each showing, because PlayBackgroundFadeOut leaves the image
    // fully transparent after a reward.
    if (backgroundImage) backgroundImage->SetColor(backgroundColor);
    SetCheckingVisible(true);
    failView.SetActive(false);
    rewardView.SetActive(false);
}

// Hides the text through its colour and leaves its object active.
void MistplayManager::ResultView::SetCheckingVisible(bool isVisible) const {
    if (checkingText) checkingText->SetColor(isVisible ? Color{1, 1, 1, 1} : Color{0, 0, 0, 0});
}

void MistplayManager::ResultView::ShowFail() {
    Show(Window::MistplayResultFailedPopup);
    SetCheckingVisible(false);
    rewardView.SetActive(false);
    failView.SetActive(true);
}

void MistplayManager::ResultView::ShowTubeReward(int coinNum, int tubeNum, int backNum, int hintNum, int skipTicketNum) {
    Show(Window::MistplayResultRewardPopup);
    SetCheckingVisible(false);
    failView.SetActive(false);
    // PlayTubeReward activates the reward view itself, which is why it is not switched on here.
    rewardView.PlayTubeReward(coinNum, tubeNum, backNum, hintNum, skipTicketNum);
}

// Both inner views are switched off along with the root, so neither is still active when the
// overlay is next opened for another state.
void MistplayManager::ResultView::Close() {
    rewardView.SetActive(false);
    failView.SetActive(false);
    SetActive(false);
}

// Plays the reward in a fixed order: the view with the old tube count, the box sound, the collect
// sound, the count running up, the background fading out, then onComplete. The second delay starts
// after the first has ended, so the collect sound comes at the sum of both.
engine::Routine MistplayManager::ResultView::PlayTubeRewardPresentation(int coinNum, int tubeCountBeforeReward,
                                                                       int tubeCountAfterReward, int backNum, int hintNum,
                                                                       int skipTicketNum, std::function<void()> onBoxOpenAudioCue,
                                                                       Color backgroundStartColor,
                                                                       std::function<void()> onCollectAudioCue,
                                                                       std::function<void()> onComplete) {
    // Shows the count from before the reward, although the saved number is already the higher one,
    // so that the count animation has somewhere to start.
    ShowTubeReward(coinNum, tubeCountBeforeReward, backNum, hintNum, skipTicketNum);
    co_await engine::WaitForSeconds{REWARD_BOX_OPEN_AUDIO_DELAY};
    if (onBoxOpenAudioCue) onBoxOpenAudioCue();
    co_await engine::WaitForSeconds{REWARD_COLLECT_AUDIO_DELAY};
    if (onCollectAudioCue) onCollectAudioCue();
    co_await PlayTubeCountAnimation(tubeCountBeforeReward, tubeCountAfterReward);
    co_await PlayBackgroundFadeOut(backgroundStartColor);
    if (onComplete) onComplete();
}

// Runs the displayed tube count from before to after. The step captures this, so the view has to
// outlive the coroutine.
engine::Routine MistplayManager::ResultView::PlayTubeCountAnimation(int before, int after) {
    // A named step: a lambda made inside the co_await expression is not safe with this compiler.
    std::function<void(float)> step = [this, before, after](float t) {
        // From 3 to 6 at t = 0.5 the value is 4.5, which is shown as 4. At t = 1 the exact final
        // number is written, so rounding cannot leave the label one short.
        const double value = before + static_cast<double>(after - before) * Mathf::Clamp01(t);
        SetRewardTubeCount(t >= 1.f ? after : static_cast<int>(std::nearbyint(value)));  // a half goes to the even neighbour
    };
    co_await CoroutineHelper::Tween(REWARD_COUNT_ANIM_DURATION, CoroutineHelper::EaseLinear, std::move(step));
}

// The step holds its own reference to the image and not the view, and tests it at each tick, so an
// image that disappears during the fade is skipped.
engine::Routine MistplayManager::ResultView::PlayBackgroundFadeOut(Color start) {
    engine::Ref<engine::Image> bg = backgroundImage;
    // A named step: a lambda made inside the co_await expression is not safe with this compiler.
    std::function<void(float)> step = [bg, start](float t) {
        if (bg) bg->SetColor(Color::Lerp(start, Color{0, 0, 0, 0}, t));
    };
    co_await CoroutineHelper::Tween(REWARD_BACKGROUND_FADE_DURATION, CoroutineHelper::EaseLinear, std::move(step));
}

// ---- Creation ---------------------------------------------------------------------------------

void MistplayManager::OnSingletonAwake() { EnsureControllers(); }

// Connects the buttons, then initialises the views, then refreshes the entries. Every view is
// optional, and one that is absent is passed over.
void MistplayManager::BindViews() {
    EnsureControllers();
    engine::Ref<MistplayManager> self(this);
    auto bind = [&](const engine::Ref<engine::Button>& button, void (MistplayManager::*handler)()) {
        // The handler goes through a Ref that is resolved at click time, so a click that arrives
        // after the manager is gone does nothing.
        if (button) button->onClick.AddFor(this, [self, handler] {
            if (MistplayManager* m = self.Get()) (m->*handler)();
        });
    };
    if (homeEntry) bind(homeEntry->button, &MistplayManager::OnHomeEntryButtonClicked);
    for (auto* popup : {&lockedPopup, &unlockedPopup})
        if (*popup) bind((*popup)->exitButton, &MistplayManager::OnExitButtonClicked);
    if (lockedPopup) bind(lockedPopup->ctaButton, &MistplayManager::OnLockedPopupCtaClicked);
    if (unlockedPopup) bind(unlockedPopup->ctaButton, &MistplayManager::OnUnlockedPopupCtaClicked);
    if (resultView) bind(resultView->failView.exitButton, &MistplayManager::OnCheckFailExitButtonClicked);
    if (manualMilestonePanel) bind(manualMilestonePanel->failCloseButton, &MistplayManager::OnManualMilestoneFailCloseButtonClicked);

    // Init of each popup stores its visible pose and hides it, so this has to come before anything
    // opens or animates a popup.
    if (lockedPopup) lockedPopup->Init();
    if (unlockedPopup) unlockedPopup->Init();
    if (resultView) resultView->Init();
    if (manualMilestonePanel) manualMilestonePanel->Init();
    RefreshAllEntryStates();
}

// Creates each controller once, on first need. The accessors below call it every time, so they can
// return a reference whatever the order of start-up calls.
void MistplayManager::EnsureControllers() {
    if (!hexIconController) hexIconController = std::make_unique<MistplayHexIconController>(*this);
    if (!milestoneController) milestoneController = std::make_unique<MistplayMilestoneController>(*this, manualMilestonePanel);
}

MistplayHexIconController& MistplayManager::HexIconController() {
    EnsureControllers();
    return *hexIconController;
}

MistplayMilestoneController& MistplayManager::MilestoneController() {
    EnsureControllers();
    return *milestoneController;
}

void MistplayManager::Update() {
    // A duplicate singleton must not tick, or it would create a hex controller of its own through
    // the accessor below.
    if (isDuplicate()) return;
    HexIconController().Tick(engine::Time::deltaTime());
}

void MistplayManager::OnDestroy() {
    // Uses the pointer and not MilestoneController(), because the accessor would create a
    // controller during destruction just to dispose of it.
    if (milestoneController && !isDuplicate()) milestoneController->Dispose();
}

// ---- Init and availability --------------------------------------------------------------------

void MistplayManager::Init() {
    EnsureControllers();
    // Only the first call does any work. The popup methods call Init on demand, so repeated calls
    // must not start a second launch.
    if (isInitStarted) return;
    // Set before the refresh and the launch, because IsMistplayAvailable reads this flag and
    // anything the launch calls back may come through Init again.
    isInitStarted = true;
    RefreshConfigCache();
    RefreshAllEntryStates();
    // The switch in the config is read here once for the launch. With the feature off no launch
    // starts, so IsLaunchFinished keeps the promotion closed unless the controller is launched
    // elsewhere.
    if (IsFeatureConfigured()) StartLaunch();
}

// Negative config values count as 0. A reward of 0 links the account without a reward animation,
// and 0 check seconds accepts any time away that is not negative.
void MistplayManager::RefreshConfigCache() {
    tubeReward = std::max(0, Remote().mistplay_reward);
    checkSeconds = std::max(0, Remote().mistplay_check_seconds);
}

void MistplayManager::StartLaunch() { HexIconController().StartLaunch(); }

void MistplayManager::HandleMistplayLaunchFinished() {
    // The refresh must come first: the home popup is blocked while the home entry is not visible,
    // and this call is what shows the entry.
    RefreshAllEntryStates();
    TryAutoPopupMistplayOnHome();
}

bool MistplayManager::IsFeatureConfigured() const { return Remote().mistplay_enable != 0; }

// The gate for the whole feature: Init has run, the launch has finished, the user is eligible and
// the config still enables it. The controller pointer is tested directly, since a const method
// cannot create it.
bool MistplayManager::IsMistplayAvailable() const {
    return isInitStarted && hexIconController && hexIconController->IsLaunchFinished() && hexIconController->IsEligible() &&
           IsFeatureConfigured();
}

// A linked user loses the popups and the home entry, while code that asks for IsMistplayAvailable
// alone, such as the level-win block, goes on working.
bool MistplayManager::IsCustomPromotionAvailable() const {
    return IsMistplayAvailable() && !DataManager::Instance().MistplayLinked();
}

// ClassicLevel is taken as the level now being played, so the completed count is one lower: at
// level 21 it is 20, and at level 1 it is 0.
int MistplayManager::GetCompletedClassicLevel() const { return std::max(0, DataManager::Instance().ClassicLevel() - 1); }
int MistplayManager::GetUnlockLevel() const { return std::max(0, Remote().mistplay_show_level); }

// An unlock level of 0 means unlocked from the start. With 20, the player becomes unlocked at
// ClassicLevel 21, once level 20 is done.
bool MistplayManager::IsMistplayUnlocked() const {
    const int unlock = GetUnlockLevel();
    return unlock == 0 || GetCompletedClassicLevel() >= unlock;
}

// The comparison is strict and uses the current level, not the completed one: a setting of 5 first
// passes at level 6.
bool MistplayManager::CanShowMistplayHomeEntryByLevel() const {
    return Remote().mistplay_hex_show_popup_level < DataManager::Instance().ClassicLevel();
}

bool MistplayManager::IsIapPanelShowing() const {
    const IAPStoreManager* store = IAPStoreManager::instance();
    return store && store->IsAnyIapPanelShowing();
}

// The ad types that count as full screen here; HandleBeforeAdShow and HandleOnAdEventListened
// ignore events for other types.
bool MistplayManager::IsMistplayBlockingAdType(Model_Ad::AdType adType) {
    return adType == Model_Ad::AdType::INTERSTITIAL || adType == Model_Ad::AdType::REWARDED || adType == Model_Ad::AdType::APP_OPEN;
}

bool MistplayManager::TryGetHomeHexIconPositionPercent(engine::Vector2& positionPercent) const {
    // Zeroed first, so the caller has a defined value even when the entry is missing and the
    // method returns false.
    positionPercent = {0, 0};
    return homeEntry && homeEntry->TryGetHexIconPositionPercent(positionPercent);
}

bool MistplayManager::TryGetLevelWinHexIconPositionPercent(engine::Vector2& positionPercent) const {
    positionPercent = {0, 0};
    return largeLevelWinProgressEntry && largeLevelWinProgressEntry->TryGetHexIconPositionPercent(positionPercent);
}

AppWindow::Name MistplayManager::GetPromotionPopupWindowName(bool isUnlockedPopup) {
    return isUnlockedPopup ? Window::MistplayUnlockedPopup : Window::MistplayLockedPopup;
}

// ---- Entries ----------------------------------------------------------------------------------

void MistplayManager::RefreshAllEntryStates() {
    // More than a repaint: the level-win refresh stops its bar animation and, when a level count
    // is there to show, starts it again from the previous level.
    RefreshHomeEntryState();
    RefreshLargeLevelWinProgressState();
    HexIconController().RefreshFloatingButtonState();
}

void MistplayManager::RefreshHomeEntryState() {
    if (!homeEntry) return;
    if (!IsMistplayAvailable()) {
        homeEntry->SetActive(false);
        return;
    }
    const bool unlocked = IsMistplayUnlocked();
    if (!DataManager::Instance().MistplayLinked()) {
        homeEntry->SetActive(true);
        homeEntry->SetUnlocked(unlocked, GetUnlockLevel());
        if (unlocked && homeEntry->IsVisible()) TryShowHexFromHomeEntry();
        return;
    }
    // For a linked user the entry's place is still used to put the hex on the home screen. The
    // visibility test and the hex call therefore come before the entry is hidden.
    if (unlocked && homeEntry->IsPlacementVisible()) TryShowHexFromHomeEntry();
    homeEntry->SetActive(false);
}

void MistplayManager::HideHomeEntryButtonView() {
    if (homeEntry) homeEntry->SetActive(false);
}

void MistplayManager::TryShowHexFromHomeEntry() { HexIconController().TryShowFromHomeEntry(); }

bool MistplayManager::TryShowHexFromLevelWinEntry() {
    return HexIconController().TryShowHexWithInitialPosition(MistplayHexIconController::Placement::LEVEL_WIN);
}

void MistplayManager::MoveFirstLevelWinHexToHomeIfNeeded() { HexIconController().TryReturnFirstLevelWinHexToHome(); }

void MistplayManager::RotateLevelWinHexGlow(float rotateSpeed) {
    if (largeLevelWinProgressEntry) largeLevelWinProgressEntry->RotateGlow(rotateSpeed);
}

void MistplayManager::SetLevelWinHexIconVisualState(MistplayHexIconVisualState state) {
    if (largeLevelWinProgressEntry) largeLevelWinProgressEntry->SetHexIconVisualState(state);
}

// ---- Automatic popups -------------------------------------------------------------------------

bool MistplayManager::IsHomeAutoPopupTemporarilyBlocked() const {
    // These conditions are temporary: another popup, the result overlay or a store panel is up, or
    // the home entry is not in view. Callers leave their flags alone when this is true, so the
    // popup can be tried again later.
    return currentPopupView != nullptr || IsResultVisible() || IsIapPanelShowing() || !homeEntry || !homeEntry->IsVisible();
}

// Opens a popup at level start if the session limit, the minimum level and the spacing allow it.
// With a limit of 2 it may open at counts 0 and 1 and is refused at 2. True tells the caller that
// a popup is now open.
bool MistplayManager::TryAutoPopupMistplayOnLevelStart() {
    if (!isInitStarted) Init();
    if (!IsCustomPromotionAvailable()) return false;
    if (autoPopupCount >= Remote().mistplay_popup_count_in_one_session) return false;
    if (DataManager::Instance().ClassicLevel() <= Remote().mistplay_auto_popup_level_start) return false;
    if (autoPopupIntervalCount > 0) return false;
    const bool unlocked = IsMistplayUnlocked();
    MistplayPopup* view = unlocked ? (unlockedPopup ? &*unlockedPopup : nullptr) : (lockedPopup ? &*lockedPopup : nullptr);
    if (!OpenPopupView(view, unlocked, PopupOpenSource::GAMEPLAY_AUTO)) return false;
    // The spacing and the session count change only after the popup has opened, so a refused
    // attempt uses up neither. An interval of 3 holds back the next popup until IncPopupInterval
    // has been called three times.
    autoPopupIntervalCount = Remote().mistplay_auto_popup_level_interval;
    autoPopupCount = engine::SaturatingAdd(autoPopupCount, 1);
    return true;
}

// Despite its name this counts down the remaining wait, stopping at 0, the value at which
// TryAutoPopupMistplayOnLevelStart lets a popup through.
void MistplayManager::IncPopupInterval() {
    if (autoPopupIntervalCount > 0) --autoPopupIntervalCount;
}

// Shows the home popup automatically until the flag kept by DataManager says it has been shown. A
// tap on the home entry that opens a popup sets the same flag.
bool MistplayManager::TryAutoPopupMistplayOnHome() {
    if (!isInitStarted) Init();
    DataManager& data = DataManager::Instance();
    if (!IsCustomPromotionAvailable() || data.IsMistplayPopuped() || !CanShowMistplayHomeEntryByLevel() ||
        IsHomeAutoPopupTemporarilyBlocked())
        return false;
    const bool unlocked = IsMistplayUnlocked();
    MistplayPopup* view = unlocked ? (unlockedPopup ? &*unlockedPopup : nullptr) : (lockedPopup ? &*lockedPopup : nullptr);
    if (!OpenPopupView(view, unlocked, PopupOpenSource::HOME)) return false;
    data.SetIsMistplayPopuped(true);
    return true;
}

// Shows the unlocked popup on the home screen after the unlock level has just been won. It does
// not look at IsMistplayPopuped, so it appears even if the locked popup was shown earlier.
bool MistplayManager::TryShowPendingHomeUnlockedPopupOnHome() {
    if (!pendingHomeUnlockedPopupAfterLevelWin) return false;
    if (!IsCustomPromotionAvailable() || !IsMistplayUnlocked()) {
        // The promotion no longer applies, so the request is dropped for good. A temporary block,
        // tested next, keeps it pending for a later visit.
        pendingHomeUnlockedPopupAfterLevelWin = false;
        return false;
    }
    if (IsHomeAutoPopupTemporarilyBlocked()) return false;
    if (!OpenPopupView(unlockedPopup ? &*unlockedPopup : nullptr, true, PopupOpenSource::HOME)) return false;
    pendingHomeUnlockedPopupAfterLevelWin = false;
    DataManager::Instance().SetIsMistplayPopuped(true);
    return true;
}

void MistplayManager::RefreshHomeEntryStateAndTryAutoPopupOnHome() {
    RefreshHomeEntryState();
    // The pending popup goes first. The general one is tried only if it did not open, and it is
    // refused while a popup is up, so the two cannot stack.
    if (!TryShowPendingHomeUnlockedPopupOnHome()) TryAutoPopupMistplayOnHome();
}

bool MistplayManager::OpenLockedPopup(PopupOpenSource openSource) {
    return OpenPopupView(lockedPopup ? &*lockedPopup : nullptr, false, openSource);
}

bool MistplayManager::OpenUnlockedPopup(PopupOpenSource openSource) {
    return OpenPopupView(unlockedPopup ? &*unlockedPopup : nullptr, true, openSource);
}

// ---- Opening and closing the popups -----------------------------------------------------------

Vector3 MistplayManager::HomeEntryPosition() const {
    // The zero vector is a mere placeholder: PlayTransition ignores the origin when its
    // hasOriginPosition argument is false.
    engine::GameObject* root = homeEntry ? homeEntry->Root() : nullptr;
    return root ? root->transform()->position() : Vector3{0, 0, 0};
}

bool MistplayManager::OpenPopupView(MistplayPopup* view, bool isUnlockedPopup, PopupOpenSource openSource) {
    // All refusals come before any state is changed, so a false result leaves the popup already
    // open, and its counters, as they were.
    if (!IsCustomPromotionAvailable() || !view || !view->rootObj) return false;
    // The previous popup's window closes with it (the kit reports it as it hides).
    currentPopupOpenSource = openSource;
    // Reads the reward anew, so the amount written into the popup is also the one OnLinkSuccess
    // grants later, unless the config cache is refreshed in between.
    RefreshConfigCache();
    popupDisplayCount = engine::SaturatingAdd(popupDisplayCount, 1);
    // Both popups are closed first, including the one about to open, so at most one is showing.
    if (lockedPopup) lockedPopup->SetActive(false);
    if (unlockedPopup) unlockedPopup->SetActive(false);
    currentPopupView = view;
    view->SetActive(true);
    view->SetContent(isUnlockedPopup, GetCompletedClassicLevel(), GetUnlockLevel(), tubeReward);
    // A closing animation may still be running. If left alive, its callback would call FinishClose
    // on its view and could hide the popup that has just been reopened.
    StopPopupAnim();
    // The panel grows out of the home entry only when it was opened from home and the entry is
    // really in view; in other cases it grows in place.
    const bool fromEntry = openSource == PopupOpenSource::HOME && homeEntry && homeEntry->IsVisible() && homeEntry->Root();
    popupAnim = StartCoroutine(view->PlayTransition(true, fromEntry, HomeEntryPosition(), [] {}));
    return true;
}

void MistplayManager::StopPopupAnim() {
    if (popupAnim.IsRunning()) StopCoroutine(popupAnim);
    // Clearing the handle matters as much as stopping: callers treat an empty handle as no
    // transition in progress. The stopped transition's onComplete does not run.
    popupAnim.Reset();
}

void MistplayManager::OnExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    ClosePopup(nullptr);
}

void MistplayManager::FinishClose(MistplayPopup* view) {
    if (!view) return;
    view->SetActive(false);
    view->ResetVisual();
    // The shared state is cleared only if it still belongs to this view, so a late finish cannot
    // wipe the record of a popup opened since.
    if (currentPopupView == view) {
        currentPopupView = nullptr;
        currentPopupOpenSource = PopupOpenSource::NONE;
    }
}

// Closes the current popup and then runs onComplete. With no popup open the callback runs at once,
// so callers need not check first.
void MistplayManager::ClosePopup(std::function<void()> onComplete) {
    MistplayPopup* view = currentPopupView;
    if (!view || !view->rootObj) {
        if (onComplete) onComplete();
        return;
    }
    const bool entryVisible = homeEntry && homeEntry->IsVisible();
    // A popup opened by itself during play closes without animation, and so does a home popup
    // whose entry is hidden, since there is no entry to shrink into.
    if ((currentPopupOpenSource == PopupOpenSource::HOME && !entryVisible) || currentPopupOpenSource == PopupOpenSource::GAMEPLAY_AUTO) {
        ClosePopupDirect(std::move(onComplete));
        return;
    }
    const bool toEntry = currentPopupOpenSource == PopupOpenSource::HOME;
    StopPopupAnim();
    engine::Ref<MistplayManager> self(this);
    // The popup stays current until the animation ends, because FinishClose runs in the callback.
    // The view pointer belongs to the manager, so self is tested before it is used.
    popupAnim = StartCoroutine(view->PlayTransition(false, toEntry, HomeEntryPosition(), [self, view, onComplete] {
        MistplayManager* m = self.Get();
        if (!m) return;
        m->popupAnim.Reset();
        m->FinishClose(view);
        if (onComplete) onComplete();
    }));
}

// Closes within the call. It stops any running transition first, so that the pose restored by
// FinishClose is not overwritten by a further animation step.
void MistplayManager::ClosePopupDirect(std::function<void()> onComplete) {
    StopPopupAnim();
    FinishClose(currentPopupView);
    if (onComplete) onComplete();
}

// ---- Calls to action --------------------------------------------------------------------------

void MistplayManager::OnHomeEntryButtonClicked() {
    if (!IsCustomPromotionAvailable()) return;
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::Instance().LogMistplayButtonTap();
    // The flag is set only if a popup really opened, and it keeps the automatic home popup from
    // showing the same offer again.
    if ((IsMistplayUnlocked() ? OpenUnlockedPopup(PopupOpenSource::HOME) : OpenLockedPopup(PopupOpenSource::HOME)))
        DataManager::Instance().SetIsMistplayPopuped(true);
}

void MistplayManager::OnLockedPopupCtaClicked() {
    // In the middle of a level the button just returns the player to the game. This case comes
    // before the availability test, so the popup can be dismissed even if the promotion has since
    // ended.
    if (currentPopupOpenSource == PopupOpenSource::GAMEPLAY_AUTO) {
        AudioManager::Instance().PlayAudioButtonPress();
        if (lockedPopup) lockedPopup->window.Report(Action::Continue);
        ClosePopupDirect(nullptr);
        return;
    }
    if (!IsCustomPromotionAvailable()) return;
    AudioManager::Instance().PlayAudioButtonPress();
    // The action is reported before the close, while the window it belongs to is still open.
    if (lockedPopup) lockedPopup->window.Report(Action::Play);
    ClosePopupDirect(nullptr);
    StartClassicGameFromPopup();
}

void MistplayManager::OnUnlockedPopupCtaClicked() {
    if (!IsCustomPromotionAvailable()) return;
    AudioManager::Instance().PlayAudioButtonPress();
    if (unlockedPopup) unlockedPopup->window.Report(Action::OpenOffer);
    // popupDisplayCount covers both popups and every open source, so the log tells how many
    // showings came before the claim.
    FirebaseManager::Instance().LogMistplayClaimTap(popupDisplayCount);
    MilestoneController().OpenMistplayHexPopup();
    ClosePopupDirect(nullptr);
}

void MistplayManager::StartClassicGameFromPopup() {
    DataManager& data = DataManager::Instance();
    // With no hearts left the level is not started; the refill popup takes its place, and the game
    // mode and the home panel stay untouched.
    if (Remote().life_system_enable && data.LiveHeartNum() == 0) {
        if (LifeSystemManager* lives = LifeSystemManager::Instance()) lives->OpenHeartRefillPopup(true);
        return;
    }
    // The mode is set before LevelStart, and the containers are cleared first so that the new
    // level does not start on top of the old one's.
    data.GameMode = MapManager::GameMode::CLASSIC;
    if (HomeManager* home = HomeManager::Instance()) home->CloseHomePanel();
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        driver->ContainersClear();
        driver->LevelStart();
    }
}

// ---- Account-link check -----------------------------------------------------------------------

void MistplayManager::OnMistplayInstallClicked() {
    // The milestone controller hears of every install click. The link check below is for accounts
    // not yet linked, so a linked user cannot earn the reward again.
    MilestoneController().HandleInstallClickEvent();
    if (DataManager::Instance().MistplayLinked()) return;
    // Starts the wait: the stamp and the flag together are what CheckLinkResultOnResume looks for
    // when the player comes back.
    ctaClickTime = TimerManager::Instance().CurrentTime();
    isWaitingLinkResult = true;
    AdMgr::Instance().MaskAd(Model_Ad::AdType::APP_OPEN);
    FirebaseManager::Instance().LogMistplayInstallClicked();
    // The popups are taken down by hand here, without ClosePopup, so the animation, the visuals
    // and the current-popup state must all be reset in this method.
    StopPopupAnim();
    for (auto* popup : {&lockedPopup, &unlockedPopup})
        if (*popup) {
            (*popup)->SetActive(false);  // the window closes with it
            (*popup)->ResetVisual();
        }
    currentPopupView = nullptr;
    currentPopupOpenSource = PopupOpenSource::NONE;
    // Put up before the player leaves, so the checking overlay is what they see on return until
    // the result replaces it.
    if (resultView) resultView->ShowChecking(ResultBackgroundStartColor);
}

void MistplayManager::OnApplicationPause(bool paused) {
    // Acts on the resume half of the event alone.
    if (paused || isDuplicate()) return;
    CheckLinkResultOnResume();
}

// Decides the link result from the time spent away since the install click. With 30 check seconds,
// 45.2 seconds counts as linked and 29.8 as failed.
void MistplayManager::CheckLinkResultOnResume() {
    // MaxValue marks that no click is stamped, and subtracting it would give a meaningless span,
    // so both the flag and the stamp must be valid.
    if (isWaitingLinkResult && ctaClickTime != engine::DateTime::MaxValue()) {
        const double away = (TimerManager::Instance().CurrentTime() - ctaClickTime).TotalSeconds();
        const int duration = SecondsAway(ctaClickTime);
        // Cleared before the result is handled, so another resume cannot grant the reward or log
        // the failure a second time.
        isWaitingLinkResult = false;
        ctaClickTime = engine::DateTime::MaxValue();
        // The untruncated time is compared, while the whole seconds in duration go only to the
        // handlers for logging.
        if (away >= checkSeconds) OnLinkSuccess(duration);
        else OnLinkFailed(duration);
        return;
    }
    // A resume with no check pending closes an overlay left open from before. Cutting a reward
    // animation short loses nothing, since the tubes were saved before it began.
    if (IsResultVisible()) {
        CloseResult(true);
        RefreshAllEntryStates();
    }
    isWaitingLinkResult = false;
    ctaClickTime = engine::DateTime::MaxValue();
}

// Saves the link and the tubes first and animates afterwards, so the reward does not depend on the
// animation finishing. With 4 tubes and a reward of 3, 7 are stored and the label then runs from 4
// to 7.
void MistplayManager::OnLinkSuccess(int duration) {
    DataManager& data = DataManager::Instance();
    const int amount = tubeReward;
    const int tubesBefore = data.BoosterTubeNum();
    data.SetMistplayLinked(true);
    // The saturating add keeps a very large tube count at the limit instead of letting it
    // overflow.
    if (amount > 0) data.SetBoosterTubeNum(engine::SaturatingAdd(tubesBefore, amount));
    FirebaseManager::Instance().LogMistplayRewardClaimed(amount, duration);
    // Must follow SetMistplayLinked, since the home entry is hidden on the strength of that flag.
    RefreshAllEntryStates();
    if (resultView) resultView->SetCheckingVisible(false);
    if (amount <= 0) CloseResult(true);
    else PlayRewardAnim(tubesBefore, data.BoosterTubeNum());
}

// The account stays unlinked, so the entries remain available and a later install click starts a
// new check.
void MistplayManager::OnLinkFailed(int duration) {
    if (resultView) resultView->ShowFail();
    FirebaseManager::Instance().LogMistplayCheckFailed(duration);
    RefreshAllEntryStates();
}

void MistplayManager::OnCheckFailExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    CloseResult(true);
    RefreshAllEntryStates();
}

void MistplayManager::PlayRewardAnim(int tubesBefore, int tubesAfter) {
    StopRewardAnim();
    if (!resultView) {
        CloseResult(false);
        return;
    }
    DataManager& data = DataManager::Instance();
    engine::Ref<MistplayManager> self(this);
    rewardAnim = StartCoroutine(resultView->PlayTubeRewardPresentation(
        data.Diamond(), tubesBefore, tubesAfter, data.BoosterUndoNum(), data.BoosterHintNum(), data.TotalSkipTicket(),
        [] { AudioManager::Instance().PlayAudioIapPackageBoxOpen(); }, ResultBackgroundStartColor,
        [] { AudioManager::Instance().PlayAudioCoinCollect(); },
        [self] {
            if (MistplayManager* m = self.Get()) {
                // Passes false because this runs inside the reward coroutine itself: true would
                // have it stop itself halfway through its own callback. The handle is cleared
                // right after.
                m->CloseResult(false);
                m->rewardAnim.Reset();
            }
        }));
}

void MistplayManager::StopRewardAnim() {
    if (rewardAnim.IsRunning()) StopCoroutine(rewardAnim);
    rewardAnim.Reset();
}

// Pass true when closing from outside, so that a running reward animation does not go on driving a
// closed overlay, and false when the animation closes itself.
void MistplayManager::CloseResult(bool stopRewardAnimation) {
    if (stopRewardAnimation) StopRewardAnim();
    if (resultView) resultView->Close();  // the window shown last closes with it
}

// ---- Milestones -------------------------------------------------------------------------------

void MistplayManager::ResumeBannerAfterMistplayMilestone() { MilestoneController().ResumeBannerAfterMistplayMilestone(); }

void MistplayManager::ResetMistplayMilestoneUiState() { MilestoneController().ResetMistplayMilestoneUiState(); }

void MistplayManager::OnManualMilestoneFailCloseButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    MilestoneController().CloseManualMilestonePanel();
}

// ---- Advertisements and the partner's events --------------------------------------------------

void MistplayManager::HandleBeforeAdShow(Model_Ad::AdType adType) {
    // Tells the hex controller that a full-screen ad is coming; OnFullScreenAdShowFinished is the
    // matching end, sent from HandleOnAdEventListened.
    if (IsMistplayBlockingAdType(adType)) HexIconController().OnFullScreenAdShowStarted();
}

void MistplayManager::HandleOnAdEventListened(const Model_Ad::AdEventInfo& adEventInfo) {
    if (!adEventInfo.AdBaseInfo) return;
    if (!IsMistplayBlockingAdType(adEventInfo.AdBaseInfo->Type)) return;
    // The ad counts as over in two cases: it closed successfully, or it failed to show. The second
    // matters because an ad that never appeared may send no close event, which would leave the hex
    // in its ad state.
    const bool closed = adEventInfo.AdEvent == Model_Ad::AdEvent::CLOSED && adEventInfo.AdResult == Model_Ad::AdResult::SUCCESS;
    const bool showFailed = adEventInfo.AdEvent == Model_Ad::AdEvent::SHOW && adEventInfo.AdResult == Model_Ad::AdResult::FAIL;
    if (closed || showFailed) OnFullScreenAdShowFinished();
}

void MistplayManager::OnFullScreenAdShowFinished() { HexIconController().OnFullScreenAdShowFinished(); }

// Routes the partner's events in order of priority: the full-screen ad case, the manual milestone
// flow, the hex controller, then the plain events below. The first to take an event ends the
// search, and an unknown name is ignored.
void MistplayManager::HandleOnMistplayEventListened(const std::string& eventName) {
    MistplayHexIconController& hex = HexIconController();
    MistplayMilestoneController& milestone = MilestoneController();
    if (hex.IsFullScreenAdDisplaying()) {
        // While an ad covers the screen, the close event that the hex controller expects needs no
        // answer. Any other event closes the hex at once, after the milestone state has been reset
        // if the event concerns its UI.
        if (MistplayHexIconController::IsExpectedHexCloseEvent(eventName)) return;
        if (MistplayMilestoneController::IsMistplayMilestoneUiEvent(eventName)) milestone.ResetMistplayMilestoneUiState();
        hex.CloseFullScreenBlockedHexImmediately();
        return;
    }
    if (milestone.TryHandleManualMilestoneFlowEvent(eventName)) return;
    if (hex.TryHandleMistplayEvent(eventName)) return;
    if (eventName == MistplayEvent::INSTALL_MISTPLAY_CLICK) OnMistplayInstallClicked();
    else if (eventName == MistplayEvent::USER_NOT_ELIGIBLE) FirebaseManager::Instance().LogMistplayUserNotEligible();
    else if (eventName == MistplayEvent::MISTPLAY_ALREADY_INSTALLED) FirebaseManager::Instance().LogMistplayAlreadyInstalled();
    else if (eventName == MistplayEvent::MILESTONE_SHOW) milestone.HandleMilestoneShowEvent();
    else if (eventName == MistplayEvent::LATER_MILESTONE_CLICK) milestone.HandleLaterMilestoneClickEvent();
    else if (eventName == MistplayEvent::SHOW_MILESTONE_FAIL) milestone.HandleShowMilestoneFailEvent("FAIL");
}

// ---- The level-win block ----------------------------------------------------------------------

void MistplayManager::RefreshLargeLevelWinProgressState() {
    RefreshLevelWinProgressView(largeLevelWinProgressEntry ? &*largeLevelWinProgressEntry : nullptr);
}

// Chooses between hidden, animated and unlocked. With unlock level 10: 0 levels done hides the
// block, 4 animates from 3 to 4, 10 animates from 9 to 10 and then unlocks, and 11 shows the
// unlocked state directly.
void MistplayManager::RefreshLevelWinProgressView(LevelWinProgressView* view) {
    // Stops the old animation before anything else, even for a null view, so its completion
    // callback cannot act on the state chosen below.
    StopLevelWinProgressAnim();
    if (!view) return;
    if (IsMistplayAvailable() && DataManager::Instance().GameMode == MapManager::GameMode::CLASSIC) {
        const int unlock = GetUnlockLevel();
        const int done = GetCompletedClassicLevel();
        if (unlock <= 0 || done > unlock) {
            ShowUnlockedLevelWinView(view);
            return;
        }
        if (done > 0) {
            view->SetActive(true);
            view->SetUnlocked(false);
            engine::Ref<MistplayManager> self(this);
            PlayLevelWinProgressAnim(view, done - 1, done, unlock, [self, view, done, unlock] {
                MistplayManager* m = self.Get();
                // Unlocking happens only when this win reached the unlock level exactly and the
                // block is still in view. A player who left early does not get the pending popup
                // from here.
                if (!m || done != unlock || !view->IsVisible()) return;
                view->SetUnlocked(true);
                m->TryShowHexFromLevelWinEntry();
                // Picked up by TryShowPendingHomeUnlockedPopupOnHome on the next return to the
                // home screen.
                m->pendingHomeUnlockedPopupAfterLevelWin = true;
            });
            return;
        }
    }
    HideLevelWinProgressView(view);
}

void MistplayManager::ShowUnlockedLevelWinView(LevelWinProgressView* view) {
    view->SetActive(true);
    view->SetProgress(1.f);
    view->SetUnlocked(true);
    // Activating the view does not prove that it is on screen, as a parent may be hidden, so
    // visibility is tested before the hex is placed there.
    if (view->IsVisible()) TryShowHexFromLevelWinEntry();
}

void MistplayManager::PlayLevelWinProgressAnim(LevelWinProgressView* view, int fromLevel, int toLevel, int unlockLevel,
                                               std::function<void()> onComplete) {
    if (!view) {
        if (onComplete) onComplete();
        return;
    }
    engine::Ref<MistplayManager> self(this);
    levelWinProgressAnim = StartCoroutine(view->PlayProgressAnimation(fromLevel, toLevel, unlockLevel, [self, onComplete] {
        // The handle is cleared before onComplete runs, so an animation started from the callback
        // would keep its own handle.
        if (MistplayManager* m = self.Get()) m->levelWinProgressAnim.Reset();
        if (onComplete) onComplete();
    }));
}

void MistplayManager::StopLevelWinProgressAnim() {
    if (levelWinProgressAnim.IsRunning()) StopCoroutine(levelWinProgressAnim);
    levelWinProgressAnim.Reset();
}

void MistplayManager::HideLevelWinProgressView(LevelWinProgressView* view) {
    if (view) view->SetActive(false);
}

void MistplayManager::HideLargeLevelWinProgressState() {
    // The animation stops before the view is hidden, and the hex icon, which belongs to another
    // controller, has to be hidden separately.
    StopLevelWinProgressAnim();
    HideLevelWinProgressView(largeLevelWinProgressEntry ? &*largeLevelWinProgressEntry : nullptr);
    HexIconController().HideLevelWinHexIconVisual();
}
