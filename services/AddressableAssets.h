#pragma once
// The addressable-asset system: downloadable object templates (offer views) and their pictures,
// located through content catalogs (OfferCatalog) and loaded by address (a catalog key).
//
// The local stand-in keeps the operations the offers package asks of the platform:
// - InitializeAsync: reads the catalog the game ships (assets/Offers/catalog.json), once;
// - LoadContentCatalogAsync(url): downloads a remote catalog (at most 256 KiB) and keeps it loaded;
//   later catalogs are searched first;
// - two global hooks, each replaced (never stacked) by a later call: the URL hook maps the URL of
//   every file to the URL actually fetched, the request hook sees every outgoing request (the
//   catalog's too) before it is sent;
// - LoadTemplateAsync(key): downloads the view and its pictures (each file once, however many
//   loads want it), checks each against its entry's size and SHA-256, reads the view as data
//   (ViewTemplate) and gives an object template (engine::Prefab);
// - GetDownloadSizeAsync(key): bytes still to download for the key and its pictures;
// - DownloadDependenciesAsync(keys): the union of the keys' files, each downloaded once;
// - handles with status, validity, result and release.  Files stay in memory while a handle
//   holds them; once the last is released they are dropped and the next load downloads again.
//
//   auto& assets = services::AddressableAssets::Get();
//   services::AssetHandle h = assets.LoadTemplateAsync("demo.e1");
//   co_await h.Completion();
//   if (h.Status() == services::AssetStatus::Succeeded) engine::Instantiate(*h.Template(), parent);
//   assets.Release(h);
//
// Everything runs on the main thread; downloads go through engine::Web.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "services/OfferCatalog.h"
#include "services/ViewTemplate.h"

namespace services {

enum class AssetStatus { None, Succeeded, Failed };  // None: still running

namespace detail {
struct AssetOperation;
}

class AssetHandle {
public:
    AssetHandle() = default;
    explicit AssetHandle(std::shared_ptr<detail::AssetOperation> op) : op_(std::move(op)) {}

    // False for an empty handle and once released.
    bool IsValid() const;
    AssetStatus Status() const;
    bool IsDone() const { return Status() != AssetStatus::None; }
    // Why it failed (empty otherwise).
    std::string Error() const;
    // A succeeded template load's object template (null otherwise).
    const engine::Prefab* Template() const;
    // A succeeded size query's byte count.
    int64_t DownloadSize() const;
    // Completes (never faults) when the operation is done; at once for an empty handle.
    engine::Task<void> Completion() const;
    uint64_t Id() const;
    bool operator==(const AssetHandle& o) const { return op_ == o.op_; }

private:
    friend class LocalAddressableAssets;
    std::shared_ptr<detail::AssetOperation> op_;
};

class IAddressableAssets {
public:
    virtual ~IAddressableAssets() = default;
    using UrlHook = std::function<std::string(const std::string& url)>;
    using RequestHook = std::function<void(engine::WebRequest& request)>;

    virtual AssetHandle InitializeAsync() = 0;
    virtual AssetHandle LoadContentCatalogAsync(const std::string& url) = 0;
    virtual void SetUrlHook(UrlHook hook) = 0;
    virtual void SetRequestHook(RequestHook hook) = 0;
    virtual AssetHandle LoadTemplateAsync(const std::string& key) = 0;
    virtual AssetHandle GetDownloadSizeAsync(const std::string& key) = 0;
    virtual AssetHandle DownloadDependenciesAsync(const std::vector<std::string>& keys) = 0;
    // Nothing for an empty or already released handle.
    virtual void Release(const AssetHandle& handle) = 0;
};

class LocalAddressableAssets : public IAddressableAssets {
public:
    static constexpr const char* kShippedCatalog = "Offers/catalog.json";

    LocalAddressableAssets();
    ~LocalAddressableAssets() override;

    AssetHandle InitializeAsync() override;
    AssetHandle LoadContentCatalogAsync(const std::string& url) override;
    void SetUrlHook(UrlHook hook) override { urlHook_ = std::move(hook); }
    void SetRequestHook(RequestHook hook) override { requestHook_ = std::move(hook); }
    AssetHandle LoadTemplateAsync(const std::string& key) override;
    AssetHandle GetDownloadSizeAsync(const std::string& key) override;
    AssetHandle DownloadDependenciesAsync(const std::vector<std::string>& keys) override;
    void Release(const AssetHandle& handle) override;

    // Knobs.
    void SetInitializationFails(bool fails) { initFails_ = fails; }
    // Real seconds before initialisation, and before each load, completes.
    void SetInitializationDelay(double seconds) { initDelay_ = seconds; }
    void SetLoadDelay(double seconds) { loadDelay_ = seconds; }
    // The shipped catalog's name (tests point it at their own, "" for none).
    void SetShippedCatalog(std::string assetName) { shippedCatalog_ = std::move(assetName); }

    // What tests look at.
    int InitializeCount() const { return initializeCount_; }
    int ReleaseCount() const { return releaseCount_; }
    int LiveHandleCount() const;
    bool IsHeld(const std::string& key) const { return files_.count(key) != 0; }
    bool HasUrlHook() const { return static_cast<bool>(urlHook_); }
    bool HasRequestHook() const { return static_cast<bool>(requestHook_); }
    // The URL a remote entry is fetched from (after the URL hook).
    std::string FetchUrl(const std::string& url) const { return urlHook_ ? urlHook_(url) : url; }

    void Reset();

private:
    struct File;
    using FilePtr = std::shared_ptr<File>;
    using OpPtr = std::shared_ptr<detail::AssetOperation>;
    using FileCallback = std::function<void(FilePtr file, const std::string& error)>;
    struct Located {
        OfferCatalogEntry entry;
        OfferCatalog::Origin origin;
    };

    OpPtr NewOperation();
    void Succeed(const OpPtr& op);
    void Fail(const OpPtr& op, const std::string& error);
    // Runs `then` once initialised (true), or when initialisation failed (false, with the reason).
    void EnsureInitialized(std::function<void(bool ok, const std::string& error)> then);
    void FinishInitialize(bool ok, const std::string& error);
    std::optional<Located> Find(const std::string& key) const;
    // The entry and its pictures, in that order; empty (with the reason) for an unknown key.
    std::vector<Located> Closure(const std::vector<std::string>& keys, std::string& error) const;
    // The files of `wanted`, each once: held by `op` when all are there, then `then` runs.
    void AcquireAll(const OpPtr& op, std::vector<Located> wanted, std::function<void()> then);
    // An entry's file: held in memory, being fetched, or fetched now; checked against its entry.
    void Acquire(const Located& at, FileCallback then);
    void Fetched(const std::string& key, FilePtr file, const std::string& error);
    FilePtr Check(const Located& at, const std::string& bytes, std::string& error) const;
    void Hold(detail::AssetOperation& op, const std::string& key, const FilePtr& file);
    void Unhold(detail::AssetOperation& op);
    // `fn` after `seconds` of real time (next frame at the earliest); dropped by Reset.
    void After(double seconds, std::function<void()> fn);

    UrlHook urlHook_;
    RequestHook requestHook_;
    std::vector<OfferCatalog> catalogs_;  // newest first; the shipped one last
    bool initialized_ = false;
    bool initializing_ = false;
    std::vector<std::function<void(bool, const std::string&)>> initWaiters_;
    std::map<std::string, FilePtr> files_;  // held by handles
    std::map<std::string, std::vector<FileCallback>> fetching_;
    std::map<uint64_t, std::weak_ptr<detail::AssetOperation>> live_;
    uint64_t nextId_ = 1;
    bool initFails_ = false;
    double initDelay_ = 0, loadDelay_ = 0;
    std::string shippedCatalog_ = kShippedCatalog;
    int initializeCount_ = 0, releaseCount_ = 0;
    // Bumped by Reset: answers of an earlier generation are dropped.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

// The addressable-asset system the game uses.
class AddressableAssets {
public:
    static IAddressableAssets& Get();
    static LocalAddressableAssets& Local();
    static void Set(IAddressableAssets* assets);
    static void ResetForTests();
};

}  // namespace services
