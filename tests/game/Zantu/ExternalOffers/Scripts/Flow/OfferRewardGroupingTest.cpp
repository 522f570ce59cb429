/*
 * Checks how eligible rewards become grants and how active events are filtered, both against one
 * small config. A group of events pays as a unit, and entries that match nothing payable go to a
 * callback instead of a grant. The filter applies the same idea to events, keeping the configured
 * ones in their order and reporting the others.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/OfferRewardGrouping.h"

#include <gtest/gtest.h>

#include "Zantu/ExternalOffers/Scripts/Flow/OfferEventFilter.h"

using namespace Zantu::ExternalOffers;
using namespace Zantu::ExternalOffers::Flow;
using Core::ActiveEventData;
using Core::EligibleReward;

namespace {

Configs::OffersRemoteConfig Config() {
    Configs::OffersRemoteConfig c;
    Configs::OfferSourceSettings s;
    s.SourceId = "s";
    s.RewardGroups.push_back({{"e1", "e2"}, {{"coin", 5}}});
    s.RewardGroups.push_back({{"e3"}, {{"hint", 1}}});
    // A group that lists an event but no items. Both the grouping and the filter treat its event
    // as unconfigured.
    s.RewardGroups.push_back({{"bare"}, {}});
    c.Sources.push_back(s);
    return c;
}

TEST(OfferRewardGroupingTest, AGroupPaysOnlyWhenEveryEventIsEligible) {
    const auto c = Config();
    std::vector<std::string> unconfigured;
    auto note = [&](const EligibleReward& r) { unconfigured.push_back(r.RewardId); };

    std::vector<EligibleReward> onlyE1 = {{"r1", "s", "e1"}};
    EXPECT_TRUE(OfferRewardGrouping::BuildGrants(&c, &onlyE1, note).empty());
    // An incomplete group is not an unconfigured one: e1 is known and merely waits for e2, so
    // nothing is reported.
    EXPECT_TRUE(unconfigured.empty());

    // Out of config order on purpose, with a foreign source, a group without items and a second id
    // for (s, e1).
    std::vector<EligibleReward> both = {{"r9", "s", "e3"}, {"r2", "s", "e2"}, {"r1", "s", "e1"},
                                        {"r0", "t", "e1"}, {"rb", "s", "bare"}, {"r1b", "s", "e1"}};
    auto grants = OfferRewardGrouping::BuildGrants(&c, &both, note);
    ASSERT_EQ(grants.size(), 2u);
    // Grants follow the order of the eligible list, not of the config: e3 arrives first although
    // its group is configured second.
    EXPECT_EQ(grants[0].EventId(), "e3");
    EXPECT_EQ(grants[1].Source(), "s");
    EXPECT_EQ(grants[1].EventId(), "e2");
    EXPECT_EQ(grants[1].RewardId(), "s.e2");
    EXPECT_EQ(grants[1].EventIds(), (std::vector<std::string>{"e1", "e2"}));
    // Claim ids follow the group's event order, e1 then e2, although r2 arrived before r1b.
    EXPECT_EQ(grants[1].ClaimIds(), (std::vector<std::string>{"r1b", "r2"}));  // the later id for (s, e1)
    EXPECT_EQ(grants[1].Items(), (std::vector<OfferRewardEntry>{{"coin", 5}}));
    EXPECT_EQ(unconfigured, (std::vector<std::string>{"r0", "rb"}));
    // The grant carries the group's last event whichever of its events came first.
    std::vector<EligibleReward> inOrder = {{"r1", "s", "e1"}, {"r2", "s", "e2"}};
    grants = OfferRewardGrouping::BuildGrants(&c, &inOrder, note);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].EventId(), "e2");

    // A missing reward list means nothing to pay, while a missing config is a caller error and
    // throws.
    EXPECT_TRUE(OfferRewardGrouping::BuildGrants(&c, nullptr, note).empty());
    EXPECT_THROW(OfferRewardGrouping::BuildGrants(nullptr, &both, note), std::invalid_argument);
}

TEST(OfferRewardGroupingTest, TheEventFilterKeepsConfiguredEventsOnly) {
    const auto c = Config();
    std::vector<ActiveEventData> events = {{"s", "e1"}, {"s", "bare"}, {"t", "e1"}, {"s", "e3"}};
    std::vector<std::string> dropped;
    auto kept = OfferEventFilter::Configured(&c, &events, [&](const ActiveEventData& e) { dropped.push_back(e.Source + "." + e.EventId); });
    EXPECT_EQ(kept, (std::vector<ActiveEventData>{{"s", "e1"}, {"s", "e3"}}));
    EXPECT_EQ(dropped, (std::vector<std::string>{"s.bare", "t.e1"}));
    // Unlike the grouping, the filter accepts a missing config and then keeps nothing.
    EXPECT_TRUE(OfferEventFilter::Configured(nullptr, &events, nullptr).empty());
}

}  // namespace
