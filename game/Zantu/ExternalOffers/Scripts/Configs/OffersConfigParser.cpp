/*
 * Turns remote-configuration texts into an OffersRemoteConfig. Parse reads the master object
 * first, because its offers_pattern names the sources whose own texts are fetched next. Only a
 * missing or unreadable master ends the parse without a result; a bad source costs just that
 * source. The JSON trees are temporary, and ParseSource, ParseAssets and ParseStringMap copy what
 * they need into the settings they return.
 */
#include "Zantu/ExternalOffers/Scripts/Configs/OffersConfigParser.h"

#include <set>

#include "Zantu/ExternalOffers/Scripts/Configs/OffersJson.h"
#include "Zantu/ExternalOffers/Scripts/Core/OffersLogText.h"
#include "engine/Parse.h"

namespace Zantu::ExternalOffers::Configs {

namespace {
// Warn may be an empty std::function, and calling one would throw, so warnings go through here.
void Say(const OffersConfigParser::Warn& warn, const std::string& message) {
    if (warn) warn(message);
}
std::string Trimmed(std::string_view s) { return std::string(engine::Parse::Trim(s)); }

// The pieces of a reward key "e1&e2", trimmed, empty ones dropped.
std::vector<std::string> SplitEventIds(const std::string& key) {
    // For "e1& e2&" the loop yields "e1", "e2" and an empty piece that is dropped. After a
    // trailing "&" start equals the key's size, which substr still accepts.
    std::vector<std::string> ids;
    size_t start = 0;
    for (;;) {
        const size_t amp = key.find('&', start);
        std::string piece = Trimmed(std::string_view(key).substr(start, amp == std::string::npos ? std::string::npos : amp - start));
        if (!piece.empty()) ids.push_back(std::move(piece));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return ids;
}
}  // namespace

std::optional<OffersRemoteConfig> OffersConfigParser::Parse(IRemoteConfigProvider* provider, const Warn& warn) {
    if (!provider) return std::nullopt;
    const std::optional<std::string> master = provider->GetConfigValue(MasterConfigKey);
    // An empty text is treated as a missing one, so it gets the "Missing" warning and not the JSON
    // one.
    if (!master || master->empty()) {
        Say(warn, "Missing 'external_offers_config' in Remote Config.");
        return std::nullopt;
    }
    const auto root = OffersJson::TryParseObject(master);
    if (!root) {
        Say(warn, "'external_offers_config' is not valid JSON.");
        return std::nullopt;
    }
    // Borrowed from root, which must stay alive for as long as o and the arrays and objects
    // reached through it are used.
    const JsonObject* o = root.get();
    OffersRemoteConfig config;
    // An absent flag means enabled, so a configuration has to switch the offers off explicitly.
    config.IsEnabled = OffersJson::GetBool(o, "is_enabled", true);
    config.RepeatEveryNLevels = OffersJson::GetInt(o, "repeat_every_n_levels", 0);
    config.TimeBetweenOffersSeconds = OffersJson::GetInt(o, "time_between_offers_seconds", 0);
    config.CloseButtonDelaySeconds = OffersJson::GetFloat(o, "close_button_delay_seconds", 0);
    if (const JsonArray* pattern = OffersJson::GetArray(o, "offers_pattern")) {
        for (const auto& item : *pattern) {
            // Elements that are not strings are skipped without a warning, and the others keep
            // their order.
            if (!item.AsString()) continue;
            std::string id = Trimmed(*item.AsString());
            if (!id.empty()) config.OffersPattern.push_back(std::move(id));
        }
    }
    if (const JsonArray* placements = OffersJson::GetArray(o, "level_placements")) {
        for (const auto& item : *placements) {
            int32_t level = 0;
            // An element that does not convert to a 32-bit integer is skipped, so the list may end
            // up shorter than the JSON array.
            if (OffersJson::ToInt32(item, level)) config.LevelPlacements.push_back(level);
        }
    }
    if (const JsonObject* assets = OffersJson::GetObject(o, "assets")) config.Assets = ParseAssets(assets);

    // The pattern may name a source more than once. ["a", "b", "a"] stays three entries in
    // OffersPattern, but "a" is fetched, warned about and added to Sources only once.
    std::set<std::string> seen;
    for (const auto& id : config.OffersPattern) {
        if (!seen.insert(id).second) continue;
        const std::string key = SourceConfigKey(id);
        const std::optional<std::string> text = provider->GetConfigValue(key);
        if (!text || text->empty()) {
            Say(warn, "Missing '" + Core::OffersLogText(key) + "' in Remote Config.");
            continue;
        }
        const auto sourceObj = OffersJson::TryParseObject(text);
        if (!sourceObj) {
            Say(warn, "'" + Core::OffersLogText(key) + "' is not valid JSON.");
            continue;
        }
        // Disabled sources are added as well; IsEnabled only records the flag, so code that uses
        // Sources has to test it.
        config.Sources.push_back(ParseSource(id, sourceObj.get()));
    }
    return config;
}

OfferSourceSettings OffersConfigParser::ParseSource(const std::string& id, const JsonObject* obj) {
    OfferSourceSettings s;
    s.SourceId = id;
    s.IsEnabled = OffersJson::GetBool(obj, "is_enabled", true);
    s.InactiveDays = OffersJson::GetInt(obj, "inactive_days", 0);
    s.MaxCountPerSession = OffersJson::GetInt(obj, "max_count_per_session", 0);
    s.CtaLink = OffersJson::GetString(obj, "cta_link");
    if (const JsonObject* rewards = OffersJson::GetObject(obj, "rewards")) {
        for (const auto& [key, value] : rewards->Entries()) {
            std::vector<std::string> ids = SplitEventIds(key);
            // A key such as "&" names no event, so its rewards would belong to nothing.
            if (ids.empty()) continue;
            OfferRewardGroup group;
            group.EventIds = std::move(ids);
            // A value that is not an array still produces a group, with its event ids and no
            // rewards.
            if (const JsonArray* items = value.AsArray()) {
                for (const auto& item : *items) {
                    const JsonObject* itemObj = item.AsObject();
                    if (!itemObj) continue;
                    const auto type = OffersJson::GetString(itemObj, "type");
                    if (!type || type->empty()) continue;
                    // A reward needs a type, but a missing amount is kept as 0 and not rejected.
                    group.Rewards.emplace_back(*type, OffersJson::GetLong(itemObj, "amount", 0));
                }
            }
            s.RewardGroups.push_back(std::move(group));
        }
    }
    if (const JsonObject* links = OffersJson::GetObject(obj, "cta_links")) {
        for (const auto& [key, value] : links->Entries()) {
            std::string trimmed = Trimmed(key);
            if (trimmed.empty() || !value.AsString() || value.AsString()->empty()) continue;
            // Keys are trimmed first, so "e1" and " e1 " share one entry and the one visited later
            // wins.
            s.EventCtaLinks[trimmed] = *value.AsString();
        }
    }
    return s;
}

OffersAssetsSettings OffersConfigParser::ParseAssets(const JsonObject* obj) {
    OffersAssetsSettings a;
    a.UseAddressables = OffersJson::GetBool(obj, "use_addressables", false);
    a.Backend = OffersJson::GetString(obj, "asset_backend");
    a.R2BaseUrl = OffersJson::GetString(obj, "r2_base_url");
    a.R2BasePath = OffersJson::GetString(obj, "r2_base_path");
    // The catalog file names and the branch have defaults; the other texts stay absent when the
    // configuration leaves them out.
    a.R2CatalogFile = OffersJson::GetString(obj, "r2_catalog_file", std::string("catalog_live.json"));
    a.GitHubOwner = OffersJson::GetString(obj, "github_owner");
    a.GitHubRepo = OffersJson::GetString(obj, "github_repo");
    a.GitHubBranch = OffersJson::GetString(obj, "github_branch", std::string("main"));
    a.GitHubBasePath = OffersJson::GetString(obj, "github_base_path");
    a.GitHubCatalogFile = OffersJson::GetString(obj, "github_catalog_file", std::string("catalog_live.json"));
    a.GitHubToken = OffersJson::GetString(obj, "github_token");
    // GetObject may give null here, which ParseStringMap accepts.
    a.PopupAddresses = ParseStringMap(OffersJson::GetObject(obj, "popup_addresses"));
    a.WidgetAddresses = ParseStringMap(OffersJson::GetObject(obj, "widget_addresses"));
    return a;
}

std::optional<StringMap> OffersConfigParser::ParseStringMap(const JsonObject* obj) {
    if (!obj) return std::nullopt;
    StringMap map;
    for (const auto& [key, value] : obj->Entries())
        if (value.AsString() && !value.AsString()->empty()) map[key] = *value.AsString();
    // A map whose entries were all dropped is reported as absent, so callers never receive an
    // empty one.
    if (map.empty()) return std::nullopt;
    return map;
}

}  // namespace Zantu::ExternalOffers::Configs
