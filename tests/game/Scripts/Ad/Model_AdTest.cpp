/*
 * Checks how the ad model turns configured unit ids into groups of ad controllers, and how a group
 * picks one of them. The table test writes ids into the config fields, rebuilds the groups with
 * AdCtrlDictInit and reads back the group order and the settings of each rewarded unit. The pick
 * test builds a group by hand from stub controllers, so readiness and revenue can be set directly.
 */
#include <gtest/gtest.h>

#include "Scripts/Ad/MaxRewardedCtrl.h"
#include "support/AdFixture.h"

namespace {

using AdType = Model_Ad::AdType;

// The cast in Rewarded is unchecked, so pass only ids of rewarded units. A null result stays null,
// which the table test checks for before use.
class Model_AdTest : public AdTest {
protected:
    static MaxRewardedCtrl* Rewarded(const std::string& id) { return static_cast<MaxRewardedCtrl*>(Unit(id).get()); }
};

// The rewarded positions count configured units only: the n-th configured id gets the n-th row.
TEST_F(Model_AdTest, UnitTableGivesRewardedUnitsTheirPositionSettings) {
    struct Case {
        std::vector<const char*> keys;
        std::vector<AdType> groups;  // map order
        // per rewarded unit in the table: id, first-load delay, reload delay, reload limit
        std::vector<std::tuple<const char*, float, float, int>> rewarded;
    };
    // Settings follow the position among configured ids, not the number in the key: RV_android_3
    // gets 40, 30 and 3 as the third unit, but 0, -1 and -1 when it is the only one.
    const std::vector<Case> cases = {
        {{"App_open_1", "RV_android_1", "RV_android_2", "RV_android_3", "RV_android_4", "RV_android_5",
          "Inter_android_1", "Banner_android_1"},
         {AdType::APP_OPEN, AdType::REWARDED, AdType::INTERSTITIAL, AdType::BANNER},
         {{"RV_android_1", 0, -1, -1},
          {"RV_android_2", 10, -1, -1},
          {"RV_android_3", 40, 30, 3},
          {"RV_android_4", 70, 30, 3},
          {"RV_android_5", 100, 30, 3}}},
        // Only the 3rd key set: it is the 1st rewarded unit; no app-open group, so rewarded leads.
        {{"RV_android_3", "Banner_android_2"}, {AdType::REWARDED, AdType::BANNER}, {{"RV_android_3", 0, -1, -1}}},
        // Every rewarded key empty: no group.
        {{"App_open_1", "Inter_android_2"}, {AdType::APP_OPEN, AdType::INTERSTITIAL}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.front());
        // Every id is cleared first, or those of the previous case would still be configured. The
        // key name then serves as the id itself, which is how the expected rows find their units.
        for (const Model_Ad::AdConfig& row : Model_Ad::AD_CONFIGS) *Field(row.remoteConfigKey) = "";
        for (const char* k : c.keys) *Field(k) = k;
        Model_Ad& model = Model_Ad::Instance();
        model.AdCtrlDictInit();
        std::vector<AdType> groups;
        for (auto& [type, group] : model.AdCtrlDict()) groups.push_back(type);
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(model.IsRewardedNonEmpty(), !c.rewarded.empty());
        // The loop below only looks up expected units, so an extra one would go unnoticed without
        // this size check.
        ASSERT_EQ(GroupIds(AdType::REWARDED).size(), c.rewarded.size());
        for (const auto& [id, preload, reloadDelay, limit] : c.rewarded) {
            MaxRewardedCtrl* r = Rewarded(id);
            ASSERT_NE(r, nullptr) << id;
            EXPECT_FLOAT_EQ(r->PreloadDelay(), preload) << id;
            EXPECT_FLOAT_EQ(r->ReloadDelayConstant(), reloadDelay) << id;
            EXPECT_EQ(r->ReloadCountLimit(), limit) << id;
            EXPECT_EQ(r->AdBaseInfo()->Platform, Model_Ad::AdPlatform::MAX);
        }
    }
}

// The mask table already has an entry for each ad type before AdCtrlDictInit has run; the unit
// groups do not.
TEST_F(Model_AdTest, RewardedIsEmptyBeforeTheUnitsAreBuilt) {
    EXPECT_FALSE(Model_Ad::Instance().IsRewardedNonEmpty());
    EXPECT_FALSE(Model_Ad::Instance().GetAdTypeMaskState(AdType::ICON));
    EXPECT_EQ(Model_Ad::Instance().AdTypeMaskStateDict().size(), std::size(Model_Ad::kAllAdTypes));
}

// Picks within a group: round-robin wraps, top revenue keeps the first of equals, ChangeIndex.
class PickCtrl : public AdCtrl {
public:
    bool ready = false;
    bool CanShow() const override { return ready; }
};

TEST_F(Model_AdTest, GroupPicksWrapKeepTheFirstOfEqualsAndMoveTheIndex) {
    Model_Ad::AdCtrlGroup g;
    // Typed pointers are kept beside the group so that the ready flag stays reachable.
    std::vector<std::shared_ptr<PickCtrl>> units;
    for (int i = 0; i < 3; ++i) {
        units.push_back(std::make_shared<PickCtrl>());
        g.AdCtrls.push_back(units.back());
    }
    std::shared_ptr<AdCtrl> picked;
    EXPECT_FALSE(g.TryGetReadyAd(picked));
    EXPECT_FALSE(g.TryGetTopRevenueAd(picked));

    units[0]->ready = true;
    // The search starts at 2, finds units 2 and 1 not ready, and must wrap to reach 0. The index
    // moves to the picked unit.
    g.Index = 2;
    ASSERT_TRUE(g.TryGetReadyAd(picked));  // wraps around to the only ready one
    EXPECT_EQ(picked, units[0]);
    EXPECT_EQ(g.Index, 0);

    units[2]->ready = true;
    units[0]->Revenue = 0.2;
    units[2]->Revenue = 0.2;
    ASSERT_TRUE(g.TryGetTopRevenueAd(picked));
    EXPECT_EQ(picked, units[0]) << "equal revenue: the earlier one";
    units[2]->Revenue = 0.21;
    ASSERT_TRUE(g.TryGetTopRevenueAd(picked));
    EXPECT_EQ(picked, units[2]);
    units[0]->ready = false;
    // A search that started from a best revenue of 0 would miss this unit.
    units[2]->Revenue = -1;  // the only one, even at a negative revenue
    ASSERT_TRUE(g.TryGetTopRevenueAd(picked));
    EXPECT_EQ(picked, units[2]);
    EXPECT_EQ(g.Index, 0) << "top revenue leaves the index alone";

    g.ChangeIndex();
    EXPECT_EQ(g.Index, 1);
    // With a unit given, the index goes to the place after it, whatever it was before: 2 wraps to
    // 0, and 0 gives 1.
    g.ChangeIndex(units[2]);
    EXPECT_EQ(g.Index, 0) << "after the last unit: back to 0";
    g.ChangeIndex(units[0]);
    EXPECT_EQ(g.Index, 1);
    g.ChangeIndex(std::make_shared<PickCtrl>());
    EXPECT_EQ(g.Index, 1) << "a unit not in the group changes nothing";
    // An empty group has no next place to wrap to, so the index has to stay at 0.
    Model_Ad::AdCtrlGroup empty;
    empty.ChangeIndex();
    EXPECT_EQ(empty.Index, 0);
}

}  // namespace
