#pragma once
// ZantuExternalOffers: the single entry point of the external-offers package.
//
//   ExternalOffersInitParams p;  p.Adid = adid;  p.UrlOpener = open;  ...
//   auto* offers = ZantuExternalOffers::Initialize(&p);
//   offers->Initialized.Add(this, [] { ... });            // after the first backend fetch
//   offers->OfferRewardsReceived.Add(this, grant);         // managed mode: paid reward groups
//
// Initialize validates the record (std::invalid_argument "initParams" for none, "Adid must not be
// empty." for an empty id; no instance is made then), creates the one instance on first use and
// starts the initialisation routine, which runs at once up to its first wait: the configuration
// is read ("external_offers_config"; without it the package runs in manual mode), the managed
// flow made, and the backend core built over the transport, so IsManaged and AssetsEnabled hold
// their final values when Initialize returns; the backend request leaves one frame later.
// Outcomes: disabled by the configuration (no request, no Initialized); setup failed or core start
// failed ("initialization_failed", no Initialized); initialised (the fetch's rewards, then its
// events, then Initialized, also when the fetch failed).  A second Initialize runs it all again.
//
// Events are the package's own multicast (OffersEvent).  Every raise is guarded: a subscriber that
// throws is logged ("[ZantuExternalOffers] Event handler threw: ..." or, for ErrorOccurred,
// "... ErrorOccurred handler threw: ...") and the subscribers after it are not called for that
// raise.  Failures reach the host as (key, message) through ErrorOccurred, never as exceptions.
//
// Views: the managed flow opens popups and widgets through one IOfferViewHost, the package's own
// instancing (OfferViewInstancing) unless a test sets another (SetViewHost).  The asset service
// is built from the record's AssetSource or the configuration's asset settings; without one,
// asset downloading is disabled: no popup is ever ready and no widget spawns.  The views report
// back through NotifyPopupOpened / NotifyPopupClosed / NotifyPopupCtaClicked / NotifyWidgetClicked.
//
// The instance lives for the run (Runtime::Shutdown and ResetForTests drop it).  Main thread only,
// except adding and removing subscribers.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Configs/OffersJson.h"
#include "Zantu/ExternalOffers/Scripts/Configs/OffersRemoteConfig.h"
#include "Zantu/ExternalOffers/Scripts/Core/ExternalOffersCore.h"
#include "Zantu/ExternalOffers/Scripts/Core/OffersErrorKeys.h"
#include "Zantu/ExternalOffers/Scripts/Core/OffersEvent.h"
#include "Zantu/ExternalOffers/Scripts/Core/OffersLogText.h"
#include "Zantu/ExternalOffers/Scripts/ExternalOffersInitParams.h"
#include "Zantu/ExternalOffers/Scripts/Flow/ManagedOffersFlow.h"
#include "Zantu/ExternalOffers/Scripts/OfferRewardGrant.h"
#include "Zantu/ExternalOffers/Scripts/OfferViewInstancing.h"

namespace Zantu::ExternalOffers {

using Core::ActiveEventData;
using Core::EligibleReward;

class ZantuExternalOffers : public Flow::IManagedOffersFlowOwner,
                            public std::enable_shared_from_this<ZantuExternalOffers> {
public:
    static constexpr const char* LogPrefix = Core::kOffersLogPrefix;

    // Null before the first Initialize.
    static ZantuExternalOffers* Instance();
    static ZantuExternalOffers* Initialize(const ExternalOffersInitParams* initParams);

    OffersEvent<> Initialized;
    OffersEvent<const std::vector<ActiveEventData>&> ActiveEventsFetched;
    OffersEvent<const std::vector<OfferRewardGrant>&> OfferRewardsReceived;  // managed mode
    OffersEvent<const std::vector<EligibleReward>&> UserRewarded;             // manual mode
    OffersEvent<const std::string&, const std::string&> OfferPopupOpened;     // source, eventId
    OffersEvent<const std::string&, const std::string&> OfferPopupClosed;
    OffersEvent<const std::string&, const std::string&> OfferPopupCtaClicked;
    OffersEvent<const std::string&, const std::string&> OfferWidgetClicked;
    OffersEvent<const std::string&, const std::string&> ErrorOccurred;        // key, message

    bool IsManaged() const { return managedFlow_ != nullptr; }
    bool AssetsEnabled() const { return assetsEnabled_; }

    // Managed mode only (a warning otherwise).
    void SetPopupsRoot(Flow::OfferViewRef root);
    void SetWidgetsRoot(Flow::OfferViewRef root);
    void SetData(const std::string& key, const Configs::JsonValue* value);
    bool TryShowOfferPopup(const Flow::OfferData* data, const std::vector<std::string>* conditions);
    void SetRewardIconResolver(Flow::ManagedOffersFlow::RewardIconResolver resolver);
    // Nothing without a managed flow or for another root; no warning.
    void ClearWidgetsRoot(Flow::OfferViewRef root);

    void ConfirmRewardGranted(const OfferRewardGrant* grant);
    void ClaimReward(const std::string& rewardId) override;
    void ClaimRewards(const std::vector<std::string>* rewardIds);
    engine::Task<> RefreshAsync();
    void OpenEventLink(const std::string& source, const std::string& eventId);
    void TrackError(const std::string& key, const std::string& message) { RaiseError(key, message); }

    // Downloadable views (OfferViewInstancing): the load calls throw std::logic_error without an
    // asset service; the others give null (see there).
    engine::Task<Assets::OfferAssetHandle> LoadOfferPopupAsync(const std::string& source, const std::string& eventId);
    engine::Task<Assets::OfferAssetHandle> LoadOfferWidgetAsync(const std::string& source, const std::string& eventId);
    engine::Task<int64_t> GetPopupDownloadSizeAsync(const std::string& source, const std::string& eventId);
    void ReleaseAsset(const Assets::OfferAssetHandle& handle);
    bool IsOfferPopupReady(const std::string& source, const std::string& eventId);
    engine::Task<OfferViewInstancing::PopupRef> PreloadOfferPopupAsync(const std::string& source,
                                                                       const std::string& eventId,
                                                                       engine::GameObject* parent);
    engine::Task<OfferViewInstancing::PopupRef> OpenOfferPopupAsync(const std::string& source, const std::string& eventId,
                                                                    engine::GameObject* parent,
                                                                    OfferViewInstancing::Rewards rewards);
    engine::Task<OfferViewInstancing::WidgetRef> SpawnOfferWidgetAsync(const std::string& source,
                                                                       const std::string& eventId,
                                                                       engine::GameObject* parent);
    // A destroyed popup (read through its reference) does nothing.
    void NotifyPopupCtaClicked(const engine::Ref<UI::OfferPopup>& popup);
    OfferViewInstancing& Views();
    Assets::AddressableAssetService* AssetService() const { return assets_.get(); }

    // Views.  Null restores the package's own instancing.
    void SetViewHost(Flow::IOfferViewHost* host) { viewHost_ = host; }
    Flow::IOfferViewHost& ViewHost() override;
    void NotifyPopupOpened(const std::string& source, const std::string& eventId);
    void NotifyPopupClosed(const std::string& source, const std::string& eventId);
    void NotifyPopupCtaClicked(const std::string& source, const std::string& eventId);
    void NotifyWidgetClicked(const std::string& source, const std::string& eventId);

    // The package's own parts.
    void ReportManagedError(const std::string& key, const std::string& message) override { RaiseError(key, message); }
    void RaiseError(const std::string& key, const std::string& message);
    bool RequireManagedFlow(const std::string& methodName);

    // For the views and tests.
    Flow::ManagedOffersFlow* ManagedFlow() const { return managedFlow_.get(); }
    Core::ExternalOffersCore* BackendCore() const { return core_.get(); }
    const std::optional<Configs::OffersRemoteConfig>& Config() const { return config_; }
    // The asset token of the last fetch: in memory only, never logged.
    const std::string& AssetToken() const { return assetToken_; }

    ZantuExternalOffers() = default;

private:
    static engine::Task<> StartInitialization(std::shared_ptr<ZantuExternalOffers> self, ExternalOffersInitParams params);
    bool BuildPipeline(const ExternalOffersInitParams& params);
    std::optional<Configs::OffersRemoteConfig> LoadRemoteConfig(const ExternalOffersInitParams& params) const;
    static Core::LinkParameters BuildLinkParameters(const ExternalOffersInitParams& params);
    std::optional<Configs::StringMap> BuildCtaLinks(const ExternalOffersInitParams& params) const;
    static std::optional<Core::AttributionInfo> BuildAttribution(const ExternalOffersInitParams& params);
    void DispatchRewards(const std::vector<EligibleReward>& rewards);
    void BuildAssetService(const ExternalOffersInitParams& params);
    static std::shared_ptr<Assets::IRemoteAssetSource> BuildAssetSourceFromConfig(
        const std::optional<Configs::OffersAssetsSettings>& settings);
    static std::optional<Configs::StringMap> MergeOverrides(const std::optional<Configs::StringMap>& configured,
                                                            const std::optional<Configs::StringMap>& fromParams);
    static void InstallViewRouting();
    void NotifyClaimed(std::vector<std::string> ids);

    template <class... Args, class... Values>
    void SafeInvoke(const OffersEvent<Args...>& event, const Values&... values);

    std::shared_ptr<Core::ExternalOffersCore> core_;
    std::shared_ptr<Flow::ManagedOffersFlow> managedFlow_;
    std::optional<Configs::OffersRemoteConfig> config_;
    bool assetsEnabled_ = false;
    std::string assetToken_;
    Flow::IOfferViewHost* viewHost_ = nullptr;
    std::unique_ptr<OfferViewInstancing> views_;
    std::shared_ptr<Assets::AddressableAssetService> assets_;
};

}  // namespace Zantu::ExternalOffers
