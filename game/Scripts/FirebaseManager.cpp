#include "FirebaseManager.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "TimerManager.h"
#include "engine/DateTime.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "services/CloudBackend.h"

namespace {
// Unix milliseconds of the first and last representable dates.
constexpr int64_t kMinUnixMs = -(engine::DateTime::UnixEpochTicks / engine::TimeSpan::TicksPerMillisecond);
constexpr int64_t kMaxUnixMs =
    (engine::DateTime::MaxTicks - engine::DateTime::UnixEpochTicks) / engine::TimeSpan::TicksPerMillisecond;

// The "serverTime" value as a 64-bit integer, if it is one (or a whole-valued number) inside the
// representable dates.
bool ReadServerTime(const nlohmann::json& data, int64_t& out) {
    if (!data.is_object()) return false;
    auto it = data.find("serverTime");
    if (it == data.end()) return false;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
        out = it->get<int64_t>();
    } else if (it->is_number_float()) {
        double d = it->get<double>();
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return false;
        out = static_cast<int64_t>(d);
    } else if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(s.c_str(), &end, 10);
        if (s.empty() || errno != 0 || *end != '\0') return false;
        out = v;
    } else {
        return false;
    }
    return out >= kMinUnixMs && out <= kMaxUnixMs;
}
}  // namespace

engine::Routine FirebaseManager::CallGetServerTimeCoroutine(float timeoutSeconds, std::function<void(int64_t)> onSuccess,
                                                            std::function<void(const std::string&)> onError) {
    if (!IsInitialized()) {
        engine::Debug::LogError("Error calling GetServerTime: Firebase is not loaded successfully.");
        if (onError) onError("Firebase not loaded");
        co_return;
    }
    auto task = services::CloudBackend::Functions().Call("getServerTime", nullptr);
    float elapsed = 0;
    while (!task.IsCompleted() && elapsed < timeoutSeconds) {
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    if (!task.IsCompleted()) {
        engine::Debug::LogError("Error calling GetServerTime: TimeOut");
        if (onError) onError("TimeOut");
        co_return;
    }
    if (task.IsFaulted() || task.IsCanceled()) {
        // A cancelled call carries no exception: nothing after the prefix, and "Unknown Error".
        std::string full = task.IsFaulted() ? task.ErrorText() : std::string();
        engine::Debug::LogError("Error calling GetServerTime: " + full);
        std::string message = task.IsFaulted() ? task.ErrorMessage() : std::string();
        if (onError) onError(message.empty() ? "Unknown Error" : message);
        co_return;
    }
    int64_t serverTime = 0;
    if (!ReadServerTime(task.Result(), serverTime)) {
        engine::Debug::LogError("GetServerTime returned null or invalid data");
        if (onError) onError("Invalid data");
        co_return;
    }
    if (onSuccess) onSuccess(serverTime);
}

void FirebaseManager::Start() {
    // Until the backend's start-up lands, the local backend is ready at once and the first
    // synchronisation follows, as it will after the real start-up.
    SetIsInitialized(true);
    TimerManager::Instance().StartSyncWithServer("Launch After Firebase");
}
