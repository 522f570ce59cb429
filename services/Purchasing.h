#pragma once
// The in-app purchasing framework the game sells through: products are registered with their store
// type and the framework initialised with a listener; once it reports ready it knows each product's
// price and availability, starts purchases, and hands every paid transaction to the listener until
// the listener confirms it.  Restore hands back the owned non-consumables.
//
// Listener contract (every callback later, on the main thread):
//  * OnInitialized / OnInitializeFailed answer Initialize, once.
//  * ProcessPurchase(product) delivers a paid transaction.  Answering Complete confirms it; Pending
//    leaves it unconfirmed: the framework delivers it again after the next successful
//    initialisation (a later launch), until it is confirmed (ConfirmPendingPurchase or Complete).
//  * OnPurchaseFailed(product, reason) ends a purchase that was not paid.
//
// Threads: a real store may call the listener and the restore callback on any thread.  The game's
// listener (IAPManager) carries each call out on the main thread; a purchase delivered on another
// thread is answered Pending there and confirmed once its grant is saved.
//  * OnPurchaseDeferred(product) says a payment is waiting for the payer (a cash payment, a parent's
//    approval); its ProcessPurchase follows when it is paid, in this run or a later one.
//
// The local stand-in keeps the account (paid, confirmed and deferred transactions) in
// "purchases.json" in the data folder, apart from the game's stores, so a test can wipe the rest of
// the folder to play a reinstall.  By default every registered product is available at its price
// in the store's price list, initialisation succeeds and each purchase is paid a few frames after it
// starts; tests script initialisation failure, prices and availability per product, each purchase's
// outcome (paid, failed with any reason, deferred, never answered) and restore success or failure.
// A payment sheet hook lets the window show Buy / Cancel; without one the sheet answers Buy by itself.
//
// Price list: each product id of the game has a title and a price in the tiers a real store sells
// at (BuiltInPriceList; a discounted id costs less than its base id).  The optional file
// "prices.json" in the data folder, read at every Initialize, lists other prices over it:
//     {"coin_package_1": {"price": 2.49}, "no_forced_ads": {"price": 5.99, "currency": "EUR", "title": "No Ads"}}
// Each entry is an object with "price" (a number above 0 and below 100000), optionally "currency"
// (three capital letters, "USD" when left out) and "title" (required for an id the built-in list
// does not hold).  A file that cannot be read or holds anything else is reported in the log and the
// built-in prices are used.  An id in neither list is sold at kUnlistedPrice, titled by its id.
//
// Example:
//     auto& store = services::PurchasingService::Local();
//     store.ScriptNextPurchase({services::LocalPurchasing::Outcome::Fail,
//                               services::PurchaseFailureReason::UserCancelled});
//     services::PurchasingService::Instance().InitiatePurchase("coin_package_1");
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/LocalStateFile.h"

namespace services {

enum class StoreProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };
// The names the framework gives its product types ("Consumable", "NonConsumable", "Subscription").
const char* StoreProductTypeName(StoreProductType type);

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    ValidationFailure,
    StoreNotConnected,
    PurchaseMissing,
    Unknown,
    UserNotAuthenticated,
    NotSupported,
    OrderCancelled,
    OrderStateChanged,
};
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

enum class PurchaseProcessingResult { Complete, Pending };

struct StoreProductDefinition {
    std::string id;
    StoreProductType type = StoreProductType::Consumable;
};

struct StoreProductMetadata {
    std::string localizedPriceString;  // "$0.99"
    double localizedPrice = 0;         // 0.99
    std::string isoCurrencyCode;       // "USD"
    std::string localizedTitle = {};   // "1,000 Coins"
};

struct StoreProduct {
    StoreProductDefinition definition;
    bool availableToPurchase = false;
    StoreProductMetadata metadata;
    std::string receipt;        // JSON text; empty before a purchase
    std::string transactionID;  // empty before a purchase
};

class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason, const std::string& message) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) = 0;
    virtual void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) = 0;
    virtual void OnPurchaseDeferred(const StoreProduct& product) = 0;
};

class IPurchasing {
public:
    virtual ~IPurchasing() = default;
    // Registers the products and starts the connection; the listener hears the outcome.
    virtual void Initialize(IStoreListener* listener, const std::vector<StoreProductDefinition>& products) = 0;
    // The listener goes away: nothing more is delivered to it.
    virtual void RemoveListener(IStoreListener* listener) = 0;
    // After a successful initialisation: every registered product with its store state.
    virtual std::vector<StoreProduct> AllProducts() const = 0;
    virtual std::optional<StoreProduct> ProductWithId(const std::string& id) const = 0;
    // Shows the payment sheet for the product; the outcome reaches the listener.
    virtual void InitiatePurchase(const std::string& productId) = 0;
    // Confirms a transaction that was answered Pending.
    virtual void ConfirmPendingPurchase(const StoreProduct& product) = 0;
    // Android store extension (after a successful initialisation only): hands the owned
    // non-consumables to ProcessPurchase, then answers (success, message).
    virtual bool HasRestoreExtension() const = 0;
    virtual void RestoreTransactions(std::function<void(bool, const std::string&)> onComplete) = 0;
};

class LocalPurchasing : public IPurchasing {
public:
    static constexpr const char* kFileName = "purchases.json";
    static constexpr const char* kPriceFileName = "prices.json";
    static constexpr size_t kPriceFileLimit = size_t{1} << 20;
    static constexpr double kUnlistedPrice = 0.99;

    // The store's own list: product id -> title and price.
    static const std::map<std::string, StoreProductMetadata>& BuiltInPriceList();
    // The price text a store shows for an amount in a currency ("$4.99", "€4.99", "4.99 CHF").
    static std::string PriceText(double amount, const std::string& currency);

    enum class Outcome { Paid, Fail, Deferred, NeverAnswer };
    struct PurchaseScript {
        Outcome outcome = Outcome::Paid;
        PurchaseFailureReason reason = PurchaseFailureReason::UserCancelled;  // for Fail
    };
    // A test's price and availability for one id; a metadata without a title keeps the listed title.
    struct ProductScript {
        bool available = true;
        StoreProductMetadata metadata{"$0.99", 0.99, "USD", ""};
    };
    // The window's payment sheet: shows the product and answers true (Buy) or false (Cancel).
    using PaymentSheet = std::function<void(const StoreProduct& product, std::function<void(bool buy)> answer)>;

    struct Answers {
        std::optional<InitializationFailureReason> initFailure;  // set: initialisation fails
        bool initNeverAnswers = false;
        bool restoreFails = false;
        int delayFrames = 3;  // frames from a call to its answer
    };

    void Initialize(IStoreListener* listener, const std::vector<StoreProductDefinition>& products) override;
    void RemoveListener(IStoreListener* listener) override;
    std::vector<StoreProduct> AllProducts() const override;
    std::optional<StoreProduct> ProductWithId(const std::string& id) const override;
    void InitiatePurchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const StoreProduct& product) override;
    bool HasRestoreExtension() const override { return initialized_; }
    void RestoreTransactions(std::function<void(bool, const std::string&)> onComplete) override;

    // ---- Scripting ----
    Answers& answers() { return answers_; }
    // Price and availability of one product id (others: available at their listed price).
    void SetProduct(const std::string& id, ProductScript script) { products_[id] = std::move(script); }
    // What the price list (the file's entries over the built-in ones, as read at the last
    // Initialize) says of an id: its title and price.
    StoreProductMetadata Listed(const std::string& id) const;
    // The outcome of the next purchase (several queue up in order); unscripted purchases are paid.
    void ScriptNextPurchase(PurchaseScript script) { scripted_.push_back(script); }
    // Every deferred payment is paid now: delivered at once when initialised, else at the next
    // successful initialisation.
    void PayDeferred();
    // Every deferred payment fails now with `reason` (declined by the payer, a cash payment that
    // lapsed): each ends with OnPurchaseFailed, delivered at once when initialised, and leaves the
    // account marked "failed".
    void FailDeferred(PurchaseFailureReason reason);
    void SetPaymentSheet(PaymentSheet sheet) { sheet_ = std::move(sheet); }
    bool IsSheetShowing() const { return sheetShowing_; }

    // ---- What happened ----
    int InitiateCount() const { return initiates_; }
    int InitializeCount() const { return initializes_; }
    const std::vector<std::string>& Registered() const { return registeredOrder_; }
    // Transactions of the account, as saved: {"id", "product", "type", "state" ("paid",
    // "confirmed", "deferred", "failed"), "token"}.
    nlohmann::json Account() const { return file_.Load().value("transactions", nlohmann::json::array()); }
    // Paid transactions (confirmed or not) of one product.
    int PaidCount(const std::string& productId) const;

    // A later launch: forgets the listener, the connection and what is in flight (scripts stay);
    // the account stays in its file.
    void Relaunch();
    // Back to the first state (scripts too); the account file is left to the data folder.
    void Reset();

private:
    struct Registration {
        StoreProductType type = StoreProductType::Consumable;
    };
    StoreProduct MakeProduct(const std::string& id) const;
    // The built-in list with the price file's entries over it (the built-in list alone, logged,
    // when the file is unusable).
    static std::map<std::string, StoreProductMetadata> ReadPriceList();
    StoreProduct WithTransaction(const nlohmann::json& tx) const;
    nlohmann::json LoadAccount() const;
    void SaveAccount(const nlohmann::json& account) const;
    void SetState(const std::string& txId, const std::string& state);
    void Later(std::function<void()> fn);
    void DeliverPaid(const nlohmann::json& tx);
    void DeliverUnconfirmed();
    void Answer(const std::string& productId, bool buy);

    Answers answers_;
    std::map<std::string, ProductScript> products_;
    std::map<std::string, StoreProductMetadata> priceList_ = BuiltInPriceList();
    std::deque<PurchaseScript> scripted_;
    PaymentSheet sheet_;
    bool sheetShowing_ = false;
    IStoreListener* listener_ = nullptr;
    bool initialized_ = false;
    std::map<std::string, Registration> registered_;
    std::vector<std::string> registeredOrder_;
    int initiates_ = 0;
    int initializes_ = 0;
    int generation_ = 0;
    LocalStateFile file_{kFileName};
};

// The game's purchasing framework.
class PurchasingService {
public:
    static IPurchasing& Instance();
    static LocalPurchasing& Local();
    // Null restores the local stand-in.
    static void Set(IPurchasing* service);
    static void ResetForTests();
};

}  // namespace services
