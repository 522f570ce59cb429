#pragma once
// FirebaseManager: the game's one gateway to the cloud backend suite.
//
// Start-up (first frame): the dependency check; once it passes, on the main thread and in this
// order: analytics collection on, the user property "purchaser", sign-in (Authorize), the
// remote-configuration chain (defaults -> record refreshed and saved -> fetch -> activate),
// messaging, IsInitialized, and the first server-time synchronisation ("Launch After Firebase").
// Sign-in, remote configuration and messaging only start their tasks there; their flags change as
// the answers arrive.  A failed dependency check is checked again (only checked, never repaired)
// after 30 s of unscaled time, the wait doubling up to 10 min, until it passes; until then the
// backend counts as unavailable and analytics events stay queued.  The failure is logged once per
// change of status.
//
// Readiness flags (false at every launch):
//   IsInitialized                  the suite started              (writable; releases the queue)
//   IsAuthReady / IsAuthFinished   a user exists / sign-in is over (success or failure)
//   IsAuthFailed                   sign-in failed
//   IsRemoteConfigFetchedFinished  a fetch succeeded and its activation completed
//   IsRemoteConfigFetchedFailed    the last fetch failed (cleared when a new fetch starts)
//   IsSyncWithAdjust               attribution ids reached analytics (writable; releases the queue)
//
// It also holds the analytics event queue, the event builders (AnalyticsEventBuilder) and the
// window reports (WindowLogger), and the two callable functions, each a routine that the caller
// starts on its own object and that ends by calling exactly one of its two actions.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Scripts/AnalyticsEventBuilder.h"
#include "Scripts/AnalyticsEventQueue.h"
#include "Scripts/AppWindow.h"
#include "Scripts/MegaRewardsTypes.h"
#include "Scripts/Singleton.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/Task.h"
#include "services/BackendApp.h"
#include "services/BackendMessaging.h"
#include "Scripts/WindowLogger.h"

namespace services {
class IBackendAuth;
}

class FirebaseManager : public Singleton<FirebaseManager>, public AnalyticsEventBuilder {
public:
    using WindowContext = WindowLogger::WindowContext;
    using ResultPopupState = WindowLogger::ResultPopupState;
    static constexpr float DEPENDENCY_RETRY_SECONDS = 30.f;       // the first wait after a failed check
    static constexpr float DEPENDENCY_RETRY_MAX_SECONDS = 600.f;  // the wait doubles up to this
    // The wait before the next check after `failedChecks` failed ones: 30, 60, 120, ... 600 s.
    static float DependencyRetryDelay(int failedChecks);

    // ---- Readiness ------------------------------------------------------------------------------
    bool IsInitialized() const { return eventQueue.IsInitialized(); }
    void SetIsInitialized(bool v) { eventQueue.SetIsInitialized(v); }
    bool IsSyncWithAdjust() const { return eventQueue.IsSyncWithAdjust(); }
    void SetIsSyncWithAdjust(bool v) { eventQueue.SetIsSyncWithAdjust(v); }
    bool IsAuthReady() const { return isAuthReady; }
    bool IsAuthFinished() const { return isAuthFinished; }
    bool IsAuthFailed() const { return isAuthFailed; }
    bool IsRemoteConfigFetchedFinished() const { return isRemoteConfigFetchedFinished; }
    bool IsRemoteConfigFetchedFailed() const { return isRemoteConfigFetchedFailed; }

    // ---- Start-up steps -------------------------------------------------------------------------
    // Resets the sign-in flags and signs in anonymously unless a user exists.
    void Authorize();
    void MarkAuthReady(const std::string& reason);
    // `exceptionText` empty: no exception.
    void MarkAuthFailed(const std::string& reason, const std::string& exceptionText);
    // Hands the built-in defaults to remote configuration and chains the first fetch.
    void RemoteConfigInit();
    // Copies the service's active values into DataManager's record and saves it.  The loading gate
    // calls it again when the loading bar completes after a finished fetch.
    void SetConfigData();
    // Clears IsRemoteConfigFetchedFailed and starts one fetch; the task ends after FetchComplete.
    engine::Task<> FetchDataAsync();
    void FetchComplete(const engine::Task<>& fetchTask);
    void CloudMessageInit();
    void RemoveCloudMessageListener();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const services::PushMessage& message);
    static bool LogRequestPermissionTaskCompletion(const engine::Task<bool>& task);
    // The analytics user property "purchaser": "1" or "0", set at once.
    static void SetPurchaserUserProperty(bool isPurchaser);

    // ---- Analytics queue ------------------------------------------------------------------------
    void LogEvent(AnalyticLogData data) override { eventQueue.LogEvent(std::move(data)); }
    void LogCachedEvent() { eventQueue.LogCachedEvent(); }
    static void LogData(const AnalyticLogData& data) { AnalyticsEventQueue::LogData(data); }
    static void SetAnalyticsUserProperty(const std::string& propertyName, const std::string& value) {
        AnalyticsEventQueue::SetAnalyticsUserProperty(propertyName, value);
    }
    const AnalyticsEventQueue& EventQueue() const { return eventQueue; }

    // ---- Window reports (each does nothing while no FirebaseManager is alive) --------------------
    static void ReportWindowOpen(AppWindow::Name windowName);
    static void ReportWindowClose(AppWindow::Name windowName);
    static void ReportPopupInteraction(AppWindow::Name windowName, AppWindow::PopupAction action);
    // The purchase result panel shows a state: each state shown is a new display.
    static void ReportIapPurchasePanelOpen(ResultPopupState state);
    WindowLogger& Windows() override { return windowLogger; }

    // ---- Callable functions ---------------------------------------------------------------------
    // Calls "getServerTime" and ends by calling exactly one of the two actions: onSuccess with the
    // server time in Unix milliseconds, or onError with "Firebase not loaded", "TimeOut",
    // "Invalid data", or the failure's message ("Unknown Error" when it has none, as a cancelled
    // call).  Waits at most timeoutSeconds of scaled time.
    engine::Routine CallGetServerTimeCoroutine(float timeoutSeconds, std::function<void(int64_t)> onSuccess,
                                               std::function<void(const std::string&)> onError);
    // Calls "fetchMegaRewards" with the request's texts; onSuccess gets the request's placement and
    // the answer read as a FetchResult (judged by the caller); onError the request's placement text
    // and "Firebase not loaded", "TimeOut" or the failure's message ("Unknown Error").
    engine::Routine CallFetchMegaRewardsCoroutine(
        float timeoutSeconds, MegaRewardsTypes::UserData userData,
        std::function<void(MegaRewardsTypes::Placement, const MegaRewardsTypes::FetchResult&)> onSuccess,
        std::function<void(const std::string&, const std::string&)> onError);
    // Answers the device clock after 1 s of scaled time instead of calling the backend.
    engine::Routine SandboxCallGetServerTimeCoroutine(float timeoutSeconds, std::function<void(int64_t)> onSuccess,
                                                      std::function<void(const std::string&)> onError);

    // ---- Debugging aids for callable results ----------------------------------------------------
    using Reporter = std::function<void(const std::string&)>;
    // The text in double quotes, with quotes and line feeds escaped.
    static std::string Quote(const std::string& text);
    // A readable, indented description of a result value.
    static std::string DebugString(const nlohmann::json& value, const std::string& indent = "");
    // Whether two results are equal; the first difference is described to `reporter`.
    static bool DeepEquals(const nlohmann::json& a, const nlohmann::json& b, const Reporter& reporter);
    static bool DeepEqualsDictionary(const nlohmann::json& a, const nlohmann::json& b, const Reporter& reporter);
    static bool DeepEqualsList(const nlohmann::json& a, const nlohmann::json& b, const Reporter& reporter);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void StartDependencyCheck();
    void OnDependencyCheck(const engine::Task<services::DependencyStatus>& task);
    void InitializeServices();
    engine::Routine RetryDependencyCheckLater();

    AnalyticsEventQueue eventQueue;
    WindowLogger windowLogger{*this};
    services::IBackendAuth* firebaseAuth = nullptr;
    bool isAuthReady = false;
    bool isAuthFinished = false;
    bool isAuthFailed = false;
    bool isRemoteConfigFetchedFinished = false;
    bool isRemoteConfigFetchedFailed = false;
    bool servicesStarted = false;
    int dependencyChecks = 0;  // checks started this run
    std::optional<services::DependencyStatus> lastDependencyStatus;
    // The messaging client's token and message notices, from CloudMessageInit on.
    engine::Connection tokenReceived, messageReceived;
};
