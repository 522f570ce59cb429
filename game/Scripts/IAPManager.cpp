/*
 * Sells the shop's products through the store service and grants what was paid for. Start builds a
 * catalogue from the item lists and registers its ids; the store's answer then fills in prices and
 * availability, and only after that can a purchase begin. One purchase runs at a time, described
 * by the pending fields, and one that is deferred or unanswered moves to a map so that a late
 * completion still finds its context. Store callbacks are moved to the main thread before they
 * touch state. A completion is granted, its transaction recorded and both preference stores saved
 * before the store is told it is complete.
 */
#include "Scripts/IAPManager.h"

#include <algorithm>
#include <cstdint>

#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/MainThreadQueue.h"
#include "engine/Parse.h"
#include "engine/PlayerPrefs.h"
#include "engine/Saturating.h"
#include "engine/Time.h"
#include "services/ObscuredPrefs.h"

using services::PurchaseFailureReason;
using services::PurchaseProcessingResult;
using services::StoreProduct;
using services::StoreProductType;
using Type = IAPManager::IAPProduct::Type;

// ---- Catalogue ------------------------------------------------------------------------------

const std::map<IAPManager::DefinedProductType, StoreProductType> IAPManager::ShopItem::ProductTypeMap = {
    {DefinedProductType::Consumable, StoreProductType::Consumable},
    {DefinedProductType::NonConsumable, StoreProductType::NonConsumable},
    {DefinedProductType::Subscription, StoreProductType::Subscription},
};

// Built on first use from the ids listed for the item's type, one entry per discount key. Until
// the store answers, the entries carry their id but count as unavailable and have no price, so
// callers can look up ids early but cannot offer them.
std::map<int, IAPManager::Info>& IAPManager::ShopItem::SubInfoDict() {
    if (!subInfoDict) {
        subInfoDict.emplace();
        if (auto row = IAPProduct::ProductIdsDict.find(Type); row != IAPProduct::ProductIdsDict.end())
            for (const auto& [key, id] : row->second) (*subInfoDict)[key] = Info{id, false, ""};
    }
    return *subInfoDict;
}

StoreProductType IAPManager::ShopItem::ProductType() const {
    auto it = ProductTypeMap.find(DefinedProductType);
    return it == ProductTypeMap.end() ? StoreProductType::Consumable : it->second;
}

// Gives a shop card its two prices. For a discount of 40, the old price comes from the base entry
// and the new one from the entry with key 40. If there is no such entry the discount stays off and
// the base price stands alone; without a base entry the state keeps its defaults.
IAPManager::PurchaseState IAPManager::ShopItem::GetPurchaseState(int discount) {
    const auto& infos = SubInfoDict();
    PurchaseState state;
    auto base = infos.find(IAPProduct::DISCOUNT_DEFAULT);
    if (base == infos.end()) return state;
    state.IsAvailable = base->second.IsAvailable;
    state.OldPriceStr = base->second.PriceStr;
    if (discount == IAPProduct::DISCOUNT_DEFAULT) return state;
    auto discounted = infos.find(discount);
    if (discounted == infos.end()) return state;
    state.IsDiscountEnable = discounted->second.IsAvailable;
    state.NewPriceStr = discounted->second.PriceStr;
    return state;
}

IAPManager::ShopItem* IAPManager::FindShopItem(CustomProductType category, IAPProduct::Type type) const {
    for (const auto& [c, items] : shopItemsDict) {
        if (c != category) continue;
        for (const auto& [t, item] : items)
            if (t == type) return item.get();
    }
    return nullptr;
}

namespace {
// Turns one typed item list into a catalogue category. Null items are skipped, and a category left
// without items is not added at all, so a lookup for it simply finds nothing.
template <class T>
void AddCategory(IAPManager::Catalogue& catalogue, IAPManager::CustomProductType category,
                 const std::vector<std::shared_ptr<T>>& list) {
    IAPManager::CategoryItems items;
    for (const auto& item : list) {
        if (!item) continue;
        const bool seen = std::any_of(items.begin(), items.end(), [&](const auto& e) { return e.first == item->Type; });
        if (!seen) items.emplace_back(item->Type, item);  // the first item of a type wins
    }
    if (!items.empty()) catalogue.emplace_back(category, std::move(items));
}
}  // namespace

// Each category is filled from the list of its own item class. HandlePurchaseEvent depends on this
// when it casts an item by its category, so a list put under the wrong category would make that
// cast invalid. The order matters as well: id lookups walk it and stop at the first match.
void IAPManager::InitShopItemDict() {
    shopItemsDict.clear();
    AddCategory(shopItemsDict, CustomProductType::Consumable, consumableItemList);
    AddCategory(shopItemsDict, CustomProductType::NonConsumable, nonConsumableItemList);
    AddCategory(shopItemsDict, CustomProductType::ConsumableSpec, consumableSpecItemList);
    AddCategory(shopItemsDict, CustomProductType::Subscription, subscriptionItemList);
    AddCategory(shopItemsDict, CustomProductType::ConsumableBooster, consumableBoosterItemList);
    AddCategory(shopItemsDict, CustomProductType::ConsumableSkipTicket, consumableSkipTicketItemList);
    AddCategory(shopItemsDict, CustomProductType::ConsumableHolidayBundle, holidayBundleItemList);
    AddCategory(shopItemsDict, CustomProductType::NonConsumableHolidayBundle, holidayBundlePermanentItemList);
}

// Each discount step is a store product of its own, so every id in an item's entries is
// registered, under the item's store type. It reads the catalogue, so InitShopItemDict has to run
// first.
void IAPManager::SetupBuilder() {
    std::vector<services::StoreProductDefinition> products;
    for (auto& [category, items] : shopItemsDict)
        for (auto& [type, item] : items)
            for (const auto& [key, info] : item->SubInfoDict()) products.push_back({info.Id, item->ProductType()});
    services::PurchasingService::Instance().Initialize(this, products);
}

void IAPManager::RefreshShopItemDict(const std::vector<StoreProduct>& products) {
    for (const auto& product : products) {
        CustomProductType category;
        ShopItem* item = nullptr;
        int key = 0;
        // Products that the catalogue does not hold under the same type and id are ignored.
        if (!TryGetShopItem(product.definition.type, product.definition.id, category, item, key)) continue;
        item->SubInfoDict()[key] = Info{product.definition.id, product.availableToPurchase,
                                        product.metadata.localizedPriceString};
    }
}

// Maps a store product back to its item and to the discount key it was sold at. Both the store
// type and the id must match, so an id reported under another type is unknown. On a miss the
// outputs are reset to None, null and 0, so no values from an earlier call remain in them.
bool IAPManager::TryGetShopItem(StoreProductType type, const std::string& productId, CustomProductType& customProductType,
                                ShopItem*& item, int& discount) const {
    for (const auto& [category, items] : shopItemsDict)
        for (const auto& [t, candidate] : items) {
            if (candidate->ProductType() != type) continue;
            for (const auto& [key, info] : candidate->SubInfoDict())
                if (info.Id == productId) {
                    customProductType = category;
                    item = candidate.get();
                    discount = key;
                    return true;
                }
        }
    customProductType = CustomProductType::None;
    item = nullptr;
    discount = 0;
    return false;
}

// ---- Start and the clock --------------------------------------------------------------------

void IAPManager::OnSingletonAwake() {
    // The hook is static and can be called when no manager exists, so it captures nothing and
    // looks the instance up on each call.
    DataManager::NoForcedAdsStateReporter = [] {
        if (!isInstanceAlive()) return;
        IAPManager& iap = Instance();
        if (iap.onNoForcedAdsStateChanged) iap.onNoForcedAdsStateChanged.Invoke();
    };
}

// The catalogue must exist before SetupBuilder reads it, and the coupon caches must be loaded
// before their expiry is checked. Both expiry checks run once directly, so that a pass or coupon
// that ran out while the game was closed need not wait for the first tick.
void IAPManager::Start() {
    started = true;
    InitShopItemDict();
    SetupBuilder();
    TimerManager& timer = TimerManager::Instance();
    RefreshConsumableSpecialItemState();
    specialItemRefresh = timer.On200MsTimerAction.Connect(this, &IAPManager::RefreshConsumableSpecialItemState);
    IAPCouponDataManager::Init();
    IAPCouponDataManager::RefreshCouponExpireState();
    couponExpiryRefresh = timer.On200MsTimerAction.Connect([] { IAPCouponDataManager::RefreshCouponExpireState(); });
}

void IAPManager::RebuildCatalogue() {
    if (!started) return;  // the first frame builds it
    // Blocks new purchases until the store has answered for the new catalogue.
    isInitialized = false;
    InitShopItemDict();
    SetupBuilder();
}

void IAPManager::OnDestroy() {
    // A duplicate being destroyed must not remove the hook that belongs to the surviving instance.
    if (!isDuplicate()) DataManager::NoForcedAdsStateReporter = nullptr;
    services::PurchasingService::Instance().RemoveListener(this);
    specialItemRefresh.Reset();
    couponExpiryRefresh.Reset();  // a lambda: it would outlive the manager otherwise
}

// The time limit ends the waiting, not the purchase: its context moves to the deferred map and a
// late answer is still granted and reported. Unscaled time keeps the limit running when the game's
// time scale is 0.
void IAPManager::Update() {
    // Foreground time only: a paused application runs no frames.
    if (isPurchaseInProgress && answerTimeout.Tick(engine::Time::unscaledDeltaTime()))
        DeferPurchaseInProgress("went unanswered for 60 s");
}

// Ends a timed removal of forced ads once its end has come; a permanent removal is not in the
// Consumable state and returns at the first check. While the clock is synchronising, or if the
// last synchronisation failed, the pass is kept, because the current time cannot then be relied on
// to end something that was paid for.
void IAPManager::RefreshConsumableSpecialItemState() {
    DataManager& data = DataManager::Instance();
    if (data.NoForcedAdsState() != NoForcedAdsState::Consumable) return;
    TimerManager& timer = TimerManager::Instance();
    if (timer.IsInSync() || !timer.IsSyncSuccess()) return;
    if (timer.CurrentTime() >= data.NoForcedAdsExpireTime()) data.SetNoForcedAdsState(NoForcedAdsState::None);
}

// ---- Initialisation -------------------------------------------------------------------------

bool IAPManager::PostUnlessOnMain(std::function<void(IAPManager&)> call) {
    // True means the call was queued and the caller must return at once. The queued call enters
    // the same method again, this time on the main thread, where this returns false and the body
    // runs. Callers capture their arguments by value because the store's references may be gone by
    // then, and the Ref drops the call if the manager has been destroyed.
    if (engine::MainThreadQueue::IsMainThread()) return false;
    engine::MainThreadQueue::Post([self = engine::Ref<IAPManager>(this), call = std::move(call)] {
        if (IAPManager* m = self.Get()) call(*m);
    });
    return true;
}

void IAPManager::OnInitialized() {
    if (PostUnlessOnMain([](IAPManager& m) { m.OnInitialized(); })) return;
    // Prices and availability go in before the flag is set, so whoever sees the flag also sees
    // filled entries.
    RefreshShopItemDict(services::PurchasingService::Instance().AllProducts());
    isInitialized = true;
}

void IAPManager::OnInitializeFailed(services::InitializationFailureReason reason, const std::string& message) {
    if (PostUnlessOnMain([reason, message](IAPManager& m) { m.OnInitializeFailed(reason, message); })) return;
    // Silent: nothing can be bought in this run, and there is no retry.
}

// ---- Purchases ------------------------------------------------------------------------------

namespace {
// The entry at `key` when it is there and the store offers it.
const IAPManager::Info* AvailableEntry(std::map<int, IAPManager::Info>& infos, int key) {
    auto it = infos.find(key);
    if (it == infos.end() || !it->second.IsAvailable || it->second.Id.empty()) return nullptr;
    return &it->second;
}
}  // namespace

// Picks the id to buy from the coupon held now. With a 40 percent coupon the entry with key 40 is
// bought if the store offers it, otherwise the base one; holiday bundles ignore coupons. The base
// entry's availability is not tested here, because the overload taking an id refuses a product
// that cannot be bought.
void IAPManager::Purchase(ShopItem& item, PurchaseSource source, std::optional<AppWindow::Name> popupWindowName) {
    auto& infos = item.SubInfoDict();
    const int key = IsHolidayBundleProductType(item.Type) ? IAPProduct::DISCOUNT_DEFAULT
                                                          : IAPCouponDataManager::IapCouponDiscountPercentCache;
    // The discounted id only when the store sells it: what the card shows is what is bought.
    std::string id;
    if (const Info* discounted = key != IAPProduct::DISCOUNT_DEFAULT ? AvailableEntry(infos, key) : nullptr)
        id = discounted->Id;
    else if (auto base = infos.find(IAPProduct::DISCOUNT_DEFAULT); base != infos.end())
        id = base->second.Id;
    if (!id.empty()) Purchase(id, source, popupWindowName);
}

void IAPManager::Purchase(const std::string& itemId, PurchaseSource source, std::optional<AppWindow::Name> popupWindowName) {
    if (!isInitialized || isPurchaseInProgress) return;
    services::IPurchasing& store = services::PurchasingService::Instance();
    auto product = store.ProductWithId(itemId);
    if (!product || !product->availableToPurchase) return;
    // Fixes a permanent bundle's rewards before any money moves, so a later change of the
    // configuration does not alter what this purchase grants. A refusal here stops the purchase
    // before any listener has heard of it.
    if (!PendingHolidayRewardSnapshot::TryPrepare(itemId)) return;
    if (onItemPurchaseStart) onItemPurchaseStart.Invoke();
    // All pending state is set before the store is called. The store may answer from inside
    // InitiatePurchase, and TakeContext recognises that answer by these fields.
    pendingPurchaseSource = source;
    pendingPurchasePopupWindowName = source == PurchaseSource::PopUp ? popupWindowName : std::nullopt;
    pendingProductId = itemId;
    isPurchaseInProgress = true;
    answerTimeout.Start(PURCHASE_ANSWER_TIMEOUT_SECONDS);
    auto& fullScreen = Model_Ad::Instance().AdTypeFullScreenShowList();
    // The marker is entered at most once and EndPurchaseInProgress takes it out again, so it
    // stands in the list for as long as the purchase runs.
    if (std::find(fullScreen.begin(), fullScreen.end(), FULL_SCREEN_MARKER) == fullScreen.end())
        fullScreen.push_back(FULL_SCREEN_MARKER);
    store.InitiatePurchase(itemId);
    // Uses the arguments and not the pending fields, which an immediate answer would already have
    // cleared.
    FirebaseManager::Instance().LogIAPClicked(itemId, {source, popupWindowName, IsFallbackPopupShowing()});
}

// Listeners answer through the bool reference passed to them; with nobody listening the answer is
// false.
bool IAPManager::IsFallbackPopupShowing() const {
    bool showing = false;
    if (onFallbackPopupAsked) onFallbackPopupAsked.Invoke(showing);
    return showing;
}

// Names the product a purchase made now would choose: the coupon's entry first, then the base one.
// Here the base entry must be available too, so a true result comes with an id the store offers,
// and a false one with an empty string.
bool IAPManager::TryGetNoAdsProductId(std::string& productId) const {
    productId.clear();
    if (!isInitialized) return false;
    ShopItem* item = FindShopItem(CustomProductType::NonConsumable, IAPProduct::Type::NO_FORCED_ADS);
    if (!item) return false;
    auto& infos = item->SubInfoDict();
    const Info* entry = AvailableEntry(infos, IAPCouponDataManager::IapCouponDiscountPercentCache);
    if (!entry) entry = AvailableEntry(infos, IAPProduct::DISCOUNT_DEFAULT);
    if (!entry) return false;
    productId = entry->Id;
    return true;
}

// onStart(false) is the final answer: when restoring is not possible, onComplete is not called.
// Restored purchases are not listed in the result, which carries just success and a message.
void IAPManager::RestorePurchase(std::function<void(bool)> onStart, std::function<void(bool, const std::string&)> onComplete) {
    services::IPurchasing& store = services::PurchasingService::Instance();
    if (!isInitialized || !store.HasRestoreExtension()) {
        if (onStart) onStart(false);
        return;
    }
    if (onStart) onStart(true);
    // The store may answer on any thread: the caller hears it on the main thread.
    store.RestoreTransactions([onComplete = std::move(onComplete)](bool ok, const std::string& message) {
        if (onComplete) engine::MainThreadQueue::RunOrPost([onComplete, ok, message] { onComplete(ok, message); });
    });
}

// Finds how a purchase was started, so its outcome can be reported. The running purchase is
// checked first and its fields are left for EndPurchaseInProgress to clear; a deferred one is
// removed from the map as it is read, so a second answer for it finds no context. Nothing is
// returned for a purchase this run did not start, such as one left over from an earlier launch.
std::optional<IAPManager::PurchaseContext> IAPManager::TakeContext(const std::string& productId, bool& startedHere) {
    startedHere = isPurchaseInProgress && productId == pendingProductId;
    if (startedHere) return PurchaseContext{pendingPurchaseSource, pendingPurchasePopupWindowName};
    auto it = deferredPurchases.find(productId);
    if (it == deferredPurchases.end()) return std::nullopt;
    PurchaseContext context = it->second;
    deferredPurchases.erase(it);
    return context;
}

// Frees the slot for the next purchase and takes the full-screen marker out. It clears
// pendingProductId, so callers must read or copy what they need from the pending fields first. The
// holiday snapshot is not touched, since it may be needed by a completion that has yet to arrive.
void IAPManager::EndPurchaseInProgress() {
    pendingPurchasePopupWindowName.reset();
    pendingPurchaseSource = PurchaseSource::Shop;
    pendingProductId.clear();
    isPurchaseInProgress = false;
    answerTimeout.Stop();
    if (Model_Ad::isInstanceAlive()) std::erase(Model_Ad::Instance().AdTypeFullScreenShowList(), FULL_SCREEN_MARKER);
}

void IAPManager::DeferPurchaseInProgress(const char* why) {
    engine::Debug::Log("The purchase of " + pendingProductId + " " + why + "; it may still complete.");
    // The context has to be copied before EndPurchaseInProgress clears it. From then on another
    // purchase can start while this one waits, and listeners hear "deferred" before "finished".
    deferredPurchases[pendingProductId] = PurchaseContext{pendingPurchaseSource, pendingPurchasePopupWindowName};
    EndPurchaseInProgress();  // the holiday snapshot stays for the completion
    if (onItemPurchaseDeferred) onItemPurchaseDeferred.Invoke();
    if (onItemPurchaseFinished) onItemPurchaseFinished.Invoke();
}

void IAPManager::OnPurchaseDeferred(const StoreProduct& product) {
    if (PostUnlessOnMain([product](IAPManager& m) { m.OnPurchaseDeferred(product); })) return;
    // Only the purchase being waited for changes state; a deferral reported for another product is
    // just logged.
    if (isPurchaseInProgress && product.definition.id == pendingProductId) {
        DeferPurchaseInProgress("was deferred by the store");
        return;
    }
    engine::Debug::Log("A payment for " + product.definition.id + " is waiting for the payer.");
}

PurchaseProcessingResult IAPManager::ProcessPurchase(const StoreProduct& product) {
    // Off the main thread the grant waits for it: the store keeps the purchase pending until the
    // grant is saved and confirmed.
    if (PostUnlessOnMain([product](IAPManager& m) {
            if (m.ProcessPurchaseOnMain(product) == PurchaseProcessingResult::Complete)
                services::PurchasingService::Instance().ConfirmPendingPurchase(product);
        }))
        return PurchaseProcessingResult::Pending;
    return ProcessPurchaseOnMain(product);
}

// The context is taken before the grant because the grant decides from it what to report. A
// redelivery that was already granted passes through SaveGrant as well, so a save that failed
// earlier is tried again before the store hears Complete. Pending keeps the purchase with the
// store for another delivery, both when nothing could be granted and when the save failed.
PurchaseProcessingResult IAPManager::ProcessPurchaseOnMain(const StoreProduct& product) {
    bool startedHere = false;
    const std::optional<PurchaseContext> context = TakeContext(product.definition.id, startedHere);
    const GrantResult result = HandlePurchaseEvent(product, context);
    if (startedHere) EndPurchaseInProgress();

    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
    if (result == GrantResult::NothingToGrant) {
        engine::Debug::LogWarning("Nothing in this version grants " + product.definition.id +
                                  "; the purchase stays pending with the store for a later launch.");
        // The purchase stays open although the screens stop waiting, so they are told it was
        // deferred and then that it finished.
        answer = PurchaseProcessingResult::Pending;
        if (context && onItemPurchaseDeferred) onItemPurchaseDeferred.Invoke();
    } else if (!SaveGrant()) {
        engine::Debug::LogWarning("The grant of " + product.definition.id +
                                  " could not be saved; the purchase stays unconfirmed for the next launch.");
        answer = PurchaseProcessingResult::Pending;
    }
    if (context && onItemPurchaseFinished) onItemPurchaseFinished.Invoke();
    return answer;
}

void IAPManager::OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) {
    if (PostUnlessOnMain([product, reason](IAPManager& m) { m.OnPurchaseFailed(product, reason); })) return;
    const std::string& id = product.definition.id;
    PendingHolidayRewardSnapshot::HandlePurchaseFailure(id, reason);
    bool startedHere = false;
    const std::optional<PurchaseContext> context = TakeContext(id, startedHere);
    // A failure of another purchase (a deferred payment ending) while one runs is reported, never
    // shown: the screens' failure box and the end of the pending overlay belong to the running one.
    const bool shown = startedHere || !isPurchaseInProgress;
    if (!shown)
        engine::Debug::Log("The payment for " + id + " failed (" + services::PurchaseFailureReasonName(reason) +
                           ") while the purchase of " + pendingProductId + " runs; it is reported, not shown.");
    if (shown && onItemPurchaseFailed) onItemPurchaseFailed.Invoke();
    if (startedHere) EndPurchaseInProgress();
    // A failure without a context is still reported, with the default source and window.
    const PurchaseContext reported = context.value_or(PurchaseContext{});
    FirebaseManager& fb = FirebaseManager::Instance();
    fb.LogIAPFailed(id, reported.source, reported.window);
    if (reason == PurchaseFailureReason::SignatureInvalid) fb.LogIAPInvalidReceipt(id);
    if (shown && context && onItemPurchaseFinished) onItemPurchaseFinished.Invoke();
}

// ---- Completion and grants ------------------------------------------------------------------

std::string IAPManager::GetPurchaseToken(const std::string& receipt) {
    // Each level is JSON text inside the one above; anything else gives no token.
    auto member = [](const std::string& text, const char* name, std::string& out) {
        nlohmann::json doc;
        if (text.empty() || !engine::Json::TryParse(text, doc) || !doc.is_object()) return false;
        auto it = doc.find(name);
        if (it == doc.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return !out.empty();
    };
    // Three steps inward: the receipt's "Payload" string is parsed for its "json" string, and that
    // one for "purchaseToken". A missing, empty or non-string member at any step ends the search
    // with an empty token.
    std::string payload, json, token;
    if (!member(receipt, "Payload", payload) || !member(payload, "json", json) || !member(json, "purchaseToken", token))
        return "";
    return token;
}

std::vector<std::string> IAPManager::GrantedTransactionIds() {
    std::vector<std::string> ids;
    nlohmann::json doc;
    const std::string text = services::ObscuredPrefs::GetString(GRANTED_TRANSACTION_IDS_KEY, "");
    if (text.empty()) return ids;
    // An unreadable record counts as empty, so the next grant writes a fresh one and the earlier
    // ids are no longer recognised as granted.
    if (!engine::Json::TryParse(text, doc) || !doc.is_array()) {
        engine::Debug::LogWarning("The record of granted purchases is unreadable and starts again.");
        return ids;
    }
    for (const auto& e : doc)
        if (e.is_string()) ids.push_back(e.get<std::string>());
    return ids;
}

// Ids are kept oldest first and the surplus is dropped from the front, so adding one to a full
// record drops the oldest. An empty id is not stored; the redelivery check skips empty ids too,
// since they could not tell one purchase from another.
void IAPManager::RecordGrantedTransaction(const std::string& transactionId) {
    if (transactionId.empty()) return;
    std::vector<std::string> ids = GrantedTransactionIds();
    ids.push_back(transactionId);
    if (ids.size() > GRANTED_TRANSACTION_RECORD_SIZE)
        ids.erase(ids.begin(), ids.end() - static_cast<std::ptrdiff_t>(GRANTED_TRANSACTION_RECORD_SIZE));
    services::ObscuredPrefs::SetString(GRANTED_TRANSACTION_IDS_KEY, nlohmann::json(ids).dump());
}

// Both stores on disk; false when either reports its save failed.
bool IAPManager::SaveGrant() {
    services::ObscuredPrefs::Save();
    engine::PlayerPrefs::Save();
    // Both results are taken before they are combined. Writing the two calls directly into the &&
    // would skip the second flush whenever the first failed.
    const bool obscured = services::ObscuredPrefs::Flush();
    const bool plain = engine::PlayerPrefs::Flush();
    return obscured && plain;
}

// Works in stages: identify the product, answer a redelivery, handle a permanent bundle without a
// snapshot, refuse what cannot be granted, grant by category, record the transaction, then report.
// The refusals come before any grant is made, so a purchase left pending can still be granted in
// full later. Saving is left to the caller.
IAPManager::GrantResult IAPManager::HandlePurchaseEvent(const StoreProduct& product,
                                                        const std::optional<PurchaseContext>& context) {
    DataManager& data = DataManager::Instance();
    const std::string& id = product.definition.id;
    // Also true for a purchase deferred earlier in this run, unlike the flag of the same name that
    // TakeContext sets.
    const bool startedHere = context.has_value();

    CustomProductType category = CustomProductType::None;
    ShopItem* item = nullptr;
    int discount = 0;
    const bool known = TryGetShopItem(product.definition.type, id, category, item, discount);

    // A transaction granted before (a redelivery): confirm it; a non-consumable re-applies only
    // its permanent state.
    if (!product.transactionID.empty()) {
        const auto granted = GrantedTransactionIds();
        if (std::find(granted.begin(), granted.end(), product.transactionID) != granted.end()) {
            if (product.definition.type == StoreProductType::NonConsumable &&
                (IsPermanentHolidayBundleProductId(id) || category == CustomProductType::NonConsumable))
                data.SetNoForcedAdsState(NoForcedAdsState::NonConsumable);
            // A restore on this install arrives like a new purchase: the screens hear of the
            // permanent removal again (nothing is granted twice).
            if (category == CustomProductType::NonConsumable && onNonConsumablePurchaseSuccess)
                onNonConsumablePurchaseSuccess.Invoke();
            return GrantResult::AlreadyGranted;
        }
    }

    // A permanent holiday bundle without its snapshot (restored, reinstalled): the permanent
    // removal of forced advertisements only.
    PendingHolidayRewardSnapshot snapshot;
    bool hasSnapshot = false;
    if (IsPermanentHolidayBundleProductId(id)) {
        hasSnapshot = PendingHolidayRewardSnapshot::TryLoad(id, snapshot);
        if (!hasSnapshot) {
            data.SetNoForcedAdsState(NoForcedAdsState::NonConsumable);
            RecordGrantedTransaction(product.transactionID);
            if (!data.IsUserPurchased()) data.SetIsUserPurchased(true);
            return GrantResult::Granted;
        }
    }

    // Nothing sells it, or a consumable holiday bundle with no holiday active: nothing to grant.
    if (!known) return GrantResult::NothingToGrant;
    if (category == CustomProductType::ConsumableHolidayBundle && !IsPermanentHolidayBundleProductId(id) &&
        !data.GameStartConfigs().IapHolidayBundleConfig.IsActive)
        return GrantResult::NothingToGrant;

    // Read before the flag is set further down, so the report can tell a first purchase from a
    // repeated one.
    const bool wasPurchaser = data.IsUserPurchased();

    // Grant by category.
    using engine::SaturatingAdd;
    std::string bundleName;
    switch (category) {
        case CustomProductType::Consumable: {
            const auto& pack = static_cast<const ConsumableItem&>(*item);
            data.SetDiamond(SaturatingAdd(data.Diamond(), pack.CoinNum));
            data.SetBoosterTubeNum(SaturatingAdd(data.BoosterTubeNum(), pack.AddNum));
            data.SetBoosterUndoNum(SaturatingAdd(data.BoosterUndoNum(), pack.BackNum));
            data.SetBoosterHintNum(SaturatingAdd(data.BoosterHintNum(), pack.RemindNum));
            // Listeners are told whether the pack holds more than 2 of the tube booster: 3 gives
            // true, 2 gives false.
            if (onConsumablePurchaseSuccess) onConsumablePurchaseSuccess.Invoke(pack.AddNum > 2);
            break;
        }
        case CustomProductType::ConsumableSpec: {
            const auto& pass = static_cast<const ConsumableSpecItem&>(*item);
            // A permanent removal is never replaced by a timed one.
            if (!IsNoForcedAdsPermanent(data.NoForcedAdsState())) {
                // The product's own store type names the state ("Consumable" for the pass).
                data.SetNoForcedAdsPurchaseType(services::StoreProductTypeName(product.definition.type));
                data.SetNoForcedAdsExpireTime(TimerManager::Instance().CurrentTime().AddHours(pass.Duration));
            }
            if (onConsumableSpecPurchaseSuccess) onConsumableSpecPurchaseSuccess.Invoke();
            break;
        }
        case CustomProductType::NonConsumable:
            data.SetNoForcedAdsPurchaseType(services::StoreProductTypeName(product.definition.type));
            if (onNonConsumablePurchaseSuccess) onNonConsumablePurchaseSuccess.Invoke();
            break;
        case CustomProductType::Subscription:
            if (onSubscriptionPurchaseSuccess) onSubscriptionPurchaseSuccess.Invoke();
            break;
        case CustomProductType::ConsumableBooster: {
            const auto& bundle = static_cast<const ConsumableBoosterItem&>(*item);
            switch (bundle.BoosterType) {
                case BoosterType::BOOSTER_HINT:
                    data.SetBoosterHintNum(SaturatingAdd(data.BoosterHintNum(), bundle.BoosterNum));
                    break;
                case BoosterType::BOOSTER_UNDO:
                    data.SetBoosterUndoNum(SaturatingAdd(data.BoosterUndoNum(), bundle.BoosterNum));
                    break;
                case BoosterType::BOOSTER_TUBE:
                    data.SetBoosterTubeNum(SaturatingAdd(data.BoosterTubeNum(), bundle.BoosterNum));
                    break;
            }
            if (onConsumableBoosterPurchaseSuccess) onConsumableBoosterPurchaseSuccess.Invoke();
            break;
        }
        case CustomProductType::ConsumableSkipTicket: {
            const auto& pack = static_cast<const ConsumableSkipTicketItem&>(*item);
            data.SetSkipTicket(SaturatingAdd(data.SkipTicket(), pack.SkipTicketNum));
            if (!data.IsSkipTicketIapPurchased()) data.SetIsSkipTicketIapPurchased(true);
            if (onConsumableSkipTicketPurchaseSuccess) onConsumableSkipTicketPurchaseSuccess.Invoke(pack.SkipTicketNum);
            break;
        }
        case CustomProductType::ConsumableHolidayBundle:
        case CustomProductType::NonConsumableHolidayBundle:
            // hasSnapshot can be true only for a permanent bundle; a consumable one is granted
            // from the active configuration.
            bundleName = GrantHolidayBundle(id, hasSnapshot ? &snapshot : nullptr, startedHere);
            break;
        case CustomProductType::None: break;
    }
    // Recorded together with the grant, so that the caller's single save covers both. Without this
    // a redelivery would be granted a second time.
    RecordGrantedTransaction(product.transactionID);

    // Reports, only for a purchase started in this run.
    if (context) SendCompletionReports(product, *context, discount, bundleName, wasPurchaser);

    if (!data.IsUserPurchased()) data.SetIsUserPurchased(true);
    return GrantResult::Granted;
}

// Runs for purchases that have a context, so a restore or a leftover from an earlier launch sends
// no revenue event. A holiday bundle is reported to Firebase under its bundle name, other products
// under their id. The discount is the key the product was sold at, so a purchase at 40 ends an
// active 40 percent coupon and leaves any other alone.
void IAPManager::SendCompletionReports(const StoreProduct& product, const PurchaseContext& context, int discount,
                                       const std::string& bundleName, bool wasPurchaser) {
    const std::string& id = product.definition.id;
    const double price = product.metadata.localizedPrice;
    const std::string& currency = product.metadata.isoCurrencyCode;
    AdjustManager::Instance().LogIAPPurchaseEvent(price, currency, id, product.transactionID,
                                                  GetPurchaseToken(product.receipt), bundleName);
    FirebaseManager& fb = FirebaseManager::Instance();
    // Asked once, so that both reports below agree even if the popup changes in between.
    const bool fallbackPopupShowing = IsFallbackPopupShowing();
    fb.LogIAPSuccessful(id, bundleName.empty() ? id : bundleName, price, currency, discount, !wasPurchaser,
                        {context.source, context.window, fallbackPopupShowing});
    if (context.source == PurchaseSource::PopUp && context.window)
        FirebaseManager::ReportPopupInteraction(*context.window, AppWindow::PopupAction::Purchased);
    if (fallbackPopupShowing) fb.LogFallbackPopupPurchaseSuccess(id);
    IAPCouponDataManager::SetCouponUsed(discount);
}

// Grants a bundle's rewards from the snapshot if there is one, else from the active configuration.
// With a snapshot the player gets what was on offer when the purchase was started, even if the
// configuration has changed since. The returned name is the one used in the reports.
std::string IAPManager::GrantHolidayBundle(const std::string& productId, const PendingHolidayRewardSnapshot* snapshot,
                                           bool startedHere) {
    DataManager& data = DataManager::Instance();
    const auto& config = data.GameStartConfigs().IapHolidayBundleConfig;
    HolidayBundleDefinition definition = config.Definition;
    std::string name = config.BundleTypeStr;
    int coins = config.CoinNum, hints = config.BoosterHintCount, tickets = config.SkipTicketCount;
    if (snapshot) {
        // The result is not checked because a snapshot gets here only through TryLoad, whose
        // validation already looked up the same bundle type.
        TryGetHolidayBundleDefinition(static_cast<HolidayBundleType>(snapshot->BundleType), definition);
        name = snapshot->BundleTypeStr;
        coins = snapshot->CoinNum;
        hints = snapshot->BoosterHintCount;
        tickets = snapshot->SkipTicketCount;
    }
    using engine::SaturatingAdd;
    using R = HolidayBundleRewardType;
    const engine::DateTime now = TimerManager::Instance().CurrentTime();
    if (definition.HasReward(R::Coin)) data.SetDiamond(SaturatingAdd(data.Diamond(), coins));
    if (definition.HasReward(R::HintBooster)) data.SetBoosterHintNum(SaturatingAdd(data.BoosterHintNum(), hints));
    if (definition.HasReward(R::SkipTicket)) {
        data.SetSkipTicket(SaturatingAdd(data.SkipTicket(), tickets));
        data.SetIsSkipTicketIapPurchased(true);
    }
    if (definition.HasReward(R::NoAds24Hours)) {
        if (!IsNoForcedAdsPermanent(data.NoForcedAdsState())) {
            const engine::DateTime end = data.NoForcedAdsExpireTime();
            data.SetNoForcedAdsState(NoForcedAdsState::Consumable);
            // Time still left is extended, not replaced: with 5 hours remaining the new end is 29
            // hours from now, and with an end already past it is 24.
            data.SetNoForcedAdsExpireTime((end > now ? end : now).AddHours(24));
        }
    }
    // Placed after the 24-hour reward, so a bundle that has both ends up permanent.
    if (definition.HasReward(R::PermanentNoAds)) data.SetNoForcedAdsState(NoForcedAdsState::NonConsumable);
    if (definition.HasReward(R::SpecialBallTheme) && definition.SpecialBallThemeIndex >= 0) {
        data.UnlockSpecialBallTheme(definition.SpecialBallThemeIndex, DataManager::SpecialBallThemeUnlockCondition::IAP);
        data.SetBallChoose(definition.SpecialBallThemeIndex);
        if (onBallThemeChosen) onBallThemeChosen.Invoke();
    }
    data.SetHolidayBundlePurchaseTypeStr(name);
    data.SetHolidayBundlePurchaseCount(SaturatingAdd(data.HolidayBundlePurchaseCount(), 1));
    data.SetHolidayBundlePurchaseTime(now);
    if (IsPermanentHolidayBundleProductId(productId)) {
        // Cleared once the rewards are in place. Left there, it would be reused by the next
        // purchase of this product and would block a permanent bundle with another id.
        PendingHolidayRewardSnapshot::Clear(productId);
        // A permanent bundle completed without a context, as after a restart, is granted without
        // this event; a consumable one raises it every time.
        if (startedHere && onConsumableHolidayBundlePurchaseSuccess) onConsumableHolidayBundlePurchaseSuccess.Invoke();
    } else if (onConsumableHolidayBundlePurchaseSuccess) {
        onConsumableHolidayBundlePurchaseSuccess.Invoke();
    }
    return name;
}

// ---- Pending holiday-reward snapshot --------------------------------------------------------

using Snapshot = IAPManager::PendingHolidayRewardSnapshot;

std::string Snapshot::Json() { return DataManager::Instance().PendingHolidayRewardSnapshotJson(); }
void Snapshot::SetJson(const std::string& json) { DataManager::Instance().SetPendingHolidayRewardSnapshotJson(json); }

// A snapshot counts only if its bundle type is known and non-consumable and its amounts suit that
// type's rewards. The same test guards writing and reading, so a snapshot that no longer fits the
// definitions is refused on load.
bool Snapshot::IsValid() const {
    if (ProductId.empty() || BundleTypeStr.empty()) return false;
    HolidayBundleDefinition definition;
    if (!TryGetHolidayBundleDefinition(static_cast<HolidayBundleType>(BundleType), definition)) return false;
    return definition.IsNonConsumable && definition.IsRewardConfigValid(CoinNum, BoosterHintCount, SkipTicketCount);
}

bool Snapshot::IsValidFor(const std::string& productId) const { return IsValid() && ProductId == productId; }

// Parses into a local copy, so the caller's snapshot is untouched on failure. Text that cannot be
// used is erased, which frees the single slot for a new purchase; an empty slot is the normal case
// and is not logged.
bool Snapshot::TryRead(PendingHolidayRewardSnapshot& snapshot) {
    const std::string text = Json();
    if (text.empty()) return false;
    nlohmann::json doc;
    std::string error;
    PendingHolidayRewardSnapshot read;
    if (!engine::Json::TryParse(text, doc, &error) || !doc.is_object()) {
        engine::Debug::LogError("Failed to load pending Holiday Bundle reward snapshot: " +
                                (error.empty() ? std::string("not a JSON object") : error));
    } else if (engine::JsonUtility::FromJsonOverwrite(text, read) && read.IsValid()) {
        snapshot = read;
        return true;
    }
    engine::Debug::LogError("Pending Holiday Bundle reward snapshot is invalid and will be cleared.");
    SetJson("");
    return false;
}

// True means the purchase may go on, which includes products that need no snapshot. There is one
// slot, and a snapshot in it may belong to a payment that can still complete, so it is not
// overwritten: the same product reuses it, and another permanent bundle is refused until it is
// cleared.
bool Snapshot::TryPrepare(const std::string& productId) {
    if (!IsPermanentHolidayBundleProductId(productId)) return true;
    PendingHolidayRewardSnapshot saved;
    if (TryRead(saved)) {
        if (saved.ProductId == productId) {
            engine::Debug::LogWarning("Reusing the pending permanent Holiday Bundle reward snapshot.");
            return true;
        }
        engine::Debug::LogWarning("A permanent Holiday Bundle purchase for another product is already pending.");
        return false;
    }
    const auto& config = DataManager::Instance().GameStartConfigs().IapHolidayBundleConfig;
    PendingHolidayRewardSnapshot fresh;
    fresh.ProductId = productId;
    fresh.BundleType = static_cast<int>(config.BundleType);
    fresh.BundleTypeStr = config.BundleTypeStr;
    fresh.CoinNum = config.CoinNum;
    fresh.BoosterHintCount = config.BoosterHintCount;
    fresh.SkipTicketCount = config.SkipTicketCount;
    // An active configuration for a consumable bundle fails here as well, because IsValid accepts
    // non-consumable types only.
    if (!config.IsActive || !fresh.IsValidFor(productId)) {
        engine::Debug::LogError("Cannot save permanent Holiday Bundle rewards because the active config is invalid.");
        return false;
    }
    SetJson(engine::JsonUtility::ToJson(fresh));
    return true;
}

// Leaves the slot as it is when the snapshot is for another product, since that purchase may still
// complete and need it.
bool Snapshot::TryLoad(const std::string& productId, PendingHolidayRewardSnapshot& snapshot) {
    PendingHolidayRewardSnapshot saved;
    if (!TryRead(saved)) return false;
    if (saved.ProductId != productId) {
        engine::Debug::LogWarning("Pending Holiday Bundle reward snapshot belongs to another product and will be preserved.");
        return false;
    }
    snapshot = saved;
    return true;
}

// Clears the slot only for the product named, so one purchase ending cannot remove the rewards
// kept for another.
void Snapshot::Clear(const std::string& productId) {
    PendingHolidayRewardSnapshot saved;
    if (TryRead(saved) && saved.ProductId == productId) SetJson("");
}

// Drops the snapshot for the five reasons listed, which end the attempt. After any other reason it
// stays: should the purchase still be delivered, HandlePurchaseEvent finds the full rewards,
// whereas without a snapshot it would grant just the permanent removal of forced ads.
void Snapshot::HandlePurchaseFailure(const std::string& productId, PurchaseFailureReason reason) {
    if (!IsPermanentHolidayBundleProductId(productId)) return;
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
        case PurchaseFailureReason::ProductUnavailable:
        case PurchaseFailureReason::SignatureInvalid:
        case PurchaseFailureReason::UserCancelled:
        case PurchaseFailureReason::PaymentDeclined:
            Clear(productId);
            return;
        default:
            engine::Debug::LogWarning(std::string("Pending permanent Holiday Bundle reward snapshot is preserved after ") +
                                      services::PurchaseFailureReasonName(reason) + ".");
    }
}
