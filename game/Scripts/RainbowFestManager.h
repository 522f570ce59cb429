#pragma once
// RainbowFestManager: Dazidav Eziv, the streak event of the classic mode, with its home icon and
// ring, popup, information page and level-win banner.
//
// Once unlocked (by winning classic level `rainbowfest_unlock_at_level`), the event counts classic
// wins; the win that brings the count to `rainbowfest_level_progression` activates it, and while it
// is active every classic level is built with a rainbow-fest tube.  One classic loss while active
// starts the count again from 0.  The feature exists only while `life_system_enable` is on and the
// target is above 0; a disabled feature clears progress, active flag and streak at its next hook
// (the unlock flag and the session count survive, so re-enabling resumes at 0 of the target).
// Remote values are read at every use; the five saved values live in the obscured store.
//
//   fest->OnClassicLevelWon(level);   // the win sequence, every mode (acts only in classic)
//   fest->ClearProgress();            // a classic loss
//   fest->RefreshLobbyState();        // the home panel is shown: icon and ring
#include <functional>
#include <optional>

#include "Scripts/PopupView.h"
#include "Scripts/ProgressBarCtrl.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class RainbowFestManager : public engine::Component {
public:
    static RainbowFestManager* Instance() { return instance_.Get(); }

    // Editor-set.
    engine::Ref<engine::GameObject> lobbyIcon;
    PopupView popup{AppWindow::Name::RainbowFestPopup};
    PopupView infoPage{AppWindow::Name::RainbowFestInfoPopup};
    engine::Ref<engine::GameObject> levelWinBanner;

    // Their parts, handed over by the builder.
    engine::Ref<engine::Button> lobbyButton;
    engine::Ref<ProgressBarCtrl_Circle_RaibowFest> lobbyProgressBarCtrl;
    engine::Ref<engine::GameObject> lobbyTagActive;
    engine::Ref<engine::GameObject> lobbyTag;
    engine::Ref<engine::Text> lobbyProgressText;
    engine::Ref<engine::Button> popupExitButton;
    engine::Ref<engine::Button> popupInfoButton;
    engine::Ref<engine::Button> popupPlayButton;
    engine::Ref<engine::Text> popupInfoText;
    engine::Ref<ProgressBarCtrl_Rect_RainbowFest> popupProgressBarCtrl;
    engine::Ref<engine::Text> info1Text, info2Text, info3Text, info4Text, info5Text;
    engine::Ref<engine::Button> infoBackgroundButton;
    engine::Ref<ProgressBarCtrl_Rect_RainbowFest> levelWinProgressBarCtrl;

    std::optional<int> lobbyProgressCached;

    // ---- rules
    bool IsFeatureEnabled() const;
    bool IsUnlockableAtLevel(int completedClassicLevel) const;
    bool IsUnlockable() const;
    void ClearDisabledState();
    void OnClassicLevelWon(int completedClassicLevel);
    void ClearProgress();
    void IncProgress();
    void IncStreakLength();
    void OnLevelWinFinished(const std::function<void()>& onUnlocked, const std::function<void()>& onLocked);

    // ---- views
    void RefreshLobbyState();
    void RefreshLevelWinBanner();
    void OnLobbyClicked();
    void OpenPopup();
    void ClosePopup();
    void OnPopupExitClicked();
    void OnPopupInfoClicked();
    void OpenPage();
    void ClosePage();
    void OnInfoPageClicked();
    void OnPopupPlayClicked();

    void StopLobbyProgressAnim();
    void PlayLobbyProgressAnim(int startProgress, int endProgress, int target, bool isActive, float duration, float delay);
    void SetLobbyProgress(int current, int target, bool isActive);
    void SetLobbyProgressVisual(int displayCurrent, float fillCurrent, int target, bool isActive);
    bool IsLobbyProgressAnimRunning() const { return lobbyAnim_.IsRunning(); }

    void Awake() override;
    void OnDestroy() override;

private:
    int Target() const;
    void Activate(int classicLevel);
    void SetBar(ProgressBarCtrl_Rect_RainbowFest* bar) const;
    engine::Routine LobbyProgressAnim(int start, int end, int target, bool isActive, float duration, float delay);

    engine::RoutineHandle lobbyAnim_;
    static inline engine::Ref<RainbowFestManager> instance_;
};
