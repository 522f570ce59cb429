#pragma once
// MistplayManager: the Mistplay reward-partner promotion.  The player is invited to install the
// partner's app and link it, and receives tube boosters once for doing so.  Six pieces: the home
// entry button, a locked popup (reach the unlock level) and an unlocked popup (claim through the
// partner), the unlock-progress block on the large level-win panel, the partner's floating hex
// button (MistplayHexIconController), the milestone panels (MistplayMilestoneController), and the
// account-link check.
//
// Available (IsMistplayAvailable) only while Init has run, the launch has finished, the player is
// eligible and "mistplay_enable" is non-zero.  The launch records the player as not eligible and
// nothing in the game says otherwise (the partner's service that would is not part of it), so the
// promotion never shows: the entry and the level-win block stay hidden and every popup request
// answers false.  HexIconController().SetIsEligible(true) is where the partner's answer would land.
//
// Link check: the partner's install click (INSTALL_MISTPLAY_CLICK) stamps the trusted time, masks
// the next app-open advertisement and shows the checking overlay; when the game resumes, being away
// at least `mistplay_check_seconds` (>=) links the account for good and grants `mistplay_reward`
// tubes (saturating), anything shorter shows the fail view.
//
// Popups opened by the level start (at most `mistplay_popup_count_in_one_session` per run,
// `mistplay_auto_popup_level_interval` level wins apart) and by the home panel (once per install).
//
//   MistplayManager::Instance().Init();                      // after loading
//   if (MistplayManager::Instance().TryAutoPopupMistplayOnLevelStart()) return;
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Scripts/Ad/AdTypes.h"
#include "Scripts/AppWindow.h"
#include "Scripts/MistplayHexIconController.h"
#include "Scripts/MistplayMilestoneController.h"
#include "Scripts/PopupView.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/Singleton.h"
#include "engine/Animator.h"
#include "engine/DateTime.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

// The names of the partner service's events.
struct MistplayEvent {
    static constexpr const char* LAUNCH_HEX = "LAUNCH_HEX";
    static constexpr const char* START_HEX = "START_HEX";
    static constexpr const char* SHOW_HEX = "SHOW_HEX";
    static constexpr const char* HIDE_HEX = "HIDE_HEX";
    static constexpr const char* TIME_TRACKING_START = "TIME_TRACKING_START";
    static constexpr const char* TIME_TRACKING_STOP = "TIME_TRACKING_STOP";
    static constexpr const char* ADD_TIME_SAVED = "ADD_TIME_SAVED";
    static constexpr const char* ADD_TIME_PAUSED = "ADD_TIME_PAUSED";
    static constexpr const char* ADD_TIME_RESUMED = "ADD_TIME_RESUMED";
    static constexpr const char* PROGRESS_METER_CLICK = "PROGRESS_METER_CLICK";
    static constexpr const char* MILESTONE_SHOW = "MILESTONE_SHOW";
    static constexpr const char* INSTALL_MISTPLAY_CLICK = "INSTALL_MISTPLAY_CLICK";
    static constexpr const char* LATER_MILESTONE_CLICK = "LATER_MILESTONE_CLICK";
    static constexpr const char* SHOW_MILESTONE = "SHOW_MILESTONE";
    static constexpr const char* SHOW_MILESTONE_FAIL = "SHOW_MILESTONE_FAIL";
    static constexpr const char* USER_NOT_ELIGIBLE = "USER_NOT_ELIGIBLE";
    static constexpr const char* MISTPLAY_ALREADY_INSTALLED = "MISTPLAY_ALREADY_INSTALLED";
};

class MistplayManager : public Singleton<MistplayManager> {
public:
    enum class PopupOpenSource { NONE = 0, HOME = 1, GAMEPLAY_AUTO = 2 };
    static constexpr engine::Color ResultBackgroundStartColor{0, 0, 0, 0.8f};
    static constexpr float RESULT_BACKGROUND_ALPHA = 0.8f;

    // One of the two promotion popups (locked, unlocked): its content and its open/close transition.
    // Showing and hiding go through the popup kit bound to `rootObj`, which reports the window.
    class MistplayPopup {
    public:
        static constexpr float POPUP_ANIM_DURATION = 0.3f;

        engine::Ref<engine::GameObject> rootObj;
        engine::Ref<engine::Image> backgroundImage;
        engine::Ref<engine::RectTransform> panelRect;
        engine::Ref<engine::Button> exitButton, ctaButton;
        engine::Ref<engine::Text> subtitleText, tubeBoosterTitleText;
        engine::Ref<ProgressBarCtrl_Rect> progressBarCtrl;
        engine::Color backgroundVisibleColor{0, 0, 0, RESULT_BACKGROUND_ALPHA};
        engine::Vector3 panelVisibleScale{1, 1, 1};
        engine::Vector3 panelVisiblePosition{0, 0, 0};  // in the panel's parent space (the layout moves the world)
        PopupView window;  // bound by the builder to rootObj and the popup's window id

        void Init();
        // Shows (window reported open) or hides (window reported closed) the popup.
        void SetActive(bool isActive);
        void ResetVisual() const;
        void SetContent(bool isUnlockedPopup, int currentLevel, int unlockLevel, int tubeReward) const;
        void SetProgress(int currentLevel, int unlockLevel) const;
        engine::Routine PlayTransition(bool isFadeIn, bool hasOriginPosition, engine::Vector3 originPosition,
                                       std::function<void()> onComplete);
    };

    // The owned-items strip of the reward view.
    struct TopPropInfoView {
        engine::Ref<engine::RectTransform> rootRect;
        engine::Ref<engine::Text> coinText, tubeText, backText, hintText, skipTicketText;
        void CacheTextRefs();
        void SetOwnedValues(int coinNum, int tubeNum, int backNum, int hintNum, int skipTicketNum);
        void SetTubeCount(int tubeNum);
    };
    struct ResultFailView {
        engine::Ref<engine::GameObject> rootObj;
        engine::Ref<engine::Button> exitButton;
        void SetActive(bool isActive) const;
    };
    struct ResultRewardView {
        engine::Ref<engine::GameObject> rootObj;
        engine::Ref<engine::Animator> animator;
        TopPropInfoView topPropInfo;
        engine::Ref<engine::GameObject> coinFlyRootObj, hintFlyRootObj, tubeFlyRootObj, backFlyRootObj;
        void SetActive(bool isActive) const;
        void PlayTubeReward(int coinNum, int tubeNum, int backNum, int hintNum, int skipTicketNum);
        void SetTubeRewardVisualState() const;
        void SetTubeCount(int tubeNum) { topPropInfo.SetTubeCount(tubeNum); }
        static void SetImageActive(const engine::Ref<engine::Image>& image, bool isActive);
    };
    // The link-check overlay: checking, failed, reward, each a window of its own.  Its root is a
    // popup of the kit: showing a view reports the window shown so far closed and the view's
    // opened, and closing reports the last one closed.
    class ResultView {
    public:
        static constexpr float REWARD_COUNT_ANIM_DURATION = 0.5f;
        static constexpr float REWARD_BACKGROUND_FADE_DURATION = 0.5f;
        static constexpr float REWARD_BOX_OPEN_AUDIO_DELAY = 0.5f;
        static constexpr float REWARD_COLLECT_AUDIO_DELAY = 1.0f;

        PopupView rootObj{AppWindow::Name::MistplayResultLoadingPopup};
        engine::Ref<engine::Image> backgroundImage;
        engine::Ref<engine::Text> checkingText;
        ResultFailView failView;
        ResultRewardView rewardView;

        bool IsActive() const { return rootObj && rootObj->activeSelf(); }
        // Hidden, with nothing reported.
        void Init() const;
        // Shows the overlay as the window of one of its displays.
        void Show(AppWindow::Name display);
        // Shows it under the window it had last, or hides it (that window reported closed).
        void SetActive(bool isActive);
        void ShowChecking(engine::Color backgroundColor);
        // The checking text is hidden by transparency, not by switching its object off.
        void SetCheckingVisible(bool isVisible) const;
        void ShowFail();
        void ShowTubeReward(int coinNum, int tubeNum, int backNum, int hintNum, int skipTicketNum);
        void SetRewardTubeCount(int tubeNum) { rewardView.SetTubeCount(tubeNum); }
        void Close();
        engine::Routine PlayTubeRewardPresentation(int coinNum, int tubeCountBeforeReward, int tubeCountAfterReward, int backNum,
                                                   int hintNum, int skipTicketNum, std::function<void()> onBoxOpenAudioCue,
                                                   engine::Color backgroundStartColor, std::function<void()> onCollectAudioCue,
                                                   std::function<void()> onComplete);
        engine::Routine PlayTubeCountAnimation(int tubeCountBeforeReward, int tubeCountAfterReward);
        engine::Routine PlayBackgroundFadeOut(engine::Color backgroundStartColor);
    };

    // ---- Editor-set views (the scene builder fills them; any may be missing) ------------------
    std::optional<HomeEntryButtonView> homeEntry;
    std::optional<LevelWinProgressView> largeLevelWinProgressEntry;
    std::optional<MistplayPopup> lockedPopup, unlockedPopup;
    std::optional<ResultView> resultView;
    std::optional<ManualMilestonePanelView> manualMilestonePanel;

    // Binds the views' buttons, initialises them (all hidden) and refreshes the entries; the builder
    // calls it once it has filled the views.
    void BindViews();

    // ---- Entry points -------------------------------------------------------------------------
    void Init();
    bool IsInitStarted() const { return isInitStarted; }
    bool TryAutoPopupMistplayOnLevelStart();
    void IncPopupInterval();
    void RefreshHomeEntryState();
    bool TryAutoPopupMistplayOnHome();
    bool TryShowPendingHomeUnlockedPopupOnHome();
    void RefreshHomeEntryStateAndTryAutoPopupOnHome();
    bool HasPendingHomeUnlockedPopupAfterLevelWin() const { return pendingHomeUnlockedPopupAfterLevelWin; }
    void RefreshLargeLevelWinProgressState();
    void HideLargeLevelWinProgressState();
    void MoveFirstLevelWinHexToHomeIfNeeded();
    void ResumeBannerAfterMistplayMilestone();
    // Told by the advertisement manager just before a unit shows, and of every advertisement event.
    void HandleBeforeAdShow(AdTypes::AdType adType);
    void HandleOnAdEventListened(const AdTypes::AdEventInfo& adEventInfo);
    // The partner service's event stream (nothing in the game raises these).
    void HandleOnMistplayEventListened(const std::string& eventName);

    // ---- Button handlers ----------------------------------------------------------------------
    void OnHomeEntryButtonClicked();
    void OnExitButtonClicked();
    void OnLockedPopupCtaClicked();
    void OnUnlockedPopupCtaClicked();
    void OnCheckFailExitButtonClicked();
    void OnManualMilestoneFailCloseButtonClicked();

    // ---- Queries ------------------------------------------------------------------------------
    bool IsMistplayAvailable() const;
    bool IsCustomPromotionAvailable() const;
    bool IsFeatureConfigured() const;
    bool IsMistplayUnlocked() const;
    int GetUnlockLevel() const;
    int GetCompletedClassicLevel() const;
    bool CanShowMistplayHomeEntryByLevel() const;
    bool IsResultVisible() const { return resultView && resultView->IsActive(); }
    bool IsIapPanelShowing() const;
    static bool IsMistplayBlockingAdType(AdTypes::AdType adType);
    bool TryGetHomeHexIconPositionPercent(engine::Vector2& positionPercent) const;
    bool TryGetLevelWinHexIconPositionPercent(engine::Vector2& positionPercent) const;
    bool IsHomeAutoPopupTemporarilyBlocked() const;
    bool IsWaitingLinkResult() const { return isWaitingLinkResult; }
    int PopupDisplayCount() const { return popupDisplayCount; }
    PopupOpenSource CurrentPopupOpenSource() const { return currentPopupOpenSource; }
    const MistplayPopup* CurrentPopupView() const { return currentPopupView; }

    // ---- Kept operations (nothing in the game calls them) -------------------------------------
    bool OpenLockedPopup(PopupOpenSource openSource);
    bool OpenUnlockedPopup(PopupOpenSource openSource);
    void HandleMistplayLaunchFinished();
    void HideHomeEntryButtonView();
    static AppWindow::Name GetPromotionPopupWindowName(bool isUnlockedPopup);
    void RotateLevelWinHexGlow(float rotateSpeed);
    void SetLevelWinHexIconVisualState(MistplayHexIconVisualState state);
    void ResetMistplayMilestoneUiState();

    // ---- For the controllers ------------------------------------------------------------------
    MistplayHexIconController& HexIconController();
    MistplayMilestoneController& MilestoneController();
    void RefreshAllEntryStates();
    void TryShowHexFromHomeEntry();
    bool TryShowHexFromLevelWinEntry();

protected:
    void OnSingletonAwake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void EnsureControllers();
    void RefreshConfigCache();
    void StartLaunch();
    bool OpenPopupView(MistplayPopup* view, bool isUnlockedPopup, PopupOpenSource openSource);
    void ClosePopup(std::function<void()> onComplete);
    void ClosePopupDirect(std::function<void()> onComplete);
    void FinishClose(MistplayPopup* view);
    void StopPopupAnim();
    void StartClassicGameFromPopup();
    void OnMistplayInstallClicked();
    void CheckLinkResultOnResume();
    void OnLinkSuccess(int duration);
    void OnLinkFailed(int duration);
    void PlayRewardAnim(int tubesBefore, int tubesAfter);
    void StopRewardAnim();
    void CloseResult(bool stopRewardAnimation);
    void OnFullScreenAdShowFinished();
    void RefreshLevelWinProgressView(LevelWinProgressView* view);
    void ShowUnlockedLevelWinView(LevelWinProgressView* view);
    void PlayLevelWinProgressAnim(LevelWinProgressView* view, int fromLevel, int toLevel, int unlockLevel,
                                  std::function<void()> onComplete);
    void StopLevelWinProgressAnim();
    void HideLevelWinProgressView(LevelWinProgressView* view);
    engine::Vector3 HomeEntryPosition() const;

    bool isInitStarted = false;
    bool isWaitingLinkResult = false;
    int autoPopupIntervalCount = 0;
    int autoPopupCount = 0;
    int popupDisplayCount = 0;
    int tubeReward = 0;
    int checkSeconds = 0;
    engine::DateTime ctaClickTime = engine::DateTime::MaxValue();
    engine::RoutineHandle popupAnim, rewardAnim, levelWinProgressAnim;
    MistplayPopup* currentPopupView = nullptr;
    PopupOpenSource currentPopupOpenSource = PopupOpenSource::NONE;
    std::unique_ptr<MistplayHexIconController> hexIconController;
    std::unique_ptr<MistplayMilestoneController> milestoneController;
    bool pendingHomeUnlockedPopupAfterLevelWin = false;
};
