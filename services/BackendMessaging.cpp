/*
 * Plays the permission request of push messaging: the outcome set by the test is turned into a
 * task that completes one frame later, or never.
 */
#include "services/BackendMessaging.h"

#include "services/Delivery.h"

namespace services {

void LocalBackendMessaging::Reset() {
    permission_ = Outcome::Grant;
    requests_ = 0;
    // Drops the subscribers too, so whoever listens must subscribe again after a reset.
    TokenReceived.Clear();
    MessageReceived.Clear();
}

engine::Task<bool> LocalBackendMessaging::RequestPermissionAsync() {
    ++requests_;
    engine::TaskCompletionSource<bool> src;
    if (permission_ == Outcome::NeverAnswer) return src.GetTask();
    DeliverLater(1, [src, outcome = permission_]() mutable {
        switch (outcome) {
            case Outcome::Fail: src.TrySetException("permission request failed"); break;
            case Outcome::Cancel: src.TrySetCanceled(); break;
            // Grant and Deny both end here: a refusal is a normal result of false, not a failed
            // task.
            default: src.TrySetResult(outcome == Outcome::Grant);
        }
    });
    return src.GetTask();
}

}  // namespace services
