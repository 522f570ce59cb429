#pragma once
// AdMgr: the advertisement manager, what the game calls to show advertisements.
//
// Life cycle: at creation the interstitial cooldown clock starts timing; on the first frame the
// units are built from the remote-configuration record and the mediation service is started; when
// it reports itself initialised every unit is subscribed and queued for its first load (rewarded
// units after their position's delay, app-open units once loading has finished and the app-open
// day has come).  Every frame, in order: failed loads are retried (back-off 2, 4 ... 64 s, or the
// rewarded unit's fixed delay and limit), rewarded first loads are released, app-open first loads
// are released or dropped, one load request is sent, one queued show callback runs, the
// not-ready hint counts down (steps on scaled time) and the cooldown clock advances (unscaled).
//
// Showing: ShowAd applies the one-shot mask, the interstitial cooldown and readiness, then shows
// a unit; a rewarded request shows the best-paying rewarded unit, or an interstitial that pays
// strictly more.  The outcome arrives through the request's actions, one per frame, never inside
// the service's notification:
//   rewarded:      reward -> onSuccess, onComplete;  closed or display failure -> onFailed, onComplete
//   interstitial:  closed -> onSuccess, onComplete;  display failure -> onFailed, onComplete
// Each shown unit keeps its own callback table, so a second show never takes the first
// advertisement's events, and a reward pays the request that showed it.
//
//   AdMgr::Instance().ShowAd(Model_Ad::AdType::REWARDED, "DailyBonus", payOut, unlockButtons, {});
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Scripts/Ad/InterstitialCooldownManager.h"
#include "Scripts/Ad/InterstitialCooldownSchedule.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/IAPTypes.h"
#include "Scripts/Singleton.h"
#include "engine/Event.h"
#include "engine/Timer.h"

class RemoteConfigData;
class AdCtrl;
class MaxBannerCtrl;

class AdMgr : public Singleton<AdMgr> {
public:
    using Action = std::function<void()>;

    static constexpr float AD_NOT_READY_SHOW_TIME = 2.0f;
    // The fallback purchase popups by remote name.
    static const std::map<std::string, IAPTypes::CustomProductType> IAP_FALLBACK_POPUP_DICT;

    AdMgr();

    // ---- Loading ----------------------------------------------------------------------------------
    void InitAdPlatform();
    void RequestAds(Model_Ad::AdPlatform adPlatform);
    void ReloadAdCtrls();
    void RefreshIsForcedAdCancelState();
    bool IsForcedAdCancel() const { return isForcedAdCancel; }
    // True once the mediation service has reported itself initialised.
    bool IsAdPlatformReady() const { return adPlatformReady; }

    // Plays the reminder sound and raises AdNotReadyRemindShow for 2 s of game time.
    void PopupAdsNotReady();
    bool AdNotReadyRemindShow() const { return adNotReadyRemind.Running(); }

    // ---- Showing -----------------------------------------------------------------------------------
    void ShowAd(Model_Ad::AdType adType, const std::string& placement, const Action& onSuccess,
                const Action& onFailed, const Action& onComplete);
    // The next ShowAd of that format shows nothing, clears the mask and runs only onComplete.
    void MaskAd(Model_Ad::AdType adType);
    bool IsAdMasked(Model_Ad::AdType adType) const;
    // True when a unit of that format can show now (the round-robin position moves to it).
    bool IsAdLoaded(Model_Ad::AdType adType);

    // Adds or removes a reason to hide the banner.
    void SetBannerPause(bool state, Model_Ad::BannerPauseTrigger trigger);
    void SetBannerPauseState(bool isPause);
    static bool TryGetDisplayBanner(const Model_Ad::AdCtrlGroup& adCtrlGroup, std::shared_ptr<MaxBannerCtrl>& bannerCtrl);
    static bool TryGetPauseBanner(const Model_Ad::AdCtrlGroup& adCtrlGroup, std::shared_ptr<MaxBannerCtrl>& bannerCtrl);
    void SwitchBannerAd();
    void PauseAdsBeforeInterstitialOrRewardedAd(Model_Ad::AdType adType);
    void ResumePausedAds(const Model_Ad::AdEventInfo& adEventInfo);

    // Steps of the event dispatch (AdPlatformCommonCtrl::OnAdsStateChanged).
    void CheckAndInvokeFinishTask(const Model_Ad::AdEventInfo& adEventInfo);
    void CheckAndShowBannerAd(const Model_Ad::AdEventInfo& adEventInfo);
    void CheckAndMaskAppOpenAd(const Model_Ad::AdEventInfo& adEventInfo);
    void OnInterstitialShowFailed();
    void PopupFallbackIAP();
    // Opens the fallback purchase popup; empty asks the store screen
    // (IAPStoreManager::TryAutoPopupFallbackIapPanel).  A tool or test may put its own opener here.
    static inline std::function<bool(IAPTypes::CustomProductType, float)> fallbackPopupOpener;

    // ---- Interstitial cooldown ----------------------------------------------------------------------
    // The first call parses the schedule; later calls do nothing.
    void InitInterstitialCooldownConfig(const RemoteConfigData& remoteConfigData);
    // Parses the schedule again from a record fetched after loading; it is used from the next cycle.
    void ReloadInterstitialCooldownConfig(const RemoteConfigData& remoteConfigData);
    void StartInterstitialCooldown();
    bool IsInterstitialCooldownConfigInitialized() const { return interstitialCooldownSchedule.has_value(); }
    void ConfigureInterstitialCooldownCycle(InterstitialCooldownPhase phase, bool resetElapsedTime);
    void HandleInterstitialCooldownAdEvent(const Model_Ad::AdEventInfo& adEventInfo);
    static bool AffectsInterstitialCooldownTiming(Model_Ad::AdType adType);
    bool IsInterstitialCooldownEligible() const { return interstitialCooldownManager.HasCooldownElapsed(); }
    InterstitialCooldownManager& CooldownClock() { return interstitialCooldownManager; }
    const std::optional<InterstitialCooldownSchedule>& CooldownSchedule() const { return interstitialCooldownSchedule; }

    void OnApplicationPause(bool paused) override;

protected:
    void OnSingletonAwake() override;
    void Start() override;
    void Update() override;

private:
    void InstallInterstitialTable(const std::string& slotId, const Action& onSuccess, const Action& onFailed,
                                  const Action& onComplete);
    void InstallRewardedTable(const std::string& slotId, const Action& onSuccess, const Action& onFailed,
                              const Action& onComplete);
    void ShowReadyBanner(Model_Ad::AdCtrlGroup& group);
    void ReleaseRewardedFirstLoads(float dt);
    void ReleaseAppOpenFirstLoads();

    engine::Timer adNotReadyRemind;  // on game time
    bool isForcedAdCancel = false;
    bool adPlatformReady = false;
    // The no-ads state, heard while this manager lives.
    engine::Connection noAdsChanged;
    InterstitialCooldownManager interstitialCooldownManager;
    std::optional<InterstitialCooldownSchedule> interstitialCooldownSchedule;
};
