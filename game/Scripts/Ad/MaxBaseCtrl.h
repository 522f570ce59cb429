#pragma once
// MaxBaseCtrl: maps the mediation service's notifications onto a unit's events.  Every format-wide
// notification reaches every controller of the format; each keeps only its own unit's (by id).
//
//   loaded        -> trigger, network, Revenue from the report, ErrorMessage "" -> LOAD SUCCESS
//   load failed   -> Revenue 0, ErrorMessage = the error's message              -> LOAD FAIL
//   displayed, display failed, clicked, hidden, reward, revenue paid -> trigger and network from
//                    the report, then the matching event (revenue as {value, precision, "USD"})
//
// A notification may arrive on any thread: it is handled on the main thread (at once when it
// arrives there, else at the next drain of the main-thread queue), and dropped when the
// controller is gone by then.
#include <functional>
#include <memory>

#include "Scripts/Ad/AdCtrl.h"
#include "services/AdMediation.h"

class MaxBaseCtrl : public AdCtrl, public services::IAdListener {
public:
    ~MaxBaseCtrl() override;

    using AdCtrl::HandleOnAdClicked;
    using AdCtrl::HandleOnAdClosed;
    using AdCtrl::HandleOnAdFailedToLoad;
    using AdCtrl::HandleOnAdFailedToShow;
    using AdCtrl::HandleOnAdGetPaid;
    using AdCtrl::HandleOnAdLoaded;
    using AdCtrl::HandleOnAdShow;
    using AdCtrl::HandleOnUserEarnedReward;

    virtual void HandleOnAdLoaded(const std::string& adUnitId, const services::AdInfo& adInfo);
    virtual void HandleOnAdFailedToLoad(const std::string& adUnitId, const services::AdErrorInfo& errorInfo);
    virtual void HandleOnAdShow(const std::string& adUnitId, const services::AdInfo& adInfo);
    virtual void HandleOnAdFailedToShow(const std::string& adUnitId, const services::AdErrorInfo& errorInfo,
                                        const services::AdInfo& adInfo);
    virtual void HandleOnAdClicked(const std::string& adUnitId, const services::AdInfo& adInfo);
    virtual void HandleOnAdGetPaid(const std::string& adUnitId, const services::AdInfo& adInfo);
    virtual void HandleOnAdClosed(const std::string& adUnitId, const services::AdInfo& adInfo);
    void HandleOnUserEarnedReward(const std::string& adUnitId, const services::AdReward& reward,
                                  const services::AdInfo& adInfo);

    // The service's format of this controller.
    virtual services::AdFormat Format() const = 0;

protected:
    static services::IAdMediation& Service() { return services::AdMediation::Get(); }
    // Subscribes this controller to its format's notifications (once).
    void SubscribeFormat();
    // The full-screen formats' shared steps: load, readiness, show with no custom data, and the
    // reload right after a display failure or a close.
    void RequestFullScreen(bool& isRequested);
    bool CanShowFullScreen() const;
    void ShowFullScreen(const std::string& placement);
    void HandleFullScreenFailedToShow(const std::string& adUnitId, const services::AdErrorInfo& errorInfo,
                                      const services::AdInfo& adInfo);
    // stampDisplayTime: the interstitial and rewarded units record when the player last closed one.
    void HandleFullScreenClosed(const std::string& adUnitId, const services::AdInfo& adInfo, bool stampDisplayTime);

private:
    // services::IAdListener: route to the handlers above, on the main thread.
    void OnAdLoaded(const std::string& id, const services::AdInfo& i) override {
        OnMain([=](MaxBaseCtrl& c) { c.HandleOnAdLoaded(id, i); });
    }
    void OnAdLoadFailed(const std::string& id, const services::AdErrorInfo& e) override {
        OnMain([=](MaxBaseCtrl& c) { c.HandleOnAdFailedToLoad(id, e); });
    }
    void OnAdDisplayed(const std::string& id, const services::AdInfo& i) override {
        OnMain([=](MaxBaseCtrl& c) { c.HandleOnAdShow(id, i); });
    }
    void OnAdDisplayFailed(const std::string& id, const services::AdErrorInfo& e, const services::AdInfo& i) override {
        OnMain([=](MaxBaseCtrl& c) { c.HandleOnAdFailedToShow(id, e, i); });
    }
    void OnAdClicked(const std::string& id, const services::AdInfo& i) override {
        OnMain([=](MaxBaseCtrl& c) { c.HandleOnAdClicked(id, i); });
    }
    void OnAdRevenuePaid(const std::string& id, const services::AdInfo& i) override {
        OnMain([=](MaxBaseCtrl& c) { c.HandleOnAdGetPaid(id, i); });
    }
    void OnAdHidden(const std::string& id, const services::AdInfo& i) override {
        OnMain([=](MaxBaseCtrl& c) { c.HandleOnAdClosed(id, i); });
    }
    void OnAdReceivedReward(const std::string& id, const services::AdReward& r, const services::AdInfo& i) override {
        OnMain([=](MaxBaseCtrl& c) { c.HandleOnUserEarnedReward(id, r, i); });
    }
    // Runs `handle` on this controller on the main thread, unless the controller is gone by then.
    void OnMain(std::function<void(MaxBaseCtrl&)> handle);

    bool subscribed = false;
    // Alive while the controller is; a handler posted from another thread checks it first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
