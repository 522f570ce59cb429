#pragma once
// OfferRewardGrouping: which eligible rewards complete a configured reward group.
//
//   group "e1&e2" of source s, eligible r2 for (s, e2) and r1 for (s, e1)
//     -> one grant: EventId e2, EventIds e1, e2, ClaimIds r1, r2
//
// A group pays only when every one of its events has an eligible reward (of the same source);
// until then its rewards stay unacknowledged.  A reward without a group, or whose group has no
// items, goes to the callback.  When one (source, event) is eligible twice, the later reward id is
// the one claimed.  Grants come in the order of each group's first eligible reward.
#include <functional>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Configs/OffersRemoteConfig.h"
#include "Zantu/ExternalOffers/Scripts/Core/UserInfoResponse.h"
#include "Zantu/ExternalOffers/Scripts/OfferRewardGrant.h"

namespace Zantu::ExternalOffers::Flow {

class OfferRewardGrouping {
public:
    OfferRewardGrouping() = delete;
    // A null configuration throws std::invalid_argument ("config").
    static std::vector<OfferRewardGrant> BuildGrants(const Configs::OffersRemoteConfig* config,
                                                     const std::vector<Core::EligibleReward>* rewards,
                                                     const std::function<void(const Core::EligibleReward&)>& onUnconfigured);
};

}  // namespace Zantu::ExternalOffers::Flow
