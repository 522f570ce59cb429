#include "services/SecondAnalytics.h"

#include "engine/Runtime.h"
#include "services/ServiceSlot.h"

namespace services {

void LocalSecondAnalytics::Initialize() {
    ++inits_;
    log_.Append({{"kind", "initialize"}});
}

void LocalSecondAnalytics::NewCustomEvent(const std::string& eventName,
                                          const std::vector<std::pair<std::string, std::string>>& customFields,
                                          bool mergeFields) {
    // Fields in the order given (a JSON object would sort them).
    nlohmann::json fields = nlohmann::json::array();
    for (const auto& [k, v] : customFields) fields.push_back({{"name", k}, {"value", v}});
    log_.Append({{"kind", "design_event"}, {"name", eventName}, {"fields", fields}, {"merge", mergeFields}});
}

namespace {
ServiceSlot<ISecondAnalytics, LocalSecondAnalytics>& Slot() {
    static ServiceSlot<ISecondAnalytics, LocalSecondAnalytics> s;
    return s;
}
}  // namespace

ISecondAnalytics& SecondAnalyticsService::Instance() { return Slot().Get(); }
LocalSecondAnalytics& SecondAnalyticsService::Local() { return Slot().GetLocal(); }
void SecondAnalyticsService::Set(ISecondAnalytics* service) { Slot().Set(service); }
void SecondAnalyticsService::ResetForTests() { Slot().Reset(); }

namespace {
// Every reset world starts with the local stand-in as it was at launch.
const engine::ResetHook kReset("second analytics", [] { SecondAnalyticsService::ResetForTests(); });
}  // namespace

}  // namespace services
