#pragma once
// The backend's installation id: one id per install of the app, asked for with a task.
//
// The local stand-in makes the id at the first request and keeps it in "backend_installation.json"
// in the data folder, so later launches get the same id.  Tests script a request to fail, be
// cancelled, never answer or answer an empty id.
//
// Threads: the id request is a task; a real client may complete it on any thread, and its
// continuations run on the main thread (engine::Task).  There are no other callbacks.
#include <deque>
#include <string>

#include "engine/Task.h"
#include "services/LocalStateFile.h"

namespace services {

class IBackendInstallations {
public:
    virtual ~IBackendInstallations() = default;
    virtual engine::Task<std::string> GetIdAsync() = 0;
};

class LocalBackendInstallations : public IBackendInstallations {
public:
    static constexpr const char* kFileName = "backend_installation.json";
    enum class Outcome { Answer, Fail, Cancel, NeverAnswer, Empty };
    struct Script {
        Outcome outcome = Outcome::Answer;
        int delayFrames = 1;
    };
    engine::Task<std::string> GetIdAsync() override;

    void ScriptNext(Script script) { scripted_.push_back(script); }
    void SetDefault(Script script) { default_ = script; }
    int RequestCount() const { return requests_; }
    void Reset();

private:
    std::string LoadOrCreateId();

    LocalStateFile file_{kFileName};
    std::deque<Script> scripted_;
    Script default_;
    int requests_ = 0;
};

}  // namespace services
