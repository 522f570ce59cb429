#pragma once
// AdjustCtrl: the game's wrapper of the attribution service (static; no instance).
//
// Init starts the service once (app token, production, log level warn).  The tracking calls pass
// events, advertisement revenue and verified purchases on.  SyncAdjustAndFirebase is the routine
// that ties the attribution ids to analytics:
//   1. waits (every frame) until Init has run;
//   2. until the attribution service, the backend and the second analytics service are all ready,
//      asks the service whether it is enabled and waits 0.5 s of scaled time;
//   3. asks once for the attribution id, the attribution (network and campaign, "unknown" when
//      empty or missing), the advertising id and the backend's installation id, setting each as an
//      analytics user property as it arrives;
//   4. waits until all five are answered (an empty answer counts; a failed installation-id request
//      counts as answered with ""), at most 30 s of unscaled time, then goes on with what it has;
//   5. sends "user_adid" straight to both analytics services, marks the backend's
//      IsSyncWithAdjust (which releases the analytics queue), waits a frame and calls onComplete.
// Tokens and receipts are never written to the log.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Routine.h"

class AdjustCtrl {
public:
    static constexpr const char* environment = "production";
    static constexpr const char* logLevel = "warn";
    static constexpr float SYNC_POLL_SECONDS = 0.5f;
    static constexpr float ID_WAIT_LIMIT_SECONDS = 30.f;

    static const std::string& AppToken();
    static const std::string& AdjustId() { return State().adjustId; }
    static const std::string& AttributionNetwork() { return State().attributionNetwork; }
    static const std::string& AttributionCampaign() { return State().attributionCampaign; }
    static const std::string& AdvertisingId() { return State().advertisingId; }
    static const std::string& FirebaseInstanceId() { return State().firebaseInstanceId; }
    static const std::string& Idfv() { return State().iosIdfv; }
    static bool IsInitialized() { return State().isInitialized; }
    static bool IsInitRequested() { return State().isInitRequested; }

    static void Init();
    static engine::Routine SyncAdjustAndFirebase(std::function<void()> onComplete);

    static void TrackEvent(const std::string& token);
    static void TrackEventWithPara(const std::string& token, const std::string& key, const std::string& value);
    static void TrackAdRevenue(const std::string& adSource, double revenue, const std::string& currencyCode,
                               const std::string& network, const std::string& unit, const std::string& placement);
    static void VerifyAndTrackIAPPurchase(const std::string& token, double revenue, const std::string& currencyCode,
                                          const std::string& productId, const std::string& transactionId,
                                          const std::string& purchaseToken,
                                          const std::vector<std::pair<std::string, std::string>>& partnerParameters);

    // A new launch: ids forgotten, nothing requested; late answers of the old launch are dropped.
    static void ResetForTests();

private:
    struct Ids {
        std::string adjustId, attributionNetwork, attributionCampaign, advertisingId, firebaseInstanceId;
        std::string iosIdfv, att;
        bool isInitialized = false;
        bool isInitRequested = false;
        // Which answers arrived (an empty answer counts).
        bool adidAnswered = false, attributionAnswered = false, advertisingIdAnswered = false, fidAnswered = false;
        int generation = 0;
    };
    static Ids& State();
    static void RequestIds();
    static bool AllIdsAnswered();
    static void SendUserAdid();
};
