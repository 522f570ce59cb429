/*
 * Checks that holiday bundles pay what was sold across restarts and changes of design, and that
 * killing the process during coin purchases neither loses nor doubles a grant. The permanent
 * bundle saves its rewards as a JSON snapshot when the purchase starts, and the grant uses and
 * clears it; the consumable bundle is granted from the design active at completion. SetHoliday
 * switches the design, Restart begins a new run, and Step lets the store's answers arrive, so a
 * design set between Restart and Step is in force when the payment is delivered.
 */
#include <gtest/gtest.h>

#include "support/IAPTestFixture.h"
#include "engine/Debug.h"
#include "support/KillWhileSaving.h"

namespace {

using Snapshot = IAPManager::PendingHolidayRewardSnapshot;

TEST_F(IAPTest, PermanentHolidayPendingAcrossARestartIsGrantedAsItWasSold) {
    IAPManager& iap = Launch();
    SetHoliday("World Cup", 300, 5, 10);
    Store().ScriptNextPurchase({Outcome::Deferred});
    iap.Purchase(Item(Category::NonConsumableHolidayBundle, Type::HOLIDAY_BUNDLE_PERMANENT), IAPManager::PurchaseSource::Shop);
    Step(5);
    // The snapshot is already stored while the payment is still open, which lets a later run know
    // what was sold.
    ASSERT_NE(Data().PendingHolidayRewardSnapshotJson(), "");
    Store().PayDeferred();

    // The next launch runs another design; the payment arrives at its initialisation.
    IAPManager& again = Restart();
    SetHoliday("Sort Bowl", 999, 5, 99);
    int events = 0, themes = 0;
    again.onConsumableHolidayBundlePurchaseSuccess.Add(this, [&] { ++events; });
    again.onBallThemeChosen.Add(&themes, [&] { ++themes; });
    Step(5);
    // 300 coins and 10 tickets come from the World Cup snapshot; the running Sort Bowl design
    // would have given 999 and 99.
    EXPECT_EQ(Data().Diamond(), 300);
    EXPECT_EQ(Data().SkipTicket(), 10);
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "NonConsumable");
    EXPECT_EQ(Data().BallChoose(), 31);
    EXPECT_TRUE(Data().IsBallThemeOwned(31));
    EXPECT_EQ(themes, 1);  // the board shows the holiday bundle's theme at once
    EXPECT_EQ(Data().HolidayBundlePurchaseTypeStr(), "World Cup");
    EXPECT_EQ(Data().HolidayBundlePurchaseCount(), 1);
    EXPECT_EQ(Data().PendingHolidayRewardSnapshotJson(), "");
    EXPECT_EQ(events, 0);  // not started in this run
    EXPECT_EQ(Store().Account().back().value("state", ""), "confirmed");
}

TEST_F(IAPTest, ConsumableHolidayWithoutAnActiveHolidayWaitsForALaunchThatHasOne) {
    IAPManager& iap = Launch();
    SetHoliday("Black Friday");
    std::function<void(bool)> answer;
    // The sheet keeps its answer callback instead of calling it, so the test can end the holiday
    // between the tap and the payment.
    Store().SetPaymentSheet([&](const services::StoreProduct&, std::function<void(bool)> a) { answer = std::move(a); });
    int deferred = 0, finished = 0;
    iap.onItemPurchaseDeferred.Add(this, [&] { ++deferred; });
    iap.onItemPurchaseFinished.Add(this, [&] { ++finished; });
    iap.Purchase(Item(Category::ConsumableHolidayBundle, Type::HOLIDAY_BUNDLE), IAPManager::PurchaseSource::Shop);
    Data().GameStartConfigs().IapHolidayBundleConfig = DataManager::IapHolidayBundleConfig();  // the holiday ended
    answer(true);
    Step(5);
    EXPECT_EQ(Data().Diamond(), 0);
    EXPECT_EQ(deferred, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(iap.IsPurchaseInProgress());
    // The transaction stays "paid", not "confirmed", so the store delivers it again at the next
    // launch.
    EXPECT_EQ(Store().Account().back().value("state", ""), "paid");

    // Granted with the holiday active at completion.
    IAPManager& again = Restart();
    (void)again;
    // Set before the frames run, because the redelivery needs an active design. Christmas pays its
    // own 500 coins and 7 hints, although Black Friday was running at the tap.
    SetHoliday("Christmas", 500, 7);
    Step(5);
    EXPECT_EQ(Data().Diamond(), 500);
    EXPECT_EQ(Data().BoosterHintNum(), 7);
    EXPECT_EQ(Data().HolidayBundlePurchaseTypeStr(), "Christmas");
    EXPECT_EQ(Store().Account().back().value("state", ""), "confirmed");
}

TEST_F(IAPTest, TimedHolidayContentExtendsARunningPassAndLeavesAPermanentOneAlone) {
    IAPManager& iap = Launch();
    SetHoliday("Christmas", 100, 1, 10, 5);
    // Both ends are measured from this one start: 24 hours after the first purchase and 48 after
    // the second, since the second adds to the time left.
    const engine::DateTime start = TimerManager::Instance().CurrentTime();
    for (int i = 1; i <= 2; ++i) {
        iap.Purchase("holiday_bundle", IAPManager::PurchaseSource::Shop);
        Step(5);
        EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "Consumable");
        const double hours = (Data().NoForcedAdsExpireTime() - start).TotalHours();
        EXPECT_NEAR(hours, 24 * i, 0.01) << i;
    }
    EXPECT_EQ(Data().HolidayBundlePurchaseCount(), 2);

    Data().SetNoForcedAdsPurchaseType("NonConsumable");
    const engine::DateTime end = Data().NoForcedAdsExpireTime();
    SetHoliday("Black Friday", 100, 1, 10, 5);
    iap.Purchase("holiday_bundle", IAPManager::PurchaseSource::Shop);
    Step(5);
    // Three purchases of 100 coins and 1 hint each: the coins and hints are still granted when the
    // no-ads part has nothing to add.
    EXPECT_EQ(Data().Diamond(), 300);
    EXPECT_EQ(Data().BoosterHintNum(), 3);
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "NonConsumable");
    EXPECT_EQ(Data().NoForcedAdsExpireTime(), end);
    // A new design counts its own purchases.
    EXPECT_EQ(Data().HolidayBundlePurchaseCount(), 1);
}

TEST_F(IAPTest, PurchaseMaxCountEndsTheOfferAfterOneGrant) {
    IAPManager& iap = Launch();
    SetHoliday("Weekend Pack", 100, 0, 10, 1);
    iap.Purchase("holiday_bundle_permanent", IAPManager::PurchaseSource::Shop);
    Step(5);
    const auto& config = Data().GameStartConfigs().IapHolidayBundleConfig;
    EXPECT_EQ(Data().HolidayBundlePurchaseCount(), 1);
    // One purchase made against a limit of one closes the offer. The next line asks with a count
    // of 0 at the same moment, so the count alone makes the difference.
    EXPECT_FALSE(config.IsAvailable(Data().HolidayBundlePurchaseCount(), engine::DateTime(2026, 6, 6, 12, 0, 0)));
    EXPECT_TRUE(config.IsAvailable(0, engine::DateTime(2026, 6, 6, 12, 0, 0)));  // a Saturday
}

TEST_F(IAPTest, SnapshotIsReusedForItsProductAndAnUnreadableOneIsCleared) {
    Launch();
    SetHoliday("World Cup", 300, 5, 10);
    ASSERT_TRUE(Snapshot::TryPrepare("holiday_bundle_permanent"));
    const std::string saved = Data().PendingHolidayRewardSnapshotJson();
    EXPECT_EQ(saved,
              R"({"ProductId":"holiday_bundle_permanent","BundleType":2,"BundleTypeStr":"World Cup","CoinNum":300,"BoosterHintCount":5,"SkipTicketCount":10})");
    SetHoliday("Sort Bowl", 1, 1, 1);
    EXPECT_TRUE(Snapshot::TryPrepare("holiday_bundle_permanent"));
    // The second call succeeds but leaves the World Cup rewards untouched; overwriting them would
    // change what an open purchase pays.
    EXPECT_EQ(Data().PendingHolidayRewardSnapshotJson(), saved);
    EXPECT_TRUE(engine::Debug::CapturedContains("Reusing the pending permanent Holiday Bundle reward snapshot."));
    // An ordinary product needs no snapshot, so preparing it succeeds without one.
    EXPECT_TRUE(Snapshot::TryPrepare("coin_package_1"));

    Data().SetPendingHolidayRewardSnapshotJson("{not json");
    Snapshot s;
    EXPECT_FALSE(Snapshot::TryRead(s));
    EXPECT_TRUE(engine::Debug::CapturedContains("Failed to load pending Holiday Bundle reward snapshot: "));
    EXPECT_TRUE(engine::Debug::CapturedContains("Pending Holiday Bundle reward snapshot is invalid and will be cleared."));
    // Clearing the unreadable text keeps it from being met again at every later read.
    EXPECT_EQ(Data().PendingHolidayRewardSnapshotJson(), "");

    // A consumable design has no permanent snapshot.
    SetHoliday("Christmas");
    EXPECT_FALSE(Snapshot::TryPrepare("holiday_bundle_permanent"));
}

// Killed anywhere in a run of coin-pack purchases: after the restart and the store's redelivery, the
// coins are exactly CoinNum for every purchase the store's account holds as paid.
TEST_F(IAPTest, KilledWhileBuyingLosesNoPurchaseAndGrantsNoneTwice) {
    Launch();
    const int coinNum = static_cast<IAPManager::ConsumableItem&>(Item(Category::Consumable, Type::COIN_PACKAGE_1)).CoinNum;
    int lastPaid = 0;
    // What this process holds is a stale copy once the child runs: nothing of it may reach the disk.
    auto quiet = [] {
        // Both stores are saved and then flushed, so this process has no write outstanding when
        // the child starts.
        services::ObscuredPrefs::Save();
        engine::PlayerPrefs::Save();
        services::ObscuredPrefs::Flush();
        engine::PlayerPrefs::Flush();
    };
    quiet();
    testsupport::KillWhileSaving(
        12,
        [] {
            IAPManager::Instance().Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
            Step(5);
        },
        [&](int round) {
            // Dropping the in-memory values makes the relaunch read what the killed child left on
            // disk.
            engine::PlayerPrefs::ResetForTests();  // the stale copy goes unsaved
            services::ObscuredPrefs::ResetForTests();
            Relaunch(false);
            const int paid = Store().PaidCount(kCoin1);
            ASSERT_GE(paid, lastPaid) << "round " << round;
            // With 1000 coins a pack, three paid purchases must give exactly 3000: a lost grant
            // shows as less, a doubled one as more.
            ASSERT_EQ(Data().Diamond(), coinNum * paid) << "round " << round;
            for (const auto& tx : Store().Account())
                ASSERT_EQ(tx.value("state", ""), "confirmed") << "round " << round;
            lastPaid = paid;
            // The relaunch itself granted and saved, so the stores are settled again before the
            // next child runs.
            quiet();
        });
    // Without at least one payment the checks above would compare zero with zero and prove
    // nothing.
    EXPECT_GT(lastPaid, 0);
}

}  // namespace
