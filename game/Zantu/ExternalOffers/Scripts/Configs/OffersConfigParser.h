#pragma once
// OffersConfigParser: reads the offers configuration through a remote-configuration provider.
//
//   "external_offers_config" = {"is_enabled": true, "repeat_every_n_levels": 0,
//       "time_between_offers_seconds": 0, "close_button_delay_seconds": 0,
//       "offers_pattern": ["a", "b"], "level_placements": [3, 5], "assets": {...}}
//   "a_offer_config" = {"is_enabled": true, "inactive_days": 0, "max_count_per_session": 0,
//       "cta_link": "https://...", "cta_links": {"e1": "https://..."},
//       "rewards": {"e1&e2": [{"type": "coin", "amount": 100}]}}
//
// Every key is optional and a value of the wrong kind counts as absent.  Problems are warnings,
// never exceptions: no master value or one that is not a JSON object gives no configuration
// (the package then runs in manual mode); a source without a readable value is left out.
// Warnings: "Missing 'external_offers_config' in Remote Config.", "'external_offers_config' is
// not valid JSON.", "Missing '<key>' in Remote Config.", "'<key>' is not valid JSON.".
#include <functional>
#include <optional>
#include <string>

#include "Zantu/ExternalOffers/Scripts/Configs/IRemoteConfigProvider.h"
#include "Zantu/ExternalOffers/Scripts/Configs/OffersRemoteConfig.h"

namespace Zantu::ExternalOffers::Configs {

class JsonObject;

class OffersConfigParser {
public:
    OffersConfigParser() = delete;

    static constexpr const char* MasterConfigKey = "external_offers_config";
    using Warn = std::function<void(const std::string&)>;

    // Null provider: no configuration, no warning.
    static std::optional<OffersRemoteConfig> Parse(IRemoteConfigProvider* provider, const Warn& warn);
    static std::string SourceConfigKey(const std::string& sourceId) { return sourceId + "_offer_config"; }

private:
    static OfferSourceSettings ParseSource(const std::string& id, const JsonObject* obj);
    static OffersAssetsSettings ParseAssets(const JsonObject* obj);
    static std::optional<StringMap> ParseStringMap(const JsonObject* obj);
};

}  // namespace Zantu::ExternalOffers::Configs
