/*
 * Answers the attribution service locally: starts, events, revenue and purchases become log lines,
 * and queries are answered from the values scripted in answers_. Each answer goes through
 * DeliverLater with the value and the current generation_ copied into the job, and the job calls
 * back only if no Reset came in between. AttributionService keeps the client in use in one slot,
 * which the reset hook at the end puts back to its start.
 */
#include "services/Attribution.h"

#include "engine/Runtime.h"
#include "services/Delivery.h"
#include "services/ServiceSlot.h"

namespace services {

void LocalAttribution::Reset() {
    answers_ = {};
    config_ = {};
    started_ = false;
    starts_ = 0;
    enabledQueries_ = 0;
    // Counts on instead of going back to zero: an answer queued under generation 0 finds 1 here
    // and is dropped. Zeroing it would let old answers match again.
    ++generation_;
    tracked_.clear();
    adRevenues_.clear();
    log_.Clear();
}

void LocalAttribution::InitSdk(const AttributionConfig& config) {
    config_ = config;
    started_ = true;
    ++starts_;
    // The app token is a credential: only its presence is recorded.
    log_.Append({{"kind", "start"}, {"has_app_token", !config.appToken.empty()}, {"environment", config.environment},
                 {"log_level", config.logLevel}});
}

void LocalAttribution::IsEnabled(std::function<void(bool)> callback) {
    // An unset answer means silence, not false, and such a query is not counted.
    if (!answers_.enabled || !callback) return;
    // The order of the tests matters: a query before InitSdk stops at started_ and does not count.
    // With enabledAfterQueries at 2, the first two queries after the start answer false (1 > 2, 2
    // > 2) and the third true. The result is fixed now, so a start during the delay does not
    // change it.
    bool enabled = *answers_.enabled && started_ && ++enabledQueries_ > answers_.enabledAfterQueries;
    DeliverLater(answers_.delayFrames, [this, callback, enabled, g = generation_] {
        if (g == generation_) callback(enabled);
    });
}

void LocalAttribution::GetAdid(std::function<void(const std::string&)> callback) {
    if (!answers_.adid || !callback) return;
    // The id is copied at the call, so a test that changes answers_ during the delay affects later
    // queries only.
    DeliverLater(answers_.delayFrames, [this, callback, v = *answers_.adid, g = generation_] {
        if (g == generation_) callback(v);
    });
}

void LocalAttribution::GetAttribution(std::function<void(const std::optional<AttributionInfo>&)> callback) {
    // Two layers of optional: an empty outer one sends nothing, while an outer one holding nullopt
    // does call back, with "no attribution".
    if (!answers_.attribution || !callback) return;
    DeliverLater(answers_.delayFrames, [this, callback, v = *answers_.attribution, g = generation_] {
        if (g == generation_) callback(v);
    });
}

void LocalAttribution::GetAdvertisingId(std::function<void(const std::string&)> callback) {
    if (!answers_.advertisingId || !callback) return;
    DeliverLater(answers_.delayFrames, [this, callback, v = *answers_.advertisingId, g = generation_] {
        if (g == generation_) callback(v);
    });
}

// Leaves out both token and purchaseToken, so the result can be logged as it is. Callers add
// "kind" themselves.
nlohmann::json LocalAttribution::Describe(const AttributionEvent& event) const {
    nlohmann::json line{{"event", event.name}};
    if (!event.partnerParameters.empty()) {
        nlohmann::json params = nlohmann::json::array();
        // A list of key and value objects keeps the order and any repeated key; one JSON object
        // would merge two pairs with the same key.
        for (const auto& [k, v] : event.partnerParameters) params.push_back({{"key", k}, {"value", v}});
        line["partner_parameters"] = params;
    }
    if (event.revenue) {
        line["revenue"] = event.revenue->first;
        line["currency"] = event.revenue->second;
    }
    if (!event.productId.empty()) line["product_id"] = event.productId;
    if (!event.transactionId.empty()) line["transaction_id"] = event.transactionId;
    return line;
}

void LocalAttribution::TrackEvent(const AttributionEvent& event) {
    // The copy in memory keeps the tokens for TrackedTokens; the log line below does not have
    // them.
    tracked_.push_back(event);
    auto line = Describe(event);
    line["kind"] = "event";
    log_.Append(std::move(line));
}

void LocalAttribution::TrackAdRevenue(const AttributionAdRevenue& revenue) {
    adRevenues_.push_back(revenue);
    log_.Append({{"kind", "ad_revenue"}, {"source", revenue.source}, {"revenue", revenue.revenue},
                 {"currency", revenue.currency}, {"network", revenue.network}, {"unit", revenue.unit},
                 {"placement", revenue.placement}});
}

void LocalAttribution::VerifyAndTrackPlayStorePurchase(const AttributionEvent& event,
                                                       std::function<void(const AttributionVerificationResult&)> callback) {
    // The purchase joins the same list as plain events, whatever the scripted verification says
    // and even without a callback.
    tracked_.push_back(event);
    auto line = Describe(event);
    line["kind"] = "verified_purchase";  // the purchase token is a credential: not written
    log_.Append(std::move(line));
    if (!callback) return;
    DeliverLater(answers_.delayFrames, [this, callback, v = answers_.verification, g = generation_] {
        if (g == generation_) callback(v);
    });
}

std::vector<std::string> LocalAttribution::TrackedTokens() const {
    std::vector<std::string> tokens;
    for (const auto& e : tracked_) tokens.push_back(e.token);
    return tokens;
}

namespace {
ServiceSlot<IAttribution, LocalAttribution>& Slot() {
    // Built at first use, so callers do not depend on the order in which static objects of other
    // files are set up.
    static ServiceSlot<IAttribution, LocalAttribution> s;
    return s;
}
}  // namespace

IAttribution& AttributionService::Instance() { return Slot().Get(); }
LocalAttribution& AttributionService::Local() { return Slot().GetLocal(); }
void AttributionService::Set(IAttribution* service) { Slot().Set(service); }
void AttributionService::ResetForTests() { Slot().Reset(); }

namespace {
// Every reset world starts with the local stand-in as it was at launch.
const engine::ResetHook kReset("attribution", [] { AttributionService::ResetForTests(); });
}  // namespace

}  // namespace services
