#pragma once
// MistplayMilestoneController: the milestone screens that follow a claim in the unlocked Mistplay
// popup.  The game's own manual milestone panel shows a loading state and waits for the partner's
// milestone screen; the partner reports that screen's appearance and buttons as events, and the
// banner advertisement is paused while it shows.
//
// No partner service is connected, so a claim ends at once in the fail state: the player sees the
// manual panel's fail content and closes it with its close button.
//
// Windows: the manual panel (613) is a popup of the kit, reported open as it shows and closed as
// it hides; the partner's screen (614), known only by the partner's events, is the kit's window
// report.  Each is reported open at most once until reported closed, and a close reports only a
// window reported open.  The banner pause is asked only when it changes, so repeated resumes never
// touch a pause set by another trigger.
#include <optional>
#include <string>

#include "Scripts/AppWindow.h"
#include "Scripts/PopupView.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class MistplayManager;

// The game's manual milestone panel; its root is a popup of the kit.
struct ManualMilestonePanelView {
    PopupView rootObj{AppWindow::Name::MistplayManualMilestonePopup};
    engine::Ref<engine::GameObject> loadingObj, failObj;
    engine::Ref<engine::Button> failCloseButton;

    // Hidden, with nothing reported.
    void Init() const;
    void Close();
    void ShowLoading();
    void ShowFail();
    // Shows (window reported open) or hides (window reported closed) the panel.
    void SetActive(bool isActive);
    void SetLoadingVisible(bool isVisible) const;
    void SetFailVisible(bool isVisible) const;
};

class MistplayMilestoneController {
public:
    static constexpr float MANUAL_MILESTONE_FAIL_TIMEOUT = 5.0f;

    MistplayMilestoneController(MistplayManager& owner, std::optional<ManualMilestonePanelView>& manualMilestonePanel)
        : owner(owner), manualMilestonePanel(manualMilestonePanel) {}

    void OpenMistplayHexPopup();
    void StartManualMilestoneRequest();
    void HandleMilestoneShowEvent();
    void HandleLaterMilestoneClickEvent();
    void HandleShowMilestoneFailEvent(const std::string& reason);
    void HandleInstallClickEvent();
    bool TryHandleManualMilestoneFlowEvent(const std::string& eventName);
    static bool IsMistplayMilestoneUiEvent(const std::string& eventName);
    static bool IsManualMilestoneNoiseEvent(const std::string& eventName);
    void ResumeBannerAfterMistplayMilestone() { SetMilestoneBannerPaused(false); }
    void CloseManualMilestonePanel();
    void ResetMistplayMilestoneUiState();
    void Dispose();

    void ShowManualMilestoneLoading();
    void ShowManualMilestoneFail();
    void CloseMistplaySdkMilestonePopup();
    void SetMilestoneBannerPaused(bool state);
    void StartManualMilestoneFailTimeout();
    void StopManualMilestoneFailTimeout();

    bool IsManualMilestoneFlowActive() const { return isManualMilestoneFlowActive; }
    bool IsBannerPaused() const { return isMistplayMilestoneBannerPaused; }
    bool IsFailTimeoutRunning() const { return manualMilestoneFailTimeoutCoroutine.IsRunning(); }

private:
    engine::Routine FailTimeout();

    MistplayManager& owner;
    std::optional<ManualMilestonePanelView>& manualMilestonePanel;
    bool isMistplayMilestoneBannerPaused = false;
    bool isManualMilestoneFlowActive = false;
    WindowReport mistplaySdkMilestonePopup{AppWindow::Name::MistplaySdkMilestonePopup};
    engine::RoutineHandle manualMilestoneFailTimeoutCoroutine;
};
