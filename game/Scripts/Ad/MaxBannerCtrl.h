#pragma once
// MaxBannerCtrl: a banner unit.  Its first request creates the banner view at the bottom centre
// (transparent background, adaptive, auto-refresh off); later requests load the view again.  A
// loaded banner that is not on screen can show; on screen it refreshes by itself until hidden.
#include <memory>

#include "Scripts/Ad/MaxBaseCtrl.h"

class MaxBannerCtrl : public MaxBaseCtrl {
public:
    static constexpr float REFRESH_INTERVAL = 6.0f;
    static constexpr float REFRESH_TIMEOUT = 15.0f;
    static constexpr float BANNER_BACKGROUND_COLOR[4] = {1, 1, 1, 0};

    static std::shared_ptr<AdCtrl> Create() { return std::make_shared<MaxBannerCtrl>(); }

    services::AdFormat Format() const override { return services::AdFormat::Banner; }
    void InitAdType() override;
    void Request() override;
    bool CanShow() const override { return IsAdBaseInfoValid() && !isDisplay && isLoadReady; }
    void Show(const std::string& placement) override;
    void Hide() override;
    void Remove() override;
    void SetBannerAutoRefreshState(bool isAutoRefresh);
    void Pause();
    void Resume();

    bool IsLoadReady() const { return isLoadReady; }
    void SetIsLoadReady(bool v) { isLoadReady = v; }
    bool IsDisplay() const { return isDisplay; }
    void SetIsDisplay(bool v) { isDisplay = v; }
    bool IsPause() const { return isPause; }
    void SetIsPause(bool v) { isPause = v; }
    float DisplayTime() const { return displayTime; }
    void SetDisplayTime(float v) { displayTime = v; }
    float DisplayTimeCache() const { return displayTimeCache; }
    void SetDisplayTimeCache(float v) { displayTimeCache = v; }
    bool IsRequested() const { return isRequested; }

    using MaxBaseCtrl::HandleOnAdFailedToLoad;
    using MaxBaseCtrl::HandleOnAdLoaded;
    void HandleOnAdLoaded(const std::string& adUnitId, const services::AdInfo& adInfo) override;
    void HandleOnAdFailedToLoad(const std::string& adUnitId, const services::AdErrorInfo& errorInfo) override;

private:
    bool isRequested = false;
    bool isLoadReady = false;
    bool isDisplay = false;
    bool isPause = false;
    float displayTime = 0;
    float displayTimeCache = 0;
};
