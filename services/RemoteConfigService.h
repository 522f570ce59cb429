#pragma once
// Remote configuration of the cloud backend: defaults set by the game, values fetched from the
// server, activated on request and read by key.
//
// The local stand-in serves the defaults plus the values of an optional override file in the data
// folder ("remote_config.json": one JSON object, key -> value), read at every fetch, and any values
// a test puts on its "server".  An override file that cannot be read, or that the engine's JSON
// reader refuses (not an object, nested too deep, NUL bytes), fails that fetch with a warning.  Answers arrive later, on the main thread, through the main-thread
// queue (one hop per frame); tests script a fetch to fail or never answer.  Activated values live
// for the run only.
//
// Threads: every call that answers later is a task; a real client may complete it on any thread,
// and its continuations run on the main thread (engine::Task).  There are no other callbacks.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Task.h"

namespace services {

// One value as the service holds it: its text and where it came from.  The typed readings follow
// the backend's client: booleans from "true"/"false" style words and 1/0, integers and doubles
// from decimal text with white space around allowed (engine::Parse: one optional sign, range
// checked, finite); a text that does not read as the asked type is reported (Try...) or reads as
// false / 0 (the plain getters).
class RemoteConfigValue {
public:
    enum class Source {
        Static,   // the service knows nothing of the key: empty text
        Default,  // the default the game set
        Remote,   // an activated fetched value
    };

    RemoteConfigValue() = default;
    RemoteConfigValue(std::string text, Source source) : text_(std::move(text)), source_(source) {}

    Source source() const { return source_; }
    const std::string& StringValue() const { return text_; }

    bool TryGetBoolean(bool& out) const;
    bool TryGetLong(int64_t& out) const;
    bool TryGetDouble(double& out) const;

    bool BooleanValue() const;
    int64_t LongValue() const;
    double DoubleValue() const;

private:
    std::string text_;
    Source source_ = Source::Static;
};

// A default handed to the service, by key, in the order the game lists them.
using RemoteConfigDefault = std::variant<bool, int, int64_t, float, double, std::string>;
using RemoteConfigDefaults = std::vector<std::pair<std::string, RemoteConfigDefault>>;

// The text under which the service keeps a default (what a fetched value of that key would be).
std::string RemoteConfigDefaultText(const RemoteConfigDefault& value);

enum class FetchStatus { Success, Failure, Pending };
const char* FetchStatusName(FetchStatus status);

class IRemoteConfigService {
public:
    virtual ~IRemoteConfigService() = default;

    // Replaces the defaults; completes on the main thread.
    virtual engine::Task<> SetDefaultsAsync(const RemoteConfigDefaults& defaults) = 0;
    // Fetches the server's values (not yet active).  A failed fetch faults the task and leaves the
    // last fetch status at Failure.
    virtual engine::Task<> FetchAsync(engine::TimeSpan maxCacheAge) = 0;
    // Makes the last fetched values active; true when that changed what the service serves.
    virtual engine::Task<bool> ActivateAsync() = 0;
    // Status of the last fetch that finished (Pending before any, or while the first one runs).
    virtual FetchStatus LastFetchStatus() const = 0;
    // The active value of a key, else its default, else an empty static value.
    virtual RemoteConfigValue GetValue(const std::string& key) const = 0;
    // Every key that has a default or an active value.
    virtual std::vector<std::string> GetKeys() const = 0;
};

class LocalRemoteConfigService : public IRemoteConfigService {
public:
    static constexpr const char* kOverrideFileName = "remote_config.json";
    // The largest override file read: a configuration is a few kilobytes.
    static constexpr size_t kOverrideReadLimit = size_t{1} << 20;

    enum class Outcome { Succeed, Fail, NeverAnswer };
    struct FetchScript {
        Outcome outcome = Outcome::Succeed;
        int delayFrames = 1;  // the answer arrives this many frames later (0: at the next drain)
    };

    LocalRemoteConfigService();
    ~LocalRemoteConfigService() override;
    LocalRemoteConfigService(const LocalRemoteConfigService&) = delete;
    LocalRemoteConfigService& operator=(const LocalRemoteConfigService&) = delete;

    engine::Task<> SetDefaultsAsync(const RemoteConfigDefaults& defaults) override;
    engine::Task<> FetchAsync(engine::TimeSpan maxCacheAge) override;
    engine::Task<bool> ActivateAsync() override;
    FetchStatus LastFetchStatus() const override { return lastFetchStatus_; }
    RemoteConfigValue GetValue(const std::string& key) const override;
    std::vector<std::string> GetKeys() const override;

    // The override file read at every fetch: the data folder's remote_config.json unless set.
    void SetOverrideFilePath(std::optional<std::string> path) { overridePath_ = std::move(path); }
    std::string OverrideFilePath() const;

    // Values the local "server" answers besides the file (they win over it).
    void SetServerValue(const std::string& key, std::string text);
    void ClearServerValues() { serverValues_.clear(); }

    // The next fetch only (several queue up in order) / every fetch without a one-shot script.
    void ScriptNextFetch(FetchScript script);
    void SetDefaultFetch(FetchScript script) { defaultFetch_ = script; }

    int FetchCount() const { return fetchCount_; }
    int SetDefaultsCount() const { return setDefaultsCount_; }
    // Back to a fresh service: no defaults, nothing fetched or active, no scripts.
    void Reset();

private:
    // Reads the override file into `out`; false (logged) when it exists but is not a JSON object.
    bool ReadOverrideFile(std::map<std::string, std::string>& out) const;

    std::map<std::string, std::string> defaults_;
    std::optional<std::map<std::string, std::string>> fetched_;
    std::map<std::string, std::string> active_;
    bool fetchedActivated_ = false;
    std::map<std::string, std::string> serverValues_;
    std::optional<std::string> overridePath_;
    std::vector<FetchScript> scripted_;
    FetchScript defaultFetch_;
    FetchStatus lastFetchStatus_ = FetchStatus::Pending;
    int fetchCount_ = 0;
    int setDefaultsCount_ = 0;
    std::shared_ptr<bool> alive_;  // false once reset or destroyed: queued answers are dropped
};

// The game's remote-configuration client.
class RemoteConfigService {
public:
    static IRemoteConfigService& Instance();
    // The local stand-in (for scripting in tests and for the offline game).
    static LocalRemoteConfigService& Local();
    // Replaces the client (null restores the local one).
    static void Set(IRemoteConfigService* service);
    // The local stand-in reset and in use again.
    static void ResetForTests();
};

}  // namespace services
