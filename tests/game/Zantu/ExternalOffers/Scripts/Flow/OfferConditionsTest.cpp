/*
 * Checks the two rules that decide whether an offer may open: one on the level in the context, one
 * on the seconds since the last popup. The level tests build a config, wrap a single JSON value in
 * a context and ask the rule about it. A rule answers two separate questions, whether it applies
 * at all and whether it is open.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/OfferConditions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zantu::ExternalOffers;
using namespace Zantu::ExternalOffers::Flow;
using Configs::JsonValue;

namespace {

bool LevelOpens(const Configs::OffersRemoteConfig& c, JsonValue level) {
    OfferConditionContext ctx(c, {{"level", level}});
    return LevelCondition().IsOpen(ctx);
}

// Returns the levels from -4 to upTo at which the rule is open. Starting below zero shows that
// repeats also hold for negative levels.
std::vector<int> OpenLevels(int n, std::vector<int32_t> placements, int upTo) {
    Configs::OffersRemoteConfig c;
    c.RepeatEveryNLevels = n;
    c.LevelPlacements = std::move(placements);
    std::vector<int> open;
    for (int level = -4; level <= upTo; ++level)
        if (LevelOpens(c, JsonValue(level))) open.push_back(level);
    return open;
}

TEST(OfferConditionsTest, LevelRulePlacementsAndRepeats) {
    EXPECT_EQ(OpenLevels(3, {}, 10), (std::vector<int>{-3, 0, 3, 6, 9}));
    EXPECT_EQ(OpenLevels(0, {}, 2).size(), 7u);  // every level
    EXPECT_EQ(OpenLevels(1, {}, 2).size(), 7u);
    // Repeats count from the last placement: 5 + 4 = 9, then 13. Level 4 lies between the
    // placements and stays closed.
    EXPECT_EQ(OpenLevels(4, {3, 5}, 13), (std::vector<int>{3, 5, 9, 13}));
    // Unsorted placements: past the last one written (2), not past the largest.
    EXPECT_EQ(OpenLevels(0, {10, 2}, 11), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(OfferConditionsTest, LevelValuesOfEveryKind) {
    Configs::OffersRemoteConfig c;
    c.LevelPlacements = {7};
    // With so long a repeat only 7 opens among small levels, so text misread as 0 or true read as
    // 1 would still be closed.
    c.RepeatEveryNLevels = 100;
    EXPECT_TRUE(LevelOpens(c, JsonValue("7")));
    EXPECT_TRUE(LevelOpens(c, JsonValue(" +7 ")));
    EXPECT_TRUE(LevelOpens(c, JsonValue(7.9)));
    EXPECT_TRUE(LevelOpens(c, JsonValue(7.9f)));
    EXPECT_TRUE(LevelOpens(c, JsonValue(int64_t{4294967303})));  // low 32 bits: 7
    EXPECT_FALSE(LevelOpens(c, JsonValue("seven")));
    EXPECT_FALSE(LevelOpens(c, JsonValue("7.0")));
    EXPECT_FALSE(LevelOpens(c, JsonValue(true)));
    EXPECT_FALSE(LevelOpens(c, JsonValue()));
    LevelCondition rule;
    // Applying depends on the key being there, not on its value: a null level applies but never
    // opens.
    EXPECT_FALSE(rule.Applies(OfferConditionContext(c, {})));
    EXPECT_TRUE(rule.Applies(OfferConditionContext(c, {{"level", JsonValue()}})));
}

TEST(OfferConditionsTest, TimeRuleCountsFromTheLastPopup) {
    Configs::OffersRemoteConfig c;
    TimeCondition rule;
    EXPECT_FALSE(rule.Applies(OfferConditionContext(c, {}, 1)));
    c.TimeBetweenOffersSeconds = 60;
    EXPECT_TRUE(rule.Applies(OfferConditionContext(c, {}, 1)));
    // The limit is inclusive: 59.5 s is too early and exactly 60 s opens.
    EXPECT_FALSE(rule.IsOpen(OfferConditionContext(c, {}, 59.5)));
    EXPECT_TRUE(rule.IsOpen(OfferConditionContext(c, {}, 60)));
    EXPECT_TRUE(rule.IsOpen(OfferConditionContext(c, {})));  // before the first popup
    EXPECT_EQ(rule.Id(), OfferConditionIds::Time);
    EXPECT_EQ(LevelCondition().Id(), OfferConditionIds::Level);
}

}  // namespace
