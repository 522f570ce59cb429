#pragma once
// The cloud backend suite's dependency check: whether the suite can run on this device.  It is
// answered later, on the main thread; the local stand-in answers Available unless a test scripts
// another status (one-shot scripts first, then the default).
#include <deque>

#include "engine/Task.h"

namespace services {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

class IBackendApp {
public:
    virtual ~IBackendApp() = default;
    virtual engine::Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
};

class LocalBackendApp : public IBackendApp {
public:
    struct Script {
        DependencyStatus status = DependencyStatus::Available;
        int delayFrames = 1;
        bool neverAnswer = false;
    };
    engine::Task<DependencyStatus> CheckAndFixDependenciesAsync() override;

    void ScriptNext(Script script) { scripted_.push_back(script); }
    void SetDefault(Script script) { default_ = script; }
    int CheckCount() const { return checks_; }
    void Reset();

private:
    std::deque<Script> scripted_;
    Script default_;
    int checks_ = 0;
};

}  // namespace services
