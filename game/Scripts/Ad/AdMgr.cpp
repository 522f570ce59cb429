#include "Scripts/Ad/AdMgr.h"

#include <algorithm>

#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "engine/Time.h"

namespace {
void Run(const AdMgr::Action& action) {
    if (action) action();
}
}  // namespace

void AdMgr::Start() {
    isForcedAdCancel = !DataManager::Instance().NoForcedAdsPurchaseType().empty();
    Model_Ad::Instance().AdCtrlDictInit();
}

void AdMgr::Update() {
    if (adNotReadyRemindShowTime > 0) adNotReadyRemindShowTime = std::max(0.f, adNotReadyRemindShowTime - engine::Time::deltaTime());
}

void AdMgr::ShowAd(Model_Ad::AdType adType, const std::string& /*placement*/, const Action& /*onSuccess*/,
                   const Action& /*onFailed*/, const Action& onComplete) {
    Model_Ad& model = Model_Ad::Instance();
    if (model.GetAdTypeMaskState(adType)) {
        model.SetAdTypeMaskState(adType, false);
        Run(onComplete);
        return;
    }
    // No cooldown is configured and no unit is loaded yet: nothing can be shown.
    if (adType == Model_Ad::AdType::REWARDED) PopupAdsNotReady();
    Run(onComplete);
}

void AdMgr::MaskAd(Model_Ad::AdType adType) { Model_Ad::Instance().SetAdTypeMaskState(adType, true); }

bool AdMgr::IsAdMasked(Model_Ad::AdType adType) const { return Model_Ad::Instance().GetAdTypeMaskState(adType); }

bool AdMgr::IsAdLoaded(Model_Ad::AdType /*adType*/) const { return false; }

void AdMgr::PopupAdsNotReady() {
    AudioManager::Instance().PlayAudioReminder();
    adNotReadyRemindShowTime = AD_NOT_READY_SHOW_TIME;
}

void AdMgr::SetBannerPause(bool state, Model_Ad::BannerPauseTrigger trigger) {
    auto& triggers = Model_Ad::Instance().BannerPauseTriggers();
    auto it = std::find(triggers.begin(), triggers.end(), trigger);
    if (state && it == triggers.end()) triggers.push_back(trigger);
    if (!state && it != triggers.end()) triggers.erase(it);
}

void AdMgr::InitInterstitialCooldownConfig(const RemoteConfigData& /*remoteConfigData*/) {
    cooldownConfigInitialized = true;
}

void AdMgr::StartInterstitialCooldown() {}
