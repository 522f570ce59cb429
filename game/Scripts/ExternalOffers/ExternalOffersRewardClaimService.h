#pragma once
// ExternalOffersRewardClaimService: turns the reward groups the offers package pays into claims the
// player sees one at a time, in arrival order.  A claim shows the claim popup; its button grants
// the items, remembers the reward id on this device, acknowledges the reward to the backend, sends
// analytics and plays the reward panel.
//
//   ExternalOffersRewardClaimService claims(&granter, claimPanel, rewardPanel,
//                                           [this] { return &sdkAcknowledger; }, trackSdkError, trackLocalError);
//   offers->OfferRewardsReceived.Add(this, [&](auto& grants) { claims.HandleRewardsReceived(&grants); });
//
// A reward id already granted here is only acknowledged again; a grant that can never be paid is
// acknowledged without paying; a grant whose popup could not show is left unacknowledged, so a
// later fetch delivers it again.  The balances and the granted id reach the disk in one flush
// before the acknowledgement leaves, so a crash in between pays at most once; when that flush
// fails (a full disk), nothing is acknowledged ("reward_claim_not_saved"): the backend delivers
// the reward again, and the granted-id list (once on disk) keeps it from being paid twice.  A
// reward already granted here is acknowledged again only once the store is on disk, too.
//
// The claim popup's window ("external offer reward popup") is reported through the popup kit:
// opened when a claim shows, claimed and closed at its button; a dispose hides the popup and
// reports nothing.
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/ExternalOffers/ExternalOfferRewardGrantData.h"
#include "Scripts/ExternalOffers/ExternalOffersRewardGranter.h"
#include "Scripts/PopupView.h"
#include "Zantu/ExternalOffers/Scripts/OfferRewardGrant.h"

// The claim popup as the claim flow uses it.
class IExternalOfferRewardClaimPanel {
public:
    virtual ~IExternalOfferRewardClaimPanel() = default;
    virtual bool Show(const std::vector<Zantu::ExternalOffers::OfferRewardEntry>& rewardItems,
                      std::function<void()> onClaim) = 0;
    virtual void Hide() = 0;
};

// The reward animation panel as the claim flow uses it.
class IExternalOfferRewardPanel {
public:
    virtual ~IExternalOfferRewardPanel() = default;
    virtual bool Show(const std::vector<ExternalOfferRewardGrantData>& grantedRewards, std::function<void()> onClosed) = 0;
};

// What the claim flow needs of the offers package: the acknowledgement of one grant ("RewardClaimed").
class IExternalOfferRewardAcknowledger {
public:
    virtual ~IExternalOfferRewardAcknowledger() = default;
    virtual void ConfirmRewardGranted(const Zantu::ExternalOffers::OfferRewardGrant* grant) = 0;
};

class ExternalOffersRewardClaimService {
public:
    static constexpr const char* UserRewardedPropertyName = "external_offer_rewarded";

    using Grant = Zantu::ExternalOffers::OfferRewardGrant;
    using ErrorReporter = std::function<void(const std::string& key, const std::string& message)>;
    using SdkGetter = std::function<IExternalOfferRewardAcknowledger*()>;

    struct PendingRewardClaim {
        Zantu::ExternalOffers::OfferRewardGrant Grant;
        std::string RewardId;  // normalised
        uint64_t Serial = 0;   // tells two claims of the same id apart
    };

    // Throws std::invalid_argument naming "rewardGranter" or "getSdk" when one is missing.  The
    // panels may be null; they must outlive the service or be unbound first.
    ExternalOffersRewardClaimService(const ExternalOffersRewardGranter* rewardGranter,
                                     IExternalOfferRewardClaimPanel* rewardClaimPanel,
                                     IExternalOfferRewardPanel* rewardPanel, SdkGetter getSdk,
                                     ErrorReporter trackSdkError, ErrorReporter trackLocalError);
    ~ExternalOffersRewardClaimService();
    ExternalOffersRewardClaimService(const ExternalOffersRewardClaimService&) = delete;
    ExternalOffersRewardClaimService& operator=(const ExternalOffersRewardClaimService&) = delete;

    void HandleRewardsReceived(const std::vector<Grant>* grants);
    void SyncUserRewardedPropertyFromLocalState();
    void ConfirmRewardGranted(const Grant* grant);
    void Dispose();

    // The claim popup's button (only the claim at the head of the queue is claimed).
    void OnRewardClaimButtonClicked(const PendingRewardClaim& pendingRewardClaim);

    bool IsRewardClaimFlowRunning() const { return isRewardClaimFlowRunning; }
    size_t PendingClaimCount() const { return pendingRewardClaims.size(); }
    const PendingRewardClaim* HeadClaim() const { return pendingRewardClaims.empty() ? nullptr : &pendingRewardClaims.front(); }

    // The saved granted-id list; the write flushes the store.
    static bool IsRewardIdLocallyGranted(const std::string& rewardId);

private:
    struct CaseInsensitiveLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void EnqueueRewardClaim(const Grant& grant, const std::string& rewardId);
    void TryShowNextRewardClaim();
    void FinishRewardClaimFlow();
    // Adds the id to the saved list and saves the store; true once all of it is on disk.
    bool MarkRewardIdLocallyGranted(const std::string& rewardId);
    // Acknowledges a grant already paid here once the store holding it is on disk; otherwise
    // reports it and leaves it unacknowledged.
    void ConfirmSavedRewardGranted(const Grant& grant);
    void ReportNotSaved() const;
    void TrackRewardConfigMissing(const Grant& grant, const std::string& validationError);
    void TrackRewardGrantedAnalytics(const std::string& source, const std::string& eventId,
                                     const std::vector<ExternalOfferRewardGrantData>& grantedRewards);
    bool ShowRewardPopup(const std::vector<ExternalOfferRewardGrantData>& grantedRewards, std::function<void()> onClosed);
    void SetUserRewardedProperty(bool rewarded);
    void RemoveKey(const std::string& rewardId);
    void Report(const ErrorReporter& reporter, const std::string& key, const std::string& message) const;

    const ExternalOffersRewardGranter* rewardGranter;
    IExternalOfferRewardClaimPanel* rewardClaimPanel;
    IExternalOfferRewardPanel* rewardPanel;
    SdkGetter getSdk;
    ErrorReporter trackSdkError;
    ErrorReporter trackLocalError;
    std::deque<PendingRewardClaim> pendingRewardClaims;
    std::set<std::string, CaseInsensitiveLess> pendingRewardClaimKeys;
    bool isRewardClaimFlowRunning = false;
    bool isDisposed = false;
    uint64_t nextSerial = 1;
    WindowReport rewardPopupWindow{AppWindow::Name::ExternalOfferRewardPopup};
    // Callbacks handed to the panels hold this weakly, so a late tap after destruction does nothing.
    std::shared_ptr<ExternalOffersRewardClaimService*> self;
};
