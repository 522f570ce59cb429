#include "Scripts/Ad/AdCtrl.h"

#include "Scripts/Ad/AdPlatformCommonCtrl.h"

void AdCtrl::InitBaseInfo(const Model_Ad::AdBaseInfo& info) {
    if (info.SlotId.empty() || info.Platform == Model_Ad::AdPlatform::NONE) return;
    adBaseInfo = std::make_shared<Model_Ad::AdBaseInfo>(info);
}

const std::string& AdCtrl::SlotId() const {
    static const std::string none;
    return adBaseInfo ? adBaseInfo->SlotId : none;
}

void AdCtrl::Raise(Model_Ad::AdEvent adEvent, Model_Ad::AdResult adResult, const std::string& placement,
                   const std::string& net, std::optional<Model_Ad::AdValue> value) {
    Model_Ad::AdEventInfo info(adBaseInfo, placement, net, IsReplaced, adEvent, adResult, std::move(value));
    AdPlatformCommonCtrl::OnAdsStateChanged(info);
}

void AdCtrl::HandleOnAdLoaded() {
    Raise(Model_Ad::AdEvent::LOAD, Model_Ad::AdResult::SUCCESS, "", network);
    RetryTimes = 0;
}

void AdCtrl::HandleOnAdFailedToLoad() {
    Raise(Model_Ad::AdEvent::LOAD, Model_Ad::AdResult::FAIL, "", NONE);
    IsLoadFailed = true;
}

void AdCtrl::HandleOnAdShow() { Raise(Model_Ad::AdEvent::SHOW, Model_Ad::AdResult::SUCCESS, trigger, network); }
void AdCtrl::HandleOnAdFailedToShow() { Raise(Model_Ad::AdEvent::SHOW, Model_Ad::AdResult::FAIL, trigger, network); }
void AdCtrl::HandleOnAdClicked() { Raise(Model_Ad::AdEvent::CLICK, Model_Ad::AdResult::SUCCESS, trigger, network); }
void AdCtrl::HandleOnAdOpened() { Raise(Model_Ad::AdEvent::OPEN, Model_Ad::AdResult::SUCCESS, trigger, network); }
void AdCtrl::HandleOnAdClosed() { Raise(Model_Ad::AdEvent::CLOSED, Model_Ad::AdResult::SUCCESS, trigger, network); }
void AdCtrl::HandleOnUserEarnedReward() { Raise(Model_Ad::AdEvent::EARN, Model_Ad::AdResult::SUCCESS, trigger, network); }

void AdCtrl::HandleOnAdGetPaid(const Model_Ad::AdValue& adValue) {
    if (adValue.Value > 0) Raise(Model_Ad::AdEvent::PAID, Model_Ad::AdResult::SUCCESS, trigger, network, adValue);
    else Raise(Model_Ad::AdEvent::PAID, Model_Ad::AdResult::FAIL, trigger, network);
}
