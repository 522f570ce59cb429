/*
 * Turns the callbacks of an ad unit into event records and passes them to the shared dispatcher.
 * Each handler picks the event, result, placement and network, and Raise adds the unit's identity
 * and replacement flag. Show events and later ones carry the trigger stored by Show, so Show has
 * to come first.
 */
#include "Scripts/Ad/AdCtrl.h"

// Rejected info leaves the earlier identity in place. Accepted info goes into a new object, so
// holders of the old shared pointer keep the old data.
void AdCtrl::InitBaseInfo(const AdTypes::AdBaseInfo& info) {
    if (info.SlotId.empty() || info.Platform == AdTypes::AdPlatform::NONE) return;
    adBaseInfo = std::make_shared<AdTypes::AdBaseInfo>(info);
}

const std::string& AdCtrl::SlotId() const {
    static const std::string none;
    return adBaseInfo ? adBaseInfo->SlotId : none;
}

void AdCtrl::Raise(AdTypes::AdEvent adEvent, AdTypes::AdResult adResult, const std::string& placement,
                   const std::string& net, std::optional<AdTypes::AdValue> value) {
    // adBaseInfo may still be null here. Without a dispatcher the event is dropped, not queued.
    AdTypes::AdEventInfo info(adBaseInfo, placement, net, IsReplaced, adEvent, adResult, std::move(value));
    if (EventDispatcher) EventDispatcher(info);
}

void AdCtrl::HandleOnAdLoaded() {
    Raise(AdTypes::AdEvent::LOAD, AdTypes::AdResult::SUCCESS, "", network);
    RetryTimes = 0;
}

void AdCtrl::HandleOnAdFailedToLoad() {
    Raise(AdTypes::AdEvent::LOAD, AdTypes::AdResult::FAIL, "", NONE);
    IsLoadFailed = true;
}

void AdCtrl::HandleOnAdShow() { Raise(AdTypes::AdEvent::SHOW, AdTypes::AdResult::SUCCESS, trigger, network); }
void AdCtrl::HandleOnAdFailedToShow() { Raise(AdTypes::AdEvent::SHOW, AdTypes::AdResult::FAIL, trigger, network); }
void AdCtrl::HandleOnAdClicked() { Raise(AdTypes::AdEvent::CLICK, AdTypes::AdResult::SUCCESS, trigger, network); }
void AdCtrl::HandleOnAdOpened() { Raise(AdTypes::AdEvent::OPEN, AdTypes::AdResult::SUCCESS, trigger, network); }
void AdCtrl::HandleOnAdClosed() { Raise(AdTypes::AdEvent::CLOSED, AdTypes::AdResult::SUCCESS, trigger, network); }
void AdCtrl::HandleOnUserEarnedReward() { Raise(AdTypes::AdEvent::EARN, AdTypes::AdResult::SUCCESS, trigger, network); }

void AdCtrl::HandleOnAdGetPaid(const AdTypes::AdValue& adValue) {
    // A zero or negative value is reported as FAIL without any amount attached.
    if (adValue.Value > 0) Raise(AdTypes::AdEvent::PAID, AdTypes::AdResult::SUCCESS, trigger, network, adValue);
    else Raise(AdTypes::AdEvent::PAID, AdTypes::AdResult::FAIL, trigger, network);
}
