#pragma once
// AdMgr: the advertisement manager, what the game calls to show advertisements.
//
// Interim: the ad-mediation service is not connected yet, so no advertisement is ever loaded or
// shown.  What works already: the one-shot masks (a masked show runs only onComplete and clears the
// mask), the not-ready reminder and its 2 s flag, the banner pause triggers, and reading the
// configured units at the first frame.  ShowAd runs onComplete at once with nothing shown (after
// the not-ready reminder for a rewarded request), IsAdLoaded is false, and the interstitial
// cooldown calls record nothing.
#include <functional>
#include <string>

#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/Singleton.h"

class RemoteConfigData;

class AdMgr : public Singleton<AdMgr> {
public:
    using Action = std::function<void()>;

    static constexpr float AD_NOT_READY_SHOW_TIME = 2.0f;

    // Requests a show; any action may be empty.  See the header comment for what runs for now.
    void ShowAd(Model_Ad::AdType adType, const std::string& placement, const Action& onSuccess,
                const Action& onFailed, const Action& onComplete);
    // The next ShowAd of that format shows nothing, clears the mask and runs only onComplete.
    void MaskAd(Model_Ad::AdType adType);
    bool IsAdMasked(Model_Ad::AdType adType) const;
    // True when a ready advertisement of that format is held (never, for now).
    bool IsAdLoaded(Model_Ad::AdType adType) const;

    // Plays the reminder sound and raises AdNotReadyRemindShow for 2 s of game time.
    void PopupAdsNotReady();
    bool AdNotReadyRemindShow() const { return adNotReadyRemindShowTime > 0; }

    // Adds or removes a reason to hide the banner.
    void SetBannerPause(bool state, Model_Ad::BannerPauseTrigger trigger);

    // The interstitial cooldown schedule (not built yet: the first call is remembered, nothing is
    // parsed, and no interstitial is shown while no cooldown is configured).
    void InitInterstitialCooldownConfig(const RemoteConfigData& remoteConfigData);
    void StartInterstitialCooldown();
    bool IsInterstitialCooldownConfigInitialized() const { return cooldownConfigInitialized; }

    bool IsForcedAdCancel() const { return isForcedAdCancel; }

protected:
    void Start() override;
    void Update() override;

private:
    float adNotReadyRemindShowTime = 0;
    bool isForcedAdCancel = false;
    bool cooldownConfigInitialized = false;
};
