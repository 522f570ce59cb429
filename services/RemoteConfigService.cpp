/*
 * Keeps configuration values as text, reads them back as booleans, integers or doubles, and stands
 * in for a config backend using a local JSON file and scripted answers. A fetch gathers the file's
 * entries and the server values into a waiting set; activation copies that set over the active
 * one, and lookups try active values before defaults. Fetched values therefore stay invisible
 * until activation follows a successful fetch. Answers travel through the main-thread queue and
 * share a liveness flag, so those outlasting a reset or the object do nothing.
 */
#include "services/RemoteConfigService.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/Parse.h"
#include "engine/Runtime.h"
#include "services/DataFolderJson.h"

namespace services {

namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char can hold for non-ASCII bytes.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Delivers `fn` after `frames` further drains of the main-thread queue (one per frame).
void DeliverLater(int frames, std::function<void()> fn) {
    // Zero still posts, so the callback never runs inside the caller. With frames = 2 the queue is
    // passed through three times: 2, 1, then fn itself.
    if (frames <= 0) {
        engine::MainThreadQueue::Post(std::move(fn));
        return;
    }
    engine::MainThreadQueue::Post([frames, fn = std::move(fn)]() mutable { DeliverLater(frames - 1, std::move(fn)); });
}

// Text of a JSON value as the service would hold it.
std::string JsonText(const nlohmann::json& v) {
    // Strings are taken raw because dump() would wrap them in quotes. Numbers, arrays, objects and
    // null become compact JSON, so 1.50 is held as "1.5".
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return v.dump();
}

}  // namespace

// ---- RemoteConfigValue ----------------------------------------------------------------------

bool RemoteConfigValue::TryGetBoolean(bool& out) const {
    // Trimming and lowering come first, so " Yes " matches "yes". When no word matches, out keeps
    // the caller's value.
    std::string t = Lower(engine::Parse::Trim(text_));
    static const char* const kTrue[] = {"1", "true", "t", "yes", "y", "on"};
    static const char* const kFalse[] = {"0", "false", "f", "no", "n", "off", ""};
    for (const char* w : kTrue)
        if (t == w) return out = true, true;
    for (const char* w : kFalse)
        if (t == w) return out = false, true;
    return false;
}

// White space around the number is allowed, as the backend's client allows it.
bool RemoteConfigValue::TryGetLong(int64_t& out) const {
    return engine::Parse::TryInteger(engine::Parse::Trim(text_), out);
}

bool RemoteConfigValue::TryGetDouble(double& out) const {
    return engine::Parse::TryDouble(engine::Parse::Trim(text_), out);
}

bool RemoteConfigValue::BooleanValue() const {
    bool v = false;
    // Unrecognised text and a recognised false both give false; TryGetBoolean tells them apart.
    return TryGetBoolean(v) && v;
}
int64_t RemoteConfigValue::LongValue() const {
    int64_t v = 0;
    // A result of 0 may mean either a stored zero or unparsable text, so callers that care need
    // TryGetLong.
    return TryGetLong(v) ? v : 0;
}
double RemoteConfigValue::DoubleValue() const {
    double v = 0;
    return TryGetDouble(v) ? v : 0.0;
}

std::string RemoteConfigDefaultText(const RemoteConfigDefault& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // bool needs its own branch, as std::to_chars has no usable overload for it. The words
            // written here are ones TryGetBoolean accepts.
            if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else {
                // Shortest text that reads back as the same value of its own type.
                char buf[64];
                // to_chars ignores the locale and writes no terminator, so the string is built
                // from the range buf to p. A double 0.1 becomes "0.1".
                auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
                return ec == std::errc() ? std::string(buf, p) : std::string("0");
            }
        },
        value);
}

const char* FetchStatusName(FetchStatus status) {
    switch (status) {
        case FetchStatus::Success: return "Success";
        case FetchStatus::Failure: return "Failure";
        case FetchStatus::Pending: return "Pending";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Pending";
}

// ---- LocalRemoteConfigService ---------------------------------------------------------------

LocalRemoteConfigService::LocalRemoteConfigService() { Reset(); }

// Queued answers hold their own share of the flag, so they can still read it after this object is
// gone.
LocalRemoteConfigService::~LocalRemoteConfigService() { *alive_ = false; }

void LocalRemoteConfigService::Reset() {
    // Answers still queued for the old state are dropped.
    if (alive_) *alive_ = false;
    // A new flag is made instead of setting the old one back to true, which would revive the
    // answers queued before the reset.
    alive_ = std::make_shared<bool>(true);
    defaults_.clear();
    fetched_.reset();
    active_.clear();
    fetchedActivated_ = false;
    serverValues_.clear();
    overridePath_.reset();
    scripted_.clear();
    defaultFetch_ = FetchScript{};
    lastFetchStatus_ = FetchStatus::Pending;
    fetchCount_ = 0;
    setDefaultsCount_ = 0;
}

engine::Task<> LocalRemoteConfigService::SetDefaultsAsync(const RemoteConfigDefaults& defaults) {
    ++setDefaultsCount_;
    // The new defaults replace the whole earlier set and are readable at once, before the returned
    // task completes.
    defaults_.clear();
    for (const auto& [key, value] : defaults) defaults_[key] = RemoteConfigDefaultText(value);
    engine::TaskCompletionSource<> src;
    auto alive = alive_;
    DeliverLater(0, [src, alive]() mutable {
        if (*alive) src.TrySetResult();
    });
    return src.GetTask();
}

std::string LocalRemoteConfigService::OverrideFilePath() const {
    if (overridePath_) return *overridePath_;
    return engine::Application::persistentDataPath() + "/" + kOverrideFileName;
}

bool LocalRemoteConfigService::ReadOverrideFile(std::map<std::string, std::string>& out) const {
    const std::string path = OverrideFilePath();
    const DataFolderJson file = ReadDataFolderJson(path, kOverrideReadLimit);
    // Only an unusable file fails the fetch, and it does so before anything is written to out.
    if (file.status == DataFolderJson::Status::Unusable) {
        engine::Debug::LogWarning("Remote config override file " + path + " " + file.why + "; the fetch fails.");
        return false;
    }
    // The engine's reader refuses what would be unsafe to hold or walk (deep nesting, NUL bytes),
    // so the values below are at most that deep when written back as text.
    for (auto it = file.doc.begin(); it != file.doc.end(); ++it) out[it.key()] = JsonText(it.value());
    return true;
}

void LocalRemoteConfigService::SetServerValue(const std::string& key, std::string text) {
    serverValues_[key] = std::move(text);
}

void LocalRemoteConfigService::ScriptNextFetch(FetchScript script) { scripted_.push_back(script); }

engine::Task<> LocalRemoteConfigService::FetchAsync(engine::TimeSpan /*maxCacheAge*/) {
    ++fetchCount_;
    // The script is taken at the call, so overlapping fetches use scripts in call order whatever
    // their delays. The cache age is ignored: every call counts as a fetch.
    FetchScript script = defaultFetch_;
    if (!scripted_.empty()) {
        script = scripted_.front();
        scripted_.erase(scripted_.begin());
    }
    engine::TaskCompletionSource<> src;
    auto task = src.GetTask();
    // The call has still been counted and its script used up, but the last fetch status stays as
    // it was.
    if (script.outcome == Outcome::NeverAnswer) return task;
    auto alive = alive_;
    DeliverLater(script.delayFrames, [this, src, alive, script]() mutable {
        // This check must precede any member access, since the captured this may already be
        // destroyed.
        if (!*alive) return;
        std::map<std::string, std::string> values;
        // The file is read when the answer is delivered, not when the fetch starts, and is skipped
        // when the script doesn't ask for success.
        bool ok = script.outcome == Outcome::Succeed && ReadOverrideFile(values);
        // A failure leaves fetched_ alone, so an earlier successful fetch that was not yet
        // activated can still be activated.
        if (!ok) {
            lastFetchStatus_ = FetchStatus::Failure;
            src.TrySetException("Remote config fetch failed", "RemoteConfigFetchException: Remote config fetch failed");
            return;
        }
        // Server values go in last and win: "a" as "1" in the file and "2" here is fetched as "2".
        for (const auto& [k, v] : serverValues_) values[k] = v;
        fetched_ = std::move(values);
        fetchedActivated_ = false;
        lastFetchStatus_ = FetchStatus::Success;
        src.TrySetResult();
    });
    return task;
}

engine::Task<bool> LocalRemoteConfigService::ActivateAsync() {
    bool changed = false;
    if (fetched_ && !fetchedActivated_) {
        // The comparison must come before the assignment. Fetching {"a": "1"} onto an empty active
        // set reports true; fetching and activating the same values again reports false.
        changed = *fetched_ != active_;
        // The whole set is replaced at once, ahead of the task's answer, so a key absent from the
        // latest fetch falls back to its default.
        active_ = *fetched_;
        fetchedActivated_ = true;
    }
    engine::TaskCompletionSource<bool> src;
    auto alive = alive_;
    DeliverLater(0, [src, alive, changed]() mutable {
        if (*alive) src.TrySetResult(changed);
    });
    return src.GetTask();
}

RemoteConfigValue LocalRemoteConfigService::GetValue(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return {it->second, RemoteConfigValue::Source::Remote};
    if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, RemoteConfigValue::Source::Default};
    return {};
}

std::vector<std::string> LocalRemoteConfigService::GetKeys() const {
    std::vector<std::string> keys;
    for (const auto& [k, v] : defaults_) keys.push_back(k);
    // Only keys without a default are added, which avoids duplicates: defaults {a, c} and active
    // {b, c} give a, b, c after sorting.
    for (const auto& [k, v] : active_)
        if (!defaults_.count(k)) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// ---- RemoteConfigService --------------------------------------------------------------------

namespace {
// Returning a reference to the pointer lets Set assign through it. The local static is initialised
// on first use, so static initialisation order does not matter.
IRemoteConfigService*& Current() {
    static IRemoteConfigService* current = nullptr;
    return current;
}
}  // namespace

LocalRemoteConfigService& RemoteConfigService::Local() {
    static LocalRemoteConfigService local;
    return local;
}

IRemoteConfigService& RemoteConfigService::Instance() {
    IRemoteConfigService* c = Current();
    return c ? *c : Local();
}

// The pointer is borrowed, so the service must outlive its use here; null brings back the local
// one.
void RemoteConfigService::Set(IRemoteConfigService* service) { Current() = service; }

void RemoteConfigService::ResetForTests() {
    // An installed replacement is only detached, not reset; its own state remains its owner's
    // concern.
    Current() = nullptr;
    Local().Reset();
}

namespace {
// Every reset world starts with the local stand-in as it was at launch.
const engine::ResetHook kReset("remote config", [] { RemoteConfigService::ResetForTests(); });
}  // namespace

}  // namespace services
