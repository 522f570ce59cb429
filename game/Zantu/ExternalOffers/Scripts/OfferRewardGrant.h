#pragma once
// OfferRewardEntry: one configured reward item (its type name as written in the configuration, and
// the amount).  OfferRewardGrant: one payable reward group, made by the managed flow from the
// eligible rewards that complete a configured group, read-only afterwards.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zantu::ExternalOffers {

struct OfferRewardEntry {
    std::string Type;
    int64_t Amount = 0;
    OfferRewardEntry() = default;
    OfferRewardEntry(std::string type, int64_t amount) : Type(std::move(type)), Amount(amount) {}
    bool operator==(const OfferRewardEntry&) const = default;
};

class OfferRewardGrant {
public:
    OfferRewardGrant(std::string source, std::string eventId, std::vector<std::string> eventIds,
                     std::vector<OfferRewardEntry> items, std::vector<std::string> claimIds)
        : source_(std::move(source)),
          eventId_(std::move(eventId)),
          eventIds_(std::move(eventIds)),
          items_(std::move(items)),
          claimIds_(std::move(claimIds)) {}

    // The offer source (partner) id.
    const std::string& Source() const { return source_; }
    // The last event id of the reward group.
    const std::string& EventId() const { return eventId_; }
    const std::vector<std::string>& EventIds() const { return eventIds_; }
    // What the player gets.
    const std::vector<OfferRewardEntry>& Items() const { return items_; }
    // The backend reward ids that acknowledge this grant.
    const std::vector<std::string>& ClaimIds() const { return claimIds_; }
    std::string RewardId() const { return source_ + "." + eventId_; }

private:
    std::string source_;
    std::string eventId_;
    std::vector<std::string> eventIds_;
    std::vector<OfferRewardEntry> items_;
    std::vector<std::string> claimIds_;
};

}  // namespace Zantu::ExternalOffers
