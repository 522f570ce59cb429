#pragma once
// The parsed offers configuration: the master value "external_offers_config" (OffersRemoteConfig,
// with its "assets" object as OffersAssetsSettings) and one "<source>_offer_config" per offer
// source (OfferSourceSettings, with its reward groups).  Plain data, unchanged after parsing; see
// OffersConfigParser for the keys and defaults.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/OfferRewardGrant.h"

namespace Zantu::ExternalOffers::Configs {

using StringMap = std::map<std::string, std::string>;

// One reward group: every one of its events must be eligible for it to pay.
struct OfferRewardGroup {
    std::vector<std::string> EventIds;
    std::vector<OfferRewardEntry> Rewards;
};

struct OfferSourceSettings {
    std::string SourceId;
    bool IsEnabled = true;
    int32_t InactiveDays = 0;        // 0 or less: never inactive
    int32_t MaxCountPerSession = 0;  // 0 or less: unlimited
    std::optional<std::string> CtaLink;
    StringMap EventCtaLinks;  // event id -> link template
    std::vector<OfferRewardGroup> RewardGroups;

    // The first group, in configuration order, that holds the event id; null for none or an
    // empty id.
    const OfferRewardGroup* GetRewardGroup(const std::string& eventId) const;
};

struct OffersAssetsSettings {
    bool UseAddressables = false;
    std::optional<std::string> Backend;
    std::optional<std::string> R2BaseUrl;
    std::optional<std::string> R2BasePath;
    std::optional<std::string> R2CatalogFile = std::string("catalog_live.json");
    std::optional<std::string> GitHubOwner;
    std::optional<std::string> GitHubRepo;
    std::optional<std::string> GitHubBranch = std::string("main");
    std::optional<std::string> GitHubBasePath;
    std::optional<std::string> GitHubCatalogFile = std::string("catalog_live.json");
    std::optional<std::string> GitHubToken;
    std::optional<StringMap> PopupAddresses;   // "<source>.<eventId>" -> asset address
    std::optional<StringMap> WidgetAddresses;
};

struct OffersRemoteConfig {
    bool IsEnabled = true;
    int32_t RepeatEveryNLevels = 0;
    int32_t TimeBetweenOffersSeconds = 0;
    float CloseButtonDelaySeconds = 0;
    std::vector<std::string> OffersPattern;
    std::vector<int32_t> LevelPlacements;
    std::optional<OffersAssetsSettings> Assets;
    std::vector<OfferSourceSettings> Sources;

    // The first source with that id; null for none or an empty id.
    const OfferSourceSettings* GetSource(const std::string& sourceId) const;
    const OfferRewardGroup* GetRewardGroup(const std::string& sourceId, const std::string& eventId) const;
    const std::vector<OfferRewardEntry>* GetRewards(const std::string& sourceId, const std::string& eventId) const;
    // "source" -> the source's link and "source.eventId" -> each event link; none when empty.
    std::optional<StringMap> BuildCtaLinks() const;
};

}  // namespace Zantu::ExternalOffers::Configs
