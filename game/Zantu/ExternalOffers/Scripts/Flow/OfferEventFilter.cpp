/*
 * Splits the active events by whether the configuration has rewards for them, keeping their order.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/OfferEventFilter.h"

namespace Zantu::ExternalOffers::Flow {

std::vector<Core::ActiveEventData> OfferEventFilter::Configured(
    const Configs::OffersRemoteConfig* config, const std::vector<Core::ActiveEventData>* events,
    const std::function<void(const Core::ActiveEventData&)>& onUnconfigured) {
    std::vector<Core::ActiveEventData> kept;
    // A missing configuration or list gives an empty result without calling the callback.
    if (!config || !events) return kept;
    for (const auto& e : *events) {
        const Configs::OfferRewardGroup* group = config->GetRewardGroup(e.Source, e.EventId);
        if (group && !group->Rewards.empty()) {
            kept.push_back(e);
        } else if (onUnconfigured) {
            // Called once per dropped event, so repeated events are reported repeatedly.
            onUnconfigured(e);
        }
    }
    return kept;
}

}  // namespace Zantu::ExternalOffers::Flow
