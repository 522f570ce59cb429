#pragma once
// IAPManager: the game's connection to the in-app purchasing framework.  It holds the product
// catalogue (the fixed table of store ids and the editor-set item lists), registers every id and
// initialises the framework, keeps each product's price and availability, starts purchases,
// receives their completion, deferral or failure, grants what a completed purchase sells, restores
// earlier purchases and ends the timed removal of forced advertisements on the trusted clock.
//
// A purchase belongs to one product id from Purchase to its answer:
//   idle -> in progress (checks passed, "IAP" in the full-screen list, the payment sheet up)
//        -> idle at its completion, failure or deferral, or after 60 s of foreground time without
//           an answer (counted as deferred).
// A deferred purchase that completes later in the run is granted with the reports of the purchase
// it was (source, window, coupon use); one that completes at a later launch, a restore, or a
// delivery for another id is handled as arriving while idle.  onItemPurchaseFinished follows every
// answer to a purchase started in this run.
//
// A delivered purchase is confirmed to the framework only once its grant is on disk (both stores
// flushed).  A delivery that grants nothing (an id no item sells, a consumable holiday bundle with no
// active holiday) stays unconfirmed and is granted by a later launch that can.  The ids of the last
// 100 granted transactions are saved with the grant, so a redelivered transaction is confirmed
// without granting its contents again (a non-consumable re-applies only its permanent state).
//
// Example:
//     IAPManager& iap = IAPManager::Instance();      // its first frame registers and initialises
//     if (iap.IsInitialized()) iap.Purchase(*item, IAPManager::PurchaseSource::Shop);
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <memory>
#include <utility>

#include "Scripts/AppWindow.h"
#include "Scripts/IAPTypes.h"
#include "Scripts/Singleton.h"
#include "engine/Event.h"
#include "engine/Timer.h"
#include "services/Purchasing.h"

// The purchase types (item kinds, boosters, holiday designs, coupon configurations) live in
// IAPTypes, so that the game data can name them without this manager; IAPManager::BoosterType and
// the like name them here as before.
class IAPManager : public Singleton<IAPManager>, public IAPTypes, public services::IStoreListener {
public:

    // ---- Catalogue ------------------------------------------------------------------------------
    // The store state of one product id.
    struct Info {
        std::string Id;
        bool IsAvailable = false;  // the store offers it for purchase
        std::string PriceStr;      // the store's localized price text
    };
    // What a card shows.
    struct PurchaseState {
        bool IsAvailable = false;
        bool IsDiscountEnable = false;
        std::string NewPriceStr;
        std::string OldPriceStr;
    };
    // A purchasable item of the editor-set lists; the subclasses below add its contents.
    class ShopItem {
    public:
        static const std::map<IAPManager::DefinedProductType, services::StoreProductType> ProductTypeMap;

        IAPManager::DefinedProductType DefinedProductType = IAPManager::DefinedProductType::Consumable;
        IAPProduct::Type Type = IAPProduct::Type::NO_FORCED_ADS;

        // Discount key -> the store state of that id, built from the product table on first use.
        std::map<int, Info>& SubInfoDict();
        services::StoreProductType ProductType() const;
        PurchaseState GetPurchaseState(int discount);

    private:
        std::optional<std::map<int, Info>> subInfoDict;
    };
    struct ConsumableItem : ShopItem {
        int CoinNum = 0;
        int AddNum = 0;     // extra-tube boosters
        int BackNum = 0;    // undo boosters
        int RemindNum = 0;  // hint boosters
    };
    struct NonConsumableItem : ShopItem {};
    struct ConsumableSpecItem : ShopItem {
        int Duration = 0;  // hours without forced advertisements
    };
    struct SubscriptionItem : ShopItem {
        int Duration = 0;
    };
    struct ConsumableBoosterItem : ShopItem {
        IAPManager::BoosterType BoosterType = IAPManager::BoosterType::BOOSTER_TUBE;
        int BoosterNum = 0;
    };
    struct ConsumableSkipTicketItem : ShopItem {
        int SkipTicketNum = 0;
    };
    struct ConsumableHolidayBundleItem : ShopItem {};
    struct NonConsumableHolidayBundleItem : ShopItem {};

    // Editor-set lists, one per category (game/Scenes fills them before the first frame).
    std::vector<std::shared_ptr<ConsumableItem>> consumableItemList;
    std::vector<std::shared_ptr<NonConsumableItem>> nonConsumableItemList;
    std::vector<std::shared_ptr<ConsumableSpecItem>> consumableSpecItemList;
    std::vector<std::shared_ptr<SubscriptionItem>> subscriptionItemList;
    std::vector<std::shared_ptr<ConsumableBoosterItem>> consumableBoosterItemList;
    std::vector<std::shared_ptr<ConsumableSkipTicketItem>> consumableSkipTicketItemList;
    std::vector<std::shared_ptr<ConsumableHolidayBundleItem>> holidayBundleItemList;
    std::vector<std::shared_ptr<NonConsumableHolidayBundleItem>> holidayBundlePermanentItemList;

    // Category -> (product type -> item), both in insertion order.
    using CategoryItems = std::vector<std::pair<IAPProduct::Type, std::shared_ptr<ShopItem>>>;
    using Catalogue = std::vector<std::pair<CustomProductType, CategoryItems>>;
    const Catalogue& ShopItemsDict() const { return shopItemsDict; }
    // The catalogue item of that category and product type; null when there is none.
    ShopItem* FindShopItem(CustomProductType category, IAPProduct::Type type) const;
    // After the first frame: builds the catalogue from the lists again and registers it anew (for
    // lists installed after the manager started; the framework then reports ready again).
    void RebuildCatalogue();

    // ---- Pending holiday-reward snapshot --------------------------------------------------------
    // The contents of a permanent holiday purchase, fixed when it starts and kept until it is
    // granted or fails for good, so a purchase that completes later is granted as it was sold.
    struct PendingHolidayRewardSnapshot {
        static constexpr const char* kRecordName = "PendingHolidayRewardSnapshot";
        std::string ProductId;
        int BundleType = 0;
        std::string BundleTypeStr;
        int CoinNum = 0;
        int BoosterHintCount = 0;
        int SkipTicketCount = 0;

        template <class V>
        void VisitFields(V& v) {
            v("ProductId", ProductId);
            v("BundleType", BundleType);
            v("BundleTypeStr", BundleTypeStr);
            v("CoinNum", CoinNum);
            v("BoosterHintCount", BoosterHintCount);
            v("SkipTicketCount", SkipTicketCount);
        }

        // The saved text ("" when none).
        static std::string Json();
        static void SetJson(const std::string& json);

        bool IsValid() const;
        bool IsValidFor(const std::string& productId) const;
        // Before a purchase: true for every id but the permanent one; for it, reuses a snapshot of
        // the same id or saves one from the active holiday configuration.
        static bool TryPrepare(const std::string& productId);
        // A valid saved snapshot; an unreadable or invalid one is logged and cleared.
        static bool TryRead(PendingHolidayRewardSnapshot& snapshot);
        // At completion: the saved snapshot when it belongs to productId (another one stays).
        static bool TryLoad(const std::string& productId, PendingHolidayRewardSnapshot& snapshot);
        static void HandlePurchaseFailure(const std::string& productId, services::PurchaseFailureReason reason);
        static void Clear(const std::string& productId);
    };

    // ---- Events ---------------------------------------------------------------------------------
    using OnNoForcedAdsStateChanged = engine::Event<>;
    using OnItemPurchaseStart = engine::Event<>;
    using OnItemPurchaseFailed = engine::Event<>;
    using OnConsumablePurchaseSuccess = engine::Event<bool>;  // isAnimWithTreasureBox
    using OnNonConsumablePurchaseSuccess = engine::Event<>;
    using OnConsumableSpecPurchaseSuccess = engine::Event<>;
    using OnSubscriptionPurchaseSuccess = engine::Event<>;
    using OnConsumableBoosterPurchaseSuccess = engine::Event<>;
    using OnConsumableSkipTicketPurchaseSuccess = engine::Event<int>;  // ticketIncNum
    using OnConsumableHolidayBundlePurchaseSuccess = engine::Event<>;
    using OnItemPurchaseDeferred = engine::Event<>;
    using OnItemPurchaseFinished = engine::Event<>;
    using OnBallThemeChosen = engine::Event<>;
    using OnFallbackPopupAsked = engine::Event<bool&>;  // showing

    // After every write of the saved no-ads state (DataManager::SetNoForcedAdsPurchaseType), changed
    // or not; the data reaches it through DataManager::NoForcedAdsStateReporter.
    OnNoForcedAdsStateChanged onNoForcedAdsStateChanged;
    OnItemPurchaseStart onItemPurchaseStart;
    OnItemPurchaseFailed onItemPurchaseFailed;
    OnConsumablePurchaseSuccess onConsumablePurchaseSuccess;
    OnNonConsumablePurchaseSuccess onNonConsumablePurchaseSuccess;
    OnConsumableSpecPurchaseSuccess onConsumableSpecPurchaseSuccess;
    OnSubscriptionPurchaseSuccess onSubscriptionPurchaseSuccess;
    OnConsumableBoosterPurchaseSuccess onConsumableBoosterPurchaseSuccess;
    OnConsumableSkipTicketPurchaseSuccess onConsumableSkipTicketPurchaseSuccess;
    OnConsumableHolidayBundlePurchaseSuccess onConsumableHolidayBundlePurchaseSuccess;
    // The purchase in progress was deferred by the store or went unanswered for 60 s: it is no
    // longer in progress; its completion may still come.
    OnItemPurchaseDeferred onItemPurchaseDeferred;
    // After every answer (completion, failure, deferral, time-out) to a purchase started in this run.
    OnItemPurchaseFinished onItemPurchaseFinished;
    // A holiday bundle's special ball theme was unlocked and chosen: the board shows it at once.
    OnBallThemeChosen onBallThemeChosen;
    // Asked when a purchase's click or completion is reported: the store sets `showing` while its
    // fallback popup (offered in place of an interstitial) is up, and the reports name that popup.
    OnFallbackPopupAsked onFallbackPopupAsked;

    // ---- Operations -----------------------------------------------------------------------------
    static constexpr double PURCHASE_ANSWER_TIMEOUT_SECONDS = 60;
    static constexpr size_t GRANTED_TRANSACTION_RECORD_SIZE = 100;
    static constexpr const char* GRANTED_TRANSACTION_IDS_KEY = "IAPGrantedTransactionIds";
    static constexpr const char* FULL_SCREEN_MARKER = "IAP";

    // The framework reported a successful initialisation.
    bool IsInitialized() const { return isInitialized; }
    bool IsPurchaseInProgress() const { return isPurchaseInProgress; }
    const std::string& PendingProductId() const { return pendingProductId; }

    // Buys the item: its coupon-discounted id when that entry exists and is available, else its
    // base id (holiday items always the base id).
    void Purchase(ShopItem& item, PurchaseSource source, std::optional<AppWindow::Name> popupWindowName = std::nullopt);
    // Buys that store product id; a failed check does nothing and reports nothing.
    void Purchase(const std::string& itemId, PurchaseSource source,
                  std::optional<AppWindow::Name> popupWindowName = std::nullopt);
    // The purchasable id of the permanent removal of forced advertisements at the coupon percent
    // (the base id when the discounted one is missing or unavailable).
    bool TryGetNoAdsProductId(std::string& productId) const;
    // Asks the store to hand back owned products; onStart(false) when it cannot.
    void RestorePurchase(std::function<void(bool)> onStart, std::function<void(bool, const std::string&)> onComplete);
    bool TryGetShopItem(services::StoreProductType type, const std::string& productId,
                        CustomProductType& customProductType, ShopItem*& item, int& discount) const;
    // Ends an expired timed removal of forced advertisements (trusted clock only).
    void RefreshConsumableSpecialItemState();

    // The purchase token inside a store receipt; "" when any level is missing or not text.
    static std::string GetPurchaseToken(const std::string& receipt);

    // ---- Store listener -------------------------------------------------------------------------
    // The store may call these on any thread; each is carried out on the main thread.  A purchase
    // that arrives on another thread is answered Pending, processed at the next drain of the
    // main-thread queue and confirmed with the store once its grant is saved.
    void OnInitialized() override;
    void OnInitializeFailed(services::InitializationFailureReason reason, const std::string& message) override;
    services::PurchaseProcessingResult ProcessPurchase(const services::StoreProduct& product) override;
    void OnPurchaseFailed(const services::StoreProduct& product, services::PurchaseFailureReason reason) override;
    void OnPurchaseDeferred(const services::StoreProduct& product) override;

protected:
    // Links the game data's no-ads writes to onNoForcedAdsStateChanged.
    void OnSingletonAwake() override;
    // Builds the catalogue, registers and initialises, then the two 200 ms subscriptions.
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Off the main thread: posts `call` to run on this manager there (skipped once it is gone) and
    // answers true; on the main thread answers false and the caller goes on.
    bool PostUnlessOnMain(std::function<void(IAPManager&)> call);
    services::PurchaseProcessingResult ProcessPurchaseOnMain(const services::StoreProduct& product);
    // Where a purchase started in this run came from.
    struct PurchaseContext {
        PurchaseSource source = PurchaseSource::Shop;
        std::optional<AppWindow::Name> window;
    };
    enum class GrantResult { Granted, AlreadyGranted, NothingToGrant };

    void InitShopItemDict();
    void SetupBuilder();
    void RefreshShopItemDict(const std::vector<services::StoreProduct>& products);
    std::optional<PurchaseContext> TakeContext(const std::string& productId, bool& startedHere);
    void EndPurchaseInProgress();
    // Whether a listener of onFallbackPopupAsked has its fallback popup up.
    bool IsFallbackPopupShowing() const;
    void DeferPurchaseInProgress(const char* why);
    GrantResult HandlePurchaseEvent(const services::StoreProduct& product, const std::optional<PurchaseContext>& context);
    std::string GrantHolidayBundle(const std::string& productId, const PendingHolidayRewardSnapshot* snapshot,
                                   bool startedHere);
    void SendCompletionReports(const services::StoreProduct& product, const PurchaseContext& context, int discount,
                               const std::string& bundleName, bool wasPurchaser);
    static std::vector<std::string> GrantedTransactionIds();
    static void RecordGrantedTransaction(const std::string& transactionId);
    static bool SaveGrant();

    Catalogue shopItemsDict;
    bool isInitialized = false;
    bool isPurchaseInProgress = false;
    PurchaseSource pendingPurchaseSource = PurchaseSource::Shop;
    std::optional<AppWindow::Name> pendingPurchasePopupWindowName;
    std::string pendingProductId;
    engine::Timer answerTimeout;
    // Purchases of this run that were deferred or timed out, by product id, for their completion.
    std::map<std::string, PurchaseContext> deferredPurchases;
    // The 200 ms refreshes of the special items and the coupon's expiry, connected at the first frame.
    engine::Connection specialItemRefresh, couponExpiryRefresh;
    bool started = false;
};
