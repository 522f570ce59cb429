/*
 * Loads popup and widget templates through the addressables system, with URLs and authorization
 * supplied by a remote source. Every load, size query and non-null preload first awaits one shared
 * initialization, which installs the hooks, starts the system and, if the source names a catalog,
 * loads it. A failed initialization is forgotten, so the next call tries again. The coroutines can
 * outlive the service, so initialization checks a shared alive flag after its waits before
 * touching members.
 */
#include "Zantu/ExternalOffers/Scripts/Assets/AddressableAssetService.h"

#include <stdexcept>

#include "Zantu/ExternalOffers/Scripts/UI/OfferViewComponents.h"
#include "engine/Debug.h"
#include "engine/ParsedUrl.h"
#include "engine/Settle.h"

namespace Zantu::ExternalOffers::Assets {

namespace {
services::IAddressableAssets& System() { return services::AddressableAssets::Get(); }

engine::Task<void> Done(const services::AssetHandle& h) { return h.Completion(); }
}  // namespace

AddressableAssetService::Logger& AddressableAssetService::ErrorLogger() {
    // Returned by reference, so assigning to the result replaces the logger for the whole program.
    static Logger logger = [](const std::string& message) { engine::Debug::LogError("[AddressableAssetService] " + message); };
    return logger;
}

AddressableAssetService::AddressableAssetService(std::shared_ptr<IRemoteAssetSource> source,
                                                 std::shared_ptr<OfferAddressResolver> resolver)
    : _source(std::move(source)), _resolver(std::move(resolver)) {
    // The source is mandatory, whereas a null resolver is replaced by a default one.
    if (!_source) throw std::invalid_argument("Value cannot be null. (Parameter 'source')");
    if (!_resolver) _resolver = std::make_shared<OfferAddressResolver>();
    UI::RegisterOfferViewComponents();
}

// Coroutines still waiting hold their own copy of this shared flag, which lets them see that the
// service is gone without reading its members.
AddressableAssetService::~AddressableAssetService() { *_alive = false; }

void AddressableAssetService::SetToken(const std::string& token) { _source->SetToken(token); }

engine::Task<void> AddressableAssetService::EnsureInitializedAsync() {
    if (_initialized) return engine::Task<void>::FromResult({});
    if (!_initTask) {
        // The call may finish before returning, in which case RunInitAsync has already cleared
        // _initTask. Storing the finished task afterwards would leave a stale one behind, so just
        // a pending task is kept.
        engine::Task<void> t = RunInitAsync();
        // One that failed before its first wait is not remembered either.
        if (t.IsCompleted() && !t.IsCompletedSuccessfully()) return t;
        if (!t.IsCompleted()) _initTask = t;
        return t;
    }
    // Callers arriving during initialization wait on the same task, so the hooks and the catalog
    // are not set up twice in parallel.
    return *_initTask;
}

engine::Task<void> AddressableAssetService::RunInitAsync() {
    auto alive = _alive;
    // Settle holds back a failure so that the stored task is cleared on either outcome; the
    // failure is then passed on to the waiting callers.
    auto initialized = co_await engine::Settle(InitializeAsync());
    if (*alive) _initTask.reset();
    initialized.Rethrow();
}

engine::Task<void> AddressableAssetService::InitializeAsync() {
    auto alive = _alive;
    // The hooks capture this shared pointer instead of the service, because the system may call
    // them after the service is destroyed.
    std::shared_ptr<IRemoteAssetSource> source = _source;
    const bool remote = source->CatalogUrl().has_value();
    // Owned URLs go to the source's base; with a remote catalog nothing else is fetched.
    System().SetUrlHook([source, remote](const std::string& url) -> std::string {
        // With a remote catalog, a URL the source does not own maps to an empty string; without
        // one it passes through unchanged.
        if (source->Owns(url)) return source->TransformId(url);
        return remote ? std::string() : url;
    });
    System().SetRequestHook([source](engine::WebRequest& request) {
        // Requests to URLs the source does not own go out without its authorization.
        if (source->Owns(request.url)) source->Authorize(request);
    });

    services::AssetHandle init = System().InitializeAsync();
    co_await Done(init);
    // Status and error text are copied out before the handle is released, since they are needed
    // afterwards.
    const bool initOk = init.Status() == services::AssetStatus::Succeeded;
    const std::string initError = init.Error();
    System().Release(init);
    if (!initOk) throw std::runtime_error("Addressables initialization failed: " + initError);
    // Ends quietly when the service was destroyed during the wait, because the steps below use its
    // members.
    if (!*alive) co_return;

    if (auto url = source->CatalogUrl()) {
        // The message reaches both the error reporter and the exception, so it carries the
        // redacted form of the URL.
        const std::string message = "Failed to load content catalog: " + engine::ParsedUrl::Redacted(*url);
        bool loaded = false;
        // A catalog URL the source does not own is not requested; loaded stays false and it is
        // reported like a failed download.
        if (source->Owns(*url)) {
            services::AssetHandle catalog = System().LoadContentCatalogAsync(*url);
            co_await Done(catalog);
            loaded = catalog.Status() == services::AssetStatus::Succeeded;
            System().Release(catalog);
        }
        if (!*alive) co_return;
        if (!loaded) {
            if (ErrorReporter) ErrorReporter("asset_catalog_unavailable", message);
            throw std::runtime_error(message);
        }
    }
    // Set last, so a failure in any step above leaves the service uninitialized and open to
    // another attempt.
    _initialized = true;
}

engine::Task<OfferAssetHandle> AddressableAssetService::LoadPopupAsync(const std::string& source, const std::string& eventId) {
    return LoadAsync(_resolver->ResolvePopup(source, eventId));
}

engine::Task<OfferAssetHandle> AddressableAssetService::LoadWidgetAsync(const std::string& source, const std::string& eventId) {
    return LoadAsync(_resolver->ResolveWidget(source, eventId));
}

// The address is taken by value because the coroutine still needs it after its waits, when a
// caller's string could be gone.
engine::Task<OfferAssetHandle> AddressableAssetService::LoadAsync(std::string address) {
    if (address.empty()) throw std::invalid_argument("address must be non-empty. (Parameter 'address')");
    co_await EnsureInitializedAsync();
    services::AssetHandle load = System().LoadTemplateAsync(address);
    co_await Done(load);
    // Success without a template counts as a failure too. The handle is released here because no
    // caller will receive it.
    if (load.Status() != services::AssetStatus::Succeeded || !load.Template()) {
        if (load.IsValid()) System().Release(load);
        throw std::runtime_error("Failed to load asset at address: " + address);
    }
    // The load handle travels inside the result and keeps its reference, so the caller must hand
    // it back through Release.
    co_return OfferAssetHandle(address, *load.Template(), load);
}

void AddressableAssetService::Release(const OfferAssetHandle& handle) {
    if (!handle.Internal().IsValid()) return;
    System().Release(handle.Internal());
}

engine::Task<int64_t> AddressableAssetService::GetPopupDownloadSizeAsync(const std::string& source,
                                                                        const std::string& eventId) {
    return GetDownloadSizeAsync(_resolver->ResolvePopup(source, eventId));
}

engine::Task<int64_t> AddressableAssetService::GetWidgetDownloadSizeAsync(const std::string& source,
                                                                         const std::string& eventId) {
    return GetDownloadSizeAsync(_resolver->ResolveWidget(source, eventId));
}

engine::Task<int64_t> AddressableAssetService::GetDownloadSizeAsync(std::string address) {
    co_await EnsureInitializedAsync();
    services::AssetHandle query = System().GetDownloadSizeAsync(address);
    co_await Done(query);
    const bool ok = query.Status() == services::AssetStatus::Succeeded;
    // Read before the release below, like the status, as the handle must not be used after it.
    const int64_t size = query.DownloadSize();
    if (query.IsValid()) System().Release(query);
    if (!ok) throw std::runtime_error("Failed to get the download size of address: " + address);
    co_return size;
}

engine::Task<void> AddressableAssetService::PreloadAsync(std::optional<std::vector<std::string>> addresses) {
    // No list at all returns without initializing anything, while a list that is empty or holds
    // just empty strings still initializes and then downloads nothing.
    if (!addresses) co_return;
    co_await EnsureInitializedAsync();
    std::vector<std::string> keep;
    for (auto& a : *addresses)
        if (!a.empty()) keep.push_back(a);
    if (keep.empty()) co_return;
    services::AssetHandle all = System().DownloadDependenciesAsync(keep);
    co_await Done(all);
    if (all.IsValid()) System().Release(all);
}

}  // namespace Zantu::ExternalOffers::Assets
