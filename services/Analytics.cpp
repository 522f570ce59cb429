/*
 * Records analytics calls as JSON entries in a log, tagged by kind, and reads the event names back
 * from it.
 */
#include "services/Analytics.h"

namespace services {

nlohmann::json LocalAnalytics::ToJson(const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : parameters) {
        nlohmann::json one{{"name", p.name}};
        // The key names the stored type, so a whole number under "long" stays distinct from a
        // "double".
        if (auto* s = std::get_if<std::string>(&p.value)) one["string"] = *s;
        else if (auto* l = std::get_if<int64_t>(&p.value)) one["long"] = *l;
        else one["double"] = std::get<double>(p.value);
        list.push_back(std::move(one));
    }
    return list;
}

void LocalAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    // The switch is only recorded; LogEvent does not consult it.
    log_.Append({{"kind", "collection"}, {"enabled", enabled}});
}

void LocalAnalytics::LogEvent(const std::string& name) { log_.Append({{"kind", "event"}, {"name", name}}); }

void LocalAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    // An empty list still writes "params" as [], unlike the overload without parameters.
    log_.Append({{"kind", "event"}, {"name", name}, {"params", ToJson(parameters)}});
}

void LocalAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
    log_.Append({{"kind", "user_property"}, {"name", name}, {"value", value}});
}

// Names come in log order with repeats kept; other kinds are skipped.
std::vector<std::string> LocalAnalytics::EventNames() const {
    std::vector<std::string> names;
    for (const auto& line : log_.Lines())
        if (line.value("kind", "") == "event") names.push_back(line.value("name", ""));
    return names;
}

}  // namespace services
