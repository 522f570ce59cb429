/*
 * Passes one advertisement event synchronously to the cooldown clock, the reporting services and
 * AdMgr's follow-up steps. Events without a unit record, or arriving once AdMgr is gone, are
 * dropped first, so the reporting helper can dereference AdBaseInfo unchecked. That helper takes
 * at most one branch per event, and an event matching none, such as a load or a close, sends
 * nothing from there.
 */
#include "Scripts/Ad/AdPlatformCommonCtrl.h"

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/MistplayManager.h"
#include "engine/Guarded.h"

using AdType = Model_Ad::AdType;
using AdEvent = Model_Ad::AdEvent;
using AdResult = Model_Ad::AdResult;

namespace {
void ReportToAnalytics(const Model_Ad::AdEventInfo& e) {
    const AdType type = e.AdBaseInfo->Type;
    FirebaseManager& fb = FirebaseManager::Instance();
    AdjustManager& adjust = AdjustManager::Instance();
    // Each branch asks for SUCCESS, so a failed show reports nothing here.
    if (e.AdEvent == AdEvent::SHOW && e.AdResult == AdResult::SUCCESS) {
        if (type == AdType::REWARDED) {
            adjust.LogRewardedAdShowEvent();
            fb.LogRewardedAdShown(e.Placement);
        } else if (type == AdType::INTERSTITIAL && e.IsReplaced) {
            // An interstitial standing in for a rewarded advertisement is counted as a rewarded
            // show, plus one replacement event. Testing IsReplaced before the plain interstitial
            // branch keeps it out of the interstitial counts.
            adjust.LogRewardedAdShowEvent();
            fb.LogRewardedAdShown(e.Placement);
            fb.LogInsterstitialReplaceRewardedAdShown(e.Placement);
        } else if (type == AdType::INTERSTITIAL) {
            adjust.LogInterstitialAdShowEvent();
            fb.LogInsterstitialAdShown(e.Placement);
        }
    } else if (e.AdEvent == AdEvent::CLICK && e.AdResult == AdResult::SUCCESS && type == AdType::REWARDED) {
        fb.LogRewardedAdClicked(e.Placement);
    } else if (e.AdEvent == AdEvent::PAID && e.AdResult == AdResult::SUCCESS && e.AdValue) {
        // The branch condition has already checked that the optional holds a value; a paid event
        // without one is not reported.
        const Model_Ad::AdValue& v = *e.AdValue;
        adjust.LogAdRevenue(e.AdBaseInfo->Platform, type, v.Value, v.CurrencyCode, e.Network, e.AdBaseInfo->SlotId,
                            e.Placement);
        fb.LogAdRevenue(e.AdBaseInfo->Platform, type, v.Value, v.CurrencyCode, e.Network, e.AdBaseInfo->SlotId, e.Placement);
    }
}
}  // namespace

void AdPlatformCommonCtrl::OnAdsStateChanged(const Model_Ad::AdEventInfo& adEventInfo) {
    // A report reaching a world without its manager (shutting down) has no one to tell.
    if (!adEventInfo.AdBaseInfo || !AdMgr::isInstanceAlive()) return;
    AdMgr& mgr = AdMgr::Instance();
    engine::Guarded("interstitial cooldown", [&] { mgr.HandleInterstitialCooldownAdEvent(adEventInfo); });
    ReportToAnalytics(adEventInfo);
    MistplayManager::Instance().HandleOnAdEventListened(adEventInfo);
    mgr.CheckAndInvokeFinishTask(adEventInfo);
    mgr.CheckAndShowBannerAd(adEventInfo);
    mgr.CheckAndMaskAppOpenAd(adEventInfo);
}
