#pragma once
// What the offers backend says about the player: the partner events running for him
// (ActiveEventData), the rewards he may receive and has not acknowledged yet (EligibleReward), the
// network id and the asset token.  An absent text is empty.
#include <optional>
#include <string>
#include <vector>

namespace Zantu::ExternalOffers::Core {

struct ActiveEventData {
    std::string Source;   // the offer source (partner) id; never empty in a parsed answer
    std::string EventId;  // may be empty
    bool operator==(const ActiveEventData&) const = default;
};

struct EligibleReward {
    std::string RewardId;  // the backend's id, used to acknowledge; never empty in a parsed answer
    std::string Source;
    std::string EventId;
    bool operator==(const EligibleReward&) const = default;
};

struct UserInfoResponse {
    std::vector<ActiveEventData> ActiveEvents;
    std::vector<EligibleReward> EligibleRewards;
    std::optional<std::string> NetworkId;
    std::optional<std::string> AssetToken;  // kept in memory only; never logged
};

}  // namespace Zantu::ExternalOffers::Core
