#pragma once
// AddressableAssetService: the offers package's use of the addressable-asset system.
//
// Initialisation (one at a time, shared by every load that waits for it): installs the two global
// hooks (a later initialisation replaces them, never stacks them): the URL hook maps a catalog's
// placeholder URLs onto the source's own base and refuses every URL the source does not own; the
// request hook lets the source authorise the requests it owns.  Then it initialises the system and
// loads the source's catalog, when it has one.  A catalog that cannot be loaded, or a catalog URL
// the source does not own (a base that is not absolute https), is reported as
// "asset_catalog_unavailable" with "Failed to load content catalog: <url>" (no request is made
// for the latter); the initialisation then fails and is dropped, so the next load tries again and
// reports again.
//
//   AddressableAssetService assets(std::make_shared<R2AssetSource>(base, "offers", "catalog.json"), nullptr);
//   OfferAssetHandle h = co_await assets.LoadPopupAsync("s", "e1");   // faults with the reason
//   engine::Instantiate(h.Template(), parent);  ...  assets.Release(h);
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Assets/IRemoteAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Assets/OfferAddressResolver.h"
#include "Zantu/ExternalOffers/Scripts/Assets/OfferAssetHandle.h"
#include "engine/Task.h"

namespace Zantu::ExternalOffers::Assets {

class AddressableAssetService {
public:
    using Logger = std::function<void(const std::string& message)>;
    using Reporter = std::function<void(const std::string& key, const std::string& message)>;

    // Shared by every service: by default "[AddressableAssetService] " + message as an error.
    static Logger& ErrorLogger();
    Reporter ErrorReporter;

    AddressableAssetService(std::shared_ptr<IRemoteAssetSource> source, std::shared_ptr<OfferAddressResolver> resolver);
    ~AddressableAssetService();
    AddressableAssetService(const AddressableAssetService&) = delete;
    AddressableAssetService& operator=(const AddressableAssetService&) = delete;

    void SetToken(const std::string& token);

    engine::Task<void> EnsureInitializedAsync();
    engine::Task<OfferAssetHandle> LoadPopupAsync(const std::string& source, const std::string& eventId);
    engine::Task<OfferAssetHandle> LoadWidgetAsync(const std::string& source, const std::string& eventId);
    engine::Task<OfferAssetHandle> LoadAsync(std::string address);
    void Release(const OfferAssetHandle& handle);
    engine::Task<int64_t> GetPopupDownloadSizeAsync(const std::string& source, const std::string& eventId);
    engine::Task<int64_t> GetWidgetDownloadSizeAsync(const std::string& source, const std::string& eventId);
    engine::Task<int64_t> GetDownloadSizeAsync(std::string address);
    engine::Task<void> PreloadAsync(std::optional<std::vector<std::string>> addresses);

    bool IsInitialized() const { return _initialized; }
    const IRemoteAssetSource& source() const { return *_source; }
    const OfferAddressResolver& resolver() const { return *_resolver; }

private:
    engine::Task<void> RunInitAsync();
    engine::Task<void> InitializeAsync();

    std::shared_ptr<IRemoteAssetSource> _source;
    std::shared_ptr<OfferAddressResolver> _resolver;
    std::optional<engine::Task<void>> _initTask;
    bool _initialized = false;
    // Cleared when the service goes: its routines still waiting then stop touching it.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Zantu::ExternalOffers::Assets
