/*
 * Drives one error panel from two coroutines, a reachability check and a resume wait, and from the
 * events of TimerManager's clock sync. Each loop clears its own handle before passing control on,
 * so the open and close methods only stop loops that are still running. CloseNetworkErrorPanel is
 * the common way back: it ends both loops and starts a fresh check.
 */
#include "Scripts/NetworkManager.h"

#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Application.h"

bool NetworkManager::IsConnected() {
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

void NetworkManager::Awake() {
    instance_ = this;
    if (engine::Button* b = retryButton.Get()) b->onClick.Add(this, &NetworkManager::OnRetryClicked);
}

void NetworkManager::OnDestroy() {
    // An older manager destroyed after a newer one's Awake must not clear the newer one's
    // registration.
    if (instance_.Get() == this) instance_ = nullptr;
}

void NetworkManager::Start() {
    networkErrorCheckCoroutine = StartCoroutine(NetworkErrorCheck());
    TimerManager& timer = TimerManager::Instance();
    // A sync that failed before this connection existed raised its event unheard, so the state is
    // read once here; later failures arrive through the event.
    if (timer.IsSynced() && !timer.IsInSync() && !timer.IsSyncSuccess()) OpenNetworkErrorPanelByTimeSync();
    syncError = timer.DelegateOnSyncError.Connect(this, &NetworkManager::OpenNetworkErrorPanelByTimeSync);
}

bool NetworkManager::IsPanelShown() const { return networkErrorPanel.IsOpen(); }

bool NetworkManager::IsRetryOn() const {
    engine::Button* b = retryButton.Get();
    return b && b->interactable();
}

void NetworkManager::StopRoutine(engine::RoutineHandle& h) {
    if (h) StopCoroutine(h);
    h = {};
}

engine::Routine NetworkManager::NetworkErrorCheck() {
    for (;;) {
        co_await engine::WaitForSeconds{CHECK_INTERVAL};
        if (!IsConnected()) break;
    }
    networkErrorCheckCoroutine = {};
    OpenNetworkErrorPanelByAutoCheck();
}

engine::Routine NetworkManager::NetworkErrorResume() {
    for (;;) {
        co_await engine::WaitForSeconds{RESUME_INTERVAL};
        if (IsConnected()) break;
    }
    // Cleared before closing, because CloseNetworkErrorPanel stops this handle and would otherwise
    // stop the very coroutine that is calling it.
    networkErrorResumeCoroutine = {};
    CloseNetworkErrorPanel();
}

void NetworkManager::SetRetry(bool on) {
    if (engine::Button* b = retryButton.Get()) b->SetInteractable(on);
    if (engine::GameObject* g = enablePairObj.Get()) g->SetActive(on);
    if (engine::GameObject* g = disablePairObj.Get()) g->SetActive(!on);
}

void NetworkManager::ShowPanel() { networkErrorPanel.Open(); }

void NetworkManager::OpenNetworkErrorPanelByAutoCheck() {
    // A second call replaces the running wait, so two resume loops never run side by side.
    StopRoutine(networkErrorResumeCoroutine);
    networkErrorResumeCoroutine = StartCoroutine(NetworkErrorResume());
    ShowPanel();
    SetRetry(false);
}

void NetworkManager::OpenNetworkErrorPanelByTimeSync() {
    StopRoutine(networkErrorCheckCoroutine);
    StopRoutine(networkErrorResumeCoroutine);
    ShowPanel();
    SetRetry(true);
}

void NetworkManager::OnRetryClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    networkErrorPanel.Report(AppWindow::PopupAction::Retry);
    SetRetry(false);
    TimerManager& timer = TimerManager::Instance();
    // Connected before the sync starts, so even an immediate answer is heard.
    syncSuccess = timer.DelegateOnSyncSuccess.Connect(this, &NetworkManager::CloseNetworkErrorPanel);  // one at a time
    timer.StartSyncWithServer("Network Retry");
}

void NetworkManager::CloseNetworkErrorPanel() {
    networkErrorPanel.Close();
    StopRoutine(networkErrorResumeCoroutine);
    StopRoutine(networkErrorCheckCoroutine);
    networkErrorCheckCoroutine = StartCoroutine(NetworkErrorCheck());
}
