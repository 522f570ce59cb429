#pragma once
// MaxRewardedCtrl: a rewarded unit: loads, shows and reloads after each show or display failure; its
// first-load delay and reload settings come from its position among the rewarded units.
#include <memory>

#include "Scripts/Ad/MaxBaseCtrl.h"

class MaxRewardedCtrl : public MaxBaseCtrl {
public:
    static std::shared_ptr<AdCtrl> Create() { return std::make_shared<MaxRewardedCtrl>(); }

    services::AdFormat Format() const override { return services::AdFormat::Rewarded; }
    void InitAdType() override;
    void Request() override { RequestFullScreen(isRequested); }
    bool CanShow() const override { return CanShowFullScreen(); }
    void Show(const std::string& placement) override { ShowFullScreen(placement); }
    bool IsRequested() const { return isRequested; }
    // Seconds until the first load (counted down by the manager), the fixed reload delay (-1: back-off)
    // and the reload limit (-1: none).
    float PreloadDelay() const { return preloadDelay; }
    void SetPreloadDelay(float v) { preloadDelay = v; }
    float ReloadDelayConstant() const { return reloadDelayConstant; }
    void SetReloadDelayConstant(float v) { reloadDelayConstant = v; }
    int ReloadCountLimit() const { return reloadCountLimit; }
    void SetReloadCountLimit(int v) { reloadCountLimit = v; }

    using MaxBaseCtrl::HandleOnAdClosed;
    using MaxBaseCtrl::HandleOnAdFailedToShow;
    void HandleOnAdFailedToShow(const std::string& adUnitId, const services::AdErrorInfo& errorInfo,
                                const services::AdInfo& adInfo) override {
        HandleFullScreenFailedToShow(adUnitId, errorInfo, adInfo);
    }
    void HandleOnAdClosed(const std::string& adUnitId, const services::AdInfo& adInfo) override {
        HandleFullScreenClosed(adUnitId, adInfo, true);
    }

private:
    bool isRequested = false;
    float preloadDelay = 0;
    float reloadDelayConstant = -1;
    int reloadCountLimit = -1;
};
