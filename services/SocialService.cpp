/*
 * Simulates the social service's start-up and its hiding and showing of the game, and hands out
 * the client in use through a service slot. Init stores the visibility callback at once and
 * reports completion later; a reset in between cancels that report.
 */
#include "services/SocialService.h"

#include "engine/Runtime.h"
#include "services/Delivery.h"
#include "services/ServiceSlot.h"

namespace services {

void LocalSocialService::Reset() {
    initialized_ = false;
    initFails_ = false;
    activations_ = 0;
    inits_ = 0;
    // Counted up rather than cleared: a completion queued before the reset holds the old number
    // and is dropped when it runs.
    ++generation_;
    onHide_ = nullptr;
}

void LocalSocialService::Init(std::function<void()> onInitComplete, std::function<void(bool)> onGameVisibilityChanged) {
    ++inits_;
    onHide_ = std::move(onGameVisibilityChanged);
    DeliverLater(1, [this, onInitComplete = std::move(onInitComplete), g = generation_] {
        if (g != generation_) return;
        // The failure switch is read on delivery, so it can still be set after Init. The callback
        // runs on failure too; IsInitialized tells the two apart.
        initialized_ = !initFails_;
        if (onInitComplete) onInitComplete();
    });
}

void LocalSocialService::HideGame() {
    if (onHide_) onHide_(false);
}
void LocalSocialService::ShowGame() {
    if (onHide_) onHide_(true);
}

namespace {
ServiceSlot<ISocialService, LocalSocialService>& Slot() {
    static ServiceSlot<ISocialService, LocalSocialService> s;
    return s;
}
}  // namespace

ISocialService& SocialService::Instance() { return Slot().Get(); }
LocalSocialService& SocialService::Local() { return Slot().GetLocal(); }
void SocialService::Set(ISocialService* service) { Slot().Set(service); }
void SocialService::ResetForTests() { Slot().Reset(); }

namespace {
// Every reset world starts with the local stand-in as it was at launch.
const engine::ResetHook kReset("social service", [] { SocialService::ResetForTests(); });
}  // namespace

}  // namespace services
