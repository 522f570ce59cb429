#pragma once
// The backend's analytics: events with a list of typed parameters, events by name alone, user
// properties, and the switch for collection.
//
// The local stand-in writes every call, in order, as one JSON object a line to "analytics.jsonl"
// in the data folder (kept in memory only for tests, see JsonLinesLog):
//   {"seq":3,"kind":"event","name":"level_won","params":[{"name":"joueny_type","string":"classic"}]}
//   {"seq":4,"kind":"event","name":"game_without_rc"}                   (by name alone: no "params")
//   {"seq":5,"kind":"user_property","name":"purchaser","value":"0"}
//   {"seq":6,"kind":"collection","enabled":true}
//
// Threads: calls only, no callbacks; the game calls from the main thread.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "services/JsonLinesLog.h"

namespace services {

// One event parameter: a name and one value of one of three kinds.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;

    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
    bool operator==(const AnalyticsParameter&) const = default;
};

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};

class LocalAnalytics : public IAnalytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;

    const JsonLinesLog& Log() const { return log_; }
    // The names of the events sent so far, in order (while lines are kept for tests).
    std::vector<std::string> EventNames() const;
    void Reset() { log_.Clear(); }

    // A parameter list as the log writes it.
    static nlohmann::json ToJson(const std::vector<AnalyticsParameter>& parameters);

private:
    JsonLinesLog log_{kFileName};
};

}  // namespace services
