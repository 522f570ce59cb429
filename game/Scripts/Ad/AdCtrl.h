#pragma once
// AdCtrl: one advertisement unit's controller: its identity, its load and retry bookkeeping and
// the expected revenue of its loaded advertisement.  What happens to the unit becomes an
// AdTypes::AdEventInfo handed to the event dispatcher (EventDispatcher);
// the dispatch comes before the handler's own state change, so a reader of a LOAD FAIL event still
// sees IsLoadFailed as it was.  Subclasses issue the mediation service's calls for their format.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Scripts/Ad/AdTypes.h"
#include "engine/Timer.h"

class AdCtrl {
public:
    static constexpr const char* NONE = "none";
    static constexpr const char* ERROR = "error";

    virtual ~AdCtrl() = default;

    // Where every unit's events go: AdPlatformCommonCtrl::OnAdsStateChanged, linked by the
    // advertisement manager when it wakes (before that, an event has no one to tell).
    static inline void (*EventDispatcher)(const AdTypes::AdEventInfo& adEventInfo) = nullptr;

    // The placement of the current or last show.
    std::string trigger = NONE;
    // The ad network of the last reported advertisement.
    std::string network = NONE;
    bool IsInited = false;       // the service callbacks are subscribed
    bool IsLoadFailed = false;   // the last load failed; the unit waits for its retry
    bool IsReplaced = false;     // an interstitial shown in place of a rewarded advertisement
    int RetryTimes = 0;          // reloads since the last successful load
    engine::Timer RetryWait;     // the wait before the next reload, counted by the manager
    double Revenue = 0;          // expected revenue of the loaded advertisement
    std::string ErrorMessage;    // message of the last load failure
    std::function<void()> OnAdFinished;

    const std::shared_ptr<AdTypes::AdBaseInfo>& AdBaseInfo() const { return adBaseInfo; }
    AdTypes::AdType AdType() const { return adBaseInfo ? adBaseInfo->Type : AdTypes::AdType::NONE; }

    virtual void InitAdType() {}
    // Keeps its own copy of a unit with a slot id and a platform; anything else changes nothing.
    virtual void InitBaseInfo(const AdTypes::AdBaseInfo& info);
    virtual void ClearBaseInfo() { adBaseInfo.reset(); }
    virtual void Request() { IsReplaced = false; }
    virtual bool CanShow() const { return false; }
    virtual void Show(const std::string& placement) { trigger = placement; }
    virtual void Hide() {}
    virtual void Remove() { IsLoadFailed = false; }

    virtual void HandleOnAdLoaded();
    virtual void HandleOnAdFailedToLoad();
    virtual void HandleOnAdShow();
    virtual void HandleOnAdFailedToShow();
    virtual void HandleOnAdClicked();
    virtual void HandleOnAdOpened();
    virtual void HandleOnAdClosed();
    virtual void HandleOnAdGetPaid(const AdTypes::AdValue& adValue);
    void HandleOnUserEarnedReward();

    bool IsAdBaseInfoValid() const { return adBaseInfo && !adBaseInfo->SlotId.empty(); }
    bool IsAdUnitIDMatch(const std::string& adUnitId) const { return IsAdBaseInfoValid() && adUnitId == adBaseInfo->SlotId; }
    const std::string& SlotId() const;

protected:
    void Raise(AdTypes::AdEvent adEvent, AdTypes::AdResult adResult, const std::string& placement,
               const std::string& net, std::optional<AdTypes::AdValue> value = std::nullopt);

    std::shared_ptr<AdTypes::AdBaseInfo> adBaseInfo;
};
