#pragma once
// IExternalOffersTransport: the offers package's link to its backend.  A failed call (no
// connection, a backend error, no answer in time) faults the returned task; a malformed answer
// never does (what cannot be read is left out).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Core/AttributionInfo.h"
#include "Zantu/ExternalOffers/Scripts/Core/UserInfoResponse.h"
#include "engine/Task.h"

namespace Zantu::ExternalOffers::Core {

class IExternalOffersTransport {
public:
    virtual ~IExternalOffersTransport() = default;
    virtual engine::Task<UserInfoResponse> GetUserDataAsync(std::string adid, std::optional<AttributionInfo> attribution) = 0;
    // No call for an empty list.
    virtual engine::Task<> NotifyRewardClaimedAsync(std::string adid, std::vector<std::string> rewardIds,
                                                    std::optional<int32_t> daysSinceInstall) = 0;
};

}  // namespace Zantu::ExternalOffers::Core
