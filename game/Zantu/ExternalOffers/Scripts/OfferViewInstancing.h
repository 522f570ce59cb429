#pragma once
// OfferViewInstancing: the facade's popup and widget instancing.  It downloads an offer's popup or
// widget template through the asset service, makes an instance under a parent, binds it to its
// offer and wires it to the facade, keeps one popup per offer ("source.eventId") for reuse, and
// serves the managed flow as its view host.
//
// - Preloads of one offer share one download while it runs; a live cached popup is returned at
//   once and keeps the parent of its first creation.  A popup is made inactive; a widget active.
// - Every instance carries an OfferAssetAutoRelease: destroying it releases its template.
// - A failed download is logged and reported once per attempt ("popup_asset_missing" /
//   "widget_asset_missing") and gives null; a template without the expected component is
//   destroyed, its handle released, and reported.  A parent destroyed during the download gets
//   no instance and the handle is released.
// - Without an asset service: no popup is ever ready, preload and open warn "No popup for <key>:
//   asset downloading is disabled." and give null, a widget spawn gives null silently, and the
//   load calls throw std::logic_error at the call.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Assets/AddressableAssetService.h"
#include "Zantu/ExternalOffers/Scripts/Flow/IOfferViewHost.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferPopup.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferWidget.h"
#include "engine/Task.h"

namespace Zantu::ExternalOffers {

class ZantuExternalOffers;

class OfferViewInstancing : public Flow::IOfferViewHost {
public:
    using PopupRef = engine::Ref<UI::OfferPopup>;
    using WidgetRef = engine::Ref<UI::OfferWidget>;
    using Rewards = std::optional<std::vector<UI::OfferRewardDisplay>>;
    static constexpr const char* kNoAssetsMessage =
        "Asset downloading is disabled. Set ExternalOffersInitParams.AssetSource to enable it.";

    explicit OfferViewInstancing(ZantuExternalOffers& facade) : _facade(facade) {}

    void SetAssets(std::shared_ptr<Assets::AddressableAssetService> assets) { _assets = std::move(assets); }
    Assets::AddressableAssetService* assets() const { return _assets.get(); }

    static std::string PopupKey(const std::string& source, const std::string& eventId) { return source + "." + eventId; }

    engine::Task<Assets::OfferAssetHandle> LoadOfferPopupAsync(const std::string& source, const std::string& eventId);
    engine::Task<Assets::OfferAssetHandle> LoadOfferWidgetAsync(const std::string& source, const std::string& eventId);
    engine::Task<int64_t> GetPopupDownloadSizeAsync(const std::string& source, const std::string& eventId);
    void ReleaseAsset(const Assets::OfferAssetHandle& handle);

    bool IsOfferPopupReady(const std::string& source, const std::string& eventId) override;
    engine::Task<PopupRef> PreloadPopupAsync(const std::string& source, const std::string& eventId, engine::GameObject* parent);
    engine::Task<PopupRef> OpenPopupAsync(std::string source, std::string eventId, engine::Ref<engine::GameObject> parent,
                                          Rewards rewards);
    engine::Task<WidgetRef> SpawnWidgetAsync(std::string source, std::string eventId, engine::Ref<engine::GameObject> parent);
    // A destroyed popup (read through its reference) does nothing.
    void NotifyPopupCtaClicked(const engine::Ref<UI::OfferPopup>& popup);

    // The managed flow's view host: views as their root objects.
    engine::Task<Flow::OfferViewRef> PreloadOfferPopupAsync(const std::string& source, const std::string& eventId,
                                                            Flow::OfferViewRef parent) override;
    engine::Task<Flow::OfferViewRef> OpenOfferPopupAsync(const std::string& source, const std::string& eventId,
                                                         Flow::OfferViewRef parent, Flow::OfferRewardRows rewards) override;
    engine::Task<Flow::OfferViewRef> SpawnOfferWidgetAsync(const std::string& source, const std::string& eventId,
                                                           Flow::OfferViewRef parent) override;

    // For tests: the in-flight popup loads.
    size_t PendingPopupLoads() const { return _popupLoads.size(); }

private:
    void RequireAssets() const;
    engine::Task<PopupRef> CreatePopupInstanceAsync(std::string key, std::string source, std::string eventId,
                                                    engine::Ref<engine::GameObject> parent, bool hadParent);
    UI::OfferPopup* InstantiatePopup(const Assets::OfferAssetHandle& handle, engine::GameObject* parent);
    UI::OfferWidget* InstantiateWidget(const Assets::OfferAssetHandle& handle, engine::GameObject* parent);
    void Wire(UI::OfferPopup* popup);

    ZantuExternalOffers& _facade;
    std::shared_ptr<Assets::AddressableAssetService> _assets;
    std::map<std::string, PopupRef> _popupInstances;
    std::map<std::string, engine::Task<PopupRef>> _popupLoads;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~OfferViewInstancing() override { *_alive = false; }
};

}  // namespace Zantu::ExternalOffers
