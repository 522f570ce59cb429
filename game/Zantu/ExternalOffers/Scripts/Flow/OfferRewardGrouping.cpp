/*
 * Turns eligible rewards into grants in two passes: the first indexes reward ids by source and
 * event, the second checks each reward's group against that index.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/OfferRewardGrouping.h"

#include <map>
#include <set>
#include <stdexcept>
#include <utility>

namespace Zantu::ExternalOffers::Flow {

std::vector<OfferRewardGrant> OfferRewardGrouping::BuildGrants(
    const Configs::OffersRemoteConfig* config, const std::vector<Core::EligibleReward>* rewards,
    const std::function<void(const Core::EligibleReward&)>& onUnconfigured) {
    if (!config) throw std::invalid_argument("config");
    std::vector<OfferRewardGrant> grants;
    if (!rewards || rewards->empty()) return grants;
    std::map<std::pair<std::string, std::string>, std::string> byEvent;
    // Filled completely before any group is judged, so the order in which a group's rewards arrive
    // doesn't matter.
    for (const auto& r : *rewards) byEvent[{r.Source, r.EventId}] = r.RewardId;
    std::set<const Configs::OfferRewardGroup*> handled;
    for (const auto& r : *rewards) {
        const Configs::OfferRewardGroup* group = config->GetRewardGroup(r.Source, r.EventId);
        if (!group || group->Rewards.empty()) {
            if (onUnconfigured) onUnconfigured(r);
            continue;
        }
        // Groups are told apart by address, so a group reached through several of its events is
        // paid once. Marking it before the completeness check loses nothing, because the index no
        // longer changes.
        if (!handled.insert(group).second) continue;
        std::vector<std::string> claimIds;
        bool complete = true;
        for (const auto& eventId : group->EventIds) {
            auto it = byEvent.find({r.Source, eventId});
            if (it == byEvent.end()) {
                complete = false;
                break;
            }
            // Keeps claim ids in the same order as the group's event ids.
            claimIds.push_back(it->second);
        }
        if (!complete) continue;
        grants.emplace_back(r.Source, group->EventIds.back(), group->EventIds, group->Rewards, std::move(claimIds));
    }
    return grants;
}

}  // namespace Zantu::ExternalOffers::Flow
