#pragma once
// OfferRewardDisplay: one reward row of an offer popup, a picture (a sprite name; empty when the
// reward has none) and the amount.
#include <cstdint>
#include <string>

namespace Zantu::ExternalOffers::UI {

struct OfferRewardDisplay {
    std::string Icon;
    int64_t Amount = 0;
    bool operator==(const OfferRewardDisplay&) const = default;
};

}  // namespace Zantu::ExternalOffers::UI
