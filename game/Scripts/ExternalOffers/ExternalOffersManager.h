#pragma once
// ExternalOffersManager: the game's side of the external offers (partner events with popups and
// widgets whose rewards the game grants).  Starts the offers package once, when loading completes
// and the backend, attribution and sign-in are ready, and turns its events into placements
// (ExternalOffersPlacementCoordinator), reward claims (ExternalOffersRewardClaimService) and
// analytics.
//
//   ExternalOffersManager::Instance().Init();                     // loading bar complete
//   ExternalOffersManager::Instance().TryAutoPopupOnLevelStart(); // each level start
//   ExternalOffersManager::Instance().TrySpawnHomeWidgetsForActiveEvents();  // home opened
//
// The package's popups are one window, "external offer popup", reported through the popup kit as
// the package tells of their opening and closing.
//
// A readiness skip (backend, attribution or sign-in not ready yet) reports nothing; when the
// loading gate gave up waiting, the start runs once more the first time all three are ready
// (RetryInitWhenReady).  A failed prerequisite (sign-in failed, no app token, no attribution id)
// sends one "external_offers_error" and the package stays off for the run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/ExternalOffers/ExternalOfferRewardClaimPanelCtrl.h"
#include "Scripts/ExternalOffers/ExternalOfferRewardPanelCtrl.h"
#include "Scripts/ExternalOffers/ExternalOffersPlacementCoordinator.h"
#include "Scripts/ExternalOffers/ExternalOffersRewardClaimService.h"
#include "Scripts/ExternalOffers/ExternalOffersRewardGranter.h"
#include "Scripts/PopupView.h"
#include "Scripts/Singleton.h"
#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"

class ExternalOffersManager : public Singleton<ExternalOffersManager> {
public:
    static constexpr const char* ExternalOffersAppId = "glintora_puzzle_android";
    using Sdk = Zantu::ExternalOffers::ZantuExternalOffers;
    using Root = Zantu::ExternalOffers::Flow::OfferViewRef;

    // Scene references (set by the play-scene builder).
    Root popupsRoot;
    Root playWidgetsRoot;
    Root homeWidgetsRoot;
    std::string fallbackRewardIcon, coinRewardIcon, hintRewardIcon, undoRewardIcon, tubeRewardIcon, skipTicketRewardIcon;
    // The claim popup and the reward panel; one destroyed since reads as unbound (the claim is
    // reported and left for the next fetch).
    engine::Ref<ExternalOfferRewardClaimPanelCtrl> rewardClaimPanel;
    engine::Ref<ExternalOfferRewardPanelCtrl> rewardPanel;

    void Init();
    bool TryAutoPopupOnLevelStart();
    void OnLevelWon();
    bool TrySpawnHomeWidgetsForActiveEvents();
    void ClearHomeWidgets();
    void ClearPlayWidget();
    // The loading gate opened on its time bound: after a readiness skip, Init runs once more the
    // first time the backend, attribution and sign-in are all ready (never after a failed
    // prerequisite).
    void RetryInitWhenReady();

    static Zantu::ExternalOffers::ExternalOffersInitParams BuildInitParams(const std::string& appToken,
                                                                           const std::string& adid);
    void OpenExternalOfferUrl(const std::string& url);
    void TrackLocalError(const std::string& key, const std::string& message);
    void TrackSdkError(const std::string& key, const std::string& message);

    // The package's events (subscribed by Init).
    void OnInitialized();
    void OnActiveEventsFetched(const std::vector<Zantu::ExternalOffers::ActiveEventData>& events);
    void OnOfferRewardsReceived(const std::vector<Zantu::ExternalOffers::OfferRewardGrant>& grants);
    void OnOffersError(const std::string& key, const std::string& message);
    void OnOfferPopupOpened(const std::string& source, const std::string& eventId);
    void OnOfferPopupClosed(const std::string& source, const std::string& eventId);
    void OnOfferPopupCtaClicked(const std::string& source, const std::string& eventId);
    void OnOfferWidgetClicked(const std::string& source, const std::string& eventId);

    bool IsInitializing() const { return isInitializing; }
    bool IsInitialized() const { return isInitialized; }
    Sdk* GetSdk() const { return sdk; }
    ExternalOffersRewardClaimService* ClaimService() const { return rewardClaimService.get(); }
    ExternalOffersPlacementCoordinator* Coordinator() const { return placementCoordinator.get(); }

protected:
    void OnSingletonAwake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The package as the claim service acknowledges through it.
    class Acknowledger final : public IExternalOfferRewardAcknowledger {
    public:
        explicit Acknowledger(ExternalOffersManager& owner) : owner(owner) {}
        void ConfirmRewardGranted(const Zantu::ExternalOffers::OfferRewardGrant* grant) override;

    private:
        ExternalOffersManager& owner;
    };

    // The panels as the claim service talks to them, through the references above.
    class ClaimPanelLink final : public IExternalOfferRewardClaimPanel {
    public:
        explicit ClaimPanelLink(ExternalOffersManager& owner) : owner(owner) {}
        bool Show(const std::vector<Zantu::ExternalOffers::OfferRewardEntry>& items, std::function<void()> onClaim) override {
            return owner.rewardClaimPanel && owner.rewardClaimPanel->Show(items, std::move(onClaim));
        }
        void Hide() override {
            if (owner.rewardClaimPanel) owner.rewardClaimPanel->Hide();
        }

    private:
        ExternalOffersManager& owner;
    };
    class RewardPanelLink final : public IExternalOfferRewardPanel {
    public:
        explicit RewardPanelLink(ExternalOffersManager& owner) : owner(owner) {}
        bool Show(const std::vector<ExternalOfferRewardGrantData>& granted, std::function<void()> onClosed) override {
            return owner.rewardPanel && owner.rewardPanel->Show(granted, std::move(onClosed));
        }

    private:
        ExternalOffersManager& owner;
    };

    void SkipInitialization(const std::string& reason, bool trackAsError);
    void EnsureServices();
    void Subscribe();
    void Unsubscribe();
    static bool ReadinessHolds();

    Sdk* sdk = nullptr;
    std::shared_ptr<const ExternalOffersRewardGranter> rewardGranter;
    std::unique_ptr<ExternalOffersRewardClaimService> rewardClaimService;
    std::unique_ptr<ExternalOffersPlacementCoordinator> placementCoordinator;
    Acknowledger acknowledger{*this};
    ClaimPanelLink claimPanelLink{*this};
    RewardPanelLink rewardPanelLink{*this};
    bool isInitializing = false;
    bool isInitialized = false;
    bool fetchTimeLogged = false;
    bool readinessSkipped = false;  // the last Init stopped on a readiness flag
    bool retryWhenReady = false;
    float fetchStartRealtime = 0;
    // The offer popups the package shows, reported as they open and close.
    WindowReport offerPopupWindow{AppWindow::Name::ExternalOfferPopup};
};
