/*
 * Answers named calls inside the process, picking the outcome in layers: a queued one-shot script
 * first, then the function's default, then a plain answer. Call records the argument and fixes the
 * script and handler at once, but the handler runs only when the delivery frame comes. Handlers
 * signal failure by throwing, and the delivery step turns that into a failed task.
 */
#include "services/CloudFunctions.h"

#include <stdexcept>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "services/CloudBackend.h"
#include "services/DataFolderJson.h"
#include "services/Delivery.h"

namespace services {

namespace {
nlohmann::json MegaRewardsFromFile(const nlohmann::json& request) {
    const std::string path = engine::Application::persistentDataPath() + "/" + LocalCloudFunctions::kMegaRewardsFileName;
    const DataFolderJson file = ReadDataFolderJson(path);
    if (file.status == DataFolderJson::Status::Unusable) {
        engine::Debug::LogWarning("Mega rewards file " + path + " " + file.why + "; the call fails.");
        // The catch around the handler in Call hands this text to the task as its error.
        throw std::runtime_error("UNAVAILABLE");
    }
    // An absent or non-string placement becomes an empty name, which skips the lookup by name and
    // goes straight to the "*" entry.
    const auto placement = request.is_object() ? request.find("placement") : request.end();
    const std::string name = placement != request.end() && placement->is_string() ? placement->get<std::string>() : "";
    if (auto it = file.doc.find(name); !name.empty() && it != file.doc.end()) return *it;
    if (auto it = file.doc.find("*"); it != file.doc.end()) return *it;
    return {{"result", "no_fill"}};
}
}  // namespace

LocalCloudFunctions::LocalCloudFunctions() { Reset(); }

// The constructor runs this too, so a new object and a reset one hold the same four handlers.
// Answers already queued carry their own copies of script and handler, so a reset does not
// withdraw them.
void LocalCloudFunctions::Reset() {
    handlers_.clear();
    scripted_.clear();
    defaults_.clear();
    calls_.clear();
    args_.clear();
    // The server's clock is the device clock unless a test says otherwise.
    handlers_["getServerTime"] = [](const nlohmann::json&) { return nlohmann::json{{"serverTime", CloudBackend::ServerClock()()}}; };
    handlers_["GetUserData"] = [](const nlohmann::json& data) { return CloudBackend::LocalOffers().GetUserData(data); };
    handlers_["RewardClaimed"] = [](const nlohmann::json& data) { return CloudBackend::LocalOffers().RewardClaimed(data); };
    // No mega-rewards partner is reachable from here: the offers come from the data folder's file
    // when there is one, else every request is "no_fill" (tests script offers, errors, malformed answers).
    handlers_["fetchMegaRewards"] = [](const nlohmann::json& data) { return MegaRewardsFromFile(data); };
}

void LocalCloudFunctions::SetHandler(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }
void LocalCloudFunctions::ScriptNext(const std::string& name, Script script) { scripted_[name].push_back(std::move(script)); }
void LocalCloudFunctions::SetDefault(const std::string& name, Script script) { defaults_[name] = std::move(script); }
int LocalCloudFunctions::CallCount(const std::string& name) const {
    auto it = calls_.find(name);
    return it == calls_.end() ? 0 : it->second;
}
// The reference points into args_: a further Call of the same function or a Reset can invalidate
// it, so copy the value to keep it. A function not called since the last reset gives a null value.
const nlohmann::json& LocalCloudFunctions::LastArgument(const std::string& name) const {
    static const nlohmann::json none;
    auto it = args_.find(name);
    return it == args_.end() || it->second.empty() ? none : it->second.back();
}
const std::vector<nlohmann::json>& LocalCloudFunctions::Arguments(const std::string& name) const {
    static const std::vector<nlohmann::json> none;
    auto it = args_.find(name);
    return it == args_.end() ? none : it->second;
}

engine::Task<nlohmann::json> LocalCloudFunctions::Call(const std::string& name, const nlohmann::json& data) {
    // Recorded before the outcome is chosen, so calls that fail or never answer are counted as
    // well.
    calls_[name]++;
    args_[name].push_back(data);
    Script script;
    if (auto it = scripted_.find(name); it != scripted_.end() && !it->second.empty()) {
        script = std::move(it->second.front());
        it->second.pop_front();
    } else if (auto d = defaults_.find(name); d != defaults_.end()) {
        // Copied rather than moved, because the default has to serve later calls too.
        script = d->second;
    }
    engine::TaskCompletionSource<nlohmann::json> src;
    auto task = src.GetTask();
    Handler handler;
    if (auto h = handlers_.find(name); h != handlers_.end()) handler = h->second;
    if (script.outcome == Outcome::NeverAnswer) return task;
    // Captured by value, since name and data are the caller's references and this runs after Call
    // has returned.
    DeliverLater(script.delayFrames, [src, script, handler, name, data]() mutable {
        switch (script.outcome) {
            case Outcome::Fail: src.TrySetException(script.message, "FunctionsException: " + script.message); break;
            case Outcome::Cancel: src.TrySetCanceled(); break;
            case Outcome::Malformed: src.TrySetResult(nlohmann::json("not a map")); break;
            default:
                // A null payload means that none was scripted, so the handler answers; a payload
                // that is set wins even where no handler is registered.
                if (!script.payload.is_null()) {
                    src.TrySetResult(script.payload);
                } else if (handler) {
                    try {
                        src.TrySetResult(handler(data));
                    } catch (const std::exception& ex) {
                        src.TrySetException(ex.what());
                    }
                } else {
                    src.TrySetException("NOT_FOUND", "FunctionsException: function '" + name + "' not found");
                }
        }
    });
    return task;
}

}  // namespace services
