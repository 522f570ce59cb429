#include "services/Purchasing.h"

#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "services/Delivery.h"
#include "services/ServiceSlot.h"

namespace services {

const char* StoreProductTypeName(StoreProductType type) {
    switch (type) {
        case StoreProductType::Consumable: return "Consumable";
        case StoreProductType::NonConsumable: return "NonConsumable";
        case StoreProductType::Subscription: return "Subscription";
    }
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
    const nlohmann::json inner{{"orderId", txId}, {"productId", productId}, {"purchaseToken", token}};
    const nlohmann::json payload{{"json", inner.dump()}, {"signature", "local"}};
    const nlohmann::json receipt{{"Store", "GooglePlay"}, {"TransactionID", txId}, {"Payload", payload.dump()}};
    return receipt.dump();
}
}  // namespace

void LocalPurchasing::Reset() {
    Relaunch();
    answers_ = {};
    products_.clear();
    scripted_.clear();
    sheet_ = nullptr;
    initiates_ = 0;
    initializes_ = 0;
}

void LocalPurchasing::Relaunch() {
    ++generation_;
    listener_ = nullptr;
    initialized_ = false;
    sheetShowing_ = false;
    registered_.clear();
    registeredOrder_.clear();
}

void LocalPurchasing::Later(std::function<void()> fn) {
    DeliverLater(answers_.delayFrames, [this, fn = std::move(fn), g = generation_] {
        if (g == generation_) fn();
    });
}

nlohmann::json LocalPurchasing::LoadAccount() const {
    nlohmann::json account = file_.Load();
    if (!account.contains("transactions") || !account["transactions"].is_array())
        account["transactions"] = nlohmann::json::array();
    return account;
}

void LocalPurchasing::SaveAccount(const nlohmann::json& account) const { file_.Save(account); }

void LocalPurchasing::SetState(const std::string& txId, const std::string& state) {
    nlohmann::json account = LoadAccount();
    for (auto& tx : account["transactions"])
        if (tx.value("id", "") == txId) tx["state"] = state;
    SaveAccount(account);
}

int LocalPurchasing::PaidCount(const std::string& productId) const {
    int n = 0;
    for (const auto& tx : Account()) {
        const std::string state = tx.value("state", "");
        if (tx.value("product", "") == productId && (state == "paid" || state == "confirmed")) ++n;
    }
    return n;
}

StoreProduct LocalPurchasing::MakeProduct(const std::string& id) const {
    StoreProduct p;
    p.definition.id = id;
    if (auto it = registered_.find(id); it != registered_.end()) p.definition.type = it->second.type;
    ProductScript script;
    if (auto it = products_.find(id); it != products_.end()) script = it->second;
    p.availableToPurchase = script.available;
    p.metadata = script.metadata;
    return p;
}

StoreProduct LocalPurchasing::WithTransaction(const nlohmann::json& tx) const {
    StoreProduct p = MakeProduct(tx.value("product", ""));
    p.definition.type = static_cast<StoreProductType>(tx.value("type", 0));
    p.transactionID = tx.value("id", "");
    p.receipt = MakeReceipt(p.transactionID, p.definition.id, tx.value("token", ""));
    return p;
}

void LocalPurchasing::Initialize(IStoreListener* listener, const std::vector<StoreProductDefinition>& products) {
    ++initializes_;
    listener_ = listener;
    registered_.clear();
    registeredOrder_.clear();
    for (const auto& d : products) {
        if (!registered_.count(d.id)) registeredOrder_.push_back(d.id);
        registered_[d.id] = {d.type};
    }
    if (answers_.initNeverAnswers) return;
    Later([this] {
        if (!listener_) return;
        if (answers_.initFailure) {
            listener_->OnInitializeFailed(*answers_.initFailure, "local store: initialisation failed");
            return;
        }
        initialized_ = true;
        listener_->OnInitialized();
        DeliverUnconfirmed();
    });
}

void LocalPurchasing::RemoveListener(IStoreListener* listener) {
    if (listener_ == listener) listener_ = nullptr;
}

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
    sheetShowing_ = true;
    if (sheet_) {
        sheet_(MakeProduct(productId), [this, productId, g = generation_](bool buy) {
            if (g == generation_) Answer(productId, buy);
        });
        return;
    }
    Answer(productId, true);
}

// The payer's answer on the sheet, then what the scripted store does with it.
void LocalPurchasing::Answer(const std::string& productId, bool buy) {
    sheetShowing_ = false;
    PurchaseScript script;
    if (!buy) {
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
    SaveAccount(account);
    if (script.outcome == Outcome::Deferred) {
        Later([this, product] {
            if (listener_) listener_->OnPurchaseDeferred(product);
        });
        return;
    }
    Later([this, tx] { DeliverPaid(tx); });
}

void LocalPurchasing::DeliverPaid(const nlohmann::json& tx) {
    if (!listener_ || !initialized_) return;
    const StoreProduct p = WithTransaction(tx);
    if (listener_->ProcessPurchase(p) == PurchaseProcessingResult::Complete) SetState(p.transactionID, "confirmed");
}

void LocalPurchasing::DeliverUnconfirmed() {
    const nlohmann::json account = LoadAccount();
    for (const auto& tx : account["transactions"])
        if (tx.value("state", "") == "paid") DeliverPaid(tx);
}

void LocalPurchasing::PayDeferred() {
    nlohmann::json account = LoadAccount();
    std::vector<nlohmann::json> paid;
    for (auto& tx : account["transactions"])
        if (tx.value("state", "") == "deferred") {
            tx["state"] = "paid";
            paid.push_back(tx);
        }
    SaveAccount(account);
    if (!initialized_) return;
    for (const auto& tx : paid) Later([this, tx] { DeliverPaid(tx); });
}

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

void LocalPurchasing::ConfirmPendingPurchase(const StoreProduct& product) {
    if (!product.transactionID.empty()) SetState(product.transactionID, "confirmed");
}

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
