/*
 * Drives the step after a claim as a small state machine held in the flow flag, the fail time-out
 * handle and the banner-pause flag. A request raises the flow flag, shows the loading content and
 * arms the time-out; a show event swaps the manual panel for the partner's window and pauses the
 * banner, while a fail event or the time-out leads to the fail content. Partner events go through
 * the flow handler, which answers true for those it has consumed. Closing the manual panel ends
 * the flow.
 */
#include "Scripts/MistplayMilestoneController.h"

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/ViewHelpers.h"

using Action = AppWindow::PopupAction;

// ---- The manual panel -------------------------------------------------------------------------

void ManualMilestonePanelView::Init() const {
    SetLoadingVisible(false);
    SetFailVisible(false);
    // Hides the object directly instead of through Close() on the popup, so start-up produces no
    // window report.
    view::SetActive(rootObj.Get(), false);
}

void ManualMilestonePanelView::Close() {
    SetLoadingVisible(false);
    SetFailVisible(false);
    SetActive(false);
}

void ManualMilestonePanelView::ShowLoading() {
    SetActive(true);
    SetLoadingVisible(true);
    SetFailVisible(false);
}

void ManualMilestonePanelView::ShowFail() {
    SetActive(true);
    SetLoadingVisible(false);
    SetFailVisible(true);
}

void ManualMilestonePanelView::SetActive(bool isActive) { isActive ? rootObj.Open() : rootObj.Close(); }
void ManualMilestonePanelView::SetLoadingVisible(bool isVisible) const { view::SetActive(loadingObj, isVisible); }
void ManualMilestonePanelView::SetFailVisible(bool isVisible) const { view::SetActive(failObj, isVisible); }

// ---- Requests and the partner's screen --------------------------------------------------------

void MistplayMilestoneController::OpenMistplayHexPopup() {
    // Arms a time-out that the next call cancels at once; the flow flag stays set until the panel
    // is closed.
    StartManualMilestoneRequest();
    ShowManualMilestoneFail();  // no partner service answers: the fail state at once
}

void MistplayMilestoneController::StartManualMilestoneRequest() {
    isManualMilestoneFlowActive = true;
    ShowManualMilestoneLoading();
    StartManualMilestoneFailTimeout();
}

void MistplayMilestoneController::ShowManualMilestoneLoading() {
    if (manualMilestonePanel) manualMilestonePanel->ShowLoading();
}

void MistplayMilestoneController::ShowManualMilestoneFail() {
    // Set here too, because a fail event can arrive without a request having raised the flag.
    isManualMilestoneFlowActive = true;
    StopManualMilestoneFailTimeout();
    if (manualMilestonePanel) manualMilestonePanel->ShowFail();
}

void MistplayMilestoneController::CloseManualMilestonePanel() {
    isManualMilestoneFlowActive = false;
    StopManualMilestoneFailTimeout();
    if (manualMilestonePanel) manualMilestonePanel->Close();
}

// The manual panel closes before the partner's window opens, so the two are not reported open
// together. This also clears the flow flag, so later events are no longer consumed by the flow
// handler.
void MistplayMilestoneController::HandleMilestoneShowEvent() {
    StopManualMilestoneFailTimeout();
    CloseManualMilestonePanel();
    mistplaySdkMilestonePopup.Open();
    SetMilestoneBannerPaused(true);
}

void MistplayMilestoneController::HandleLaterMilestoneClickEvent() {
    if (mistplaySdkMilestonePopup.IsOpen()) {
        // The action is reported while the window is still open, before the close.
        mistplaySdkMilestonePopup.Report(Action::Later);
        CloseMistplaySdkMilestonePopup();
    }
    // Outside the check, so the pause is lifted even if the window was not open.
    SetMilestoneBannerPaused(false);
}

void MistplayMilestoneController::HandleInstallClickEvent() {
    if (mistplaySdkMilestonePopup.IsOpen()) {
        mistplaySdkMilestonePopup.Report(Action::OpenOffer);
        CloseMistplaySdkMilestonePopup();
    }
    SetMilestoneBannerPaused(false);
}

void MistplayMilestoneController::HandleShowMilestoneFailEvent(const std::string& /*reason*/) { ShowManualMilestoneFail(); }

// True means the event is consumed. The flow stays active while the fail content is up, so a late
// MILESTONE_SHOW can still replace it.
bool MistplayMilestoneController::TryHandleManualMilestoneFlowEvent(const std::string& name) {
    if (!isManualMilestoneFlowActive) return false;
    // Swallowed without touching the time-out, which keeps counting until the screen really
    // appears.
    if (name == MistplayEvent::SHOW_MILESTONE) return true;
    if (name == MistplayEvent::MILESTONE_SHOW) {
        HandleMilestoneShowEvent();
        return true;
    }
    if (name == MistplayEvent::SHOW_MILESTONE_FAIL) {
        ShowManualMilestoneFail();
        return true;
    }
    return IsManualMilestoneNoiseEvent(name);
}

bool MistplayMilestoneController::IsMistplayMilestoneUiEvent(const std::string& name) {
    return name == MistplayEvent::SHOW_MILESTONE || name == MistplayEvent::MILESTONE_SHOW ||
           name == MistplayEvent::INSTALL_MISTPLAY_CLICK || name == MistplayEvent::LATER_MILESTONE_CLICK ||
           name == MistplayEvent::SHOW_MILESTONE_FAIL;
}

// Events swallowed during a flow with no effect; a name not listed here is passed back to the
// caller as unhandled.
bool MistplayMilestoneController::IsManualMilestoneNoiseEvent(const std::string& name) {
    for (const char* noise : {MistplayEvent::ADD_TIME_SAVED, MistplayEvent::ADD_TIME_RESUMED, MistplayEvent::ADD_TIME_PAUSED,
                              MistplayEvent::TIME_TRACKING_START, MistplayEvent::TIME_TRACKING_STOP, MistplayEvent::LAUNCH_HEX,
                              MistplayEvent::START_HEX, MistplayEvent::SHOW_HEX, MistplayEvent::HIDE_HEX})
        if (name == noise) return true;
    return false;
}

void MistplayMilestoneController::ResetMistplayMilestoneUiState() {
    CloseManualMilestonePanel();
    CloseMistplaySdkMilestonePopup();
    // Closing the partner's window does not lift the pause by itself.
    SetMilestoneBannerPaused(false);
}

void MistplayMilestoneController::Dispose() {
    CloseManualMilestonePanel();
    CloseMistplaySdkMilestonePopup();
    if (isMistplayMilestoneBannerPaused) SetMilestoneBannerPaused(false);
}

// ---- The partner's screen, banner and time-out ------------------------------------------------

void MistplayMilestoneController::CloseMistplaySdkMilestonePopup() { mistplaySdkMilestonePopup.Close(); }

void MistplayMilestoneController::SetMilestoneBannerPaused(bool state) {
    // Requests of true, true, false reach the advertisement manager twice, not three times.
    if (state == isMistplayMilestoneBannerPaused) return;
    isMistplayMilestoneBannerPaused = state;
    AdMgr::Instance().SetBannerPause(state, Model_Ad::BannerPauseTrigger::MISTPLAY_MILESTONE_DISPLAY);
}

void MistplayMilestoneController::StartManualMilestoneFailTimeout() {
    // Restarts the wait: with a 5 second limit, requests at 0 s and 3 s fail at 8 s, not at 5 s.
    StopManualMilestoneFailTimeout();
    manualMilestoneFailTimeoutCoroutine = owner.StartCoroutine(FailTimeout());
}

void MistplayMilestoneController::StopManualMilestoneFailTimeout() {
    if (manualMilestoneFailTimeoutCoroutine.IsRunning()) owner.StopCoroutine(manualMilestoneFailTimeoutCoroutine);
    manualMilestoneFailTimeoutCoroutine.Reset();
}

engine::Routine MistplayMilestoneController::FailTimeout() {
    co_await engine::WaitForSeconds{MANUAL_MILESTONE_FAIL_TIMEOUT};
    // The handle is dropped first, because showing the fail content stops any running time-out and
    // would otherwise stop this very routine.
    manualMilestoneFailTimeoutCoroutine.Reset();
    ShowManualMilestoneFail();
}
