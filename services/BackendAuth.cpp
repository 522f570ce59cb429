/*
 * Plays anonymous sign-in: a script chosen per call decides whether the task succeeds, fails, is
 * cancelled or stays open, and a success writes the new user id to the state file. CurrentUserId
 * reads that same file, so the file alone says who is signed in.
 */
#include "services/BackendAuth.h"

#include "services/Delivery.h"

namespace services {

std::string LocalBackendAuth::CurrentUserId() const {
    // Read afresh on each call; a missing or non-string "uid" counts as signed out.
    auto state = file_.Load();
    auto it = state.find("uid");
    return it != state.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void LocalBackendAuth::SignOut() { file_.Remove(); }

// Leaves the state file alone: a saved user stays signed in until SignOut removes it.
void LocalBackendAuth::Reset() {
    scripted_.clear();
    default_ = {};
    signIns_ = 0;
    ++generation_;
}

engine::Task<std::string> LocalBackendAuth::SignInAnonymouslyAsync() {
    ++signIns_;
    Script script = default_;
    if (!scripted_.empty()) {
        script = std::move(scripted_.front());
        scripted_.pop_front();
    }
    // A client error thrown at the call carries its full text, as a faulted answer does.
    if (script.outcome == Outcome::Throw) throw engine::TaskFaultedError(script.message, "FirebaseException: " + script.message);
    engine::TaskCompletionSource<std::string> src;
    if (script.outcome == Outcome::NeverAnswer) return src.GetTask();
    DeliverLater(script.delayFrames, [this, src, script, generation = generation_]() mutable {
        // An answer from before a Reset saves no user and leaves its task pending.
        if (generation != generation_) return;
        switch (script.outcome) {
            case Outcome::Fail: src.TrySetException(script.message, "FirebaseException: " + script.message); break;
            case Outcome::Cancel: src.TrySetCanceled(); break;
            default: {
                std::string uid = NewLocalId(28);
                // Saved before the task completes, so a continuation that asks CurrentUserId finds
                // the new user. Each success replaces the id saved before.
                file_.Save({{"uid", uid}});
                src.TrySetResult(uid);
            }
        }
    });
    return src.GetTask();
}

}  // namespace services
