/*
 * Finds sources, reward groups and rewards by id in the parsed configuration, and flattens the
 * links into one map. The lookups build on each other from GetRewards down to GetSource, and a
 * null from any step passes through to the caller. The pointers returned point into the
 * configuration's own vectors, so they last while it lives and those vectors are unchanged.
 */
#include "Zantu/ExternalOffers/Scripts/Configs/OffersRemoteConfig.h"

#include <algorithm>

namespace Zantu::ExternalOffers::Configs {

const OfferRewardGroup* OfferSourceSettings::GetRewardGroup(const std::string& eventId) const {
    if (eventId.empty()) return nullptr;
    for (const auto& group : RewardGroups)
        if (std::find(group.EventIds.begin(), group.EventIds.end(), eventId) != group.EventIds.end()) return &group;
    return nullptr;
}

const OfferSourceSettings* OffersRemoteConfig::GetSource(const std::string& sourceId) const {
    if (sourceId.empty()) return nullptr;
    for (const auto& s : Sources)
        if (s.SourceId == sourceId) return &s;
    return nullptr;
}

const OfferRewardGroup* OffersRemoteConfig::GetRewardGroup(const std::string& sourceId,
                                                           const std::string& eventId) const {
    const OfferSourceSettings* s = GetSource(sourceId);
    return s ? s->GetRewardGroup(eventId) : nullptr;
}

const std::vector<OfferRewardEntry>* OffersRemoteConfig::GetRewards(const std::string& sourceId,
                                                                    const std::string& eventId) const {
    const OfferRewardGroup* g = GetRewardGroup(sourceId, eventId);
    return g ? &g->Rewards : nullptr;
}

std::optional<StringMap> OffersRemoteConfig::BuildCtaLinks() const {
    std::optional<StringMap> links;
    auto add = [&links](const std::string& key, const std::optional<std::string>& link) {
        if (key.empty() || !link || link->empty()) return;
        // The map is created by the first usable link, so a configuration without links gives no
        // value instead of an empty map.
        if (!links) links.emplace();
        (*links)[key] = *link;
    };
    for (const auto& s : Sources) {
        if (s.SourceId.empty()) continue;
        add(s.SourceId, s.CtaLink);
        // The key has the "source.eventId" form that ExternalOffersCore::ResolveCtaLink looks up.
        for (const auto& [eventId, link] : s.EventCtaLinks) add(s.SourceId + "." + eventId, link);
    }
    return links;
}

}  // namespace Zantu::ExternalOffers::Configs
