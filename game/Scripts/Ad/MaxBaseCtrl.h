#pragma once
// MaxBaseCtrl: maps the mediation service's notifications onto a unit's events.  Every format-wide
// notification reaches every controller of the format; each keeps only its own unit's (by id).
//
//   loaded        -> trigger, network, Revenue from the report, ErrorMessage "" -> LOAD SUCCESS
//   load failed   -> Revenue 0, ErrorMessage = the error's message              -> LOAD FAIL
//   displayed, display failed, clicked, hidden, reward, revenue paid -> trigger and network from
//                    the report, then the matching event (revenue as {value, precision, "USD"})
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
    // services::IAdListener: route to the handlers above.
    void OnAdLoaded(const std::string& id, const services::AdInfo& i) override { HandleOnAdLoaded(id, i); }
    void OnAdLoadFailed(const std::string& id, const services::AdErrorInfo& e) override { HandleOnAdFailedToLoad(id, e); }
    void OnAdDisplayed(const std::string& id, const services::AdInfo& i) override { HandleOnAdShow(id, i); }
    void OnAdDisplayFailed(const std::string& id, const services::AdErrorInfo& e, const services::AdInfo& i) override {
        HandleOnAdFailedToShow(id, e, i);
    }
    void OnAdClicked(const std::string& id, const services::AdInfo& i) override { HandleOnAdClicked(id, i); }
    void OnAdRevenuePaid(const std::string& id, const services::AdInfo& i) override { HandleOnAdGetPaid(id, i); }
    void OnAdHidden(const std::string& id, const services::AdInfo& i) override { HandleOnAdClosed(id, i); }
    void OnAdReceivedReward(const std::string& id, const services::AdReward& r, const services::AdInfo& i) override {
        HandleOnUserEarnedReward(id, r, i);
    }
    bool subscribed = false;
};
