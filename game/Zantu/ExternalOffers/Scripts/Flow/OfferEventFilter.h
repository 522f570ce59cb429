#pragma once
// OfferEventFilter: the backend's active events that the configuration covers (a reward group
// with at least one item); every other event goes to the caller's callback and is dropped.
#include <functional>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Configs/OffersRemoteConfig.h"
#include "Zantu/ExternalOffers/Scripts/Core/UserInfoResponse.h"

namespace Zantu::ExternalOffers::Flow {

class OfferEventFilter {
public:
    OfferEventFilter() = delete;
    static std::vector<Core::ActiveEventData> Configured(
        const Configs::OffersRemoteConfig* config, const std::vector<Core::ActiveEventData>* events,
        const std::function<void(const Core::ActiveEventData&)>& onUnconfigured);
};

}  // namespace Zantu::ExternalOffers::Flow
