#pragma once
// ExternalOffersRewardGranter: checks the items of an external-offer reward and adds them to the
// player's balances (coins, the three boosters, free skip tickets), one granted line per type.
// The six icons are sprite names set on the manager; an unset type icon falls back to the
// fallback icon.
#include <string>
#include <vector>

#include "Scripts/ExternalOffers/ExternalOfferRewardGrantData.h"
#include "Zantu/ExternalOffers/Scripts/OfferRewardGrant.h"

class ExternalOffersRewardGranter {
public:
    struct Icons {
        std::string fallbackRewardIcon;
        std::string coinRewardIcon;
        std::string hintRewardIcon;
        std::string undoRewardIcon;
        std::string tubeRewardIcon;
        std::string skipTicketRewardIcon;
    };

    ExternalOffersRewardGranter() = default;
    explicit ExternalOffersRewardGranter(Icons icons) : icons_(std::move(icons)) {}

    using Items = std::vector<Zantu::ExternalOffers::OfferRewardEntry>;
    bool TryValidateRewardItems(const Items* rewardItems, std::string& validationError) const;
    bool GrantRewardItems(const Items* rewardItems, std::vector<ExternalOfferRewardGrantData>& grantedRewards,
                          std::string& validationError) const;
    // Empty for an unknown type.
    std::string ResolveRewardIcon(ExternalOfferRewardType rewardType) const;
    // The balance the player sees for a type (skip tickets: bought plus free; 0 for an unknown type).
    static int CurrentBalance(ExternalOfferRewardType type);
    std::string ResolveRewardIcon(const std::string& rewardType) const;

private:
    Icons icons_;
};
