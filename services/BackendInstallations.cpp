/*
 * Plays the installation id request: a script chosen per call decides the task's outcome, and a
 * normal answer takes the id from the state file or makes and saves one there.
 */
#include "services/BackendInstallations.h"

#include "services/Delivery.h"

namespace services {

// The saved id stays in its file, so requests after a reset still answer the same one.
void LocalBackendInstallations::Reset() {
    scripted_.clear();
    default_ = {};
    requests_ = 0;
}

std::string LocalBackendInstallations::LoadOrCreateId() {
    auto state = file_.Load();
    // An empty or non-string "fid" counts as none and is replaced by a new id.
    if (auto it = state.find("fid"); it != state.end() && it->is_string() && !it->get<std::string>().empty())
        return it->get<std::string>();
    std::string id = NewLocalId(22);
    file_.Save({{"fid", id}});
    return id;
}

engine::Task<std::string> LocalBackendInstallations::GetIdAsync() {
    ++requests_;
    Script script = default_;
    if (!scripted_.empty()) {
        script = scripted_.front();
        scripted_.pop_front();
    }
    engine::TaskCompletionSource<std::string> src;
    if (script.outcome == Outcome::NeverAnswer) return src.GetTask();
    DeliverLater(script.delayFrames, [this, src, outcome = script.outcome]() mutable {
        switch (outcome) {
            case Outcome::Fail: src.TrySetException("Installations service is unavailable"); break;
            case Outcome::Cancel: src.TrySetCanceled(); break;
            case Outcome::Empty: src.TrySetResult(std::string()); break;
            // The file is touched only here, when the delayed job runs: a failed, cancelled or
            // empty answer creates no id.
            default: src.TrySetResult(LoadOrCreateId());
        }
    });
    return src.GetTask();
}

}  // namespace services
