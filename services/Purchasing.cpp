/*
 * Plays a store on the local machine: it lists products with prices, takes purchases and reports
 * the results to one listener. Purchases are kept as transactions in an account file, where the
 * state moves from "deferred" to "paid" or "failed", and from "paid" to "confirmed" once the game
 * has handled the purchase. Initialize must have been answered before products are visible or
 * purchases accepted. Answers to the listener go through Later, which drops them if a relaunch
 * comes first. Because the account is on disk, a paid but unconfirmed purchase is delivered again
 * at the next initialisation.
 */
#include "services/Purchasing.h"

#include <algorithm>
#include <charconv>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "services/DataFolderJson.h"
#include "services/Delivery.h"
#include "services/ServiceSlot.h"

namespace services {

const char* StoreProductTypeName(StoreProductType type) {
    switch (type) {
        case StoreProductType::Consumable: return "Consumable";
        case StoreProductType::NonConsumable: return "NonConsumable";
        case StoreProductType::Subscription: return "Subscription";
    }
    // Reached only by a value outside the enum, which a number cast from a saved transaction can
    // be.
    return "Consumable";
}

const char* PurchaseFailureReasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled: return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
        case PurchaseFailureReason::ValidationFailure: return "ValidationFailure";
        case PurchaseFailureReason::StoreNotConnected: return "StoreNotConnected";
        case PurchaseFailureReason::PurchaseMissing: return "PurchaseMissing";
        case PurchaseFailureReason::Unknown: return "Unknown";
        case PurchaseFailureReason::UserNotAuthenticated: return "UserNotAuthenticated";
        case PurchaseFailureReason::NotSupported: return "NotSupported";
        case PurchaseFailureReason::OrderCancelled: return "OrderCancelled";
        case PurchaseFailureReason::OrderStateChanged: return "OrderStateChanged";
    }
    return "Unknown";
}

namespace {
// The store's receipt: an object whose "Payload" is JSON text whose "json" is JSON text holding
// the purchase token.
std::string MakeReceipt(const std::string& txId, const std::string& productId, const std::string& token) {
    // Each level is dumped to text before it goes into the next, so a reader has to parse three
    // times: the receipt, then its "Payload", then the "json" inside that.
    const nlohmann::json inner{{"orderId", txId}, {"productId", productId}, {"purchaseToken", token}};
    const nlohmann::json payload{{"json", inner.dump()}, {"signature", "local"}};
    const nlohmann::json receipt{{"Store", "GooglePlay"}, {"TransactionID", txId}, {"Payload", payload.dump()}};
    return receipt.dump();
}
}  // namespace

// to_chars ignores the locale, so the decimal mark is always a point. 4.99 gives "$4.99" in USD
// and "4.99 CHF" in CHF. A number that does not fit the 32 characters shows as "?".
std::string LocalPurchasing::PriceText(double amount, const std::string& currency) {
    char digits[32];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, amount, std::chars_format::fixed, 2);
    const std::string number = ec == std::errc() ? std::string(digits, end) : std::string("?");
    if (currency == "USD") return "$" + number;
    if (currency == "EUR") return "\u20ac" + number;
    if (currency == "GBP") return "\u00a3" + number;
    return number + " " + currency;
}

const std::map<std::string, StoreProductMetadata>& LocalPurchasing::BuiltInPriceList() {
    // The tiers of a store's price ladder; a discounted id sells at 40 % off its base, rounded to
    // the tier below.
    static const std::map<std::string, StoreProductMetadata> list = [] {
        struct Row {
            const char* id;
            const char* title;
            double price;
        };
        // The discounted prices are written out, not computed, so a changed base price needs its
        // discount row changed by hand. For example 4.99 less 40 % is 2.994, listed as 2.99, and
        // 14.99 gives 8.994, listed as 8.99.
        const Row rows[] = {
            {"no_forced_ads", "No Ads", 4.99},
            {"no_forced_ads_discount", "No Ads", 2.99},
            {"no_forced_ads_24_hour", "No Ads for a Day", 0.99},
            {"no_forced_ads_24_hour_discount", "No Ads for a Day", 0.59},
            {"coin_package_1", "1,000 Coins", 1.99},
            {"coin_package_1_discount", "1,000 Coins", 1.19},
            {"coin_package_2", "3,000 Coins", 4.99},
            {"coin_package_2_discount", "3,000 Coins", 2.99},
            {"coin_package_3", "8,000 Coins", 9.99},
            {"coin_package_3_discount", "8,000 Coins", 5.99},
            {"rewind_bundle_1", "5 Undo Boosters", 1.99},
            {"rewind_bundle_1_discount", "5 Undo Boosters", 1.19},
            {"hint_bundle_1", "5 Hint Boosters", 1.99},
            {"hint_bundle_1_discount", "5 Hint Boosters", 1.19},
            {"tube_bundle_1", "5 Extra Tubes", 2.99},
            {"tube_bundle_1_discount", "5 Extra Tubes", 1.79},
            {"skipcards.smallskipbundle", "10 Skip-Ad Cards", 1.99},
            {"skipcards.smallskipbundle_discount", "10 Skip-Ad Cards", 1.19},
            {"skipcards.bigskipbundle", "50 Skip-Ad Cards", 6.99},
            {"skipcards.bigskipbundle_discount", "50 Skip-Ad Cards", 4.19},
            {"skipcards.hugeskipbundle", "150 Skip-Ad Cards", 14.99},
            {"skipcards.hugeskipbundle_discount", "150 Skip-Ad Cards", 8.99},
            {"holiday_bundle", "Holiday Bundle", 4.99},
            {"holiday_bundle_permanent", "Holiday Bundle with No Ads", 9.99},
        };
        std::map<std::string, StoreProductMetadata> out;
        for (const Row& r : rows) out[r.id] = {PriceText(r.price, "USD"), r.price, "USD", r.title};
        return out;
    }();
    return list;
}

namespace {
// One entry of the price file over `into`; false with `why` when it is not a price entry.
bool ReadPriceEntry(const std::string& id, const nlohmann::json& entry, std::map<std::string, StoreProductMetadata>& into,
                    std::string& why) {
    auto fail = [&](const char* what) {
        why = "entry \"" + id + "\" " + what;
        return false;
    };
    if (!entry.is_object()) return fail("is not an object");
    auto price = entry.find("price");
    if (price == entry.end() || !price->is_number()) return fail("has no \"price\" number");
    const double amount = price->get<double>();
    // Both ends are excluded: 0 and 100000 are refused, 99999.99 is accepted. The upper bound also
    // keeps the amount well within PriceText's buffer.
    if (!(amount > 0 && amount < 100000)) return fail("has a price outside 0 to 100000");
    std::string currency = "USD";
    if (auto c = entry.find("currency"); c != entry.end()) {
        // A value that is not a string becomes empty text, which the three-letter test then
        // refuses with the same message. An entry without "currency" is priced in USD.
        currency = c->is_string() ? c->get<std::string>() : std::string();
        const bool code = currency.size() == 3 && std::all_of(currency.begin(), currency.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
        if (!code) return fail("has a \"currency\" that is not three capital letters");
    }
    auto known = into.find(id);
    // A listed product may leave out its title and keep the one it has; a product new to the list
    // must bring its own.
    std::string title = known != into.end() ? known->second.localizedTitle : std::string();
    if (auto t = entry.find("title"); t != entry.end()) {
        if (!t->is_string() || t->get<std::string>().empty()) return fail("has a \"title\" that is not a text");
        title = t->get<std::string>();
    }
    if (title.empty()) return fail("needs a \"title\" (the built-in list has no such product)");
    // Written only after every check has passed, so a refused entry leaves the map as it was.
    into[id] = {LocalPurchasing::PriceText(amount, currency), amount, currency, title};
    return true;
}
}  // namespace

// The price file counts as a whole or not at all. Entries are merged into a copy, and the first
// bad one stops the loop with its reason in why; the untouched built-in list is then returned,
// even if earlier entries were good.
std::map<std::string, StoreProductMetadata> LocalPurchasing::ReadPriceList() {
    std::map<std::string, StoreProductMetadata> list = BuiltInPriceList();
    const std::string path = engine::Application::persistentDataPath() + "/" + kPriceFileName;
    const DataFolderJson file = ReadDataFolderJson(path, kPriceFileLimit);
    std::string why = file.why;
    bool usable = file.status != DataFolderJson::Status::Unusable;
    std::map<std::string, StoreProductMetadata> merged = list;
    for (auto it = file.doc.begin(); usable && it != file.doc.end(); ++it) usable = ReadPriceEntry(it.key(), it.value(), merged, why);
    if (!usable) {
        engine::Debug::LogWarning("Price list " + path + " " + why + "; the built-in prices are used.");
        return list;
    }
    return merged;
}

// A product missing from the price list still gets a price, with its id as the title, so a
// registered id always has metadata to show.
StoreProductMetadata LocalPurchasing::Listed(const std::string& id) const {
    if (auto it = priceList_.find(id); it != priceList_.end()) return it->second;
    return {PriceText(kUnlistedPrice, "USD"), kUnlistedPrice, "USD", id};
}

// Goes further than Relaunch: it also clears the scripted behaviour, the product overrides, the
// price list changes and the counters. Neither of the two touches the account file, so recorded
// purchases outlast both.
void LocalPurchasing::Reset() {
    Relaunch();
    answers_ = {};
    products_.clear();
    priceList_ = BuiltInPriceList();
    scripted_.clear();
    sheet_ = nullptr;
    initiates_ = 0;
    initializes_ = 0;
}

void LocalPurchasing::Relaunch() {
    // Makes callbacks queued by the previous run stale. One queued at generation 3 finds 4 when it
    // comes due and does nothing, so it cannot reach the listener of the new run.
    ++generation_;
    listener_ = nullptr;
    initialized_ = false;
    sheetShowing_ = false;
    registered_.clear();
    registeredOrder_.clear();
}

// The generation is captured when the call is queued and compared when it comes due. The function
// itself runs later, so anything it reads through this, such as listener_, may have changed by
// then and has to be checked again inside it.
void LocalPurchasing::Later(std::function<void()> fn) {
    DeliverLater(answers_.delayFrames, [this, fn = std::move(fn), g = generation_] {
        if (g == generation_) fn();
    });
}

// Puts an empty list in place of a missing or malformed one. Callers rely on it: several hold the
// account as const and index "transactions" directly, which the JSON library does not allow for an
// absent key.
nlohmann::json LocalPurchasing::LoadAccount() const {
    nlohmann::json account = file_.Load();
    if (!account.contains("transactions") || !account["transactions"].is_array())
        account["transactions"] = nlohmann::json::array();
    return account;
}

void LocalPurchasing::SaveAccount(const nlohmann::json& account) const { file_.Save(account); }

// Works on a fresh copy of the file and writes it back whole. A caller that holds an older copy
// must not save it afterwards, or this change is lost. An unknown id changes no state.
void LocalPurchasing::SetState(const std::string& txId, const std::string& state) {
    nlohmann::json account = LoadAccount();
    for (auto& tx : account["transactions"])
        if (tx.value("id", "") == txId) tx["state"] = state;
    SaveAccount(account);
}

// Counts purchases whether or not the game has confirmed them: one paid, one confirmed and one
// deferred give 2.
int LocalPurchasing::PaidCount(const std::string& productId) const {
    int n = 0;
    for (const auto& tx : Account()) {
        const std::string state = tx.value("state", "");
        if (tx.value("product", "") == productId && (state == "paid" || state == "confirmed")) ++n;
    }
    return n;
}

// Builds the product from three sources: the type from registration, the price and title from the
// price list, and then any override in products_. An override replaces the metadata as a whole,
// except that an empty title falls back to the listed one. No transaction id or receipt is set
// here; WithTransaction adds them.
StoreProduct LocalPurchasing::MakeProduct(const std::string& id) const {
    StoreProduct p;
    p.definition.id = id;
    if (auto it = registered_.find(id); it != registered_.end()) p.definition.type = it->second.type;
    p.availableToPurchase = true;
    p.metadata = Listed(id);
    if (auto it = products_.find(id); it != products_.end()) {
        p.availableToPurchase = it->second.available;
        const std::string title = p.metadata.localizedTitle;
        p.metadata = it->second.metadata;
        if (p.metadata.localizedTitle.empty()) p.metadata.localizedTitle = title;
    }
    return p;
}

StoreProduct LocalPurchasing::WithTransaction(const nlohmann::json& tx) const {
    StoreProduct p = MakeProduct(tx.value("product", ""));
    // The type comes from the transaction, since the product may not be registered in this run. It
    // is stored as a number, so reordering StoreProductType would change the meaning of purchases
    // already saved.
    p.definition.type = static_cast<StoreProductType>(tx.value("type", 0));
    p.transactionID = tx.value("id", "");
    p.receipt = MakeReceipt(p.transactionID, p.definition.id, tx.value("token", ""));
    return p;
}

// Keeps the listener as a plain pointer without owning it, so it must be taken out with
// RemoveListener before it is destroyed. The price file is read again at each call.
void LocalPurchasing::Initialize(IStoreListener* listener, const std::vector<StoreProductDefinition>& products) {
    ++initializes_;
    listener_ = listener;
    priceList_ = ReadPriceList();
    registered_.clear();
    registeredOrder_.clear();
    for (const auto& d : products) {
        // An id given twice keeps its first place in the order but takes the type given last.
        if (!registered_.count(d.id)) registeredOrder_.push_back(d.id);
        registered_[d.id] = {d.type};
    }
    if (answers_.initNeverAnswers) return;
    Later([this] {
        // The listener may have been removed while the answer was waiting; the store then stays
        // uninitialised.
        if (!listener_) return;
        if (answers_.initFailure) {
            listener_->OnInitializeFailed(*answers_.initFailure, "local store: initialisation failed");
            return;
        }
        // Set before the listener is told, because it may ask for products inside OnInitialized
        // and would get none otherwise. Unconfirmed purchases come last, so the listener hears of
        // the initialisation before any purchase, and DeliverPaid needs the flag as well.
        initialized_ = true;
        listener_->OnInitialized();
        DeliverUnconfirmed();
    });
}

void LocalPurchasing::RemoveListener(IStoreListener* listener) {
    if (listener_ == listener) listener_ = nullptr;
}

// Products come in the order they were registered; before initialisation the list is empty.
std::vector<StoreProduct> LocalPurchasing::AllProducts() const {
    std::vector<StoreProduct> out;
    if (!initialized_) return out;
    for (const auto& id : registeredOrder_) out.push_back(MakeProduct(id));
    return out;
}

std::optional<StoreProduct> LocalPurchasing::ProductWithId(const std::string& id) const {
    if (!initialized_ || !registered_.count(id)) return std::nullopt;
    return MakeProduct(id);
}

// Refusals reach the listener through Later, never inside this call. The product they carry is
// built now, at the time of the request. Refused requests are counted in initiates_ as well.
void LocalPurchasing::InitiatePurchase(const std::string& productId) {
    ++initiates_;
    if (!initialized_ || !registered_.count(productId)) {
        Later([this, p = MakeProduct(productId)] {
            if (listener_) listener_->OnPurchaseFailed(p, PurchaseFailureReason::PurchasingUnavailable);
        });
        return;
    }
    if (sheetShowing_) {
        Later([this, p = MakeProduct(productId)] {
            if (listener_) listener_->OnPurchaseFailed(p, PurchaseFailureReason::ExistingPurchasePending);
        });
        return;
    }
    // Set before the sheet is called, because the sheet may answer at once. Answer clears the
    // flag, and setting it afterwards would leave it on and block every later purchase.
    sheetShowing_ = true;
    if (sheet_) {
        sheet_(MakeProduct(productId), [this, productId, g = generation_](bool buy) {
            // The sheet keeps this callback for as long as it likes; an answer given after a
            // relaunch must not buy anything in the new run.
            if (g == generation_) Answer(productId, buy);
        });
        return;
    }
    // Without a sheet the payer is taken to agree at once.
    Answer(productId, true);
}

// The payer's answer on the sheet, then what the scripted store does with it.
void LocalPurchasing::Answer(const std::string& productId, bool buy) {
    // Cleared first, so that every path below, even the one that never answers, leaves the store
    // ready for the next purchase.
    sheetShowing_ = false;
    PurchaseScript script;
    if (!buy) {
        // A declined sheet uses up no script: the front one waits for the next purchase the payer
        // accepts.
        script = {Outcome::Fail, PurchaseFailureReason::UserCancelled};
    } else if (!scripted_.empty()) {
        script = scripted_.front();
        scripted_.pop_front();
    }
    const StoreProduct product = MakeProduct(productId);
    if (script.outcome == Outcome::NeverAnswer) return;
    if (script.outcome == Outcome::Fail) {
        Later([this, product, reason = script.reason] {
            if (listener_) listener_->OnPurchaseFailed(product, reason);
        });
        return;
    }
    // Runs after the scripted failures, so a script can still give its own reason for a product
    // already owned. Consumables and subscriptions skip this check.
    if (product.definition.type == StoreProductType::NonConsumable) {
        // An owned non-consumable is never sold twice.
        const nlohmann::json account = LoadAccount();
        for (const auto& tx : account["transactions"]) {
            const std::string state = tx.value("state", "");
            if (tx.value("product", "") == productId && (state == "paid" || state == "confirmed")) {
                Later([this, product] {
                    if (listener_) listener_->OnPurchaseFailed(product, PurchaseFailureReason::DuplicateTransaction);
                });
                return;
            }
        }
    }
    const nlohmann::json tx{{"id", "GPA." + NewLocalId(16)},
                            {"product", productId},
                            {"type", static_cast<int>(product.definition.type)},
                            {"state", script.outcome == Outcome::Deferred ? "deferred" : "paid"},
                            {"token", NewLocalId(32)}};
    nlohmann::json account = LoadAccount();
    account["transactions"].push_back(tx);
    // The purchase is on record before the listener hears of it. If the run ends in between, a
    // paid one is found by DeliverUnconfirmed at the next initialisation.
    SaveAccount(account);
    if (script.outcome == Outcome::Deferred) {
        Later([this, product] {
            if (listener_) listener_->OnPurchaseDeferred(product);
        });
        return;
    }
    Later([this, tx] { DeliverPaid(tx); });
}

// The transaction becomes "confirmed" only if the listener answers Complete. With any other
// answer, or with no listener, it stays "paid" until ConfirmPendingPurchase is called, and is
// delivered again at the next initialisation. The listener can therefore see the same transaction
// id more than once and must not grant it twice.
void LocalPurchasing::DeliverPaid(const nlohmann::json& tx) {
    if (!listener_ || !initialized_) return;
    const StoreProduct p = WithTransaction(tx);
    if (listener_->ProcessPurchase(p) == PurchaseProcessingResult::Complete) SetState(p.transactionID, "confirmed");
}

// Loops over its own copy of the account, since each completed delivery rewrites the file.
// Deferred and failed transactions are passed over.
void LocalPurchasing::DeliverUnconfirmed() {
    const nlohmann::json account = LoadAccount();
    for (const auto& tx : account["transactions"])
        if (tx.value("state", "") == "paid") DeliverPaid(tx);
}

// Moves every deferred purchase to "paid", as when a slow payment goes through.
void LocalPurchasing::PayDeferred() {
    nlohmann::json account = LoadAccount();
    std::vector<nlohmann::json> paid;
    for (auto& tx : account["transactions"])
        if (tx.value("state", "") == "deferred") {
            tx["state"] = "paid";
            paid.push_back(tx);
        }
    SaveAccount(account);
    // Before initialisation the saved state is enough, as DeliverUnconfirmed will pick these up.
    // Queuing them here too would deliver them twice if an initialisation is already on its way.
    if (!initialized_) return;
    for (const auto& tx : paid) Later([this, tx] { DeliverPaid(tx); });
}

// Unlike a paid purchase, a failed one is not delivered at a later initialisation, so a store that
// is not initialised records the failure without telling the listener. The reported product
// carries no transaction id or receipt.
void LocalPurchasing::FailDeferred(PurchaseFailureReason reason) {
    nlohmann::json account = LoadAccount();
    std::vector<StoreProduct> failed;
    for (auto& tx : account["transactions"])
        if (tx.value("state", "") == "deferred") {
            tx["state"] = "failed";
            failed.push_back(MakeProduct(tx.value("product", "")));
        }
    SaveAccount(account);
    if (!initialized_) return;
    for (const auto& product : failed)
        Later([this, product, reason] {
            if (listener_) listener_->OnPurchaseFailed(product, reason);
        });
}

// For a listener that did not answer Complete and finishes its work later. It needs the product
// handed to ProcessPurchase; one from ProductWithId has no transaction id and is ignored.
void LocalPurchasing::ConfirmPendingPurchase(const StoreProduct& product) {
    if (!product.transactionID.empty()) SetState(product.transactionID, "confirmed");
}

// Hands confirmed non-consumables to ProcessPurchase again, under their old transaction ids. The
// answer is ignored because they are already confirmed, and those still "paid" are left to
// DeliverUnconfirmed. The listener is checked for each one, as it may remove itself during a call.
// onComplete may be empty, runs after the last delivery, and is not called if a relaunch comes
// first.
void LocalPurchasing::RestoreTransactions(std::function<void(bool, const std::string&)> onComplete) {
    Later([this, onComplete] {
        if (answers_.restoreFails) {
            if (onComplete) onComplete(false, "local store: restore failed");
            return;
        }
        const nlohmann::json account = LoadAccount();
        for (const auto& tx : account["transactions"])
            if (tx.value("type", 0) == static_cast<int>(StoreProductType::NonConsumable) &&
                tx.value("state", "") == "confirmed" && listener_)
                listener_->ProcessPurchase(WithTransaction(tx));
        if (onComplete) onComplete(true, "");
    });
}

namespace {
// A static inside the function is built at first use, so code that runs during static
// initialisation can ask for the slot whatever the order of the files.
ServiceSlot<IPurchasing, LocalPurchasing>& Slot() {
    static ServiceSlot<IPurchasing, LocalPurchasing> s;
    return s;
}
}  // namespace

IPurchasing& PurchasingService::Instance() { return Slot().Get(); }
LocalPurchasing& PurchasingService::Local() { return Slot().GetLocal(); }
void PurchasingService::Set(IPurchasing* service) { Slot().Set(service); }
void PurchasingService::ResetForTests() { Slot().Reset(); }

namespace {
// Every reset world starts with the local stand-in as it was at launch.
const engine::ResetHook kReset("purchasing", [] { PurchasingService::ResetForTests(); });
}  // namespace

}  // namespace services
