#include <gtest/gtest.h>

#include "Scripts/DataManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Clock.h"
#include "support/AnalyticsFixture.h"

namespace {

using Category = IAPManager::CustomProductType;
using Booster = IAPManager::BoosterType;

class IAPAutoPopupRulesTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        Day(0);
        DataManager& d = Data();
        d.SetFirstOpenTime(engine::DateTime(2026, 6, 1, 9, 0, 0));
        d.SetClassicLevel(3);
    }
    // Noon of the n-th day after 2026-06-01.
    static void Day(int n) {
        engine::Clock::SetManual(engine::DateTime(2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc).AddDays(n));
    }
    static DataManager& Data() { return DataManager::Instance(); }
};

// With the defaults (every threshold 1): day by day, what the level starts open.
TEST_F(IAPAutoPopupRulesTest, OnePopupOfEachKindADayAsTheShowsComeIn) {
    struct Step {
        int day;
        int interstitials;  // shown before this level start
        int rewarded;
        bool skipTicketRequest;
        Category opens;
    };
    const std::vector<Step> steps = {
        {0, 0, 0, false, Category::None},                  // nothing watched yet
        {0, 1, 0, false, Category::ConsumableSpec},        // the 24-hour popup first
        {0, 0, 0, false, Category::None},                  // the hit cleared the counts
        {0, 1, 0, false, Category::NonConsumable},         // then the permanent one
        {0, 0, 1, false, Category::Consumable},            // then coin packs
        {0, 3, 3, false, Category::None},                  // each kind once a day
        {0, 0, 0, true, Category::ConsumableSkipTicket},   // the request still answers
        {1, 0, 0, false, Category::None},                  // a new day: counts start again
        {1, 1, 1, true, Category::ConsumableSkipTicket},   // the request wins over the counts...
        {1, 0, 0, false, Category::ConsumableSpec},        // ...which stay for the next start
        {1, 0, 0, false, Category::None},                  // the 24-hour hit cleared the counts
        {1, 1, 0, false, Category::NonConsumable},         // a fresh interstitial
        {1, 0, 1, false, Category::Consumable},
        {0, 5, 5, false, Category::None},                  // the device date going back resets nothing
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        Day(s.day);
        for (int k = 0; k < s.interstitials; ++k) Data().IncIAPNonconsumableCount();
        for (int k = 0; k < s.rewarded; ++k) Data().IncIAPConsumableCount();
        if (s.skipTicketRequest) Data().SetIsSkipTicketIapSatisfied(true);
        EXPECT_EQ(Data().GetIAPAutoPopupType(), s.opens);
    }
}

TEST_F(IAPAutoPopupRulesTest, NoPopupForOwnersLowLevelsOrEarlyDaysButShowsAreCounted) {
    struct Case {
        const char* name;
        std::function<void()> setup;
    };
    const std::vector<Case> cases = {
        {"owner", [] { Data().SetNoForcedAdsPurchaseType("Consumable"); }},
        {"level 2", [] { Data().SetClassicLevel(2); }},
        {"day after first purchase rule", [] { Data().RemoteConfigData().iap_daily_popup_day_after_fp = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data().SetNoForcedAdsPurchaseType("");
        Data().SetClassicLevel(3);
        Data().RemoteConfigData().iap_daily_popup_day_after_fp = 0;
        Data().SetLastIAPAutoPopupDay(engine::DateTime::MinValue());
        c.setup();
        Data().IncIAPNonconsumableCount();
        Data().SetIsSkipTicketIapSatisfied(true);
        EXPECT_EQ(Data().GetIAPAutoPopupType(), Category::None);
        EXPECT_EQ(Data().IAPNonconsumablePanelAutoPopupCount(), 1);
        EXPECT_TRUE(Data().IsSkipTicketIapSatisfied());  // kept for an eligible start
        int opened = 0;
        Data().TryPopupIAPConsumableBooster(Booster::BOOSTER_HINT, [&](Booster) { ++opened; });
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(Data().IAPConsumableBoosterHintAutoPopupCount(), 1);
    }
    // The day rule: the first-launch day plus one is the first day allowed.
    Data().SetNoForcedAdsPurchaseType("");
    Data().SetClassicLevel(3);
    Data().RemoteConfigData().iap_daily_popup_day_after_fp = 1;
    Data().SetIsSkipTicketIapSatisfied(false);
    Day(1);
    Data().IncIAPNonconsumableCount();
    EXPECT_EQ(Data().GetIAPAutoPopupType(), Category::ConsumableSpec);
}

TEST_F(IAPAutoPopupRulesTest, AThresholdOfZeroOpensAtTheFirstEligibleStart) {
    Data().RemoteConfigData().iap_daily_popup_remove_ads_1_day_after_int_count = 0;
    EXPECT_EQ(Data().GetIAPAutoPopupType(), Category::ConsumableSpec);
    EXPECT_EQ(Data().GetIAPAutoPopupType(), Category::None);
}

TEST_F(IAPAutoPopupRulesTest, BoosterRunOutsAtThresholdTwo) {
    Data().RemoteConfigData().iap_daily_popup_run_out_of_booster_count = 2;
    std::vector<Booster> opened;
    auto action = [&](Booster b) { opened.push_back(b); };
    struct Step {
        int day;
        Booster booster;
        int countAfter;
        size_t openedAfter;
    };
    const std::vector<Step> steps = {
        {0, Booster::BOOSTER_HINT, 1, 0},  // first run-out: nothing
        {0, Booster::BOOSTER_UNDO, 1, 0},  // counted per booster
        {0, Booster::BOOSTER_HINT, 2, 1},  // second: the hint bundle popup
        {0, Booster::BOOSTER_HINT, 2, 1},  // a third counts nothing that day
        {0, Booster::BOOSTER_UNDO, 2, 2},
        {1, Booster::BOOSTER_HINT, 1, 2},  // a new day starts again
        {1, Booster::BOOSTER_HINT, 2, 3},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        Day(s.day);
        Data().TryPopupIAPConsumableBooster(s.booster, action);
        const int count = s.booster == Booster::BOOSTER_HINT ? Data().IAPConsumableBoosterHintAutoPopupCount()
                                                             : Data().IAPConsumableBoosterUndoAutoPopupCount();
        EXPECT_EQ(count, s.countAfter);
        EXPECT_EQ(opened.size(), s.openedAfter);
    }
    EXPECT_EQ(opened, (std::vector<Booster>{Booster::BOOSTER_HINT, Booster::BOOSTER_UNDO, Booster::BOOSTER_HINT}));

    // A threshold of 0 switches the booster popups off.
    Data().RemoteConfigData().iap_daily_popup_run_out_of_booster_count = 0;
    Day(2);
    Data().TryPopupIAPConsumableBooster(Booster::BOOSTER_TUBE, action);
    Data().TryPopupIAPConsumableBooster(Booster::BOOSTER_TUBE, action);
    EXPECT_EQ(opened.size(), 3u);
}

}  // namespace
