/*
 * Sends a rewarded-advertisement request to the scripted function when one is set and to AdMgr
 * otherwise.
 */
#include "Scripts/RewardedAdPort.h"

#include "Scripts/Ad/AdMgr.h"
#include "engine/Runtime.h"

bool RewardedAdPort::IsLoaded() {
    // The two script members are tested separately, so a script that sets just one of them still
    // reaches the manager for the other.
    if (script.isLoaded) return script.isLoaded();
    return AdMgr::Instance().IsAdLoaded(Model_Ad::AdType::REWARDED);
}

void RewardedAdPort::Show(const std::string& placement, Action onSuccess, Action onFailed) {
    if (script.show) {
        script.show(placement, std::move(onSuccess), std::move(onFailed));
        return;
    }
    AdMgr::Instance().ShowAd(Model_Ad::AdType::REWARDED, placement, onSuccess, onFailed, {});
}

void RewardedAdPort::PopupNotReady() { AdMgr::Instance().PopupAdsNotReady(); }

namespace {
// Back to the advertisement manager.
const engine::ResetHook kReset("rewarded ad port", [] { RewardedAdPort::script = {}; });
}  // namespace
