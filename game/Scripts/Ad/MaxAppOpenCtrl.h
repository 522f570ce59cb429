#pragma once
// MaxAppOpenCtrl: an app-open unit: loads, shows and reloads after each show or display failure.
#include <memory>

#include "Scripts/Ad/MaxBaseCtrl.h"

class MaxAppOpenCtrl : public MaxBaseCtrl {
public:
    static std::shared_ptr<AdCtrl> Create() { return std::make_shared<MaxAppOpenCtrl>(); }

    services::AdFormat Format() const override { return services::AdFormat::AppOpen; }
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
        HandleFullScreenClosed(adUnitId, adInfo, false);
    }

private:
    bool isRequested = false;
};
