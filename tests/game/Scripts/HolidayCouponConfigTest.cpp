/*
 * Checks how holiday bundle offers and coupon entries are read from configuration text, and when
 * they count as valid. An active holiday configuration does more than hold data: building one can
 * reset the saved counters in DataManager, so several tests build a configuration and then look at
 * DataManager rather than at the object. Availability and countdown tests pass the current time
 * in, so they do not depend on the real clock. The coupon tests go from text to a list of entries,
 * and then from an entry to percent, present day and seconds. The last test checks the product id
 * table, where holiday products differ from the rest by having a single id.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "Scripts/DataManager.h"
#include "Scripts/IAPManager.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "services/ObscuredPrefs.h"
#include "support/SavedDataFixture.h"

using engine::DateTime;
using engine::TimeSpan;
using Holiday = DataManager::IapHolidayBundleConfig;
using HType = IAPManager::HolidayBundleType;
using Coupon = IAPManager::IapCoupon;

namespace {

class HolidayCouponConfigTest : public SavedDataTest {
protected:
    // Puts the design first and the switch last, unlike the constructor. The default amounts and
    // dates give an active configuration for a known design, so a test names only what it changes.
    // Building an active one writes to DataManager even when the result is thrown away.
    static Holiday Make(const std::string& design, const std::string& start = "2024-12-01",
                        const std::string& end = "2024-12-31", int hints = 5, int tickets = 10, int coins = 300,
                        int maxCount = 1, bool live = true) {
        return Holiday(live, design, start, end, hints, tickets, coins, maxCount);
    }
};

}  // namespace

TEST_F(HolidayCouponConfigTest, DesignsHoldTheirContents) {
    using R = IAPManager::HolidayBundleRewardType;
    // A theme of -1 goes with the designs whose reward set has no SpecialBallTheme; the two
    // designs that have it carry the indexes 31 and 32.
    struct Case {
        HType type;
        std::set<R> rewards;
        int theme;
        bool permanent;
    };
    const Case cases[] = {
        {HType::BLACK_FRIDAY, {R::Coin, R::HintBooster, R::NoAds24Hours}, -1, false},
        {HType::CHRISTMAS, {R::Coin, R::HintBooster, R::NoAds24Hours}, -1, false},
        {HType::WORLD_CUP, {R::Coin, R::SkipTicket, R::PermanentNoAds, R::SpecialBallTheme}, 31, true},
        {HType::WEEKEND_PACK, {R::Coin, R::SkipTicket, R::PermanentNoAds}, -1, true},
        {HType::SORT_BOWL, {R::Coin, R::SkipTicket, R::PermanentNoAds, R::SpecialBallTheme}, 32, true},
    };
    for (const Case& c : cases) {
        // A fresh definition for each design keeps values of the previous one from hiding a field
        // that was not filled.
        IAPManager::HolidayBundleDefinition d;
        ASSERT_TRUE(IAPManager::TryGetHolidayBundleDefinition(c.type, d));
        EXPECT_EQ(d.rewardTypeSet, c.rewards);
        EXPECT_EQ(d.SpecialBallThemeIndex, c.theme);
        EXPECT_EQ(d.IsNonConsumable, c.permanent);
        // The static lookup has to agree with the flag in the definition, as both answer whether
        // the design sells the permanent product.
        EXPECT_EQ(IAPManager::ShouldUseNonConsumableHolidayPack(c.type), c.permanent);
    }
    IAPManager::HolidayBundleDefinition bf;
    IAPManager::TryGetHolidayBundleDefinition(HType::BLACK_FRIDAY, bf);
    // The arguments are coins, hints and tickets. Black Friday gives coins and hints, so 0 hints
    // fails, 1 hint with 0 tickets passes, and 0 coins fails even with 5 hints and 10 tickets.
    EXPECT_FALSE(bf.IsRewardConfigValid(300, 0, 0));
    EXPECT_TRUE(bf.IsRewardConfigValid(300, 1, 0));
    EXPECT_FALSE(bf.IsRewardConfigValid(0, 5, 10));
}

TEST_F(HolidayCouponConfigTest, ConstructionChecks) {
    struct Case {
        const char* name;
        bool live;
        std::string design, start, end;
        int hints, tickets, coins, maxCount;
        bool active;
    };
    // Amounts are checked only against what the design gives: 0 hints turns Black Friday off but
    // not World Cup, which gives tickets instead. Design names match in any letter case. Equal
    // dates are accepted because the end reaches to the close of that day, while an end before the
    // start is refused.
    const Case cases[] = {
        {"a valid Christmas", true, "Christmas", "2024-12-01", "2024-12-31", 5, 10, 300, 1, true},
        {"not live", false, "Christmas", "2024-12-01", "2024-12-31", 5, 10, 300, 1, false},
        {"unknown design", true, "Easter", "2024-12-01", "2024-12-31", 5, 10, 300, 1, false},
        {"design in lower case", true, "black friday", "2024-11-20", "2024-11-30", 5, 10, 300, 1, true},
        {"design in upper case", true, "SORT BOWL", "2024-11-20", "2024-11-30", 5, 10, 300, 1, true},
        {"empty start", true, "Christmas", "", "2024-12-31", 5, 10, 300, 1, false},
        {"empty end", true, "Christmas", "2024-12-01", "", 5, 10, 300, 1, false},
        {"unreadable start", true, "Christmas", "first of December", "2024-12-31", 5, 10, 300, 1, false},
        {"impossible end", true, "Christmas", "2024-12-01", "2024-02-30", 5, 10, 300, 1, false},
        {"end before start", true, "Christmas", "2024-12-31", "2024-12-01", 5, 10, 300, 1, false},
        {"equal dates", true, "Christmas", "2024-12-24", "2024-12-24", 5, 10, 300, 1, true},
        {"dates with times", true, "Christmas", "2024-12-01 08:00:00", "2024-12-01 09:00:00", 5, 10, 300, 1, true},
        {"Black Friday without hints", true, "Black Friday", "2024-11-20", "2024-11-30", 0, 10, 300, 1, false},
        {"World Cup without hints", true, "World Cup", "2024-06-01", "2024-07-15", 0, 10, 300, 1, true},
        {"World Cup without tickets", true, "World Cup", "2024-06-01", "2024-07-15", 0, 0, 300, 1, false},
        {"no coins", true, "Weekend Pack", "2024-06-01", "2024-07-15", 0, 10, 0, 1, false},
        {"purchase maximum 0", true, "Christmas", "2024-12-01", "2024-12-31", 5, 10, 300, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Holiday h(c.live, c.design, c.start, c.end, c.hints, c.tickets, c.coins, c.maxCount);
        EXPECT_EQ(h.IsActive, c.active);
        // For an inactive configuration only the flag is checked; what its other fields hold is
        // left open here.
        if (!c.active) continue;
        // The design text is kept exactly as written, so "black friday" is not turned into the
        // usual spelling. The counter reset depends on this.
        EXPECT_EQ(h.BundleTypeStr, c.design);
        EXPECT_EQ(h.BoosterHintCount, c.hints);
        EXPECT_EQ(h.SkipTicketCount, c.tickets);
        EXPECT_EQ(h.CoinNum, c.coins);
        EXPECT_EQ(h.PurchaseMaxCount, c.maxCount);
    }
    // Runs after the whole table, so it covers the refused configurations too. Plain Log lines are
    // allowed; a warning or an error fails the test.
    for (const auto& line : engine::Debug::Captured())
        EXPECT_TRUE(line.type == engine::LogType::Log) << "a malformed holiday configuration logs nothing: " << line.message;
}

TEST_F(HolidayCouponConfigTest, StartAndEndTimes) {
    const Holiday day = Make("Christmas", "2024-12-24", "2024-12-24");
    EXPECT_EQ(day.BundleType, HType::CHRISTMAS);
    EXPECT_EQ(day.StartTime, DateTime(2024, 12, 24, 0, 0, 0));
    // The end lies one day less one second after the written end: 2024-12-24 00:00:00 becomes
    // 23:59:59 on the same day, which gives a one-day offer its full day.
    EXPECT_EQ(day.EndTime, DateTime(2024, 12, 24, 23, 59, 59));
    EXPECT_EQ(day.Definition.IsNonConsumable, false);

    const Holiday timed = Make("Christmas", "2024-12-01 08:00:00", "2024-12-01 09:00:00");
    EXPECT_EQ(timed.StartTime, DateTime(2024, 12, 1, 8, 0, 0));
    // The same rule holds when a time is written: 2024-12-01 09:00:00 ends at 08:59:59 on the next
    // day, not at 09:00:00.
    EXPECT_EQ(timed.EndTime, DateTime(2024, 12, 2, 8, 59, 59));

    const Holiday slashes = Make("World Cup", "2024/06/01", "2024/07/15");
    ASSERT_TRUE(slashes.IsActive);
    EXPECT_EQ(slashes.Definition.SpecialBallThemeIndex, 31);
    EXPECT_EQ(slashes.EndTime, DateTime(2024, 7, 15, 23, 59, 59));
}

TEST_F(HolidayCouponConfigTest, ActiveConstructionResetsTheCountersOfAnotherDesign) {
    // Two records are saved here, each with its own design name: the open and click counts under
    // one, the purchase count and time under the other. Both names must be set for the reset below
    // to reach both records.
    DataManager& d = DataManager::Instance();
    d.SetHolidayBundleTypeStr("Christmas");
    d.SetHolidayBundleOpenCount(4);
    d.SetHolidayBundleClickCount(2);
    d.SetHolidayBundlePurchaseTypeStr("Christmas");
    d.SetHolidayBundlePurchaseCount(1);
    d.SetHolidayBundlePurchaseTime(DateTime(2024, 12, 20, 10, 0, 0));

    // The same design: nothing changes.
    Make("Christmas");
    EXPECT_EQ(d.HolidayBundleOpenCount(), 4);
    EXPECT_EQ(d.HolidayBundleClickCount(), 2);
    EXPECT_EQ(d.HolidayBundlePurchaseCount(), 1);

    // An inactive configuration touches nothing, whatever its design.
    Make("Black Friday", "2024-11-20", "2024-11-30", 0);
    // Two ways of being inactive are tried: the line above lacks the hints its design needs, and
    // this one is complete but switched off.
    Holiday(false, "World Cup", "2024-06-01", "2024-07-15", 5, 10, 300, 1);
    EXPECT_EQ(d.HolidayBundleTypeStr(), "Christmas");
    EXPECT_EQ(d.HolidayBundleOpenCount(), 4);
    EXPECT_EQ(d.HolidayBundlePurchaseTypeStr(), "Christmas");

    // The same design written in another letter case counts as another design.
    Make("christmas");
    // The design is recognised in any letter case, but the saved name is compared as exact text,
    // so "Christmas" and "christmas" differ and both records are cleared.
    EXPECT_EQ(d.HolidayBundleTypeStr(), "christmas");
    EXPECT_EQ(d.HolidayBundleOpenCount(), 0);
    EXPECT_EQ(d.HolidayBundleClickCount(), 0);
    EXPECT_EQ(d.HolidayBundlePurchaseTypeStr(), "");
    EXPECT_EQ(d.HolidayBundlePurchaseCount(), 0);
    EXPECT_EQ(d.HolidayBundlePurchaseTime(), DateTime::MinValue());
    // The cleared time is stored as the text of the minimum date. The fallback "?" would come back
    // if the key were missing, so this shows that a value was really written.
    EXPECT_EQ(services::ObscuredPrefs::GetString("HolidayBundlePurchaseTimeStr", "?"), "0001-01-01 00:00:00");

    // An empty purchase record stays as it is; the counters follow their design.
    d.SetHolidayBundleOpenCount(3);
    d.SetHolidayBundlePurchaseCount(2);  // a count without a design name is left alone
    // The saved counter name "christmas" differs from "World Cup", so the 3 opens go back to 0.
    // The purchase name is empty, so its count of 2 is not compared with the new design and stays.
    Make("World Cup", "2024-06-01", "2024-07-15");
    EXPECT_EQ(d.HolidayBundleTypeStr(), "World Cup");
    EXPECT_EQ(d.HolidayBundleOpenCount(), 0);
    EXPECT_EQ(d.HolidayBundlePurchaseCount(), 2);
}

TEST_F(HolidayCouponConfigTest, EveryStartConfigurationBuildHasTheSideEffects) {
    DataManager& d = DataManager::Instance();
    // Saved before the build, so that the drop to 0 at the end can only come from building the
    // start configuration.
    d.SetHolidayBundleOpenCount(6);
    d.RemoteConfigData().iap_holiday_popup_live = true;
    d.RemoteConfigData().iap_holiday_design = "Sort Bowl";
    d.RemoteConfigData().iap_holiday_date_start = "2025-01-10";
    d.RemoteConfigData().iap_holiday_date_end = "2025-02-10";
    // GameStartConfig builds its holiday configuration from the remote values, and that alone runs
    // the reset. Code that builds one just to look at it changes saved data as well.
    d.SetGameStartConfigs(DataManager::GameStartConfig(d.RemoteConfigData()));
    const Holiday& h = d.GameStartConfigs().IapHolidayBundleConfig;
    ASSERT_TRUE(h.IsActive);
    EXPECT_EQ(h.BundleType, HType::SORT_BOWL);
    // The test sets only the switch, the design and the dates, so these amounts are what the
    // remote configuration holds by default.
    EXPECT_EQ(h.CoinNum, 300);
    EXPECT_EQ(h.SkipTicketCount, 10);
    EXPECT_EQ(h.BoosterHintCount, 5);
    EXPECT_EQ(h.PurchaseMaxCount, 1);
    EXPECT_EQ(d.HolidayBundleTypeStr(), "Sort Bowl");
    EXPECT_EQ(d.HolidayBundleOpenCount(), 0);
}

TEST_F(HolidayCouponConfigTest, Availability) {
    const Holiday h = Make("Christmas", "2024-12-01", "2024-12-31", 5, 10, 300, 2);
    struct Case {
        int purchases;
        DateTime now;
        bool available;
    };
    // Both ends of the period belong to it: the first second of December 1 and the last of
    // December 31 are available, one second outside is not. With a maximum of 2, one purchase
    // leaves the offer open, while 2 or a larger saved count closes it.
    const Case cases[] = {
        {0, DateTime(2024, 11, 30, 23, 59, 59), false},
        {0, DateTime(2024, 12, 1, 0, 0, 0), true},
        {0, DateTime(2024, 12, 31, 23, 59, 59), true},
        {0, DateTime(2025, 1, 1, 0, 0, 0), false},
        {1, DateTime(2024, 12, 15), true},
        {2, DateTime(2024, 12, 15), false},
        {5, DateTime(2024, 12, 15), false},
    };
    for (const Case& c : cases) EXPECT_EQ(h.IsAvailable(c.purchases, c.now), c.available) << c.now.ToString();
    // A default-built configuration is not available, even with no purchases.
    EXPECT_FALSE(Holiday().IsAvailable(0, DateTime(2024, 12, 15)));

    // A weekend pack sells on Saturdays and Sundays only (2024-06-07 is a Friday).
    const Holiday weekend = Make("Weekend Pack", "2024-06-01", "2024-07-15", 0, 10, 300, 1);
    // The day changes exactly at midnight: 23:59:59 on Friday is refused and 00:00:00 on Saturday
    // accepted, and the same happens in reverse from Sunday to Monday. All four times lie inside
    // the offer's own dates, so only the weekday decides.
    EXPECT_FALSE(weekend.IsAvailable(0, DateTime(2024, 6, 7, 23, 59, 59)));
    EXPECT_TRUE(weekend.IsAvailable(0, DateTime(2024, 6, 8, 0, 0, 0)));
    EXPECT_TRUE(weekend.IsAvailable(0, DateTime(2024, 6, 9, 23, 59, 59)));
    EXPECT_FALSE(weekend.IsAvailable(0, DateTime(2024, 6, 10, 0, 0, 0)));
    EXPECT_TRUE(Holiday::IsWeekend(DateTime(2024, 6, 9)));
    EXPECT_FALSE(Holiday::IsWeekend(DateTime(2024, 6, 10)));
}

TEST_F(HolidayCouponConfigTest, CountdownTexts) {
    const Holiday weekend = Make("Weekend Pack", "2024-06-01", "2024-07-31", 0, 10, 300, 1);
    // Friday: nothing left.
    EXPECT_EQ(weekend.GetCountdownEndTime(DateTime(2024, 6, 7, 10, 0, 0)), DateTime(2024, 6, 7, 10, 0, 0));
    // On a weekday the countdown ends at the time passed in, so the difference is zero and the
    // text shows no time left.
    EXPECT_EQ(weekend.GetLeftTimeStr(DateTime(2024, 6, 7, 10, 0, 0)), "00:00:00");
    // Saturday 10:00: to Sunday 23:59:59, 37:59:59 left, above 36 hours.
    EXPECT_EQ(weekend.GetCountdownEndTime(DateTime(2024, 6, 8, 10, 0, 0)), DateTime(2024, 6, 9, 23, 59, 59));
    // More than 36 hours switches to days, hours and minutes, and the seconds are dropped:
    // 37:59:59 is 1 day, 13 hours and 59 minutes.
    EXPECT_EQ(weekend.GetLeftTimeStr(DateTime(2024, 6, 8, 10, 0, 0)), "1d 13h 59m");
    // From Sunday 20:30:15 to 23:59:59 there are 3 hours, 29 minutes and 44 seconds.
    EXPECT_EQ(weekend.GetLeftTimeStr(DateTime(2024, 6, 9, 20, 30, 15)), "03:29:44");
    // The offer's own end comes first when it is earlier than the weekend's.
    const Holiday ending = Make("Weekend Pack", "2024-06-01", "2024-06-08", 0, 10, 300, 1);
    EXPECT_EQ(ending.GetCountdownEndTime(DateTime(2024, 6, 8, 10, 0, 0)), DateTime(2024, 6, 8, 23, 59, 59));

    const Holiday christmas = Make("Christmas", "2024-12-01", "2024-12-31");
    // Designs other than the weekend pack count straight to the end of the offer.
    EXPECT_EQ(christmas.GetCountdownEndTime(DateTime(2024, 12, 5)), christmas.EndTime);
    // Exactly 36 hours uses the hours form.
    EXPECT_EQ(christmas.GetLeftTimeStr(DateTime(2024, 12, 30, 11, 59, 59)), "36:00:00");
    // One second earlier leaves 36:00:01, which is above the limit, so the days form appears and
    // the odd second is lost.
    EXPECT_EQ(christmas.GetLeftTimeStr(DateTime(2024, 12, 30, 11, 59, 58)), "1d 12h 00m");
    EXPECT_EQ(christmas.GetLeftTimeStr(DateTime(2024, 12, 31, 23, 59, 59)), "00:00:00");
    // After the end the difference is negative, and the text stays at zero instead of showing a
    // minus.
    EXPECT_EQ(christmas.GetLeftTimeStr(DateTime(2025, 3, 1)), "00:00:00");
    EXPECT_EQ(christmas.GetLeftTimeStr(DateTime(2024, 12, 1)), "30d 23h 59m");
}

// ---- Coupons ----------------------------------------------------------------------------------

TEST_F(HolidayCouponConfigTest, CouponTextParse) {
    // Empty text means no coupons and is not an error, unlike malformed text, which is logged.
    EXPECT_TRUE(Coupon::Configs("").items.empty());
    EXPECT_FALSE(engine::Debug::CapturedContains("Iap Coupon Configs get failed"));

    const Coupon::Configs configs(
        R"([{"couponType":"Discount_40_percent","isActive":true,"PresentDay":2,"activationTimeFrame":90},)"
        R"( {"couponType":"Discount_30_percent","isActive":false,"PresentDay":0,"activationTimeFrame":60,"extra":1},)"
        R"( {"isActive":true}])");
    // The unknown member "extra" does not spoil its entry, and the entry with almost nothing in it
    // still counts as the third.
    ASSERT_EQ(configs.items.size(), 3u);
    EXPECT_EQ(configs.items[0].couponType, "Discount_40_percent");
    EXPECT_TRUE(configs.items[0].isActive);
    EXPECT_EQ(configs.items[0].PresentDay, 2);
    EXPECT_EQ(configs.items[0].activationTimeFrame, 90);
    EXPECT_FALSE(configs.items[1].isActive);
    EXPECT_EQ(configs.items[2].couponType, "");  // missing members keep their defaults
    EXPECT_EQ(configs.items[2].activationTimeFrame, 0);
    EXPECT_TRUE(Coupon::Configs("[]").items.empty());
    EXPECT_FALSE(engine::Debug::CapturedContains("Iap Coupon Configs get failed"));
}

TEST_F(HolidayCouponConfigTest, MalformedCouponTextLogsAndGivesNoCoupons) {
    // Only a complete JSON array is accepted, so an object or a plain string fails although both
    // are valid JSON. The fourth text would read well if pasted in as the value of an "items"
    // member; it has to fail because the text is parsed by itself.
    const char* texts[] = {
        R"([{"couponType":"Discount_40_percent")",
        "not json",
        R"({"couponType":"Discount_40_percent"})",
        R"([], "items": [{"couponType":"Discount_40_percent","isActive":true,"activationTimeFrame":9}])",
        "\"Discount_40_percent\"",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Clearing before each text makes sure that the messages found below come from this text
        // and not from an earlier one.
        engine::Debug::ClearCaptured();
        EXPECT_TRUE(Coupon::Configs(text).items.empty());
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "Iap Coupon Configs get failed: "));
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, std::string("\r\n Raw data: ") + text));
    }
    // Elements of the wrong kind read as empty entries, which never validate.
    const Coupon::Configs odd(R"([1, "x", {"couponType":5,"isActive":"yes","PresentDay":1.5}])");
    // Odd elements are kept as entries rather than dropped, and they do not make the whole list
    // fail.
    ASSERT_EQ(odd.items.size(), 3u);
    // These only receive results; the loop looks at the return value alone, so they need no
    // starting value.
    int p, d, s;
    for (const auto& item : odd.items) EXPECT_FALSE(item.TryGetCouponData(p, d, s));
}

TEST_F(HolidayCouponConfigTest, CouponEntryValidation) {
    struct Case {
        const char* type;
        bool active;
        int presentDay, minutes;
        bool valid;
        int percent, seconds;
    };
    // The type must be "Discount_", a whole number and "_percent", in exactly this letter case.
    // Spaces around the number and one sign are accepted, two signs or a space after the sign are
    // not. The percent has no lower limit here, so 0 and -5 pass. The present day may be 0 but not
    // negative, and the minutes must be above 0.
    const Case cases[] = {
        {"Discount_40_percent", true, 2, 90, true, 40, 5400},
        {"Discount_0_percent", true, 0, 10, true, 0, 600},
        {"Discount_-5_percent", true, 0, 10, true, -5, 600},
        {"Discount_ 30 _percent", true, 0, 10, true, 30, 600},
        {"Discount_+30_percent", true, 0, 10, true, 30, 600},
        {"Discount_+-30_percent", true, 0, 10, false, 0, 0},
        {"Discount_-+30_percent", true, 0, 10, false, 0, 0},
        {"Discount_+ 30_percent", true, 0, 10, false, 0, 0},
        {"Discount_30.0_percent", true, 0, 10, false, 0, 0},
        {"discount_40_percent", true, 0, 10, false, 0, 0},
        {"Discount_40_Percent", true, 0, 10, false, 0, 0},
        {"Discount_forty_percent", true, 0, 10, false, 0, 0},
        {"Discount_40", true, 0, 10, false, 0, 0},
        {"Discount_40_percent_extra", true, 0, 10, false, 0, 0},
        {"Discount__percent", true, 0, 10, false, 0, 0},
        {"Discount_99999999999_percent", true, 0, 10, false, 0, 0},
        {"", true, 0, 10, false, 0, 0},
        {"Discount_40_percent", false, 0, 10, false, 0, 0},
        {"Discount_40_percent", true, -1, 10, false, 0, 0},
        {"Discount_40_percent", true, 0, 0, false, 0, 0},
        {"Discount_40_percent", true, 0, INT_MAX, false, 0, 0},  // seconds beyond int
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Coupon::Config cfg;
        cfg.couponType = c.type;
        cfg.isActive = c.active;
        cfg.PresentDay = c.presentDay;
        cfg.activationTimeFrame = c.minutes;
        // The -99 marks show that a refused entry sets all three results to 0 instead of leaving
        // them as they were.
        int percent = -99, day = -99, seconds = -99;
        EXPECT_EQ(cfg.TryGetCouponData(percent, day, seconds), c.valid);
        EXPECT_EQ(percent, c.percent);
        EXPECT_EQ(day, c.valid ? c.presentDay : 0);
        // Minutes become seconds: 90 gives 5400. INT_MAX minutes would not fit in an int after
        // multiplying by 60, so that entry is refused rather than wrapped around.
        EXPECT_EQ(seconds, c.seconds);
    }
}

TEST_F(HolidayCouponConfigTest, StartConfigurationParsesTheCouponKey) {
    RemoteConfigData r;
    r.iap_coupon_cfg = R"([{"couponType":"Discount_40_percent","isActive":true,"PresentDay":0,"activationTimeFrame":30}])";
    const DataManager::GameStartConfig c(r);
    // Stops the test before the next line reads an element that is not there.
    ASSERT_EQ(c.IapCouponConfigs.items.size(), 1u);
    EXPECT_EQ(c.IapCouponConfigs.items[0].activationTimeFrame, 30);
}

TEST_F(HolidayCouponConfigTest, ProductTable) {
    using T = IAPManager::IAPProduct::Type;
    const auto& ids = IAPManager::IAPProduct::ProductIdsDict;
    ASSERT_EQ(ids.size(), 13u);
    int expectedType = 0;
    int count = 0;
    for (const auto& [type, byDiscount] : ids) {
        // The table runs in type order, and its types must be numbered 0 to 12 without a gap.
        EXPECT_EQ(static_cast<int>(type), expectedType++);
        count += static_cast<int>(byDiscount.size());
        if (!IAPManager::IsHolidayBundleProductType(type)) {
            // Ordinary products have one id at full price under 0 and one under 40, whose name is
            // the first with "_discount" added.
            ASSERT_EQ(byDiscount.size(), 2u);
            EXPECT_EQ(byDiscount.at(40), byDiscount.at(0) + "_discount");
        }
    }
    // Eleven ordinary types with two ids each make 22, and the two holiday types add one each.
    EXPECT_EQ(count, 24);
    EXPECT_EQ(ids.at(T::BOOSTER_UNDO_BUNDLE).at(0), "rewind_bundle_1");
    EXPECT_EQ(ids.at(T::SKIP_AD_CARD_2).at(0), "skipcards.bigskipbundle");
    EXPECT_EQ(ids.at(T::HOLIDAY_BUNDLE).size(), 1u);
    EXPECT_EQ(ids.at(T::HOLIDAY_BUNDLE_PERMANENT).at(0), "holiday_bundle_permanent");
    EXPECT_TRUE(IAPManager::IsHolidayBundleProductId("holiday_bundle"));
    EXPECT_TRUE(IAPManager::IsHolidayBundleProductId("holiday_bundle_permanent"));
    // Product ids are compared with exact letter case, unlike design names.
    EXPECT_FALSE(IAPManager::IsHolidayBundleProductId("Holiday_Bundle"));
    EXPECT_FALSE(IAPManager::IsPermanentHolidayBundleProductId("holiday_bundle"));
    EXPECT_EQ(IAPManager::GetPurchaseSourceString(IAPManager::PurchaseSource::PopUp), "pop_up");
    EXPECT_EQ(IAPManager::GetPurchaseSourceString(IAPManager::PurchaseSource::Shop), "shop");
}
