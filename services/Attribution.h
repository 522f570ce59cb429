#pragma once
// The attribution service: started once with the app's configuration; it answers the ids of this
// install (attribution id, attribution with network and campaign, advertising id) and whether it is
// enabled by callback, and tracks events, advertisement revenue and verified store purchases.
//
// A real client may answer its callbacks on any thread: callers hand each answer to the main
// thread (engine::MainThreadQueue) before touching game state.
// The local stand-in answers every callback later, on the main thread (one frame by default), with
// ids of its own; tests script any answer to be empty, missing, late or never sent.  Every call is
// written as one JSON object a line to "attribution.jsonl" in the data folder.  Event tokens are
// credentials and are never written: a tracked event is logged under the name the game gives it.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/JsonLinesLog.h"

namespace services {

struct AttributionConfig {
    std::string appToken;
    std::string environment;  // "production" or "sandbox"
    std::string logLevel;     // "warn", ...
};

struct AttributionInfo {
    std::string network;
    std::string campaign;
};

struct AttributionEvent {
    std::string token;
    std::string name;  // the game's own name of the event, for its records; not sent
    std::vector<std::pair<std::string, std::string>> partnerParameters;
    std::optional<std::pair<double, std::string>> revenue;  // amount, currency
    std::string transactionId;
    std::string productId;
    std::string purchaseToken;
};

struct AttributionAdRevenue {
    std::string source;
    double revenue = 0;
    std::string currency;
    std::string network;
    std::string unit;
    std::string placement;
};

struct AttributionVerificationResult {
    std::string status;  // "verified", "not_verified", "unknown"
    int code = 0;
    std::string message;
};

class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void InitSdk(const AttributionConfig& config) = 0;
    virtual void IsEnabled(std::function<void(bool)> callback) = 0;
    virtual void GetAdid(std::function<void(const std::string&)> callback) = 0;
    // A missing attribution answers nullopt.
    virtual void GetAttribution(std::function<void(const std::optional<AttributionInfo>&)> callback) = 0;
    virtual void GetAdvertisingId(std::function<void(const std::string&)> callback) = 0;
    virtual void TrackEvent(const AttributionEvent& event) = 0;
    virtual void TrackAdRevenue(const AttributionAdRevenue& revenue) = 0;
    virtual void VerifyAndTrackPlayStorePurchase(const AttributionEvent& event,
                                                 std::function<void(const AttributionVerificationResult&)> callback) = 0;
};

class LocalAttribution : public IAttribution {
public:
    static constexpr const char* kFileName = "attribution.jsonl";

    // What the stand-in answers.  An answer that is nullopt is never sent.
    struct Answers {
        std::optional<bool> enabled = true;
        std::optional<std::string> adid = std::string("local-adid-0001");
        std::optional<std::optional<AttributionInfo>> attribution = std::optional<AttributionInfo>(AttributionInfo{"Organic", ""});
        std::optional<std::string> advertisingId = std::string("00000000-0000-4000-8000-000000000001");
        AttributionVerificationResult verification{"verified", 200, "OK"};
        int delayFrames = 1;
        // The enabled query answers true only once the service was started this many queries ago.
        int enabledAfterQueries = 0;
    };

    void InitSdk(const AttributionConfig& config) override;
    void IsEnabled(std::function<void(bool)> callback) override;
    void GetAdid(std::function<void(const std::string&)> callback) override;
    void GetAttribution(std::function<void(const std::optional<AttributionInfo>&)> callback) override;
    void GetAdvertisingId(std::function<void(const std::string&)> callback) override;
    void TrackEvent(const AttributionEvent& event) override;
    void TrackAdRevenue(const AttributionAdRevenue& revenue) override;
    void VerifyAndTrackPlayStorePurchase(const AttributionEvent& event,
                                         std::function<void(const AttributionVerificationResult&)> callback) override;

    Answers& answers() { return answers_; }
    bool started() const { return started_; }
    int StartCount() const { return starts_; }
    const AttributionConfig& config() const { return config_; }
    // Every tracked event and purchase (tokens included), in order; revenue records apart.
    const std::vector<AttributionEvent>& Tracked() const { return tracked_; }
    const std::vector<AttributionAdRevenue>& AdRevenues() const { return adRevenues_; }
    std::vector<std::string> TrackedTokens() const;
    const JsonLinesLog& Log() const { return log_; }
    void Reset();

private:
    nlohmann::json Describe(const AttributionEvent& event) const;

    Answers answers_;
    AttributionConfig config_;
    bool started_ = false;
    int starts_ = 0;
    int enabledQueries_ = 0;
    int generation_ = 0;
    std::vector<AttributionEvent> tracked_;
    std::vector<AttributionAdRevenue> adRevenues_;
    JsonLinesLog log_{kFileName};
};

// The game's attribution client.
class AttributionService {
public:
    static IAttribution& Instance();
    static LocalAttribution& Local();
    // Null restores the local stand-in.
    static void Set(IAttribution* service);
    static void ResetForTests();
};

}  // namespace services
