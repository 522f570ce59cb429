#pragma once
// The second analytics service: initialisation and custom events with their fields.
//
// The local stand-in writes each call as one JSON object a line to "game_analytics.jsonl" in the
// data folder:  {"seq":2,"kind":"design_event","name":"user_adid","fields":[{"name":"UA_network","value":"..."}],"merge":false}
//
// Threads: calls only, no callbacks; the game calls from the main thread.
#include <string>
#include <utility>
#include <vector>

#include "services/JsonLinesLog.h"

namespace services {

class ISecondAnalytics {
public:
    virtual ~ISecondAnalytics() = default;
    virtual void Initialize() = 0;
    // Custom fields in order; `mergeFields` asks the service to merge them with its global fields.
    virtual void NewCustomEvent(const std::string& eventName,
                                const std::vector<std::pair<std::string, std::string>>& customFields,
                                bool mergeFields) = 0;
};

class LocalSecondAnalytics : public ISecondAnalytics {
public:
    static constexpr const char* kFileName = "game_analytics.jsonl";
    void Initialize() override;
    void NewCustomEvent(const std::string& eventName, const std::vector<std::pair<std::string, std::string>>& customFields,
                        bool mergeFields) override;
    int InitializeCount() const { return inits_; }
    const JsonLinesLog& Log() const { return log_; }
    void Reset() {
        inits_ = 0;
        log_.Clear();
    }

private:
    int inits_ = 0;
    JsonLinesLog log_{kFileName};
};

// The game's second analytics client.
class SecondAnalyticsService {
public:
    static ISecondAnalytics& Instance();
    static LocalSecondAnalytics& Local();
    // Null restores the local stand-in.
    static void Set(ISecondAnalytics* service);
    static void ResetForTests();
};

}  // namespace services
