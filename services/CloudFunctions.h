#pragma once
// Callable functions of the cloud backend: a call by name with a JSON argument, answered later on
// the main thread.  The local stand-in answers from handlers registered by name; tests script any
// call to fail, be cancelled, never answer, or answer malformed data.  "getServerTime" answers the
// server clock; "GetUserData" and "RewardClaimed" answer from the local offers backend
// (CloudBackend::LocalOffers); "fetchMegaRewards" answers from the optional file
// "mega_rewards.json" in the data folder (kMegaRewardsFileName), read at every call with the data
// folder's rules: one JSON object from placement name ("daily_challenge", "adventure_event",
// "daily_task_complete", or "*" for every placement without an entry) to the answer itself, e.g.
//     {"*": {"result": "ok", "rewards": [{"id": "o1", "entry_url": "https://...", "impression_url": "...",
//                                        "creative": {"image_url": "...", "title": "...", ...}}]}}
// Without the file, or without an entry for the placement, the answer is "no_fill"; a file that
// cannot be read, or that the engine's JSON reader refuses, fails the call with a warning.
//
// Threads: a call is a task; a real client may complete it on any thread, and its continuations
// run on the main thread (engine::Task).  There are no other callbacks.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"

namespace services {

class ICloudFunctions {
public:
    virtual ~ICloudFunctions() = default;
    virtual engine::Task<nlohmann::json> Call(const std::string& name, const nlohmann::json& data) = 0;
};

class LocalCloudFunctions : public ICloudFunctions {
public:
    static constexpr const char* kMegaRewardsFileName = "mega_rewards.json";

    enum class Outcome { Answer, Fail, Cancel, NeverAnswer, Malformed };
    struct Script {
        Outcome outcome = Outcome::Answer;
        int delayFrames = 1;              // the answer arrives in the n-th frame from now
        std::string message = "INTERNAL";  // failure message
        nlohmann::json payload;           // Answer with this instead of the handler's result (if not null)
    };
    using Handler = std::function<nlohmann::json(const nlohmann::json& data)>;

    LocalCloudFunctions();
    engine::Task<nlohmann::json> Call(const std::string& name, const nlohmann::json& data) override;

    void SetHandler(const std::string& name, Handler handler);
    // Applies to the next call of that function only; several queue up in order.
    void ScriptNext(const std::string& name, Script script);
    // Applies to every call of that function without a one-shot script.
    void SetDefault(const std::string& name, Script script);
    int CallCount(const std::string& name) const;
    const nlohmann::json& LastArgument(const std::string& name) const;
    // The argument of every call of that function since the last reset, oldest first.
    const std::vector<nlohmann::json>& Arguments(const std::string& name) const;
    void Reset();

private:
    std::map<std::string, Handler> handlers_;
    std::map<std::string, std::deque<Script>> scripted_;
    std::map<std::string, Script> defaults_;
    std::map<std::string, int> calls_;
    std::map<std::string, std::vector<nlohmann::json>> args_;
};

}  // namespace services
