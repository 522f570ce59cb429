/*
 * Turns the service's notifications into one unit's events and holds the load and show steps of
 * the full-screen formats. A notification passes through OnMain to a handler that takes a unit id,
 * drops other units' ids, copies the report into the controller's fields and then calls the
 * overload without an id, which so finds the new values in place. For full-screen units a close or
 * a display failure leads straight to the next request.
 */
#include "Scripts/Ad/MaxBaseCtrl.h"

#include "Scripts/DataManager.h"
#include "Scripts/TimerManager.h"
#include "engine/MainThreadQueue.h"

MaxBaseCtrl::~MaxBaseCtrl() {
    // The service was given a raw pointer to this controller, so it is withdrawn before the object
    // goes.
    if (subscribed) Service().Unsubscribe(this);
}

void MaxBaseCtrl::OnMain(std::function<void(MaxBaseCtrl&)> handle) {
    // The lambda holds only a raw pointer and a weak token. alive_ is destroyed with the
    // controller, after which lock() returns null and the pointer is not used; capturing a strong
    // token would defeat the check.
    engine::MainThreadQueue::RunOrPost([self = this, alive = std::weak_ptr<bool>(alive_), handle = std::move(handle)] {
        if (alive.lock()) handle(*self);
    });
}

void MaxBaseCtrl::SubscribeFormat() {
    if (subscribed) return;
    Service().Subscribe(Format(), this);
    subscribed = true;
}

void MaxBaseCtrl::HandleOnAdLoaded(const std::string& adUnitId, const services::AdInfo& adInfo) {
    if (!IsAdUnitIDMatch(adUnitId)) return;
    trigger = adInfo.placement;
    network = adInfo.networkName;
    Revenue = adInfo.revenue;
    ErrorMessage.clear();
    HandleOnAdLoaded();
}

void MaxBaseCtrl::HandleOnAdFailedToLoad(const std::string& adUnitId, const services::AdErrorInfo& errorInfo) {
    if (!IsAdUnitIDMatch(adUnitId)) return;
    // trigger and network keep their last values, since no AdInfo comes with a load error.
    Revenue = 0;
    ErrorMessage = errorInfo.message;
    HandleOnAdFailedToLoad();
}

void MaxBaseCtrl::HandleOnAdShow(const std::string& adUnitId, const services::AdInfo& adInfo) {
    if (!IsAdUnitIDMatch(adUnitId)) return;
    trigger = adInfo.placement;
    network = adInfo.networkName;
    HandleOnAdShow();
}

void MaxBaseCtrl::HandleOnAdFailedToShow(const std::string& adUnitId, const services::AdErrorInfo& /*errorInfo*/,
                                         const services::AdInfo& adInfo) {
    if (!IsAdUnitIDMatch(adUnitId)) return;
    trigger = adInfo.placement;
    network = adInfo.networkName;
    HandleOnAdFailedToShow();
}

void MaxBaseCtrl::HandleOnAdClicked(const std::string& adUnitId, const services::AdInfo& adInfo) {
    if (!IsAdUnitIDMatch(adUnitId)) return;
    trigger = adInfo.placement;
    network = adInfo.networkName;
    HandleOnAdClicked();
}

void MaxBaseCtrl::HandleOnAdGetPaid(const std::string& adUnitId, const services::AdInfo& adInfo) {
    if (!IsAdUnitIDMatch(adUnitId)) return;
    trigger = adInfo.placement;
    network = adInfo.networkName;
    HandleOnAdGetPaid(AdTypes::AdValue{adInfo.revenue, adInfo.revenuePrecision, "USD"});
}

void MaxBaseCtrl::HandleOnAdClosed(const std::string& adUnitId, const services::AdInfo& adInfo) {
    if (!IsAdUnitIDMatch(adUnitId)) return;
    trigger = adInfo.placement;
    network = adInfo.networkName;
    HandleOnAdClosed();
}

void MaxBaseCtrl::HandleOnUserEarnedReward(const std::string& adUnitId, const services::AdReward& /*reward*/,
                                           const services::AdInfo& adInfo) {
    if (!IsAdUnitIDMatch(adUnitId)) return;
    trigger = adInfo.placement;
    network = adInfo.networkName;
    HandleOnUserEarnedReward();
}

void MaxBaseCtrl::RequestFullScreen(bool& isRequested) {
    // Cleared even when the base info is invalid and nothing loads; isRequested, the caller's own
    // flag, is set only once a load was asked for.
    IsReplaced = false;
    if (!IsAdBaseInfoValid()) return;
    Service().Load(Format(), SlotId());
    isRequested = true;
}

bool MaxBaseCtrl::CanShowFullScreen() const { return IsAdBaseInfoValid() && Service().IsReady(Format(), SlotId()); }

void MaxBaseCtrl::ShowFullScreen(const std::string& placement) {
    // Recorded even when no advertisement is ready and nothing shows.
    trigger = placement;
    if (CanShowFullScreen()) Service().Show(Format(), SlotId(), placement, "");
}

void MaxBaseCtrl::HandleFullScreenFailedToShow(const std::string& adUnitId, const services::AdErrorInfo& errorInfo,
                                               const services::AdInfo& adInfo) {
    // The check inside the base handler only ends that handler; without this one, Request below
    // would also run for another unit's failure.
    if (!IsAdUnitIDMatch(adUnitId)) return;
    // The qualified name bypasses virtual dispatch: a plain call would reach the MaxFullScreenCtrl
    // override, which calls this method again, without end.
    MaxBaseCtrl::HandleOnAdFailedToShow(adUnitId, errorInfo, adInfo);
    Request();  // a broken advertisement is replaced at once
}

void MaxBaseCtrl::HandleFullScreenClosed(const std::string& adUnitId, const services::AdInfo& adInfo,
                                         bool stampDisplayTime) {
    if (!IsAdUnitIDMatch(adUnitId)) return;
    // Qualified for the same reason as in HandleFullScreenFailedToShow. The closed event comes
    // before the time stamp, so code it runs directly still reads the previous one.
    MaxBaseCtrl::HandleOnAdClosed(adUnitId, adInfo);
    Request();  // a spent advertisement is replaced at once
    if (stampDisplayTime) DataManager::Instance().SetInterstitialAdDisplayTime(TimerManager::Instance().CurrentTime());
}
