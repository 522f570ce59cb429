#pragma once
// MistplayMilestoneController: the milestone screens that follow a claim in the unlocked Mistplay
// popup.  The game's own manual milestone panel shows a loading state and waits for the partner's
// milestone screen; the partner reports that screen's appearance and buttons as events, and the
// banner advertisement is paused while it shows.
//
// No partner service is connected, so a claim ends at once in the fail state: the player sees the
// manual panel's fail content and closes it with its close button.
//
// Windows: the manual panel (613) and the partner's screen (614) are each reported open at most once
// until reported closed; a close reports only a window reported open.  The banner pause is asked
// only when it changes, so repeated resumes never touch a pause set by another trigger.
#include <optional>
#include <string>

#include "Scripts/AppWindow.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class MistplayManager;

// The game's manual milestone panel.
struct ManualMilestonePanelView {
    engine::Ref<engine::GameObject> rootObj, loadingObj, failObj;
    engine::Ref<engine::Button> failCloseButton;

    void Init() const { Close(); }
    void Close() const;
    void ShowLoading() const;
    void ShowFail() const;
    void SetActive(bool isActive) const;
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
    void ReportManualMilestonePopupOpen();
    void ReportManualMilestonePopupClose();
    void ReportMistplaySdkMilestonePopupOpen();
    void ReportMistplaySdkMilestonePopupInteraction(AppWindow::PopupAction action);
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
    bool isManualMilestonePopupReported = false;
    bool isMistplaySdkMilestonePopupReported = false;
    engine::RoutineHandle manualMilestoneFailTimeoutCoroutine;
};
