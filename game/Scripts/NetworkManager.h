#pragma once
// NetworkManager: the network-error popup.
//
//   hidden       the reachability poll tests every 3 s; losing the internet shows the popup in its
//                waiting form (Retry off), which closes by itself once the internet is back
//                (tested every 0.5 s).
//   Retry form   any failed server-time synchronisation shows it (or turns the waiting form into
//                it): nothing polls; Retry starts a synchronisation ("Network Retry") and stays off
//                until it answers; success closes the popup, failure turns Retry on again.
// The player cannot dismiss it.  Closing restarts the poll from its 3 s wait.
#include "Scripts/PopupView.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"

class NetworkManager : public engine::Component {
public:
    static constexpr float CHECK_INTERVAL = 3.f;
    static constexpr float RESUME_INTERVAL = 0.5f;

    static NetworkManager* Instance() { return instance_.Get(); }
    static bool IsConnected();

    PopupView networkErrorPanel{AppWindow::Name::NetworkErrorPopup};
    engine::Ref<engine::Button> retryButton;
    engine::Ref<engine::GameObject> enablePairObj;
    engine::Ref<engine::GameObject> disablePairObj;

    void OpenNetworkErrorPanelByAutoCheck();
    void OpenNetworkErrorPanelByTimeSync();
    void CloseNetworkErrorPanel();
    void OnRetryClicked();

    bool IsPanelShown() const;
    bool IsRetryOn() const;
    bool IsPolling() const { return static_cast<bool>(networkErrorCheckCoroutine); }
    bool IsWaitingForReachability() const { return static_cast<bool>(networkErrorResumeCoroutine); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine NetworkErrorCheck();
    engine::Routine NetworkErrorResume();
    void ShowPanel();
    void SetRetry(bool on);
    void StopRoutine(engine::RoutineHandle& h);

    static inline engine::Ref<NetworkManager> instance_;
    engine::RoutineHandle networkErrorCheckCoroutine;
    engine::RoutineHandle networkErrorResumeCoroutine;
    // The clock sync's failures, and its next success after a retry.
    engine::Connection syncError, syncSuccess;
};
