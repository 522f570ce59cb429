/*
 * Runs a queue of reward claims in which the head owns the popup and isRewardClaimFlowRunning
 * keeps the others waiting. Received grants are sorted by id first: those already paid or without
 * an id go straight to acknowledgement, the rest are validated and queued. TryShowNextRewardClaim
 * shows the head, its button pays, saves and acknowledges, and closing the reward panel leads back
 * to TryShowNextRewardClaim. The queue, the key set and the flag have to change together, because
 * a key left behind blocks its id and a flag left set stops the queue.
 */
#include "Scripts/ExternalOffers/ExternalOffersRewardClaimService.h"

#include <algorithm>
#include <exception>

#include "Scripts/AppWindow.h"
#include "Scripts/DataManager.h"
#include "Scripts/ExternalOffers/ExternalOffersRewardTypes.h"
#include "Scripts/FirebaseManager.h"
#include "engine/Debug.h"
#include "engine/Parse.h"
#include "services/ObscuredPrefs.h"

namespace {

// Folds ASCII letters only, so the key order does not depend on the locale and other bytes compare
// as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Orders the queued ids ignoring ASCII case: "Gift-A1" and "gift-a1" are neither less than the
// other, so the set treats them as one key.
bool ExternalOffersRewardClaimService::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

ExternalOffersRewardClaimService::ExternalOffersRewardClaimService(const ExternalOffersRewardGranter* rewardGranter,
                                                                   IExternalOfferRewardClaimPanel* rewardClaimPanel,
                                                                   IExternalOfferRewardPanel* rewardPanel, SdkGetter getSdk,
                                                                   ErrorReporter trackSdkError,
                                                                   ErrorReporter trackLocalError)
    : rewardGranter(rewardGranter),
      rewardClaimPanel(rewardClaimPanel),
      rewardPanel(rewardPanel),
      getSdk(std::move(getSdk)),
      trackSdkError(std::move(trackSdkError)),
      trackLocalError(std::move(trackLocalError)),
      self(std::make_shared<ExternalOffersRewardClaimService*>(this)) {
    // These checks read the members through this-> because the parameters share their names, and
    // the getSdk parameter has already been moved from by now.
    if (!this->rewardGranter) throw std::invalid_argument("rewardGranter");
    if (!this->getSdk) throw std::invalid_argument("getSdk");
}

// Dispose still calls Hide on the claim panel here. The self member is destroyed afterwards, which
// expires the weak pointers held by the panel callbacks.
ExternalOffersRewardClaimService::~ExternalOffersRewardClaimService() { Dispose(); }

void ExternalOffersRewardClaimService::Report(const ErrorReporter& reporter, const std::string& key,
                                              const std::string& message) const {
    if (reporter) reporter(key, message);
}

bool ExternalOffersRewardClaimService::IsRewardIdLocallyGranted(const std::string& rewardId) {
    const auto list = DataManager::Instance().ExternalOfferGrantedRewardIdList();
    return ExternalOffersRewardTypes::ContainsRewardId(&list, rewardId);
}

void ExternalOffersRewardClaimService::HandleRewardsReceived(const std::vector<Grant>* grants) {
    if (!grants || grants->empty() || isDisposed) return;
    for (const Grant& grant : *grants) {
        // Checked again for each grant because the reporters and the acknowledgement run outside
        // code that may dispose the service in mid-loop.
        if (isDisposed) return;
        const std::string rewardId = ExternalOffersRewardTypes::NormalizeRewardId(grant.RewardId());
        // Without an id the grant could be neither matched against the saved list nor remembered,
        // so it is acknowledged without paying.
        if (rewardId.empty()) {
            Report(trackLocalError, "reward_id_missing", "External Offer reward id is missing.");
            ConfirmRewardGranted(&grant);
            continue;
        }
        if (IsRewardIdLocallyGranted(rewardId)) {
            ConfirmSavedRewardGranted(grant);
            continue;
        }
        EnqueueRewardClaim(grant, rewardId);
    }
}

// Validation comes before the key is inserted, so a rejected grant leaves no key behind. A second
// grant whose id is still queued is dropped without a report or an acknowledgement.
void ExternalOffersRewardClaimService::EnqueueRewardClaim(const Grant& grant, const std::string& rewardId) {
    std::string validationError;
    if (!rewardGranter->TryValidateRewardItems(&grant.Items(), validationError)) {
        TrackRewardConfigMissing(grant, validationError);
        ConfirmRewardGranted(&grant);
        return;
    }
    if (!pendingRewardClaimKeys.insert(rewardId).second) return;  // already queued
    pendingRewardClaims.push_back({grant, rewardId, nextSerial++});
    TryShowNextRewardClaim();
}

void ExternalOffersRewardClaimService::RemoveKey(const std::string& rewardId) { pendingRewardClaimKeys.erase(rewardId); }

// Loops until a popup is on screen or the queue is empty. Heads that fail validation or cannot be
// shown are removed on the way, so one bad claim does not block those behind it.
void ExternalOffersRewardClaimService::TryShowNextRewardClaim() {
    if (isDisposed || isRewardClaimFlowRunning) return;
    while (!pendingRewardClaims.empty()) {
        // A copy, because pop_front below destroys the queue's element while its id and grant are
        // still needed.
        const PendingRewardClaim head = pendingRewardClaims.front();
        std::string validationError;
        if (!rewardGranter->TryValidateRewardItems(&head.Grant.Items(), validationError)) {
            pendingRewardClaims.pop_front();
            RemoveKey(head.RewardId);
            TrackRewardConfigMissing(head.Grant, validationError);
            ConfirmRewardGranted(&head.Grant);
            continue;
        }
        // Set before Show, so that a call arriving from inside the panel returns at the top
        // instead of opening a second popup.
        isRewardClaimFlowRunning = true;
        std::weak_ptr<ExternalOffersRewardClaimService*> weak = self;
        const uint64_t serial = head.Serial;
        // The callback carries the serial rather than a reference into the queue. If the popup was
        // shown for serial 4 and that claim has been taken, a second tap finds serial 5 or an
        // empty queue and does nothing.
        auto onClaim = [weak, serial] {
            auto alive = weak.lock();
            if (!alive) return;
            ExternalOffersRewardClaimService& service = **alive;
            if (service.pendingRewardClaims.empty() || service.pendingRewardClaims.front().Serial != serial) return;
            const PendingRewardClaim claim = service.pendingRewardClaims.front();
            service.OnRewardClaimButtonClicked(claim);
        };
        if (rewardClaimPanel && rewardClaimPanel->Show(head.Grant.Items(), std::move(onClaim))) {
            rewardPopupWindow.Open();
            if (FirebaseManager::isInstanceAlive())
                FirebaseManager::Instance().LogExternalOfferRewardPopupShown(head.Grant.Source(), head.Grant.EventId());
            return;
        }
        // The key goes together with the claim; if it stayed, a later delivery of this id would be
        // taken for a queued one and dropped.
        pendingRewardClaims.pop_front();
        RemoveKey(head.RewardId);
        isRewardClaimFlowRunning = false;
        Report(trackLocalError, "reward_claim_popup_missing",
               "External Offer reward claim panel binding is missing or invalid; reward left unacknowledged.");
    }
}

void ExternalOffersRewardClaimService::OnRewardClaimButtonClicked(const PendingRewardClaim& pendingRewardClaim) {
    // Repeats the serial check because this method is public and can be called without going
    // through the popup's callback.
    if (isDisposed || pendingRewardClaims.empty() || pendingRewardClaims.front().Serial != pendingRewardClaim.Serial)
        return;
    const PendingRewardClaim claim = pendingRewardClaims.front();  // the argument may be the head itself
    if (rewardClaimPanel) rewardClaimPanel->Hide();
    rewardPopupWindow.Report(AppWindow::PopupAction::Claimed);
    rewardPopupWindow.Close();
    // Removed before paying, so a repeated call for this serial fails the check above and cannot
    // pay twice. The running flag stays set, so grants that arrive meanwhile only join the queue.
    pendingRewardClaims.pop_front();
    RemoveKey(claim.RewardId);

    std::vector<ExternalOfferRewardGrantData> grantedRewards;
    std::string validationError;
    if (rewardGranter->GrantRewardItems(&claim.Grant.Items(), grantedRewards, validationError)) {
        // The balances above are only in memory until this flush: both reach the disk together.
        if (MarkRewardIdLocallyGranted(claim.RewardId)) ConfirmRewardGranted(&claim.Grant);
        else ReportNotSaved();
        // Sent whether or not the save succeeded, since the items are already in the balances at
        // this point.
        TrackRewardGrantedAnalytics(claim.Grant.Source(), claim.Grant.EventId(), grantedRewards);
        std::weak_ptr<ExternalOffersRewardClaimService*> weak = self;
        // When the panel shows, the flow stays marked as running and the next claim waits for
        // onClosed. When it does not, control falls through to the end of the method and the queue
        // moves on at once.
        if (ShowRewardPopup(grantedRewards, [weak] {
                if (auto alive = weak.lock()) (*alive)->FinishRewardClaimFlow();
            }))
            return;
    } else {
        TrackRewardConfigMissing(claim.Grant, validationError);
        ConfirmRewardGranted(&claim.Grant);
    }
    // The acknowledgement and the reporters above may have disposed the service.
    if (isDisposed) return;
    isRewardClaimFlowRunning = false;
    TryShowNextRewardClaim();
}

// Called when the reward panel closes. The flag is cleared first because TryShowNextRewardClaim
// returns at once while it is set.
void ExternalOffersRewardClaimService::FinishRewardClaimFlow() {
    if (isDisposed) return;
    isRewardClaimFlowRunning = false;
    TryShowNextRewardClaim();
}

namespace {
// Every value of the obscured store (balances, granted ids) on disk; false while any is in memory only.
bool SaveGrantsToDisk() {
    services::ObscuredPrefs::Save();
    return services::ObscuredPrefs::Flush();
}
}  // namespace

// Saves even when the id was already in the list, so the result tells whether the store is on
// disk, not whether the id was new.
bool ExternalOffersRewardClaimService::MarkRewardIdLocallyGranted(const std::string& rewardId) {
    DataManager& data = DataManager::Instance();
    auto list = data.ExternalOfferGrantedRewardIdList();
    if (ExternalOffersRewardTypes::TryAddRewardId(&list, rewardId)) data.SetExternalOfferGrantedRewardIdList(list);
    return SaveGrantsToDisk();  // the balances go to disk before the acknowledgement as well
}

void ExternalOffersRewardClaimService::ReportNotSaved() const {
    Report(trackLocalError, "reward_claim_not_saved",
           "External Offer reward could not be saved; reward left unacknowledged until it is on disk.");
}

void ExternalOffersRewardClaimService::ConfirmSavedRewardGranted(const Grant& grant) {
    if (SaveGrantsToDisk()) ConfirmRewardGranted(&grant);
    else ReportNotSaved();
}

// Goes to the reporter the caller passes in, here the SDK one, unlike the local failures. A blank
// validationError is replaced, giving for example "...reward_id='r1': no items were granted".
void ExternalOffersRewardClaimService::TrackRewardConfigMissing(const Grant& grant, const std::string& validationError) {
    Report(trackSdkError, "reward_config_missing",
           "Invalid QVR reward grant for " + grant.Source() + "." + grant.EventId() + ", reward_id='" + grant.RewardId() +
               "': " + (engine::Parse::Trim(validationError).empty() ? std::string("no items were granted") : validationError));
}

// The SDK is fetched anew for each call, so one that becomes available later is picked up.
// Standard exceptions are reported and swallowed, which lets the claim flow carry on to the next
// reward.
void ExternalOffersRewardClaimService::ConfirmRewardGranted(const Grant* grant) {
    IExternalOfferRewardAcknowledger* sdk = getSdk ? getSdk() : nullptr;
    if (!sdk || !grant) {
        Report(trackLocalError, "reward_claim_failed", "Reward ACK skipped because the SDK or grant is unavailable.");
        return;
    }
    try {
        sdk->ConfirmRewardGranted(grant);
    } catch (const std::exception& e) {
        Report(trackLocalError, "reward_claim_failed", e.what());
    }
}

void ExternalOffersRewardClaimService::SetUserRewardedProperty(bool rewarded) {
    try {
        FirebaseManager::SetAnalyticsUserProperty(UserRewardedPropertyName, rewarded ? "true" : "false");
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("[ExternalOffersManager] Failed to set External Offers rewarded user property: ") +
                                  e.what());
    }
}

// The user property and the event have separate try blocks, so a failure in one does not suppress
// the other, and neither interrupts the claim flow.
void ExternalOffersRewardClaimService::TrackRewardGrantedAnalytics(
    const std::string& source, const std::string& eventId, const std::vector<ExternalOfferRewardGrantData>& grantedRewards) {
    SetUserRewardedProperty(true);
    try {
        if (FirebaseManager::isInstanceAlive())
            FirebaseManager::Instance().LogExternalOfferRewardGranted(source, eventId, &grantedRewards);
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("[ExternalOffersManager] Failed to log External Offers reward granted event: ") +
                                  e.what());
    }
}

// Derives the property from the saved ids: one id that is still non-empty after normalising gives
// "true", while an empty list or only blank ids writes "false".
void ExternalOffersRewardClaimService::SyncUserRewardedPropertyFromLocalState() {
    const auto list = DataManager::Instance().ExternalOfferGrantedRewardIdList();
    const bool any = std::any_of(list.begin(), list.end(), [](const std::string& id) {
        return !ExternalOffersRewardTypes::NormalizeRewardId(id).empty();
    });
    SetUserRewardedProperty(any);
}

// Returns true only if the panel accepted the rewards and so took over onClosed. On false the
// caller must continue the queue itself.
bool ExternalOffersRewardClaimService::ShowRewardPopup(const std::vector<ExternalOfferRewardGrantData>& grantedRewards,
                                                       std::function<void()> onClosed) {
    if (grantedRewards.empty()) return false;
    if (rewardPanel && rewardPanel->Show(grantedRewards, std::move(onClosed))) return true;
    Report(trackLocalError, "reward_popup_missing", "External Offer reward animation panel binding is missing or invalid.");
    return false;
}

void ExternalOffersRewardClaimService::Dispose() {
    if (isDisposed) return;
    isRewardClaimFlowRunning = false;
    // Set before Hide, so anything the panel calls back finds the service disposed. Claims still
    // queued are dropped without being paid or acknowledged.
    isDisposed = true;
    pendingRewardClaims.clear();
    pendingRewardClaimKeys.clear();
    if (rewardClaimPanel) rewardClaimPanel->Hide();
}
