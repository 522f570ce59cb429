/*
 * Brings up the cloud services behind a dependency check that is repeated with growing pauses
 * until it succeeds; then, once, starts analytics, sign-in, remote configuration and messaging and
 * marks the manager initialised. Sign-in and remote configuration finish later and leave their
 * outcome in flags. The server-time and mega-rewards calls are coroutines that refuse to run
 * before initialisation, wait with a time limit and report through a success or an error callback.
 * The json printing and comparing helpers at the end are independent of the services.
 */
#include "Scripts/FirebaseManager.h"
#include "engine/MainThreadQueue.h"

#include <algorithm>

#include <cmath>

#include "Scripts/DataManager.h"
#include "Scripts/TimerManager.h"
#include "engine/DateTime.h"
#include "engine/Debug.h"
#include "engine/Parse.h"
#include "engine/Time.h"
#include "engine/Timer.h"
#include "services/CloudBackend.h"

namespace {
// Unix milliseconds of the first and last representable dates.
constexpr int64_t kMinUnixMs = -(engine::DateTime::UnixEpochTicks / engine::TimeSpan::TicksPerMillisecond);
// Both divisions drop the remainder towards zero, so the two limits lie on or inside the tick
// range and a value between them can be converted to ticks without leaving it.
constexpr int64_t kMaxUnixMs =
    (engine::DateTime::MaxTicks - engine::DateTime::UnixEpochTicks) / engine::TimeSpan::TicksPerMillisecond;

// The "serverTime" value as a 64-bit integer, if it is one (or a whole-valued number) inside the
// representable dates.
bool ReadServerTime(const nlohmann::json& data, int64_t& out) {
    if (!data.is_object()) return false;
    auto it = data.find("serverTime");
    if (it == data.end()) return false;
    if (it->is_number_integer()) {
        // Unsigned values also count as integers in this json library. One above INT64_MAX has to
        // be refused before the signed read, which would turn it into a different number.
        if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
        out = it->get<int64_t>();
    } else if (it->is_number_float()) {
        double d = it->get<double>();
        // Converting a double outside the int64_t range is undefined behaviour. The limit of
        // 9.2e18 sits just below 2^63 (about 9.223e18), and NaN and the infinities are refused
        // first.
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return false;
        out = static_cast<int64_t>(d);
    } else if (it->is_string()) {
        // A number sent as text: white space around it allowed, as the backend's conversion allows.
        if (!engine::Parse::TryInteger(engine::Parse::Trim(it->get_ref<const std::string&>()), out)) return false;
    } else {
        return false;
    }
    // A number outside the dates has already been written to `out` by now, so callers may use
    // `out` only when the result is true.
    return out >= kMinUnixMs && out <= kMaxUnixMs;
}

// Waits, frame by frame, while the call is pending and less than `timeoutSeconds` of scaled time
// have passed; the first frame's time counts in the step that started the call.
engine::Routine WaitForCall(engine::Task<nlohmann::json> call, float timeoutSeconds) {
    // The task is taken by value, so the coroutine keeps its own handle across the frames it is
    // suspended.
    engine::Timer limit(timeoutSeconds);
    while (!call.IsCompleted() && limit.Left() > 0) {
        // Scaled time stands still while the time scale is 0, so a call made then can stay pending
        // without reaching its limit.
        limit.Tick(engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
}

// How a call ended, tested in this order: still pending (time-out), failed or cancelled, completed.
// For a failure, `fullText` is the error's full text (empty when cancelled) and `message` the
// message to report ("Unknown Error" when there is none).
enum class CallEnd { TimedOut, Failed, Completed };
// Judges by the task's state and not by the clock: a call that finishes in the very frame its
// limit runs out still counts as completed or failed. Both strings are left untouched unless the
// result is Failed.
CallEnd JudgeCall(const engine::Task<nlohmann::json>& call, std::string& fullText, std::string& message) {
    if (!call.IsCompleted()) return CallEnd::TimedOut;
    if (call.IsFaulted() || call.IsCanceled()) {
        fullText = call.IsFaulted() ? call.ErrorText() : std::string();
        message = call.IsFaulted() ? call.ErrorMessage() : std::string();
        if (message.empty()) message = "Unknown Error";
        return CallEnd::Failed;
    }
    return CallEnd::Completed;
}

// Runs `fn` on the manager when the task finishes, unless the manager is gone by then.
template <class T, class Fn>
void ContinueOnManager(const engine::Task<T>& task, FirebaseManager* manager, Fn fn) {
    engine::Ref<FirebaseManager> self(manager);
    // The lambda is mutable so that `fn` may change what it captured, as the fetch continuation
    // does when it completes its own task. `fn` receives the manager as an argument and should not
    // capture a raw pointer to it, because only the reference tested here tells whether the
    // manager still exists.
    task.ContinueWith([self, fn](engine::Task<T> t) mutable {
        if (FirebaseManager* m = self.Get()) fn(*m, t);
    });
}
}  // namespace

// ---- Start-up -----------------------------------------------------------------------------------

void FirebaseManager::Start() { StartDependencyCheck(); }

// Ends the two messaging subscriptions. Pending task continuations need no clean-up here, since
// they test their reference to the manager before running.
void FirebaseManager::OnDestroy() { RemoveCloudMessageListener(); }

void FirebaseManager::StartDependencyCheck() {
    // The first check may repair what is missing; the re-checks only look.
    auto& app = services::CloudBackend::App();
    // The counter is raised with each attempt, before the answer is known. It selects the
    // repairing check for the first attempt and later serves as the number of failed checks when
    // the retry pause is worked out.
    auto task = dependencyChecks++ == 0 ? app.CheckAndFixDependenciesAsync() : app.CheckDependenciesAsync();
    ContinueOnManager(task, this, [](FirebaseManager& m, const auto& t) { m.OnDependencyCheck(t); });
}

void FirebaseManager::OnDependencyCheck(const engine::Task<services::DependencyStatus>& task) {
    // Starting from UnavailableOther makes a faulted or cancelled check count as unavailable, so
    // it goes through the same retry path as a real negative answer.
    services::DependencyStatus status = services::DependencyStatus::UnavailableOther;
    if (task.IsCompletedSuccessfully()) status = task.Result();
    else if (task.IsFaulted()) task.ErrorMessage();  // observed: reported as a failed check below
    // Has to be worked out before the stored status is overwritten. The first check always counts
    // as a change; two equal failures in a row give one log line, and a different failure gives
    // another.
    const bool changed = !lastDependencyStatus || *lastDependencyStatus != status;
    lastDependencyStatus = status;
    if (status != services::DependencyStatus::Available) {
        // One line per change of state, not one per attempt.
        if (changed)
            engine::Debug::LogError(std::string("Could not resolve all Firebase dependencies: ") +
                                    services::DependencyStatusName(status) + " (checking again, less often each time)");
        SetIsInitialized(false);
        // A failed check schedules the next one only after its own answer has arrived, so the
        // checks of this chain don't overlap. An Available status ends the chain.
        StartCoroutine(RetryDependencyCheckLater());
        return;
    }
    // Success at the first attempt stays silent; the line is logged only as the counterpart of an
    // earlier error.
    if (changed && dependencyChecks > 1) engine::Debug::Log("Firebase dependencies resolved");
    InitializeServices();
}

// The pause starts at DEPENDENCY_RETRY_SECONDS and doubles with each further failure: one failure
// gives the base, two give twice the base, three give four times. The loop stops once the maximum
// is reached, so a large count neither overflows nor costs time, and the final min trims a last
// doubling that went past the maximum.
float FirebaseManager::DependencyRetryDelay(int failedChecks) {
    float delay = DEPENDENCY_RETRY_SECONDS;
    for (int i = 1; i < failedChecks && delay < DEPENDENCY_RETRY_MAX_SECONDS; ++i) delay *= 2;
    return std::min(delay, DEPENDENCY_RETRY_MAX_SECONDS);
}

engine::Routine FirebaseManager::RetryDependencyCheckLater() {
    // Real time is used so that the retry also comes due while the time scale is 0. Up to here
    // every counted check has failed, so the counter can stand for the number of failures.
    co_await engine::WaitForSecondsRealtime{DependencyRetryDelay(dependencyChecks)};
    StartDependencyCheck();
}

void FirebaseManager::InitializeServices() {
    // Keeps a repeated call from signing in again or connecting the message listeners twice.
    if (servicesStarted) return;
    servicesStarted = true;
    services::CloudBackend::Analytics().SetAnalyticsCollectionEnabled(true);
    SetPurchaserUserProperty(DataManager::Instance().IsUserPurchased());
    Authorize();
    RemoteConfigInit();
    CloudMessageInit();
    // Set before the time sync starts, because CallGetServerTimeCoroutine answers "Firebase not
    // loaded" while the flag is off. It doesn't mean that sign-in or the configuration fetch is
    // done; those have flags of their own.
    SetIsInitialized(true);
    TimerManager::Instance().StartSyncWithServer("Launch After Firebase");
}

void FirebaseManager::SetPurchaserUserProperty(bool isPurchaser) {
    SetAnalyticsUserProperty(AnalyticsUserProperty::PURCHASER, isPurchaser ? "1" : "0");
}

// ---- Sign-in ------------------------------------------------------------------------------------

void FirebaseManager::Authorize() {
    // All three flags are cleared first, so a new attempt doesn't show the outcome of an earlier
    // one. isAuthFinished is set on success and on failure alike; the other two tell which it was.
    isAuthReady = false;
    isAuthFinished = false;
    isAuthFailed = false;
    try {
        firebaseAuth = &services::CloudBackend::Auth();
        // A user id that is already there means a session exists, so no anonymous sign-in is
        // requested.
        if (!firebaseAuth->CurrentUserId().empty()) {
            MarkAuthReady("current_user");
            return;
        }
        // The surrounding try only covers errors thrown while the request is being started. Errors
        // of the running sign-in arrive in the continuation, after this function has returned.
        auto signIn = firebaseAuth->SignInAnonymouslyAsync();
        ContinueOnManager(signIn, this, [](FirebaseManager& m, const engine::Task<std::string>& t) {
            if (t.IsCanceled())
                m.MarkAuthFailed("canceled", "");
            else if (t.IsFaulted())
                m.MarkAuthFailed("failed", t.ErrorText());
            else
                m.MarkAuthReady("anonymous");
        });
    } catch (const engine::TaskFaultedError& ex) {
        MarkAuthFailed("exception", ex.fullText.empty() ? ex.what() : ex.fullText);  // the whole text, not just the message
    } catch (const std::exception& ex) {
        MarkAuthFailed("exception", ex.what());
    }
}

void FirebaseManager::MarkAuthReady(const std::string& /*reason*/) {
    isAuthReady = true;
    isAuthFinished = true;
    isAuthFailed = false;
}

void FirebaseManager::MarkAuthFailed(const std::string& reason, const std::string& exceptionText) {
    isAuthReady = false;
    isAuthFinished = true;
    isAuthFailed = true;
    // The text is appended only if there is one: a cancelled sign-in logs "Firebase Auth failed
    // [canceled]" with nothing after it.
    std::string line = "Firebase Auth failed [" + reason + "]";
    if (!exceptionText.empty()) line += ": " + exceptionText;
    engine::Debug::LogError(line);
}

// ---- Remote configuration -----------------------------------------------------------------------

void FirebaseManager::RemoteConfigInit() {
    // The built-in defaults, not the cached record.
    ::RemoteConfigData defaults;
    // The steps are chained: the fetch starts only after the defaults have been set and copied
    // into the record. A failure to set them is logged as a warning and doesn't stop the chain.
    auto task = services::CloudBackend::RemoteConfig().SetDefaultsAsync(defaults.GetDataDict());
    ContinueOnManager(task, this, [](FirebaseManager& m, const engine::Task<>& t) {
        if (t.IsFaulted()) engine::Debug::LogWarning("Setting the remote-configuration defaults failed: " + t.ErrorMessage());
        // Runs ahead of the fetch so that the saved record is filled without waiting for the
        // network.
        m.SetConfigData();
        m.FetchDataAsync();
    });
}

// Copies the values the configuration holds at the time of the call into the data record and saves
// it. FetchComplete doesn't call this after an activation; it only raises
// isRemoteConfigFetchedFinished.
void FirebaseManager::SetConfigData() {
    auto& record = DataManager::Instance().RemoteConfigData();
    record.RefreshDataFromRemoteConfig(&services::CloudBackend::RemoteConfig());
    record.Save();
}

// The returned task completes once FetchComplete has returned, whether the fetch succeeded or not.
// Activation may still be running then, so the outcome has to be read from the two fetch flags and
// not from this task.
engine::Task<> FirebaseManager::FetchDataAsync() {
    // Cleared at the start so that a retry isn't taken for failed because of the attempt before
    // it.
    isRemoteConfigFetchedFailed = false;
    auto fetch = services::CloudBackend::RemoteConfig().FetchAsync(engine::TimeSpan::Zero());
    engine::TaskCompletionSource<> done;
    ContinueOnManager(fetch, this, [done](FirebaseManager& m, const engine::Task<>& t) mutable {
        m.FetchComplete(t);
        done.TrySetResult();
    });
    return done.GetTask();
}

void FirebaseManager::FetchComplete(const engine::Task<>& fetchTask) {
    // An unfinished fetch counts as failed, so the loading gate retries it.
    if (!fetchTask.IsCompleted()) {
        engine::Debug::LogError("Retrieval hasn't finished.");
        isRemoteConfigFetchedFailed = true;
        return;
    }
    auto& rc = services::CloudBackend::RemoteConfig();
    services::FetchStatus status = rc.LastFetchStatus();
    if (fetchTask.IsFaulted()) fetchTask.ErrorMessage();  // observed: judged by the status below
    // A fetch task that failed is a failed fetch whatever an earlier fetch left as the status.
    if (!fetchTask.IsCompletedSuccessfully() && status == services::FetchStatus::Success)
        status = services::FetchStatus::Failure;
    // Also catches a task that completed normally while the service reports another status than
    // Success.
    if (status != services::FetchStatus::Success) {
        engine::Debug::LogError(std::string("FetchComplete was unsuccessful\nLastFetchStatus: ") +
                                services::FetchStatusName(status));
        isRemoteConfigFetchedFailed = true;
        return;
    }
    // Fetched values take effect only through activation, so the finished flag waits for this
    // second task. The task's bool isn't looked at.
    auto activate = rc.ActivateAsync();
    ContinueOnManager(activate, this, [](FirebaseManager& m, const engine::Task<bool>& t) {
        if (t.IsFaulted()) t.ErrorMessage();  // an activation that failed still ends the fetch
        m.isRemoteConfigFetchedFinished = true;
    });
}

// ---- Messaging ----------------------------------------------------------------------------------

void FirebaseManager::CloudMessageInit() {
    auto& messaging = services::CloudBackend::Messaging();
    // The messaging client may notify on any thread: the manager hears it on the main thread.
    tokenReceived = messaging.TokenReceived.ConnectFor(this, [self = engine::Ref<FirebaseManager>(this)](const std::string& token) {
        engine::MainThreadQueue::RunOrPost([self, token] {
            if (FirebaseManager* m = self.Get()) m->OnTokenReceived(token);
        });
    });
    messageReceived = messaging.MessageReceived.ConnectFor(this, [self = engine::Ref<FirebaseManager>(this)](const services::PushMessage& message) {
        // The message is captured by value, since the posted work may run after the notifying call
        // has returned and its reference is no longer valid.
        engine::MainThreadQueue::RunOrPost([self, message] {
            if (FirebaseManager* m = self.Get()) m->OnMessageReceived(message);
        });
    });
    auto request = messaging.RequestPermissionAsync();
    // Captures nothing of the manager, so it needs no reference test and also works after the
    // manager is gone.
    request.ContinueWith([](engine::Task<bool> t) { LogRequestPermissionTaskCompletion(t); });
}

void FirebaseManager::RemoveCloudMessageListener() {
    messageReceived.Reset();
    tokenReceived.Reset();
}

void FirebaseManager::OnTokenReceived(const std::string& /*token*/) {}
void FirebaseManager::OnMessageReceived(const services::PushMessage& /*message*/) {}

// True means that the request ran to its end, not that permission was given: the task's own bool
// isn't read.
bool FirebaseManager::LogRequestPermissionTaskCompletion(const engine::Task<bool>& task) {
    if (task.IsFaulted()) task.ErrorMessage();
    return task.IsCompletedSuccessfully();
}

// ---- Window reports -----------------------------------------------------------------------------

void FirebaseManager::ReportWindowOpen(AppWindow::Name windowName) {
    // The window reports are static and are dropped while no manager is alive, so callers need no
    // check of their own, for example during shutdown.
    if (isInstanceAlive()) Instance().windowLogger.HandleWindowOpen(windowName);
}
void FirebaseManager::ReportWindowClose(AppWindow::Name windowName) {
    if (isInstanceAlive()) Instance().windowLogger.HandleWindowClose(windowName);
}
void FirebaseManager::ReportPopupInteraction(AppWindow::Name windowName, AppWindow::PopupAction action) {
    if (isInstanceAlive()) Instance().windowLogger.HandlePopupInteraction(windowName, action);
}
void FirebaseManager::ReportIapPurchasePanelOpen(ResultPopupState state) {
    if (!isInstanceAlive()) return;
    auto& logger = Instance().windowLogger;
    // The state is handed over before the open report, so the logger already has it when it
    // handles the opening of the panel.
    logger.SetIapPurchaseResultPopupState(state);
    logger.HandleWindowOpen(AppWindow::Name::IAPPurchasePanel);
}

// ---- Callable functions -------------------------------------------------------------------------

engine::Routine FirebaseManager::CallGetServerTimeCoroutine(float timeoutSeconds, std::function<void(int64_t)> onSuccess,
                                                            std::function<void(const std::string&)> onError) {
    // Refusals are reported through onError as well as the log, so a caller waiting for one of the
    // two callbacks gets its answer at once. Either callback may be empty.
    if (!IsInitialized()) {
        engine::Debug::LogError("Error calling GetServerTime: Firebase is not loaded successfully.");
        if (onError) onError("Firebase not loaded");
        co_return;
    }
    auto call = services::CloudBackend::Functions().Call("getServerTime", nullptr);
    // Nothing cancels a call that ran out of time; it is simply no longer waited for, and an
    // answer that comes later reaches neither callback.
    co_await WaitForCall(call, timeoutSeconds);
    std::string fullText, message;
    switch (JudgeCall(call, fullText, message)) {
        case CallEnd::TimedOut:
            engine::Debug::LogError("Error calling GetServerTime: TimeOut");
            if (onError) onError("TimeOut");
            co_return;
        case CallEnd::Failed:
            // The log gets the full error text and the caller the short message. For a cancelled
            // call the text is empty and the message is "Unknown Error".
            engine::Debug::LogError("Error calling GetServerTime: " + fullText);
            if (onError) onError(message);
            co_return;
        case CallEnd::Completed: break;
    }
    int64_t serverTime = 0;
    // Result() is read only on this path, where the task has completed without an error. The
    // answer itself can still be unusable, for instance null or without "serverTime", and then
    // counts as an error.
    if (!ReadServerTime(call.Result(), serverTime)) {
        engine::Debug::LogError("GetServerTime returned null or invalid data");
        if (onError) onError("Invalid data");
        co_return;
    }
    if (onSuccess) onSuccess(serverTime);
}

// Works like the server-time call, but tells the caller which placement is meant: errors carry its
// text form and success its enum value. The user data and the callbacks are taken by value because
// the coroutine outlives the caller's statement.
engine::Routine FirebaseManager::CallFetchMegaRewardsCoroutine(
    float timeoutSeconds, MegaRewardsTypes::UserData userData,
    std::function<void(MegaRewardsTypes::Placement, const MegaRewardsTypes::FetchResult&)> onSuccess,
    std::function<void(const std::string&, const std::string&)> onError) {
    if (!IsInitialized()) {
        engine::Debug::LogError("Error calling FetchMegaRewards: Firebase is not loaded successfully.");
        if (onError) onError(userData.placement, "Firebase not loaded");
        co_return;
    }
    // Created as an object explicitly, since a default json value is null and would be sent as
    // such if the dictionary were empty.
    nlohmann::json argument = nlohmann::json::object();
    for (const auto& [key, value] : userData.ToDictionary()) argument[key] = value;
    auto call = services::CloudBackend::Functions().Call("fetchMegaRewards", argument);
    co_await WaitForCall(call, timeoutSeconds);
    std::string fullText, message;
    switch (JudgeCall(call, fullText, message)) {
        case CallEnd::TimedOut:
            engine::Debug::LogError("Error calling FetchMegaRewards: TimeOut");
            if (onError) onError(userData.placement, "TimeOut");
            co_return;
        case CallEnd::Failed:
            engine::Debug::LogError("Error calling FetchMegaRewards: " + fullText);
            if (onError) onError(userData.placement, message);
            co_return;
        case CallEnd::Completed: break;
    }
    // The answer's shape isn't checked here; whatever json came back goes to the FetchResult
    // constructor.
    if (onSuccess) onSuccess(userData.placementEnum, MegaRewardsTypes::FetchResult(call.Result()));
}

// Stands in for the server call by answering from the device's clock after a short wait. It needs
// no initialised services and never calls onError.
engine::Routine FirebaseManager::SandboxCallGetServerTimeCoroutine(float /*timeoutSeconds*/,
                                                                   std::function<void(int64_t)> onSuccess,
                                                                   std::function<void(const std::string&)> /*onError*/) {
    engine::Debug::Log("getServerTime Start");
    co_await engine::WaitForSeconds{1.0f};
    // Read after the wait, so the reported time isn't a second old.
    int64_t now = TimerManager::LocalTimeToUnixTimeMilliseconds();
    engine::DateTime local = TimerManager::UnixTimeStampToDateTime(now);
    engine::Debug::Log("getServerTime: " + local.ToString("yyyy-MM-dd HH:mm:ss") + " (Unix timestamp: " +
                       std::to_string(now) + ")");
    if (onSuccess) onSuccess(now);
}

// ---- Debugging aids -----------------------------------------------------------------------------

std::string FirebaseManager::Quote(const std::string& text) {
    // Escapes double quotes and newlines only, which keeps each string on one line of the debug
    // output. Other characters, backslashes included, pass through unchanged.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += "\\\"";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out + "\"";
}

// Output meant for reading, not for parsing: entries end in a comma even when they are last, and
// plain values carry their json type, so 3 prints as "(number) 3" and "3" as a quoted string.
// `indent` is that of the enclosing level; entries are set two spaces deeper, and the recursion
// passes the deeper indent on.
std::string FirebaseManager::DebugString(const nlohmann::json& value, const std::string& indent) {
    if (value.is_null()) return "null";
    if (value.is_object()) {
        std::string out = "{\n";
        for (const auto& [key, item] : value.items())
            out += indent + "  " + Quote(key) + ": " + DebugString(item, indent + "  ") + ",\n";
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[\n";
        for (const auto& item : value) out += indent + "  " + DebugString(item, indent + "  ") + ",\n";
        return out + "]";
    }
    if (value.is_string()) return Quote(value.get<std::string>());
    return std::string("(") + value.type_name() + ") " + value.dump();
}

// Stops at the first difference and reports it from the inside out. Comparing {"a":[1,2]} with
// {"a":[1,3]} reports "(number) 2 != (number) 3", then "  for index 1", then "  for key "a"". The
// reporter may be empty.
bool FirebaseManager::DeepEquals(const nlohmann::json& a, const nlohmann::json& b, const Reporter& reporter) {
    if (a.is_object() && b.is_object()) return DeepEqualsDictionary(a, b, reporter);
    if (a.is_array() && b.is_array()) return DeepEqualsList(a, b, reporter);
    // Reached by plain values and by pairs of different kinds, such as an object and an array.
    // Numbers are compared by value, so 1 equals 1.0.
    if (a == b) return true;
    if (reporter) reporter(DebugString(a) + " != " + DebugString(b));
    return false;
}

bool FirebaseManager::DeepEqualsDictionary(const nlohmann::json& a, const nlohmann::json& b, const Reporter& reporter) {
    for (const auto& [key, item] : a.items()) {
        auto other = b.find(key);
        if (other == b.end()) {
            if (reporter) reporter("Removed key " + Quote(key));
            return false;
        }
        if (!DeepEquals(item, *other, reporter)) {
            if (reporter) reporter("  for key " + Quote(key));
            return false;
        }
    }
    // The first pass covered the keys of `a`; what remains are keys that only `b` has. Their
    // values need no comparison.
    for (const auto& [key, item] : b.items()) {
        if (!a.contains(key)) {
            if (reporter) reporter("Added key " + Quote(key));
            return false;
        }
    }
    return true;
}

bool FirebaseManager::DeepEqualsList(const nlohmann::json& a, const nlohmann::json& b, const Reporter& reporter) {
    // Tested first because the loop indexes both arrays by the size of `a`, and reading past the
    // end of a const json array is undefined behaviour.
    if (a.size() != b.size()) {
        if (reporter) reporter("Size mismatch");
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!DeepEquals(a[i], b[i], reporter)) {
            if (reporter) reporter("  for index " + std::to_string(i));
            return false;
        }
    }
    return true;
}
