#pragma once
// MaxFullScreenCtrl: what the interstitial, rewarded and app-open units share: subscribing to their
// format, loading, readiness, showing, and the reload right after each show or display failure.
// Closing an interstitial or a rewarded one also records when the player last closed one.
#include <string>

#include "Scripts/Ad/MaxBaseCtrl.h"

class MaxFullScreenCtrl : public MaxBaseCtrl {
public:
    services::AdFormat Format() const override { return format; }
    void InitAdType() override;
    void Request() override { RequestFullScreen(isRequested); }
    bool CanShow() const override { return CanShowFullScreen(); }
    void Show(const std::string& placement) override { ShowFullScreen(placement); }
    bool IsRequested() const { return isRequested; }

    using MaxBaseCtrl::HandleOnAdClosed;
    using MaxBaseCtrl::HandleOnAdFailedToShow;
    void HandleOnAdFailedToShow(const std::string& adUnitId, const services::AdErrorInfo& errorInfo,
                                const services::AdInfo& adInfo) override {
        HandleFullScreenFailedToShow(adUnitId, errorInfo, adInfo);
    }
    void HandleOnAdClosed(const std::string& adUnitId, const services::AdInfo& adInfo) override {
        HandleFullScreenClosed(adUnitId, adInfo, stampDisplayTime);
    }

protected:
    MaxFullScreenCtrl(services::AdFormat format, bool stampDisplayTime) : format(format), stampDisplayTime(stampDisplayTime) {}

private:
    services::AdFormat format;
    bool stampDisplayTime;
    bool isRequested = false;
};
