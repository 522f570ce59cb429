#pragma once
// The cloud backend suite's dependency check: whether the suite can run on this device.  A real
// client may complete its task on any thread; the task's continuations run on the main thread
// (engine::Task posts them there). The local stand-in answers later, on the main thread; it answers Available unless a test scripts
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
    // Checks and, where it can, repairs what the suite needs (may prompt or update on a device).
    virtual engine::Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    // Only checks; changes nothing.
    virtual engine::Task<DependencyStatus> CheckDependenciesAsync() = 0;
};

class LocalBackendApp : public IBackendApp {
public:
    struct Script {
        DependencyStatus status = DependencyStatus::Available;
        int delayFrames = 1;
        bool neverAnswer = false;
    };
    engine::Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
    engine::Task<DependencyStatus> CheckDependenciesAsync() override;

    // Both calls take their answer from the same scripts.
    void ScriptNext(Script script) { scripted_.push_back(script); }
    void SetDefault(Script script) { default_ = script; }
    int CheckCount() const { return checks_; }  // every call of either kind
    int FixCount() const { return fixes_; }     // CheckAndFixDependenciesAsync calls
    void Reset();

private:
    engine::Task<DependencyStatus> Answer();
    std::deque<Script> scripted_;
    Script default_;
    int checks_ = 0;
    int fixes_ = 0;
};

}  // namespace services
