/*
 * Drives the coupon flow from a JSON list of entries to a claimed percent and its countdown badge.
 * The fixture pins a manual clock against the first-open date, so a test picks the present day
 * with Day and the list with SetCoupons. A claim runs through TryOpenCouponClaimPopup,
 * OnClaimClicked and then frames for the popup's flight, and its result is read from static caches
 * in IAPCouponDataManager and from DataManager. Those statics outlive one offer, so a test that
 * claims again must end the running coupon first and record a won level again.
 */
#include <gtest/gtest.h>

#include "support/PlayFixture.h"
#include "Scripts/HomeManager.h"
#include "Scripts/HomePanelCtrl.h"
#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/IAPCouponManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/TimerManager.h"
#include "engine/GameObject.h"
#include "Scenes/SceneKit.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

class IAPCouponTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // First open is on 2026-06-01, the same date that Day counts from: Day(0) is the
        // first-open day and Day(2) is two dates later.
        Data().SetFirstOpenTime(engine::DateTime(2026, 6, 1, 9, 0, 0));
    }
    static DataManager& Data() { return DataManager::Instance(); }
    static IAPCouponManager& Coupons() { return *IAPCouponManager::Instance(); }
    static void SetCoupons(const std::string& json) {
        Data().GameStartConfigs().IapCouponConfigs = IAPManager::IapCoupon::Configs(json);
    }
    // Builds one list entry, for example
    // {"couponType":"Discount_40_percent","isActive":true,"PresentDay":2,"activationTimeFrame":60}.
    // The type is inserted without escaping, so it must not contain quotes or backslashes.
    static std::string Entry(const std::string& type, bool active, int day, int minutes) {
        return R"({"couponType":")" + type + R"(","isActive":)" + (active ? "true" : "false") + R"(,"PresentDay":)" +
               std::to_string(day) + R"(,"activationTimeFrame":)" + std::to_string(minutes) + "}";
    }
    static void Day(int n) {
        engine::Clock::SetManual(engine::DateTime(2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc).AddDays(n));
    }
    // Opens the popup if it can, then claims (the flight runs out).
    int OfferAndClaim() {
        // Setting the count directly meets the won-level condition, so the outcome depends on the
        // list, the day, the claimed count and any coupon still running. A return of 0 can stand
        // for "no offer" because an entry of zero percent is not offered.
        IAPCouponDataManager::CompleteLevelCount = 1;
        if (!Coupons().TryOpenCouponClaimPopup()) return 0;
        const int percent = Coupons().ToClaimCouponDiscountPercent();
        Coupons().OnClaimClicked();
        Step(20);
        return percent;
    }
    // A picture of the whole screen, to look at.
    static void Picture(const std::string& name) {
        engine::SoftwareRenderer renderer;
        engine::PixelBuffer image(375, 667);
        std::string error;
        renderer.Render(image);
        // ASSERT_TRUE returns from this helper alone: a failed write marks the test as failed, but
        // the calling test goes on.
        ASSERT_TRUE(engine::png::Write(std::string(::testing::TempDir()) + name, image, &error)) << error;
    }
    // SetCouponUsed ignores a percent other than the active one, so the cached percent is passed
    // to end whichever coupon is running.
    static void EndCoupon() { IAPCouponDataManager::SetCouponUsed(IAPCouponDataManager::IapCouponDiscountPercentCache); }
};

TEST_F(IAPCouponTest, OfferingFollowsPresentDayClaimCountLetterCaseAndPercent) {
    struct Case {
        std::string name;
        std::vector<std::string> entries;
        int day;
        int claimedBefore;
        int offered;  // 0: none
    };
    // The claimed count is the index at which the scan begins. With one coupon claimed out of 30
    // (inactive), 40 and 50, the scan starts at index 1 and offers 40; with one claimed out of a
    // single entry it starts past the end and offers nothing.
    const std::vector<Case> cases = {
        {"empty list", {}, 0, 0, 0},
        {"present day 2, first day", {Entry("Discount_40_percent", true, 2, 60)}, 0, 0, 0},
        {"present day 2, two days later", {Entry("Discount_40_percent", true, 2, 60)}, 2, 0, 40},
        {"inactive skipped", {Entry("Discount_30_percent", false, 0, 60), Entry("Discount_40_percent", true, 0, 60)}, 0, 0, 40},
        {"scan starts at the claimed count",
         {Entry("Discount_30_percent", false, 0, 60), Entry("Discount_40_percent", true, 0, 60),
          Entry("Discount_50_percent", true, 0, 60)},
         0, 1, 40},
        {"past the end", {Entry("Discount_40_percent", true, 0, 60)}, 0, 1, 0},
        {"first part case", {Entry("discount_40_percent", true, 0, 60)}, 0, 0, 0},
        {"last part case", {Entry("Discount_40_Percent", true, 0, 60)}, 0, 0, 0},
        {"middle not a number", {Entry("Discount_forty_percent", true, 0, 60)}, 0, 0, 0},
        {"zero percent validates but is never offered", {Entry("Discount_0_percent", true, 0, 60)}, 0, 0, 0},
        {"zero percent is passed over for the next entry",
         {Entry("Discount_0_percent", true, 0, 60), Entry("Discount_40_percent", true, 0, 60)}, 0, 0, 40},
        {"no time frame", {Entry("Discount_40_percent", true, 0, 0)}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json = "[";
        // The comma goes before every entry but the first, so an empty list gives "[]".
        for (size_t i = 0; i < c.entries.size(); ++i) json += (i ? "," : "") + c.entries[i];
        SetCoupons(json + "]");
        // Set again for each case, because a successful claim in the case before has raised it.
        Data().SetIapCouponClaimedCount(c.claimedBefore);
        Day(c.day);
        EXPECT_EQ(OfferAndClaim(), c.offered);
        // A coupon left active would block the offer of the next case.
        EndCoupon();
    }
    // Zero percent: the entry itself is valid.
    IAPManager::IapCoupon::Config zero{"Discount_0_percent", true, 0, 60};
    // Starting at -1 shows that the 0 read back was written by the call and is not a leftover.
    int p = -1, d = -1, s = -1;
    EXPECT_TRUE(zero.TryGetCouponData(p, d, s));
    EXPECT_EQ(p, 0);
}

TEST_F(IAPCouponTest, AClaimedCouponBlocksOffersUntilItEndsAndTheNextNeedsAWonLevel) {
    // Each claim raises the claimed count by one, so the three offers below walk the list: 40, 40,
    // then the 30 percent coupon of 90 minutes.
    SetCoupons("[" + Entry("Discount_40_percent", true, 0, 60) + "," + Entry("Discount_40_percent", true, 0, 60) + "," +
               Entry("Discount_30_percent", true, 0, 90) + "]");
    EXPECT_FALSE(Coupons().TryOpenCouponClaimPopup());  // no won level in this run
    const MapManager::GameMode mode = Data().GameMode;
    Data().GameMode = MapManager::GameMode::GUIDE;
    IAPCouponDataManager::IncCompleteLevelCount();  // a guide win does not count
    EXPECT_FALSE(Coupons().TryOpenCouponClaimPopup());
    Data().GameMode = mode;
    ASSERT_EQ(OfferAndClaim(), 40);
    EXPECT_EQ(Data().IapCouponClaimedCount(), 1);
    EXPECT_EQ(Data().IapCouponDiscountPercent(), 40);
    IAPCouponDataManager::CompleteLevelCount = 1;
    EXPECT_FALSE(Coupons().TryOpenCouponClaimPopup());  // one is active
    IAPCouponDataManager::SetCouponUsed(30);             // another percent: not used up
    EXPECT_EQ(IAPCouponDataManager::IapCouponDiscountPercentCache, 40);
    IAPCouponDataManager::SetCouponUsed(40);
    EXPECT_EQ(IAPCouponDataManager::IapCouponDiscountPercentCache, 0);
    EXPECT_EQ(Data().IapCouponDiscountPercent(), 0);
    // The count was set to 1 above and is back at 0 once the coupon is used up, so a win from the
    // coupon's lifetime cannot open the next offer.
    EXPECT_EQ(IAPCouponDataManager::CompleteLevelCount, 0);
    EXPECT_FALSE(Coupons().TryOpenCouponClaimPopup());  // a new won level is needed
    EXPECT_EQ(OfferAndClaim(), 40);
    EndCoupon();
    // The 90-minute coupon: its badge starts at 01:30:00 and it expires on a synchronised clock only.
    IAPCouponDataManager::CompleteLevelCount = 1;
    ASSERT_TRUE(Coupons().TryOpenCouponClaimPopup());
    // 90 minutes times 60 is 5400 seconds.
    ASSERT_EQ(Coupons().ToClaimCouponActiveSeconds(), 5400);
    Coupons().OnClaimClicked();
    GameObject* badge = SceneKit::MakeRect("Badge", Coupons().gameObject(), {0, 0}, {10, 10});
    Text* time = SceneKit::MakeText("Time", badge, {0, 0}, {10, 10}, "", 20, Color::white());
    Text* percent = SceneKit::MakeText("Percent", badge, {0, 0}, {10, 10}, "", 20, Color::white());
    // The badge starts hidden, so its being active afterwards is the work of RefreshCoupon.
    badge->SetActive(false);
    IAPCouponDataManager::RefreshCoupon(badge, time, percent);
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_EQ(time->text(), "01:30:00");
    EXPECT_EQ(percent->text(), "30%");
    // The real end is kept aside while the cache holds a made-up end 25 hours away, and is put
    // back before the expiry checks.
    const engine::DateTime end90 = IAPCouponDataManager::IapCouponDiscountExpireTimeCache;
    IAPCouponDataManager::IapCouponDiscountExpireTimeCache = TimerManager::Instance().CurrentTime() + engine::TimeSpan::FromHours(25);
    IAPCouponDataManager::RefreshCouponInButton(badge, time);
    EXPECT_EQ(time->text(), "25:00:00") << "the hours past a day stay in the hours field";
    IAPCouponDataManager::IapCouponDiscountExpireTimeCache = end90;
    // One minute past the 90-minute end: the label stops at zero instead of showing a negative
    // time.
    engine::Clock::SetManual(engine::Clock::Now().AddMinutes(91));
    IAPCouponDataManager::RefreshCouponInButton(badge, time);
    EXPECT_EQ(time->text(), "00:00:00");
    IAPCouponDataManager::RefreshCouponExpireState();
    EXPECT_EQ(IAPCouponDataManager::IapCouponDiscountPercentCache, 30);  // never synchronised
    // The same call as above now clears the percent, since the clock counts as synchronised from
    // here on.
    TimerManager::Instance().OnSyncSuccess(TimerManager::LocalTimeToUnixTimeMilliseconds());
    IAPCouponDataManager::RefreshCouponExpireState();
    EXPECT_EQ(IAPCouponDataManager::IapCouponDiscountPercentCache, 0);
    // With the percent at 0 the button refresh hides the badge, which it had left showing at
    // 00:00:00.
    IAPCouponDataManager::RefreshCouponInButton(badge, time);
    EXPECT_FALSE(badge->activeSelf());
}

// The claim popup's window reports (opened, claimed, closed at the end of its flight) and the
// claim's own event with its percentage.
TEST_F(IAPCouponTest, TheClaimReportsItsWindowAndItsPercentage) {
    SetCoupons("[" + Entry("Discount_40_percent", true, 0, 120) + "]");
    ClearEvents();
    IAPCouponDataManager::CompleteLevelCount = 1;
    ASSERT_TRUE(Coupons().TryOpenCouponClaimPopup());
    Step(20);
    Coupons().OnClaimClicked();
    Step(20);
    // Each event is flattened to its name and parameters, so one comparison checks the contents
    // and the order together.
    std::vector<std::string> reports;
    for (const auto& e : Events()) {
        const std::string name = e.value("name", "");
        if (name == "popup_displayed") reports.push_back(name + " " + Param(e, "pop_up_name").get<std::string>());
        if (name == "popup_interaction")
            reports.push_back(name + " " + Param(e, "pop_up_name").get<std::string>() + " " +
                              Param(e, "pop_up_action").get<std::string>());
        // The percentage is sent as a string; get<std::string> would throw on a number.
        if (name == "coupon_discount_claim") reports.push_back(name + " " + Param(e, "percentage").get<std::string>());
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"popup_displayed iap_coupon_claim", "popup_interaction iap_coupon_claim claimed",
                                                 "coupon_discount_claim 40", "popup_interaction iap_coupon_claim closed"}));
}

TEST_F(IAPCouponTest, ClaimPopupOpensAtALevelStartAfterAWinAndFliesIntoTheHomeStoreButton) {
    SetCoupons("[" + Entry("Discount_40_percent", true, 0, 120) + "]");
    StartBoard({{4, {1, 1, 1}}, {4, {1}}, {4, {}}});
    // No level has been won yet, so this board start leaves the popup closed.
    EXPECT_FALSE(Coupons().claimPopup->activeSelf());
    IAPCouponDataManager::IncCompleteLevelCount();  // a won level
    // Nothing calls TryOpenCouponClaimPopup here: starting the board after a win has to open the
    // popup by itself.
    StartBoard({{4, {1, 1, 1}}, {4, {1}}, {4, {}}});
    GameObject* popup = Coupons().claimPopup.Get();
    ASSERT_TRUE(popup->activeSelf());
    EXPECT_EQ(popup->Find(IAPCouponManager::kDiscountTextPath)->GetComponent<Text>()->text(), "40%");
    Step(20);
    Transform* card = popup->Find(IAPCouponManager::kPanelPath)->transform();
    EXPECT_FLOAT_EQ(card->localScale().x, 1);
    Picture("coupon_claim_popup.png");

    // The claim: 0.3 s from the popup's place to the store button's, shrinking.
    ASSERT_TRUE(engine::ui::TestInput::Click(popup->Find(IAPCouponManager::kClaimButtonPath)));
    const Vector3 target = Coupons().homeStoreButton->transform()->position();
    Step(7, 0.02);  // 0.14 s
    Picture("coupon_claim_flight.png");
    EXPECT_TRUE(popup->activeSelf());
    // Roughly halfway through the flight the scale must lie between 0.3 and 0.7, which rules out
    // both a card that has not begun to shrink and one that has jumped to its end.
    EXPECT_GT(card->localScale().x, 0.3f);
    EXPECT_LT(card->localScale().x, 0.7f);
    Step(9, 0.02);  // 0.32 s
    EXPECT_FALSE(popup->activeSelf());
    // 16 frames of 0.02 s pass the 0.3 s flight. The popup is hidden by now, but its card keeps
    // the position it reached, so the landing point can still be compared.
    EXPECT_NEAR(card->position().x, target.x, 0.01);
    EXPECT_NEAR(card->position().y, target.y, 0.01);
    EXPECT_EQ(IAPCouponDataManager::IapCouponDiscountPercentCache, 40);

    // Back home, the store button's badge counts down.
    HomeManager::Instance()->OpenHomePanel(false);
    Step(1);
    auto* home = HomeManager::Instance()->homePanel->GetComponent<HomePanelCtrl>();
    GameObject* badge = home->iapStoreButton->gameObject()->FindChild("Coupon");
    ASSERT_NE(badge, nullptr);
    Step(15, 0.02);
    EXPECT_TRUE(badge->activeInHierarchy());
    Text* left = badge->GetComponentInChildren<Text>();
    const std::string first = left->text();
    // The coupon lasts 120 minutes, so shortly after the claim the label has dropped from 02:00:00
    // to 01:59 and some seconds.
    EXPECT_EQ(first.substr(0, 3), "01:");
    // Five seconds are enough to change the seconds field, and the frames after it let the badge
    // refresh itself.
    engine::Clock::SetManual(engine::Clock::Now().AddSeconds(5));
    Step(15, 0.02);
    EXPECT_NE(left->text(), first);
    Picture("coupon_home_badge.png");
}

}  // namespace
