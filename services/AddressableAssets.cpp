/*
 * Runs asset requests as asynchronous operations whose state is shared by an AssetHandle and the
 * pending callbacks. A request waits for initialisation, looks its entries up in the loaded
 * catalogs, then gathers their files from memory, from a fetch already under way, or by a new read
 * or download. Fetched bytes are checked and parsed before any waiter gets them, and a load holds
 * its files before it succeeds. Holder counts decide when a file leaves memory. A generation
 * counter, changed by Reset, turns delayed steps and web answers from before it into no-ops.
 */
#include "services/AddressableAssets.h"

#include <algorithm>
#include <set>

#include "engine/Assets.h"
#include "engine/Crypto.h"
#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"
#include "engine/ParsedUrl.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/ui/Texture.h"

namespace services {

namespace detail {
// Shared by the copies of a handle and by callbacks still working for it, so an operation can
// finish after the caller has dropped its handle.
struct AssetOperation {
    uint64_t id = 0;
    AssetStatus status = AssetStatus::None;
    // Cleared by Release and independent of status: a released operation can still move on to
    // Succeeded or Failed.
    bool valid = true;
    std::string error;
    std::optional<engine::Prefab> prefab;
    int64_t size = 0;
    // Typed as void because File is private to LocalAddressableAssets; Unhold casts the pointers
    // back.
    std::vector<std::pair<std::string, std::shared_ptr<void>>> held;
    engine::TaskCompletionSource<void> done;
};
}  // namespace detail

// One checked and parsed file. Check fills view or texture according to kind and leaves the other
// null.
struct LocalAddressableAssets::File {
    OfferCatalogEntry::Kind kind = OfferCatalogEntry::Kind::View;
    int64_t size = 0;
    std::shared_ptr<const ViewTemplate> view;
    engine::TexturePtr texture;
    // Number of operations holding this object; it stays 0 until the first Hold.
    int holders = 0;
};

bool AssetHandle::IsValid() const { return op_ && op_->valid; }
AssetStatus AssetHandle::Status() const { return op_ ? op_->status : AssetStatus::None; }
std::string AssetHandle::Error() const { return op_ ? op_->error : std::string(); }
// The pointer leads into the operation itself, so it must not outlive the last handle. After
// Release this gives null although the prefab is still stored.
const engine::Prefab* AssetHandle::Template() const {
    return op_ && op_->valid && op_->status == AssetStatus::Succeeded && op_->prefab ? &*op_->prefab : nullptr;
}
// Also 0 while the query runs and after it failed, so look at Status before taking 0 as nothing to
// download.
int64_t AssetHandle::DownloadSize() const { return op_ ? op_->size : 0; }
engine::Task<void> AssetHandle::Completion() const {
    return op_ ? op_->done.GetTask() : engine::Task<void>::FromResult({});
}
uint64_t AssetHandle::Id() const { return op_ ? op_->id : 0; }

LocalAddressableAssets::LocalAddressableAssets() = default;
LocalAddressableAssets::~LocalAddressableAssets() = default;

// Posts a step that posts itself again until the due time has come, so waiting does not block the
// main thread. A negative delay counts as zero.
void LocalAddressableAssets::After(double seconds, std::function<void()> fn) {
    const double due = engine::Time::realtimeSinceStartupAsDouble() + (seconds > 0 ? seconds : 0);
    // The weak pointer expires with this object and the number no longer matches after Reset; in
    // both cases fn, which may capture this, is not run.
    std::weak_ptr<int> gen = generation_;
    const int at = *generation_;
    struct Step {
        static void Post(double due, std::weak_ptr<int> gen, int at, std::function<void()> fn) {
            engine::MainThreadQueue::Post([due, gen, at, fn = std::move(fn)]() mutable {
                auto g = gen.lock();
                if (!g || *g != at) return;
                if (engine::Time::realtimeSinceStartupAsDouble() + 1e-9 >= due)
                    fn();
                else
                    Post(due, gen, at, std::move(fn));
            });
        }
    };
    Step::Post(due, gen, at, std::move(fn));
}

LocalAddressableAssets::OpPtr LocalAddressableAssets::NewOperation() {
    auto op = std::make_shared<detail::AssetOperation>();
    op->id = nextId_++;
    // Only a weak pointer is stored, so live_ does not keep an operation alive; LiveHandleCount
    // skips entries whose operation is gone.
    live_[op->id] = op;
    return op;
}

void LocalAddressableAssets::Succeed(const OpPtr& op) {
    // The first outcome stands: once the status is set, a later Succeed or Fail changes nothing.
    if (op->status != AssetStatus::None) return;
    op->status = AssetStatus::Succeeded;
    op->done.TrySetResult();
}

// The task completes normally here too, so awaiting code learns of the failure from Status. Files,
// status and error are settled before that, so a continuation sees the final state.
void LocalAddressableAssets::Fail(const OpPtr& op, const std::string& error) {
    if (op->status != AssetStatus::None) return;
    Unhold(*op);
    op->status = AssetStatus::Failed;
    op->error = error;
    op->done.TrySetResult();
}

int LocalAddressableAssets::LiveHandleCount() const {
    int n = 0;
    for (auto& [id, w] : live_)
        if (auto op = w.lock(); op && op->valid) ++n;
    return n;
}

// ---- initialisation ----

AssetHandle LocalAddressableAssets::InitializeAsync() {
    OpPtr op = NewOperation();
    EnsureInitialized([this, op](bool ok, const std::string& error) { ok ? Succeed(op) : Fail(op, error); });
    return AssetHandle(op);
}

// Calls made during a run join its waiters: three early calls give one run and raise
// initializeCount_ by 1. A failed run leaves both flags false, so the next call starts another.
void LocalAddressableAssets::EnsureInitialized(std::function<void(bool, const std::string&)> then) {
    if (initialized_) {
        After(0, [then = std::move(then)] { then(true, {}); });
        return;
    }
    initWaiters_.push_back(std::move(then));
    if (initializing_) return;
    initializing_ = true;
    ++initializeCount_;
    After(initDelay_, [this] {
        if (initFails_) {
            FinishInitialize(false, "the asset system did not initialise");
            return;
        }
        catalogs_.erase(std::remove_if(catalogs_.begin(), catalogs_.end(),
                                       [](const OfferCatalog& c) { return c.origin() == OfferCatalog::Origin::Shipped; }),
                        catalogs_.end());
        std::string text, why;
        if (!shippedCatalog_.empty()) {
            // A missing or malformed shipped catalog is only logged. Initialisation still
            // succeeds, and remote catalogs can be used without it.
            if (!engine::Assets::ReadText(shippedCatalog_, text, &why)) {
                engine::Debug::LogWarning("Addressable assets: no shipped catalog: " + why);
            } else if (auto c = OfferCatalog::Parse(text, OfferCatalog::Origin::Shipped, &why)) {
                // Goes to the end, where Find looks last, so a remote entry with the same key
                // wins.
                catalogs_.push_back(std::move(*c));
            } else {
                engine::Debug::LogError("Addressable assets: shipped " + why);
            }
        }
        FinishInitialize(true, {});
    });
}

void LocalAddressableAssets::FinishInitialize(bool ok, const std::string& error) {
    initializing_ = false;
    initialized_ = ok;
    // Flags are set and the list is emptied before the waiters run, because a waiter may call
    // EnsureInitialized again and would otherwise add to the list being walked.
    auto waiters = std::move(initWaiters_);
    initWaiters_.clear();
    for (auto& w : waiters) w(ok, error);
}

// ---- catalogs ----

AssetHandle LocalAddressableAssets::LoadContentCatalogAsync(const std::string& url) {
    OpPtr op = NewOperation();
    EnsureInitialized([this, op, url](bool ok, const std::string& error) {
        if (!ok) return Fail(op, error);
        // The URL hook is applied now and not when the load was requested, so a hook set while
        // initialisation was pending still counts.
        engine::WebRequest req(FetchUrl(url));
        req.maxBodyBytes = OfferCatalog::kMaxBytes;
        if (requestHook_) requestHook_(req);
        std::weak_ptr<int> gen = generation_;
        const int at = *generation_;
        engine::Web::Send(std::move(req), [this, op, gen, at](const engine::WebResponse& r) {
            // The answer may come after Reset or after this object is gone, so this check has to
            // precede any use of this.
            if (auto g = gen.lock(); !g || *g != at) return;
            if (!r.Succeeded()) return Fail(op, "catalog download failed: " + r.error);
            std::string why;
            auto catalog = OfferCatalog::Parse(r.body, OfferCatalog::Origin::Remote, &why);
            if (!catalog) {
                engine::Debug::LogWarning("Addressable assets: " + why + " (" + engine::ParsedUrl::Redacted(r.url) + ")");
                return Fail(op, why);
            }
            // Inserted before Succeed, so code continuing from the handle can already find the new
            // keys.
            catalogs_.insert(catalogs_.begin(), std::move(*catalog));
            Succeed(op);
        });
    });
    return AssetHandle(op);
}

// Returns a copy of the entry, which stays usable if catalogs_ changes while a file is on its way.
std::optional<LocalAddressableAssets::Located> LocalAddressableAssets::Find(const std::string& key) const {
    for (auto& c : catalogs_)
        if (const OfferCatalogEntry* e = c.Find(key)) return Located{*e, c.origin()};
    return std::nullopt;
}

std::vector<LocalAddressableAssets::Located> LocalAddressableAssets::Closure(const std::vector<std::string>& keys,
                                                                             std::string& error) const {
    std::vector<Located> out;
    std::set<std::string> seen;
    auto add = [&](const Located& l) {
        // Drops repeats: views A and B that both use picture p give A, p, B.
        if (seen.insert(l.entry.key).second) out.push_back(l);
    };
    for (auto& key : keys) {
        auto at = Find(key);
        if (!at) {
            // One unknown key empties the whole result, so callers with at least one key can read
            // an empty list as failure.
            error = "no asset at address " + key;
            return {};
        }
        add(*at);
        for (auto& d : at->entry.dependencies) {
            // Dependencies are looked up in the entry's own catalog (checked when it was read).
            for (auto& c : catalogs_)
                if (c.origin() == at->origin)
                    if (const OfferCatalogEntry* e = c.Find(d); e && e->kind == OfferCatalogEntry::Kind::Picture) {
                        add(Located{*e, c.origin()});
                        break;
                    }
        }
    }
    return out;
}

// ---- files ----

LocalAddressableAssets::FilePtr LocalAddressableAssets::Check(const Located& at, const std::string& bytes,
                                                              std::string& error) const {
    const auto& e = at.entry;
    if (static_cast<int64_t>(bytes.size()) != e.size) {
        error = "'" + e.key + "' has " + std::to_string(bytes.size()) + " bytes, the catalog says " + std::to_string(e.size);
        return nullptr;
    }
    // Compared before decoding, so the PNG and view parsers only get bytes that match the catalog
    // entry.
    if (engine::crypto::ToHex(engine::crypto::Sha256(bytes)) != e.sha256) {
        error = "'" + e.key + "' does not match its SHA-256";
        return nullptr;
    }
    auto file = std::make_shared<File>();
    file->kind = e.kind;
    file->size = e.size;
    std::string why;
    if (e.kind == OfferCatalogEntry::Kind::Picture) {
        file->texture = engine::Texture2D::FromPng(bytes, &why);
        if (!file->texture) {
            error = "'" + e.key + "': " + why;
            return nullptr;
        }
    } else {
        std::set<std::string> pictures(e.dependencies.begin(), e.dependencies.end());
        file->view = ViewTemplate::Parse(bytes, pictures, &why);
        if (!file->view) {
            error = "'" + e.key + "': " + why;
            return nullptr;
        }
    }
    return file;
}

// Calls back before returning when the file is held, and later otherwise, so a caller must have
// its own state ready first.
void LocalAddressableAssets::Acquire(const Located& at, FileCallback then) {
    const std::string key = at.entry.key;
    if (auto it = files_.find(key); it != files_.end()) {
        then(it->second, {});
        return;
    }
    auto& waiters = fetching_[key];
    // The first waiter for a key starts the fetch; a second finds a size of 2 and just waits for
    // Fetched.
    waiters.push_back(std::move(then));
    if (waiters.size() > 1) return;  // already on its way

    if (at.origin == OfferCatalog::Origin::Shipped) {
        After(0, [this, at, key] {
            std::string bytes, error;
            FilePtr file;
            if (engine::Assets::ReadText(at.entry.asset, bytes, &error)) file = Check(at, bytes, error);
            Fetched(key, file, error);
        });
        return;
    }
    engine::WebRequest req(FetchUrl(at.entry.url));
    req.maxBodyBytes = static_cast<size_t>(at.entry.size);  // a longer body is cut and fails
    if (requestHook_) requestHook_(req);
    std::weak_ptr<int> gen = generation_;
    const int g0 = *generation_;
    engine::Web::Send(std::move(req), [this, at, key, gen, g0](const engine::WebResponse& r) {
        if (auto g = gen.lock(); !g || *g != g0) return;
        std::string error;
        FilePtr file;
        if (!r.Succeeded())
            error = "download of '" + key + "' failed: " + r.error;
        else
            file = Check(at, r.body, error);
        if (!file) engine::Debug::LogWarning("Addressable assets: " + error);
        Fetched(key, file, error);
    });
}

void LocalAddressableAssets::Fetched(const std::string& key, FilePtr file, const std::string& error) {
    // The key leaves fetching_ before the callbacks run, so one that asks for the same file again
    // does not join a fetch that has ended.
    auto waiters = std::move(fetching_[key]);
    fetching_.erase(key);
    for (auto& w : waiters) w(file, error);
}

// A file enters files_ here, not when its download ends, so IsHeld stays false while a load is
// still gathering.
void LocalAddressableAssets::Hold(detail::AssetOperation& op, const std::string& key, const FilePtr& file) {
    ++file->holders;
    files_[key] = file;
    op.held.emplace_back(key, file);
}

void LocalAddressableAssets::Unhold(detail::AssetOperation& op) {
    for (auto& [key, ptr] : op.held) {
        auto file = std::static_pointer_cast<File>(ptr);
        if (--file->holders <= 0) {
            auto it = files_.find(key);
            // The entry may be a different object for the same key, fetched by another load before
            // this one was held, or after a Reset; that one must stay.
            if (it != files_.end() && it->second == file) files_.erase(it);
        }
    }
    // Emptying the list keeps a second Unhold from lowering the counts again, as when Release
    // follows Fail.
    op.held.clear();
}

// Waits for every file before deciding, even after an error. With three files of which the second
// fails, left goes 3, 2, 1, 0 and Fail runs at 0 with the first error. Nothing is held until all
// have arrived, so a failure has no holds to undo.
void LocalAddressableAssets::AcquireAll(const OpPtr& op, std::vector<Located> wanted, std::function<void()> then) {
    struct Gather {
        size_t left = 0;
        std::string error;
        std::vector<std::pair<std::string, FilePtr>> got;
        std::function<void()> then;
    };
    auto gather = std::make_shared<Gather>();
    // Set in full before the loop, because Acquire may answer at once and a count built up along
    // the way could reach zero too early.
    gather->left = wanted.size();
    gather->then = std::move(then);
    if (wanted.empty()) {
        gather->then();
        return;
    }
    for (auto& at : wanted) {
        const std::string key = at.entry.key;
        Acquire(at, [this, op, gather, key](FilePtr file, const std::string& error) {
            if (file)
                gather->got.emplace_back(key, file);
            else if (gather->error.empty())
                gather->error = error;
            if (--gather->left > 0) return;
            if (!gather->error.empty()) return Fail(op, gather->error);
            // Release had nothing to unhold while the files were on their way, so holding them now
            // would leave them with no one to release them.
            if (!op->valid) return Fail(op, "released before it was done");
            for (auto& [k, f] : gather->got) Hold(*op, k, f);
            gather->then();
        });
    }
}

// ---- loads ----

AssetHandle LocalAddressableAssets::LoadTemplateAsync(const std::string& key) {
    OpPtr op = NewOperation();
    EnsureInitialized([this, op, key](bool ok, const std::string& error) {
        if (!ok) return Fail(op, error);
        After(loadDelay_, [this, op, key] {
            auto at = Find(key);
            if (!at || at->entry.kind != OfferCatalogEntry::Kind::View) return Fail(op, "no view at address " + key);
            std::string error;
            auto wanted = Closure({key}, error);
            if (wanted.empty()) return Fail(op, error);
            AcquireAll(op, wanted, [this, op, key] {
                std::shared_ptr<const ViewTemplate> view;
                auto textures = std::make_shared<std::map<std::string, engine::TexturePtr>>();
                ViewTextures shared = textures;
                for (auto& [k, ptr] : op->held) {
                    auto file = std::static_pointer_cast<File>(ptr);
                    // The held list follows the order of arrival, so the view is recognised by its
                    // key and not by its position.
                    if (k == key) view = file->view;
                    if (file->texture) (*textures)[k] = file->texture;
                }
                if (!view) return Fail(op, "no view at address " + key);
                // Captures the view and textures but not op, since op owns the prefab and would
                // then keep itself alive.
                op->prefab = engine::Prefab{view->rootName(), [view, shared](engine::GameObject* parent) {
                                                return view->Build(parent, shared);
                                            }};
                Succeed(op);
            });
        });
    });
    return AssetHandle(op);
}

AssetHandle LocalAddressableAssets::GetDownloadSizeAsync(const std::string& key) {
    OpPtr op = NewOperation();
    EnsureInitialized([this, op, key](bool ok, const std::string& error) {
        if (!ok) return Fail(op, error);
        std::string why;
        auto wanted = Closure({key}, why);
        if (wanted.empty()) return Fail(op, why);
        int64_t size = 0;
        // Shipped files and files in memory cost nothing: a remote view of 3000 bytes with a held
        // picture of 50000 gives 3000. A file still being fetched counts in full.
        for (auto& at : wanted)
            if (at.origin == OfferCatalog::Origin::Remote && !files_.count(at.entry.key)) size += at.entry.size;
        op->size = size;
        Succeed(op);
    });
    return AssetHandle(op);
}

AssetHandle LocalAddressableAssets::DownloadDependenciesAsync(const std::vector<std::string>& keys) {
    OpPtr op = NewOperation();
    EnsureInitialized([this, op, keys](bool ok, const std::string& error) {
        if (!ok) return Fail(op, error);
        std::string why;
        auto wanted = Closure(keys, why);
        // An empty key list is no error; AcquireAll then succeeds at once.
        if (wanted.empty() && !keys.empty()) return Fail(op, why);
        // The operation holds the files, so they stay available to later loads until this handle
        // is released.
        AcquireAll(op, wanted, [this, op] { Succeed(op); });
    });
    return AssetHandle(op);
}

// Copies of a handle share one operation, so releasing a second copy does nothing and
// releaseCount_ rises once.
void LocalAddressableAssets::Release(const AssetHandle& handle) {
    auto& op = handle.op_;
    if (!op || !op->valid) return;
    op->valid = false;
    Unhold(*op);
    ++releaseCount_;
    live_.erase(op->id);
}

void LocalAddressableAssets::Reset() {
    // The old counter is bumped as well as replaced, so a callback that still finds it alive sees
    // a different number.
    ++*generation_;
    generation_ = std::make_shared<int>(0);
    urlHook_ = {};
    requestHook_ = {};
    catalogs_.clear();
    initialized_ = initializing_ = false;
    initWaiters_.clear();
    files_.clear();
    fetching_.clear();
    // nextId_ is not reset, so operations from before and after a Reset have different ids.
    live_.clear();
    initFails_ = false;
    initDelay_ = loadDelay_ = 0;
    shippedCatalog_ = kShippedCatalog;
    initializeCount_ = releaseCount_ = 0;
}

// ---- the system in use ----

namespace {
// Not owned: whoever calls Set keeps the object alive while it is in use. Null selects Local().
IAddressableAssets* g_assets = nullptr;
}

LocalAddressableAssets& AddressableAssets::Local() {
    static LocalAddressableAssets local;
    return local;
}
IAddressableAssets& AddressableAssets::Get() { return g_assets ? *g_assets : Local(); }
void AddressableAssets::Set(IAddressableAssets* assets) { g_assets = assets; }
void AddressableAssets::ResetForTests() {
    g_assets = nullptr;
    Local().Reset();
}

namespace {
// A reset world forgets every catalog, file and pending answer.
const engine::ResetHook kReset("addressable assets", [] { AddressableAssets::ResetForTests(); });
}  // namespace

}  // namespace services
