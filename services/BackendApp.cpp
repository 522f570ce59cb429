/*
 * Plays the dependency check: both public calls go through Answer, which picks one script and
 * completes a task with its status after the scripted number of frames. Only the repairing call
 * also raises fixes_.
 */
#include "services/BackendApp.h"

#include "services/Delivery.h"

namespace services {

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "UnavailableOther";
}

void LocalBackendApp::Reset() {
    scripted_.clear();
    default_ = {};
    checks_ = 0;
    fixes_ = 0;
}

engine::Task<DependencyStatus> LocalBackendApp::CheckAndFixDependenciesAsync() {
    ++fixes_;
    return Answer();
}

engine::Task<DependencyStatus> LocalBackendApp::CheckDependenciesAsync() { return Answer(); }

engine::Task<DependencyStatus> LocalBackendApp::Answer() {
    ++checks_;
    Script script = default_;
    // A one-shot script is used up by this call, whichever of the two checks made it; the default
    // serves once the queue is empty.
    if (!scripted_.empty()) {
        script = scripted_.front();
        scripted_.pop_front();
    }
    engine::TaskCompletionSource<DependencyStatus> src;
    // With neverAnswer nothing is queued and the returned task stays pending. The job holds src
    // and the status but not this, so a later Reset does not change its answer.
    if (!script.neverAnswer)
        DeliverLater(script.delayFrames, [src, status = script.status]() mutable { src.TrySetResult(status); });
    return src.GetTask();
}

}  // namespace services
