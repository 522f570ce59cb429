#pragma once
// The reward-type vocabulary of external offers (names as the offers configuration writes them),
// the reward-id helpers for the list of ids granted on this device, and int-safe arithmetic.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/ExternalOffers/ExternalOfferRewardGrantData.h"
#include "Zantu/ExternalOffers/Scripts/OfferRewardGrant.h"

class ExternalOffersRewardTypes {
public:
    static constexpr int RewardTypeSlotCount = 6;

    // Blank gives empty; otherwise trimmed, lower-cased and stripped of "_", "-" and " ".
    static std::string Normalize(std::string_view type);
    static bool TryParse(std::string_view type, ExternalOfferRewardType& rewardType);
    static ExternalOfferRewardType Parse(std::string_view type);
    static bool IsGrantable(const Zantu::ExternalOffers::OfferRewardEntry* item);
    static int ToSafeInt(int64_t value);
    static int SafeAdd(int current, int amount);
    // A name fit for an analytics parameter, made from the type as the configuration wrote it.
    static std::string GetAnalyticsParameterName(std::string_view rewardType);

    static std::string NormalizeRewardId(std::string_view rewardId);
    static bool ContainsRewardId(const std::vector<std::string>* rewardIds, std::string_view rewardId);
    static bool TryAddRewardId(std::vector<std::string>* rewardIds, std::string_view rewardId);
};
