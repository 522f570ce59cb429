#pragma once
// The backend's authentication: the current user, if any, and anonymous sign-in.
//
// The local stand-in remembers the signed-in user across launches in "backend_auth.json" in the
// data folder, as the device would.  Sign-in answers later, on the main thread: by default it
// succeeds with a new user id; tests script it to fail (offline), be cancelled, never answer, or
// throw at the call itself.
//
// Threads: sign-in is a task; a real client may complete it on any thread, and its continuations
// run on the main thread (engine::Task).  There are no other callbacks.
#include <deque>
#include <stdexcept>
#include <string>

#include "engine/Task.h"
#include "services/LocalStateFile.h"

namespace services {

class IBackendAuth {
public:
    virtual ~IBackendAuth() = default;
    // The signed-in user's id, empty when there is none.
    virtual std::string CurrentUserId() const = 0;
    // Completes with the new user's id.
    virtual engine::Task<std::string> SignInAnonymouslyAsync() = 0;
};

class LocalBackendAuth : public IBackendAuth {
public:
    static constexpr const char* kFileName = "backend_auth.json";
    enum class Outcome { Succeed, Fail, Cancel, NeverAnswer, Throw };
    struct Script {
        Outcome outcome = Outcome::Succeed;
        int delayFrames = 1;
        std::string message = "A network error (such as timeout, interrupted connection or unreachable host) has occurred.";
    };

    std::string CurrentUserId() const override;
    engine::Task<std::string> SignInAnonymouslyAsync() override;

    void ScriptNext(Script script) { scripted_.push_back(std::move(script)); }
    void SetDefault(Script script) { default_ = std::move(script); }
    // Forgets the signed-in user (in memory and on disk).
    void SignOut();
    int SignInCount() const { return signIns_; }
    void Reset();

private:
    LocalStateFile file_{kFileName};
    std::deque<Script> scripted_;
    Script default_;
    int signIns_ = 0;
    int generation_ = 0;  // answers of an earlier generation (before Reset) are dropped
};

}  // namespace services
