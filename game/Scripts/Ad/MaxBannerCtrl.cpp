/*
 * Drives one banner view through the service and keeps flags for what is loaded and on screen.
 * InitAdType subscribes the unit, Request creates or reloads the view, and a loaded notification
 * sets isLoadReady, which Show depends on. Show starts auto-refresh; Request, Hide, Remove and a
 * failed load stop it.
 */
#include "Scripts/Ad/MaxBannerCtrl.h"

void MaxBannerCtrl::InitAdType() {
    if (!IsAdBaseInfoValid()) return;
    SubscribeFormat();
    IsInited = true;
}

void MaxBannerCtrl::Request() {
    if (IsAdBaseInfoValid()) {
        // Makes CanShow refuse while the new load is pending.
        isLoadReady = false;
        auto& service = Service();
        if (!isRequested) {
            service.CreateBanner(SlotId(), services::IAdMediation::BannerPosition::BottomCenter);
            const float* c = BANNER_BACKGROUND_COLOR;
            service.SetBannerBackgroundColor(SlotId(), c[0], c[1], c[2], c[3]);
            service.SetBannerExtraParameter(SlotId(), "adaptive_banner", "true");
            SetBannerAutoRefreshState(false);
            isRequested = true;
        } else {
            service.LoadBanner(SlotId());
            SetBannerAutoRefreshState(false);
        }
    }
    IsReplaced = false;
}

void MaxBannerCtrl::Show(const std::string& placement) {
    if (!CanShow()) return;
    Service().ShowBanner(SlotId());
    SetBannerAutoRefreshState(true);
    trigger = placement;
    isDisplay = true;
    displayTime = 0;
}

void MaxBannerCtrl::Hide() {
    if (!IsAdBaseInfoValid()) return;
    Service().HideBanner(SlotId());
    SetBannerAutoRefreshState(false);
    isDisplay = false;
}

void MaxBannerCtrl::Remove() {
    if (!IsAdBaseInfoValid()) return;
    Service().HideBanner(SlotId());
    SetBannerAutoRefreshState(false);
    isLoadReady = false;
    isDisplay = false;
    IsLoadFailed = false;
}

void MaxBannerCtrl::SetBannerAutoRefreshState(bool isAutoRefresh) {
    if (!IsAdBaseInfoValid()) return;
    if (isAutoRefresh) Service().StartBannerAutoRefresh(SlotId());
    else Service().StopBannerAutoRefresh(SlotId());
}

void MaxBannerCtrl::Pause() {
    if (isPause) return;
    Hide();
    isPause = true;
    displayTimeCache = displayTime;
}

void MaxBannerCtrl::Resume() {
    if (!isPause) return;
    Show("");
    isPause = false;
    // Show has just set displayTime to 0, so the cached value goes back after it; in the other
    // order the time counted before the pause would be lost.
    displayTime = displayTimeCache;
}

void MaxBannerCtrl::HandleOnAdLoaded(const std::string& adUnitId, const services::AdInfo& adInfo) {
    // Checked here as well as in the base handler, whose check would come too late to keep another
    // unit's notification from changing isLoadReady.
    if (!IsAdUnitIDMatch(adUnitId)) return;
    isLoadReady = true;
    MaxBaseCtrl::HandleOnAdLoaded(adUnitId, adInfo);
}

void MaxBannerCtrl::HandleOnAdFailedToLoad(const std::string& adUnitId, const services::AdErrorInfo& errorInfo) {
    if (!IsAdUnitIDMatch(adUnitId)) return;
    isLoadReady = false;
    SetBannerAutoRefreshState(false);
    MaxBaseCtrl::HandleOnAdFailedToLoad(adUnitId, errorInfo);
}
