#pragma once
// AdventureManager: opens and closes the adventure panel and its popups, runs the adventure checks
// of a classic level start, keeps the adventure button current and decides when its theme sparkle
// shows.  Every opener shows its object and then reports the window opened; every closer hides it
// and reports it closed.
//
// The adventure button follows the driver's level starts: an adventure level shows it as the way
// back, a challenge level hides it; the classic start's checks are run by the driver, whose popup
// chain waits on their answers.
//
// A level start before the clock is trusted queues at most one pending event start; the queued
// action asks TryStartNewAdventure again when it runs, so an event is never started twice.
#include <functional>
#include <string>
#include <vector>

#include "Scripts/AppWindow.h"
#include "Scripts/PopupView.h"
#include "engine/Event.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class AdventurePlayButtonCtrl;
class ScenePlayManager;

class AdventureManager : public engine::Component {
public:
    static AdventureManager* Instance() { return instance_.Get(); }

    PopupView adventurePanel{AppWindow::Name::AdventurePanel};
    PopupView adventureTicketClaimPanel{AppWindow::Name::AdventureTicketClaimPopup};
    PopupView adventureWinPanel{AppWindow::Name::AdventureWinPopup};
    PopupView adventureRewardPanel{AppWindow::Name::AdventureRewardPopup};
    PopupView adventureStartPanel{AppWindow::Name::AdventureStartPopup};
    PopupView adventureExpirePanel{AppWindow::Name::AdventureExpirePopup};
    PopupView adventureThemeTryPanel{AppWindow::Name::AdventureThemeTryPopup};
    engine::Ref<AdventurePlayButtonCtrl> adventurePlayButtonCtrl;
    engine::Ref<engine::GameObject> adventureDisableReminder;
    engine::Ref<engine::Text> adventureDisableReminderText;
    std::vector<std::string> adventureEffectHideList;

    void OpenAdventurePanel(bool isAfterWin);
    void CloseAdventurePanel();
    void OpenAdventureStartPanel(engine::Vector3 endPosition, std::function<void()> onClosed);
    void CloseAdventureStartPanel();
    void OpenAdventureThemeTryPanel();
    void CloseAdventureThemeTryPanel();
    void OpenAdventureExpirePanel(engine::Vector3 endPosition, std::function<void()> onClosed);
    void CloseAdventureExpirePanel();
    void OpenAdventureTicketClaimPanel();
    void CloseAdventureTicketClaimPanel();
    // Saves the win of the chosen piece, then shows the win popup.
    void OpenAdventureWinPanel();
    void CloseAdventureWinPanel();
    void OpenAdventureRewardPanel(engine::Vector3 endPosition, std::function<void()> onClosed);
    void CloseAdventureRewardPanel();

    bool CheckCurrenAdventureExpire(const std::function<void()>& onComplete);
    bool CheckNewAdventureStart(const std::function<void()>& onComplete);
    void RefreshAdventureButtonState(bool showAsBackButton);
    void DisableAdventureButtonState();
    engine::Vector3 GetButtonPosition() const;
    void SetAdventureButtonEffectHideState(bool isHide, const std::string& source);
    void StartAdventureDisableReminderAnim();
    void StopAdventureDisableReminderAnim();

    bool IsNewAdventureStartPending() const { return newAdventureStartPending; }

    void Awake() override { instance_ = this; }
    void Start() override;
    void OnDestroy() override;

private:
    void OnLevelStarted();
    void RefreshButtonInfo();
    engine::Routine DisableReminder();

    static inline engine::Ref<AdventureManager> instance_;
    // The driver's level starts, heard while this manager lives.
    engine::Connection levelStarted;
    engine::RoutineHandle adventureDisableReminderCoroutine;
    bool newAdventureStartPending = false;
    std::function<void()> pendingStartComplete;
};
