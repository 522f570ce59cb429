/*
 * Connects the external-offers package to the game. Init checks that Firebase and Adjust are
 * ready, creates the services, starts the package and subscribes to its events. The handlers then
 * pass rewards to the claim service, popup and widget events to the placement coordinator, and
 * report to analytics. The sdk pointer, isInitializing, isInitialized and readinessSkipped decide
 * whether a start or a retry may run. The game's entry points may be called before a start: they
 * then do nothing or return false.
 */
#include "Scripts/ExternalOffers/ExternalOffersManager.h"

#include <algorithm>
#include <exception>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AdjustCtrl/AdjustCtrl.h"
#include "Scripts/AppWindow.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/MapManager.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Locale.h"
#include "engine/Parse.h"
#include "engine/Saturating.h"
#include "engine/Time.h"
#include "engine/Url.h"

using namespace Zantu::ExternalOffers;

namespace {

// Text made only of whitespace counts as missing.
bool IsBlank(const std::string& s) { return engine::Parse::Trim(s).empty(); }

// Without a living Firebase manager the report is dropped, which also keeps shutdown from touching
// a destroyed singleton.
void LogError(const std::string& key) {
    if (FirebaseManager::isInstanceAlive()) FirebaseManager::Instance().LogExternalOffersError(key);
}

}  // namespace

void ExternalOffersManager::OnSingletonAwake() {}

void ExternalOffersManager::Acknowledger::ConfirmRewardGranted(const OfferRewardGrant* grant) {
    // The pointer is looked up at the time of the call, so a confirmation arriving after the
    // package was let go is ignored.
    if (owner.sdk) owner.sdk->ConfirmRewardGranted(grant);
}

// ---- Start ----------------------------------------------------------------------------------------

bool ExternalOffersManager::ReadinessHolds() {
    // Asks whether authentication has finished, not whether it succeeded. A failed sign-in thus
    // still lets the retry run, and Init then reports it as an error.
    if (!FirebaseManager::isInstanceAlive()) return false;
    auto& fb = FirebaseManager::Instance();
    return fb.IsInitialized() && fb.IsSyncWithAdjust() && fb.IsAuthFinished();
}

void ExternalOffersManager::SkipInitialization(const std::string& reason, bool trackAsError) {
    isInitializing = false;
    // Only a "not ready yet" skip leaves the door open for a retry. A real error is reported and
    // clears the flag.
    readinessSkipped = !trackAsError;
    if (trackAsError) LogError(reason);
}

void ExternalOffersManager::RetryInitWhenReady() {
    // Arms the retry only if an earlier Init was skipped for readiness and nothing has started
    // since. Update does the waiting.
    if (readinessSkipped && !sdk && !isInitializing && !isInitialized) retryWhenReady = true;
}

void ExternalOffersManager::Update() {
    if (!retryWhenReady || !ReadinessHolds()) return;
    // Disarmed before Init, so the following frames do not call it again.
    retryWhenReady = false;
    Init();
    readinessSkipped = false;  // at most one retry
}

void ExternalOffersManager::Init() {
    // A package that was obtained but is not managed also blocks another start, because sdk stays
    // set. After an exception sdk is null again, so a later Init can try once more.
    if (isInitializing || isInitialized || sdk) return;
    // The first three checks mean "too early" and are skipped quietly. From the sign-in result
    // onwards a failure is final for this attempt and is reported.
    if (!FirebaseManager::isInstanceAlive() || !FirebaseManager::Instance().IsInitialized())
        return SkipInitialization("firebase_not_initialized", false);
    auto& fb = FirebaseManager::Instance();
    if (!fb.IsSyncWithAdjust()) return SkipInitialization("adjust_not_synced", false);
    if (!fb.IsAuthFinished()) return SkipInitialization("firebase_auth_not_finished", false);
    readinessSkipped = false;
    if (!fb.IsAuthReady()) return SkipInitialization("firebase_auth_failed", true);
    const std::string appToken = AdjustCtrl::AppToken();
    if (IsBlank(appToken)) return SkipInitialization("app_token_missing", true);
    const std::string adid = AdjustCtrl::AdjustId();
    if (IsBlank(adid)) return SkipInitialization("adjust_id_missing", true);
    if (IsBlank(ExternalOffersAppId)) return SkipInitialization("app_id_missing", true);

    // Must come before the next lines, which use the claim service and later the coordinator
    // without a null test.
    EnsureServices();
    rewardClaimService->SyncUserRewardedPropertyFromLocalState();
    ExternalOffersInitParams initParams = BuildInitParams(appToken, adid);
    fetchTimeLogged = false;
    isInitializing = true;
    try {
        // Start point for the fetch time that the first fetched list of events reports.
        fetchStartRealtime = engine::Time::realtimeSinceStartup();
        placementCoordinator->LoadConfigSnapshot();
        sdk = ZantuExternalOffers::Initialize(&initParams);
        Subscribe();
        // A missing popup root is reported, but the start goes on.
        if (popupsRoot) sdk->SetPopupsRoot(popupsRoot);
        else TrackLocalError("popup_asset_missing", "External Offers popup root is not bound.");
        // The package may outlive this manager: its resolver holds the granter only weakly and
        // finds no icon once the manager (and its granter) is gone.
        std::weak_ptr<const ExternalOffersRewardGranter> granter = rewardGranter;
        sdk->SetRewardIconResolver([granter](const std::string& type) {
            auto alive = granter.lock();
            return alive ? alive->ResolveRewardIcon(type) : std::string();
        });
        // An unmanaged package keeps its subscriptions, but isInitialized stays false, so
        // level-start popups are refused.
        if (!sdk->IsManaged()) {
            isInitializing = false;
            TrackLocalError("initialization_failed",
                            "External Offers Remote Config could not be loaded; manual mode is not supported by QVR.");
        }
    } catch (const std::exception& e) {
        isInitializing = false;
        // Unsubscribing needs the pointer, so it comes before the reset. If Initialize itself
        // threw, sdk is still null and Unsubscribe returns at once.
        Unsubscribe();
        sdk = nullptr;
        TrackLocalError("initialization_failed", e.what());
        engine::Debug::LogError(std::string("[ExternalOffersManager] ") + e.what());
    }
}

ExternalOffersInitParams ExternalOffersManager::BuildInitParams(const std::string& appToken, const std::string& adid) {
    ExternalOffersInitParams p;
    p.AppToken = appToken;
    p.Adid = std::string(engine::Parse::Trim(adid));
    p.AppId = ExternalOffersAppId;
    // The country is optional: if the region cannot be read, it is left empty and the start
    // continues.
    try {
        p.InstallCountry = engine::Locale::DeviceRegion();
    } catch (const std::exception&) {
        p.InstallCountry.clear();
    }
    // The package leaves a field out when it is empty.
    if (!IsBlank(AdjustCtrl::AttributionNetwork())) p.NetworkName = AdjustCtrl::AttributionNetwork();
    if (!IsBlank(AdjustCtrl::AttributionCampaign())) p.Campaign = AdjustCtrl::AttributionCampaign();
    if (!IsBlank(AdjustCtrl::AdvertisingId())) p.AdvertisingId = AdjustCtrl::AdvertisingId();
    // MinValue means no first opening is recorded, and the install date then stays unset.
    // Otherwise it is sent in UTC: a local 10:00 at UTC+2 becomes 08:00.
    const engine::DateTime firstOpen = DataManager::Instance().FirstOpenTime();
    if (firstOpen != engine::DateTime::MinValue()) {
        // A reading without a zone is local time.
        const engine::DateTime local = firstOpen.Kind() == engine::DateTimeKind::Utc
                                           ? firstOpen
                                           : engine::DateTime::SpecifyKind(firstOpen, engine::DateTimeKind::Local);
        p.InstallDate = local.ToUniversalTime();
    }
    // Finds the manager through its singleton at the time of the tap instead of capturing this, so
    // a link opened after the manager is gone does nothing.
    p.UrlOpener = [](const std::string& url) {
        if (ExternalOffersManager::isInstanceAlive()) ExternalOffersManager::Instance().OpenExternalOfferUrl(url);
    };
    return p;
}

// Creates each service once, so a repeated Init keeps the existing ones and their state. The
// granter comes first because the claim service receives a raw pointer to it; it must live as long
// as that service. The callbacks read sdk when they are called, which is why the services can be
// built before the package has started.
void ExternalOffersManager::EnsureServices() {
    if (!rewardGranter)
        rewardGranter = std::make_shared<ExternalOffersRewardGranter>(ExternalOffersRewardGranter::Icons{
            fallbackRewardIcon, coinRewardIcon, hintRewardIcon, undoRewardIcon, tubeRewardIcon, skipTicketRewardIcon});
    if (!rewardClaimService)
        rewardClaimService = std::make_unique<ExternalOffersRewardClaimService>(
            rewardGranter.get(), &claimPanelLink, &rewardPanelLink,
            [this]() -> IExternalOfferRewardAcknowledger* { return sdk ? &acknowledger : nullptr; },
            [this](const std::string& k, const std::string& m) { TrackSdkError(k, m); },
            [this](const std::string& k, const std::string& m) { TrackLocalError(k, m); });
    if (!placementCoordinator)
        placementCoordinator = std::make_unique<ExternalOffersPlacementCoordinator>(
            [this] { return sdk; }, [this](const std::string& k, const std::string& m) { TrackLocalError(k, m); },
            playWidgetsRoot);
}

// Every handler is registered under this manager as its key, and Unsubscribe removes by the same
// key. An event added here needs its counterpart there, or its handler would keep a pointer to a
// destroyed manager.
void ExternalOffersManager::Subscribe() {
    if (!sdk) return;
    sdk->Initialized.Add(this, [this] { OnInitialized(); });
    sdk->ActiveEventsFetched.Add(this, [this](const std::vector<ActiveEventData>& e) { OnActiveEventsFetched(e); });
    sdk->OfferRewardsReceived.Add(this, [this](const std::vector<OfferRewardGrant>& g) { OnOfferRewardsReceived(g); });
    sdk->ErrorOccurred.Add(this, [this](const std::string& k, const std::string& m) { OnOffersError(k, m); });
    sdk->OfferPopupOpened.Add(this, [this](const std::string& s, const std::string& e) { OnOfferPopupOpened(s, e); });
    sdk->OfferPopupClosed.Add(this, [this](const std::string& s, const std::string& e) { OnOfferPopupClosed(s, e); });
    sdk->OfferPopupCtaClicked.Add(this, [this](const std::string& s, const std::string& e) { OnOfferPopupCtaClicked(s, e); });
    sdk->OfferWidgetClicked.Add(this, [this](const std::string& s, const std::string& e) { OnOfferWidgetClicked(s, e); });
}

void ExternalOffersManager::Unsubscribe() {
    if (!sdk) return;
    sdk->Initialized.Remove(this);
    sdk->ActiveEventsFetched.Remove(this);
    sdk->OfferRewardsReceived.Remove(this);
    sdk->ErrorOccurred.Remove(this);
    sdk->OfferPopupOpened.Remove(this);
    sdk->OfferPopupClosed.Remove(this);
    sdk->OfferPopupCtaClicked.Remove(this);
    sdk->OfferWidgetClicked.Remove(this);
}

void ExternalOffersManager::OnDestroy() {
    // The services are disposed while sdk is still set, because their callbacks read it.
    if (rewardClaimService) rewardClaimService->Dispose();
    if (placementCoordinator) placementCoordinator->Dispose();
    // The package instance may already be gone at shutdown: only a live one is unsubscribed.
    if (sdk && ZantuExternalOffers::Instance() == sdk) Unsubscribe();
    sdk = nullptr;
}

// ---- Entry points ---------------------------------------------------------------------------------

bool ExternalOffersManager::TryAutoPopupOnLevelStart() {
    DataManager& data = DataManager::Instance();
    int level = 0;
    // Classic mode uses its level as it stands. Adventure mode stores the last finished level, so
    // 12 finished means level 13 is starting; the addition stops at the top of int instead of
    // wrapping.
    if (data.GameMode == MapManager::GameMode::CLASSIC) level = data.ClassicLevel();
    else if (data.GameMode == MapManager::GameMode::ADVENTURE) level = engine::SaturatingAdd(data.AdventureLevelFinished(), 1);
    else {
        // Other modes have no offers, so a play widget left from an earlier level is cleared, even
        // if the package never started.
        if (placementCoordinator) placementCoordinator->ClearPlayWidget();
        return false;
    }
    if (!isInitialized || !sdk || !sdk->IsManaged() || !placementCoordinator) return false;
    return placementCoordinator->TryShowOnLevelStart(level);
}

void ExternalOffersManager::OnLevelWon() {
    const auto mode = DataManager::Instance().GameMode;
    // Wins in modes other than classic and adventure are not passed on, matching the modes that
    // can show offers at level start.
    if (mode != MapManager::GameMode::CLASSIC && mode != MapManager::GameMode::ADVENTURE) return;
    if (placementCoordinator) placementCoordinator->HandleLevelWon();
}

bool ExternalOffersManager::TrySpawnHomeWidgetsForActiveEvents() {
    // False also when Init has not yet created the coordinator.
    return placementCoordinator ? placementCoordinator->SetHomeWidgetsRoot(homeWidgetsRoot) : false;
}

void ExternalOffersManager::ClearHomeWidgets() {
    if (placementCoordinator) placementCoordinator->ClearHomeWidgetsRoot(homeWidgetsRoot);
}

void ExternalOffersManager::ClearPlayWidget() {
    if (placementCoordinator) placementCoordinator->ClearPlayWidget();
}

// ---- Package events -------------------------------------------------------------------------------

void ExternalOffersManager::OnInitialized() {
    isInitializing = false;
    // The package can finish its start without being managed, and that does not count as
    // initialized here.
    isInitialized = sdk && sdk->IsManaged();
    if (!isInitialized || !placementCoordinator) return;
    // Widgets are placed at once only if the home panel is on screen. Otherwise they wait for a
    // call to TrySpawnHomeWidgetsForActiveEvents.
    HomeManager* home = HomeManager::Instance();
    if (home && home->homePanel && home->homePanel->activeInHierarchy())
        placementCoordinator->SetHomeWidgetsRoot(homeWidgetsRoot);
}

void ExternalOffersManager::OnActiveEventsFetched(const std::vector<ActiveEventData>& events) {
    // The coordinator gets every fetched list, while the fetch time is logged for the first one
    // after an Init. A start at 12.0 s and a list at 13.5 s log 1.5 s.
    if (placementCoordinator) placementCoordinator->HandleActiveEventsFetched(events);
    if (fetchTimeLogged) return;
    fetchTimeLogged = true;
    const float seconds = std::max(0.f, engine::Time::realtimeSinceStartup() - fetchStartRealtime);
    if (FirebaseManager::isInstanceAlive()) FirebaseManager::Instance().LogExternalOffersFetchTime(seconds);
}

void ExternalOffersManager::OnOfferRewardsReceived(const std::vector<OfferRewardGrant>& grants) {
    if (rewardClaimService) rewardClaimService->HandleRewardsReceived(&grants);
}

void ExternalOffersManager::OnOffersError(const std::string& key, const std::string& message) {
    // Only this key ends the starting state; other errors are logged and leave the flags alone.
    if (key == "initialization_failed") isInitializing = false;
    LogError(key);
    engine::Debug::LogWarning("[ExternalOffersManager] SDK error [" + key + "]: " + message);
}

void ExternalOffersManager::OnOfferPopupOpened(const std::string& source, const std::string& eventId) {
    // The coordinator hears of the popup before the window is marked open and the view is logged.
    if (placementCoordinator) placementCoordinator->HandlePopupOpened(source, eventId);
    offerPopupWindow.Open();
    if (FirebaseManager::isInstanceAlive()) FirebaseManager::Instance().LogExternalOfferPopupShown(source, eventId);
}

void ExternalOffersManager::OnOfferPopupClosed(const std::string& source, const std::string& eventId) {
    if (placementCoordinator) placementCoordinator->HandlePopupClosed(source, eventId);
    // Balances the Open in OnOfferPopupOpened, so the two handlers must stay paired.
    offerPopupWindow.Close();
}

void ExternalOffersManager::OnOfferPopupCtaClicked(const std::string& source, const std::string& eventId) {
    offerPopupWindow.Report(AppWindow::PopupAction::OpenOffer);
    if (FirebaseManager::isInstanceAlive()) FirebaseManager::Instance().LogExternalOfferLinkTapped(source, eventId);
    // The game resumes after the link: that resume offers no app-open advertisement.
    AdMgr::Instance().MaskAd(Model_Ad::AdType::APP_OPEN);
}

void ExternalOffersManager::OnOfferWidgetClicked(const std::string& source, const std::string& eventId) {
    if (placementCoordinator) placementCoordinator->HandleWidgetClicked(source, eventId);
    if (FirebaseManager::isInstanceAlive()) FirebaseManager::Instance().LogExternalOfferWidgetClicked(source, eventId);
}

// ---- Links and errors -----------------------------------------------------------------------------

void ExternalOffersManager::OpenExternalOfferUrl(const std::string& url) {
    // An empty link and a refused one share one error key and differ in the message.
    if (IsBlank(url)) return TrackSdkError("cta_link_missing", "External Offer CTA URL is empty.");
    // Only absolute http(s) links are opened; the refused link is not written to the log.
    if (!engine::Url::IsSafeExternalLink(url))
        return TrackSdkError("cta_link_missing", "External Offer CTA URL is not an http or https link.");
    engine::Application::OpenURL(url);
}

// Reports under the key to analytics and writes key and message to the warning log, without
// involving the package.
void ExternalOffersManager::TrackLocalError(const std::string& key, const std::string& message) {
    LogError(key);
    engine::Debug::LogWarning("[ExternalOffersManager] Local error [" + key + "]: " + message);
}

void ExternalOffersManager::TrackSdkError(const std::string& key, const std::string& message) {
    // With a package present the error goes to it and nothing is logged here. Without one it falls
    // back to the local report, so it is not lost.
    if (sdk) sdk->TrackError(key, message);
    else TrackLocalError(key, message);
}
