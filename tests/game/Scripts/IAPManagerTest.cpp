/*
 * Runs the purchase manager against a scripted local store, from building the catalogue through
 * tap, payment, grant and confirmation to restore. A typical test launches, scripts the store's
 * next answer, calls Purchase and then steps frames, because results arrive in later frames and
 * not from the call. Outcomes are read from the saved balances, the manager's events, the
 * analytics log and the store account, where a transaction moves from "paid" to "confirmed" once
 * its grant is saved. Relaunch and Restart begin a new run with the saved data, while Reinstall
 * keeps just the store's account.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "support/IAPTestFixture.h"
#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/IAPStoreManager.h"
#include "engine/Debug.h"

namespace {

// ---- Catalogue ------------------------------------------------------------------------------

TEST_F(IAPTest, ShippedListsSellEveryProductOnceInTheirCategories) {
    IAPManager& iap = Launch();
    std::vector<std::pair<Category, std::vector<Type>>> expected = {
        {Category::Consumable, {Type::COIN_PACKAGE_1, Type::COIN_PACKAGE_2, Type::COIN_PACKAGE_3}},
        {Category::NonConsumable, {Type::NO_FORCED_ADS}},
        {Category::ConsumableSpec, {Type::NO_FORCED_ADS_24_H}},
        {Category::ConsumableBooster, {Type::BOOSTER_TUBE_BUNDLE, Type::BOOSTER_UNDO_BUNDLE, Type::BOOSTER_HINT_BUNDLE}},
        {Category::ConsumableSkipTicket, {Type::SKIP_AD_CARD_1, Type::SKIP_AD_CARD_2, Type::SKIP_AD_CARD_3}},
        {Category::ConsumableHolidayBundle, {Type::HOLIDAY_BUNDLE}},
        {Category::NonConsumableHolidayBundle, {Type::HOLIDAY_BUNDLE_PERMANENT}},
    };
    ASSERT_EQ(iap.ShopItemsDict().size(), expected.size());
    // Shared by all categories, so a type listed under two of them is caught as well as one listed
    // twice in the same place.
    std::set<Type> seen;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(iap.ShopItemsDict()[i].first, expected[i].first);
        std::vector<Type> types;
        for (const auto& [t, item] : iap.ShopItemsDict()[i].second) {
            types.push_back(t);
            EXPECT_TRUE(seen.insert(t).second) << "type sold twice";
        }
        // Vectors are compared, so the order within a category counts too; the checks below index
        // the lists by position.
        EXPECT_EQ(types, expected[i].second);
    }
    // Store types: the no-ads states come out as "NonConsumable" and "Consumable".
    EXPECT_EQ(Item(Category::NonConsumable, Type::NO_FORCED_ADS).ProductType(), services::StoreProductType::NonConsumable);
    EXPECT_EQ(Item(Category::NonConsumableHolidayBundle, Type::HOLIDAY_BUNDLE_PERMANENT).ProductType(),
              services::StoreProductType::NonConsumable);
    // The store type decides what may be bought again: the two permanent products are the
    // non-consumable ones, and the rest must stay consumable.
    for (const auto& [category, items] : iap.ShopItemsDict())
        if (category != Category::NonConsumable && category != Category::NonConsumableHolidayBundle)
            for (const auto& entry : items) {
                EXPECT_EQ(entry.second->ProductType(), services::StoreProductType::Consumable);
            }
    // Contents the screens rely on.
    auto& packs = iap.consumableItemList;
    // AddNum above 2 is what opens the treasure box, so among the coin packs the third alone
    // should pass that limit.
    EXPECT_LE(packs[0]->AddNum, 2);
    EXPECT_LE(packs[1]->AddNum, 2);
    EXPECT_GT(packs[2]->AddNum, 2);  // the treasure box
    EXPECT_EQ(iap.consumableSpecItemList[0]->Duration, 24);
    EXPECT_TRUE(iap.subscriptionItemList.empty());
    using B = IAPManager::BoosterType;
    EXPECT_EQ(iap.consumableBoosterItemList[0]->BoosterType, B::BOOSTER_TUBE);
    EXPECT_EQ(iap.consumableBoosterItemList[1]->BoosterType, B::BOOSTER_UNDO);
    EXPECT_EQ(iap.consumableBoosterItemList[2]->BoosterType, B::BOOSTER_HINT);
    auto& tickets = iap.consumableSkipTicketItemList;
    // The three ticket packs must fall in separate ranges: up to 25, 26 to 75, and above 75. The
    // shipped 10, 50 and 150 do.
    EXPECT_LE(tickets[0]->SkipTicketNum, 25);
    EXPECT_GE(tickets[1]->SkipTicketNum, 26);
    EXPECT_LE(tickets[1]->SkipTicketNum, 75);
    EXPECT_GT(tickets[2]->SkipTicketNum, 75);
    // Base and discounted ids are registered: 11 products with two ids, two holiday ids.
    EXPECT_EQ(Store().Registered().size(), 24u);
}

// The store stand-in prices every id of the product table in its own list, with a title: the
// discounted id below its base, bigger packs of a kind dearer, the permanent pass above the day's.
TEST_F(IAPTest, TheStoresPriceListSellsEveryIdInTiers) {
    const auto& list = services::LocalPurchasing::BuiltInPriceList();
    // EXPECT_NE does not stop the lambda, so a missing id returns 0.0 instead of reading through
    // the end iterator.
    auto price = [&](const std::string& id) {
        auto it = list.find(id);
        EXPECT_NE(it, list.end()) << id << " is not in the store's price list";
        return it == list.end() ? 0.0 : it->second.localizedPrice;
    };
    for (const auto& [type, ids] : IAPManager::IAPProduct::ProductIdsDict) {
        for (const auto& [discount, id] : ids) {
            // The test stops here when an id is missing, because list.at would throw on the lines
            // below.
            ASSERT_TRUE(list.count(id)) << id;
            EXPECT_FALSE(list.at(id).localizedTitle.empty()) << id;
            EXPECT_NE(list.at(id).localizedTitle, id) << "a title, not the id";
            // The price text must be the formatted form of the numeric price, so the two cannot
            // drift apart in the list.
            EXPECT_EQ(list.at(id).localizedPriceString, services::LocalPurchasing::PriceText(list.at(id).localizedPrice, "USD"));
        }
        auto base = ids.find(IAPManager::IAPProduct::DISCOUNT_DEFAULT);
        auto cheaper = ids.find(IAPManager::IAPProduct::DISCOUNT_TIER_1);
        ASSERT_NE(base, ids.end());
        // The holiday products have a base id and no discounted one, so the comparison is made
        // where a second id exists.
        if (cheaper != ids.end()) {
            EXPECT_LT(price(cheaper->second), price(base->second)) << cheaper->second;
            EXPECT_EQ(list.at(cheaper->second).localizedTitle, list.at(base->second).localizedTitle) << "the same goods";
        }
    }
    // Compares each id with the one before it, starting at index 1, so equal prices fail as well
    // as falling ones.
    auto rising = [&](std::vector<std::string> ids) {
        for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(price(ids[i - 1]), price(ids[i])) << ids[i];
    };
    rising({"coin_package_1", "coin_package_2", "coin_package_3"});
    rising({"skipcards.smallskipbundle", "skipcards.bigskipbundle", "skipcards.hugeskipbundle"});
    rising({"no_forced_ads_24_hour", "no_forced_ads"});
    rising({"holiday_bundle", "holiday_bundle_permanent"});
}

TEST_F(IAPTest, ATypeListedTwiceKeepsTheFirstItemAndTheSecondIsNeverPriced) {
    // The catalogue is installed by hand instead of through Launch, so the duplicate can be added
    // before the first frames build the product table.
    IAPManager& iap = IAPManager::Instance();
    ProductCatalogue::Install(iap);
    auto twin = std::make_shared<IAPManager::ConsumableItem>();
    twin->Type = Type::COIN_PACKAGE_1;
    twin->CoinNum = 1;
    iap.consumableItemList.push_back(twin);
    Step(5);
    // Key 0 is the undiscounted id, and its price comes from the store's listing. The first item
    // received it, as the check on the address of the twin confirms.
    EXPECT_EQ(Item(Category::Consumable, Type::COIN_PACKAGE_1).SubInfoDict().at(0).PriceStr,
              Store().Listed("coin_package_1").localizedPriceString);
    EXPECT_NE(&Item(Category::Consumable, Type::COIN_PACKAGE_1), twin.get());
    // The twin never gets store data, so its state stays without a price and unavailable.
    EXPECT_EQ(twin->GetPurchaseState(0).OldPriceStr, "");
    EXPECT_FALSE(twin->GetPurchaseState(0).IsAvailable);
    // The category lists the type once, so the store's coin-pack cards still match it.
    int listed = 0;
    // Adds a bool per entry, which makes the sum the number of times the coin pack appears under
    // its category.
    for (const auto& [category, items] : iap.ShopItemsDict())
        for (const auto& [type, item] : items) listed += category == Category::Consumable && type == Type::COIN_PACKAGE_1;
    EXPECT_EQ(listed, 1);
}

TEST_F(IAPTest, PurchaseStatesFollowTheStoreAndTheCouponPercent) {
    Store().SetProduct("coin_package_1", {true, {"$1.99", 1.99, "USD"}});
    Store().SetProduct("coin_package_1_discount", {true, {"$0.99", 0.99, "USD"}});
    // Delaying the answers by 20 frames leaves a window in which the state before initialisation
    // can be read.
    Store().answers().delayFrames = 20;
    IAPManager& iap = Launch();
    // Before the store answers: nothing is available, no price, no no-ads id.
    auto& pack = Item(Category::Consumable, Type::COIN_PACKAGE_1);
    auto before = pack.GetPurchaseState(40);
    EXPECT_FALSE(before.IsAvailable);
    EXPECT_FALSE(before.IsDiscountEnable);
    EXPECT_EQ(before.OldPriceStr, "");
    // Starts as "x" to show that a failed lookup empties the output argument instead of leaving it
    // alone.
    std::string id = "x";
    EXPECT_FALSE(iap.TryGetNoAdsProductId(id));
    EXPECT_EQ(id, "");
    Step(20);
    ASSERT_TRUE(iap.IsInitialized());

    struct Case {
        int percent;
        bool discountEnabled;
        std::string newPrice;
    };
    // A discounted price belongs to an exact percent. At 40 the state carries $0.99, while at 30
    // no discounted id matches and the pack sells at $1.99 with no new price.
    for (const Case& c : {Case{0, false, ""}, Case{40, true, "$0.99"}, Case{30, false, ""}}) {
        auto s = pack.GetPurchaseState(c.percent);
        EXPECT_TRUE(s.IsAvailable) << c.percent;
        EXPECT_EQ(s.IsDiscountEnable, c.discountEnabled) << c.percent;
        EXPECT_EQ(s.NewPriceStr, c.newPrice) << c.percent;
        EXPECT_EQ(s.OldPriceStr, "$1.99") << c.percent;
    }
    // A catalogue being built again is not ready: no no-ads id until the store answers again.
    ASSERT_TRUE(iap.TryGetNoAdsProductId(id));
    // Rebuilding drops readiness at once, although the ids were known a moment ago, and it returns
    // when the delayed answer arrives 20 frames later.
    iap.RebuildCatalogue();
    EXPECT_FALSE(iap.TryGetNoAdsProductId(id));
    Step(20);
    EXPECT_TRUE(iap.TryGetNoAdsProductId(id));
}

// Which id a tap buys, and whether the coupon is used up by it.
TEST_F(IAPTest, CouponPercentPicksTheIdThatIsBought) {
    struct Case {
        int percent;
        bool discountedAvailable;
        Category category;
        Type type;
        std::string bought;
        bool couponUsed;
    };
    // Two conditions must both hold for the discounted id: the coupon is 40 percent and the store
    // has that id available. Failing either one, the base id is bought and the coupon is kept for
    // another purchase.
    const std::vector<Case> cases = {
        {40, true, Category::Consumable, Type::COIN_PACKAGE_1, "coin_package_1_discount", true},
        {40, false, Category::Consumable, Type::COIN_PACKAGE_1, "coin_package_1", false},
        {30, true, Category::Consumable, Type::COIN_PACKAGE_1, "coin_package_1", false},
        {40, true, Category::NonConsumable, Type::NO_FORCED_ADS, "no_forced_ads_discount", true},
        {40, false, Category::NonConsumable, Type::NO_FORCED_ADS, "no_forced_ads", false},
        {0, true, Category::ConsumableSkipTicket, Type::SKIP_AD_CARD_2, "skipcards.bigskipbundle", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bought + " at " + std::to_string(c.percent));
        // The store is reset and its products are set before the relaunch, because the manager
        // reads prices and availability when it initialises.
        Store().Reset();
        Store().SetProduct("coin_package_1_discount", {c.discountedAvailable, {"$0.59", 0.59, "USD"}});
        Store().SetProduct("no_forced_ads_discount", {c.discountedAvailable, {"$2.99", 2.99, "USD"}});
        IAPManager& iap = Relaunch();
        // A no-ads product bought in an earlier case would otherwise leave its state in the saved
        // data.
        Data().SetNoForcedAdsPurchaseType("");
        Sync();
        IAPCouponDataManager::ClaimCoupon(c.percent, 3600);
        if (c.percent == 0) IAPCouponDataManager::SetCouponUsed(0);
        std::string noAds;
        ASSERT_TRUE(iap.TryGetNoAdsProductId(noAds));
        if (c.type == Type::NO_FORCED_ADS) {
            // The lookup used to show the no-ads price must name the same id that the tap then
            // buys.
            EXPECT_EQ(noAds, c.bought);
        }
        ClearEvents();
        iap.Purchase(Item(c.category, c.type), IAPManager::PurchaseSource::Shop);
        Step(5);
        ASSERT_EQ(Count("IAP_successful"), 1);
        EXPECT_EQ(Param(Last("IAP_successful"), "bundle_name"), c.bought);
        // When the base id was bought the coupon is still there: the unavailable 40 percent case
        // reads 40 afterwards, not 0.
        EXPECT_EQ(IAPCouponDataManager::IapCouponDiscountPercentCache, c.couponUsed ? 0 : c.percent);
        // The 40-percent discount key goes to analytics only when the discounted id was bought.
        EXPECT_EQ(Param(Last("IAP_successful"), "discount_percent"), c.couponUsed ? "40" : "0");
    }
}

// ---- Completions ----------------------------------------------------------------------------

struct Balances {
    int coins = 0, tubes = 0, undos = 0, hints = 0, tickets = 0;
    const char* noAds = "";
    bool operator==(const Balances& o) const {
        // The no-ads state is compared as text; comparing the two pointers would tell equal
        // strings apart.
        return coins == o.coins && tubes == o.tubes && undos == o.undos && hints == o.hints && tickets == o.tickets &&
               std::string(noAds) == o.noAds;
    }
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so a first
// coin pack prints as 1000/1/1/1/0/ with an empty no-ads state at the end.
void PrintTo(const Balances& b, std::ostream* os) {
    *os << b.coins << "/" << b.tubes << "/" << b.undos << "/" << b.hints << "/" << b.tickets << "/" << b.noAds;
}
// Owns the characters that the result of Read points to. The next Read overwrites them, so two
// results must not be held and compared with each other.
std::string noAdsState;
Balances Read() {
    DataManager& d = DataManager::Instance();
    noAdsState = d.NoForcedAdsPurchaseType();
    return {d.Diamond(), d.BoosterTubeNum(), d.BoosterUndoNum(), d.BoosterHintNum(), d.SkipTicket(), noAdsState.c_str()};
}

TEST_F(IAPTest, CompletionsGrantByCategoryRaiseTheirEventAndReportOnlyPurchasesOfThisRun) {
    struct Case {
        std::string id;
        Balances after;  // from all zero, no no-ads state
        std::string event;
        int argument;  // -1: none
    };
    // The shipped amounts: packs 1000/1/1/1, 3000/2/3/3, 8000/5/5/5; bundles of 5; tickets 10/50/150.
    const std::vector<Case> cases = {
        {"coin_package_1", {1000, 1, 1, 1, 0, ""}, "consumable", 0},
        {"coin_package_2", {3000, 2, 3, 3, 0, ""}, "consumable", 0},   // AddNum 2: no treasure box
        {"coin_package_3", {8000, 5, 5, 5, 0, ""}, "consumable", 1},   // AddNum 5: treasure box
        {"no_forced_ads", {0, 0, 0, 0, 0, "NonConsumable"}, "noads", -1},
        {"no_forced_ads_24_hour", {0, 0, 0, 0, 0, "Consumable"}, "special", -1},
        {"tube_bundle_1", {0, 5, 0, 0, 0, ""}, "booster", -1},
        {"rewind_bundle_1", {0, 0, 5, 0, 0, ""}, "booster", -1},
        {"hint_bundle_1", {0, 0, 0, 5, 0, ""}, "booster", -1},
        {"skipcards.hugeskipbundle", {0, 0, 0, 0, 150, ""}, "tickets", 150},
    };
    // Every product is bought twice over: once with its result in the same run, and once paid
    // between runs and delivered at launch. The grants and events must agree, while the sale
    // reports belong to the first way alone.
    for (bool startedHere : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id + (startedHere ? " started here" : " delivered at launch"));
            Store().Reset();
            // The store's file goes as well, so that no transaction of the case before is
            // delivered during the relaunch.
            std::filesystem::remove(dir_ + "/" + services::LocalPurchasing::kFileName);
            Relaunch();
            // The expected balances are absolute, so each one starts at zero whatever earlier
            // cases granted.
            for (auto* key : {"Diamond", "BoosterTubeNum", "BoosterUndoNum", "BoosterHintNum", "SkipTicket"})
                services::ObscuredPrefs::SetInt(key, 0);
            Data().SetNoForcedAdsPurchaseType("");
            // Cleared so that the purchase counts as the first one again, which the is_ftd check
            // below relies on.
            Data().SetIsUserPurchased(false);
            Data().SetIsSkipTicketIapPurchased(false);
            if (!startedHere) {
                // Paid while the game was not listening: delivered at the next launch.
                Store().ScriptNextPurchase({Outcome::Deferred});
                IAPManager::Instance().Purchase(c.id, IAPManager::PurchaseSource::Shop);
                Step(5);
                // No frame is stepped between the payment and the restart, so the running manager
                // does not get to see it.
                Store().PayDeferred();
            }
            // Restart hands the manager back before the delivery, which leaves time to attach the
            // listeners before the frames below run.
            IAPManager& iap = startedHere ? IAPManager::Instance() : Restart();
            std::string event;
            int argument = -1;
            // Every listener writes its own name, so the final text tells which event was raised.
            // The bool becomes 0 or 1 in argument, and -1 remains for events that carry no value.
            iap.onConsumablePurchaseSuccess.Add(this, [&](bool box) { event = "consumable", argument = box; });
            iap.onNonConsumablePurchaseSuccess.Add(this, [&] { event = "noads"; });
            iap.onConsumableSpecPurchaseSuccess.Add(this, [&] { event = "special"; });
            iap.onConsumableBoosterPurchaseSuccess.Add(this, [&] { event = "booster"; });
            iap.onConsumableSkipTicketPurchaseSuccess.Add(this, [&](int n) { event = "tickets", argument = n; });
            ClearEvents();
            if (startedHere) iap.Purchase(c.id, IAPManager::PurchaseSource::PopUp, AppWindow::Name::IAPConsumablePackagePopup);
            Step(5);
            EXPECT_EQ(Read(), c.after);
            EXPECT_EQ(event, c.event);
            EXPECT_EQ(argument, c.argument);
            EXPECT_TRUE(Data().IsUserPurchased());
            EXPECT_EQ(Data().IsSkipTicketIapPurchased(), c.after.tickets > 0);
            // A delivery at launch grants the goods but is not reported as a sale, since this run
            // did not start the purchase.
            EXPECT_EQ(Count("IAP_successful"), startedHere ? 1 : 0);
            EXPECT_EQ(Count("popup_interaction"), startedHere ? 1 : 0);
            if (startedHere) {
                EXPECT_EQ(Param(Last("IAP_successful"), "is_ftd"), 1);
            }
            // The store may forget the purchase only after the grant: "confirmed" is the last
            // state in both ways.
            EXPECT_EQ(Store().Account().back().value("state", ""), "confirmed");
        }
    }
}

// The treasure-box display goes with packs of more than two items.
TEST_F(IAPTest, APackOfThreeItemsOrMoreOpensTheTreasureBox) {
    IAPManager& iap = Launch();
    std::vector<bool> boxes;
    iap.onConsumablePurchaseSuccess.Add(this, [&](bool box) { boxes.push_back(box); });
    // The two values sit on either side of the limit. The item is changed in place, since the
    // grant reads AddNum at completion: 2 gives false and 3 gives true.
    for (int items : {2, 3}) {
        iap.consumableItemList[1]->AddNum = items;
        iap.Purchase("coin_package_2", IAPManager::PurchaseSource::Shop);
        Step(5);
    }
    EXPECT_EQ(boxes, (std::vector<bool>{false, true}));
}

// A 24-hour pass bought while one runs starts again from now; the permanent product bought during
// a pass replaces it for good (the old end stays stored, unread).
TEST_F(IAPTest, ANewPassCountsFromNowAndThePermanentProductReplacesARunningPass) {
    IAPManager& iap = Launch();
    Sync();
    Data().SetNoForcedAdsPurchaseType("Consumable");
    const engine::DateTime now = TimerManager::Instance().CurrentTime();
    // A pass with 10 hours left. Adding the new 24 hours to it would give 34, while counting from
    // now gives 24.
    Data().SetNoForcedAdsExpireTime(now.AddHours(10));
    iap.Purchase("no_forced_ads_24_hour", IAPManager::PurchaseSource::Shop);
    Step(5);
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "Consumable");
    EXPECT_NEAR((Data().NoForcedAdsExpireTime() - now).TotalHours(), 24, 0.01) << "the 10 hours left are not added";
    const engine::DateTime passEnd = Data().NoForcedAdsExpireTime();
    iap.Purchase("no_forced_ads", IAPManager::PurchaseSource::Shop);
    Step(5);
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "NonConsumable");
    EXPECT_EQ(Data().NoForcedAdsExpireTime(), passEnd);
    // The clock is moved past the stored end and then synchronised, so both conditions for ending
    // a timed pass are met; the permanent state has to survive the ticks anyway.
    engine::Clock::SetManual(engine::DateTime(2026, 6, 5, 12, 0, 0, engine::DateTimeKind::Utc));
    Sync();
    Step(15);
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "NonConsumable") << "the old end is ignored";
}

// A failed purchase is reported with the source and the window it was started with.
TEST_F(IAPTest, AFailureReportsTheRememberedSourceAndWindow) {
    struct Case {
        const char* id;
        IAPManager::PurchaseSource source;
        std::optional<AppWindow::Name> window;
        const char* reported;
    };
    // The window changes the reported source for the no-ads choice popup. The coin-pack popup, or
    // a popup purchase without a window, is reported as the plain "pop_up".
    const Case cases[] = {
        {"coin_package_3", IAPManager::PurchaseSource::PopUp, AppWindow::Name::IAPConsumablePackagePopup, "pop_up"},
        {"no_forced_ads", IAPManager::PurchaseSource::PopUp, AppWindow::Name::NoAdsChoicePopup, "no_ads_choice_popup"},
        {"coin_package_2", IAPManager::PurchaseSource::PopUp, std::nullopt, "pop_up"},
        {"coin_package_1", IAPManager::PurchaseSource::Shop, std::nullopt, "shop"},
    };
    IAPManager& iap = Launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ClearEvents();
        Store().ScriptNextPurchase({Outcome::Fail, Reason::UserCancelled});
        iap.Purchase(c.id, c.source, c.window);
        Step(5);
        ASSERT_EQ(Count("IAP_failed"), 1);
        EXPECT_EQ(Param(Last("IAP_failed"), "source"), c.reported);
        // The event names the id that failed, so a source carried over from the case before would
        // show up beside the wrong bundle.
        EXPECT_EQ(Param(Last("IAP_failed"), "bundle_name"), c.id);
    }
}

// A purchase made while the fallback purchase popup is up is reported as the fallback's.
TEST_F(IAPTest, APurchaseWhileTheFallbackPopupIsUpIsReportedAsItsPurchase) {
    IAPManager& iap = Launch();
    // The manager asks the store screen whether the fallback popup is up, so a bare object with
    // that component is enough; no real screen is opened.
    engine::GameObject* holder = engine::GameObject::Create("Store");
    auto* store = holder->AddComponent<IAPStoreManager>();
    for (const bool showing : {false, true}) {
        SCOPED_TRACE(showing);
        // The flag outranks the window passed to Purchase: with the same arguments the reported
        // screen changes from "coin_pack_popup" to "fallback_popup".
        store->SetFallbackIapPopupShowing(showing);
        ClearEvents();
        iap.Purchase(kCoin1, IAPManager::PurchaseSource::PopUp, AppWindow::Name::IAPConsumablePackagePopup);
        Step(5);
        ASSERT_EQ(Count("IAP_successful"), 1);
        EXPECT_EQ(Param(Last("IAP_successful"), "screen"), showing ? "fallback_popup" : "coin_pack_popup");
        ASSERT_EQ(Count("fallback_iap_purchased"), showing ? 1 : 0);
        if (showing) {
            EXPECT_EQ(Param(Last("fallback_iap_purchased"), "bundle_name"), kCoin1);
        }
    }
    // Removes the component at once, while its flag is still true, so later tests do not find a
    // fallback popup showing.
    engine::DestroyImmediate(holder);
}

TEST_F(IAPTest, SecondPurchaseIsNoLongerTheFirstAndAPopupInteractionIsReported) {
    IAPManager& iap = Launch();
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::PopUp, AppWindow::Name::IAPConsumablePackagePopup);
    Step(5);
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
    Step(5);
    std::vector<nlohmann::json> successes;
    int purchasedInteractions = 0;
    for (const auto& e : Events()) {
        if (e.value("name", "") == "IAP_successful") successes.push_back(e);
        if (e.value("name", "") == "popup_interaction") ++purchasedInteractions;
    }
    ASSERT_EQ(successes.size(), 2u);
    EXPECT_EQ(Param(successes[0], "is_ftd"), 1);
    EXPECT_EQ(Param(successes[1], "is_ftd"), 0);
    // The second purchase came from the shop and had no popup to report, so two sales give one
    // interaction.
    EXPECT_EQ(purchasedInteractions, 1);
    // Attribution: the first-purchase event goes with the first purchase only.
    int firsts = 0;
    // Counts the tracked events that carry the first-purchase token, by adding one bool for each.
    for (const auto& t : services::AttributionService::Local().Tracked()) firsts += t.token == AdjustManager::IAPFirstToken();
    EXPECT_EQ(firsts, 1);
}

TEST_F(IAPTest, FailureReasonsReportAndDecideThePermanentHolidaySnapshot) {
    struct Case {
        Reason reason;
        bool keepsSnapshot;
    };
    // A reason that closes the attempt clears the snapshot, as a cancelled or declined payment
    // does. The others keep it, because a payment may still arrive for the product and must be
    // granted as it was sold.
    const std::vector<Case> cases = {
        {Reason::PurchasingUnavailable, false}, {Reason::ExistingPurchasePending, true}, {Reason::ProductUnavailable, false},
        {Reason::SignatureInvalid, false},      {Reason::UserCancelled, false},          {Reason::PaymentDeclined, false},
        {Reason::DuplicateTransaction, true},   {Reason::ValidationFailure, true},       {Reason::StoreNotConnected, true},
        {Reason::PurchaseMissing, true},        {Reason::Unknown, true},                 {Reason::UserNotAuthenticated, true},
        {Reason::NotSupported, true},           {Reason::OrderCancelled, true},          {Reason::OrderStateChanged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(services::PurchaseFailureReasonName(c.reason));
        Store().Reset();
        IAPManager& iap = Relaunch();
        // A case that keeps its snapshot would hand it to the next one, where TryPrepare would
        // reuse it instead of saving a new one.
        Data().SetPendingHolidayRewardSnapshotJson("");
        SetHoliday("World Cup");
        int failed = 0, finished = 0;
        iap.onItemPurchaseFailed.Add(this, [&] { ++failed; });
        iap.onItemPurchaseFinished.Add(this, [&] { ++finished; });
        ClearEvents();
        Store().ScriptNextPurchase({Outcome::Fail, c.reason});
        iap.Purchase("holiday_bundle_permanent", IAPManager::PurchaseSource::Shop);
        // Checked before any frame runs: the marker and the snapshot are in place as soon as
        // Purchase returns, so they cover an interruption while the store is still working.
        EXPECT_TRUE(MarkerUp());
        EXPECT_NE(Data().PendingHolidayRewardSnapshotJson(), "");
        Step(5);
        EXPECT_FALSE(iap.IsPurchaseInProgress());
        EXPECT_FALSE(MarkerUp());
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(Count("IAP_failed"), 1);
        // A bad signature gets its own event in addition to the usual failure event.
        EXPECT_EQ(Count("IAP_invalid_receipt"), c.reason == Reason::SignatureInvalid ? 1 : 0);
        EXPECT_EQ(Data().PendingHolidayRewardSnapshotJson() != "", c.keepsSnapshot);
    }
}

TEST_F(IAPTest, ASecondTapWhileTheSheetIsUpStartsNothing) {
    IAPManager& iap = Launch();
    int starts = 0;
    iap.onItemPurchaseStart.Add(this, [&] { ++starts; });
    // The sheet drops its answer callback, so the first purchase stays in progress for the rest of
    // the test.
    Store().SetPaymentSheet([](const services::StoreProduct&, std::function<void(bool)>) {});  // the player looks at it
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
    Step(2);
    iap.Purchase("coin_package_2", IAPManager::PurchaseSource::Shop);
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
    // The refusal covers a different product as well as the same one, and comes before the start
    // event and the click report, so each count stays at 1.
    EXPECT_EQ(Store().InitiateCount(), 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Count("IAP_clicked"), 1);
    EXPECT_TRUE(MarkerUp());
}

TEST_F(IAPTest, ChecksThatFailDoNothingAndReportNothing) {
    Store().answers().initFailure = services::InitializationFailureReason::PurchasingUnavailable;
    IAPManager& iap = Launch();
    EXPECT_FALSE(iap.IsInitialized());
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
    // Starts as true, so reading false afterwards shows that the callback ran and reported a
    // restore that did not start.
    bool started = true;
    iap.RestorePurchase([&](bool s) { started = s; }, nullptr);
    EXPECT_FALSE(started);
    // Removes the scripted initialisation failure; from here on the store works and the refusals
    // come from the products themselves.
    Store().Reset();
    Store().SetProduct("coin_package_2", {false, {}});
    IAPManager& again = Relaunch();
    again.Purchase("coin_package_2", IAPManager::PurchaseSource::Shop);  // unavailable
    again.Purchase("not_a_product", IAPManager::PurchaseSource::Shop);
    // A permanent holiday purchase without an active holiday: refused before the sheet.
    again.Purchase("holiday_bundle_permanent", IAPManager::PurchaseSource::Shop);
    // Covers the three refusals since the reset: the store is not asked, and no click is reported
    // for a purchase that cannot begin.
    EXPECT_EQ(Store().InitiateCount(), 0);
    EXPECT_EQ(Count("IAP_clicked"), 0);
    EXPECT_TRUE(engine::Debug::CapturedContains("Cannot save permanent Holiday Bundle rewards"));
}

TEST_F(IAPTest, PurchaseTokenComesFromTheNestedReceiptOrIsEmpty) {
    // Builds the nesting a receipt has: an object whose Payload is JSON text, holding a "json"
    // field that is JSON text again, which holds the token. Each layer is dumped to a string
    // before it is wrapped.
    auto nest = [](const nlohmann::json& inner) {
        return nlohmann::json{{"Payload", nlohmann::json{{"json", inner.dump()}}.dump()}}.dump();
    };
    struct Case {
        std::string receipt;
        std::string token;
    };
    // Each layer is broken in turn: text that does not parse, a number where a string belongs, or
    // a token that is absent. Each of them must give an empty token instead of an exception.
    const std::vector<Case> cases = {
        {nest({{"purchaseToken", "tok"}}), "tok"},
        {"", ""},
        {"not json", ""},
        {nest({{"purchaseToken", 5}}), ""},
        {nest({{"other", "x"}}), ""},
        {nlohmann::json{{"Payload", 3}}.dump(), ""},
        {nlohmann::json{{"Payload", nlohmann::json{{"json", 7}}.dump()}}.dump(), ""},
        {nlohmann::json{{"Payload", "{broken"}}.dump(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(IAPManager::GetPurchaseToken(c.receipt), c.token) << c.receipt;
}

TEST_F(IAPTest, TimedPassEndsOnlyOnASynchronisedClockAndNeverReplacesAPermanentState) {
    IAPManager& iap = Launch();
    iap.Purchase("no_forced_ads_24_hour", IAPManager::PurchaseSource::Shop);
    Step(5);
    ASSERT_EQ(Data().NoForcedAdsPurchaseType(), "Consumable");
    // The end was set from the clock at the grant, so slightly under 24 hours may be left after
    // the frames that followed.
    const engine::TimeSpan left = Data().NoForcedAdsExpireTime() - TimerManager::Instance().CurrentTime();
    EXPECT_LE(left.TotalHours(), 24);
    EXPECT_GT(left.TotalHours(), 23.99);
    IAPCouponDataManager::ClaimCoupon(40, 3600);  // an hour's coupon, which ends by itself too
    engine::Clock::SetManual(engine::DateTime(2026, 6, 3, 12, 0, 0, engine::DateTimeKind::Utc));
    // Even an explicit refresh leaves the expired pass alone here, because a device clock that was
    // not synchronised could simply have been set forward.
    iap.RefreshConsumableSpecialItemState();
    Step(15);  // 200 ms ticks
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "Consumable");  // never synchronised
    EXPECT_EQ(IAPCouponDataManager::IapCouponDiscountPercentCache, 40);
    int changes = 0;
    iap.onNoForcedAdsStateChanged.Add(this, [&] { ++changes; });
    Sync();
    // Nothing is asked: the manager's 200 ms tick ends both.
    Step(15);
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "");
    // Several ticks pass after the end, but the change is announced once, since the first tick
    // already emptied the state.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(IAPCouponDataManager::IapCouponDiscountPercentCache, 0);

    // "legacy" stands for a stored value that is neither of the two usual ones. It is treated as
    // permanent, so a timed pass overwrites neither the state nor the end time.
    for (const char* permanent : {"NonConsumable", "legacy"}) {
        Data().SetNoForcedAdsPurchaseType(permanent);
        const engine::DateTime end = Data().NoForcedAdsExpireTime();
        iap.Purchase("no_forced_ads_24_hour", IAPManager::PurchaseSource::Shop);
        Step(5);
        EXPECT_EQ(Data().NoForcedAdsPurchaseType(), permanent);
        EXPECT_EQ(Data().NoForcedAdsExpireTime(), end);
    }
}

// ---- Scenarios on the store -----------------------------------------------------------------

TEST_F(IAPTest, DeferredPurchaseCompletesLaterInTheRunWithItsReports) {
    IAPManager& iap = Launch();
    int deferred = 0, finished = 0, boxes = 0;
    iap.onItemPurchaseDeferred.Add(this, [&] { ++deferred; });
    iap.onItemPurchaseFinished.Add(this, [&] { ++finished; });
    iap.onConsumablePurchaseSuccess.Add(this, [&](bool) { ++boxes; });
    // The active coupon makes the purchase below use the discounted id, which has to be remembered
    // until the payment arrives.
    IAPCouponDataManager::ClaimCoupon(40, 3600);
    Store().ScriptNextPurchase({Outcome::Deferred});
    iap.Purchase(Item(Category::Consumable, Type::COIN_PACKAGE_1), IAPManager::PurchaseSource::PopUp,
                 AppWindow::Name::IAPConsumablePackagePopup);
    Step(5);
    EXPECT_EQ(deferred, 1);
    // A deferral also ends the purchase for the screens: the marker goes down and another product
    // can be bought, although no coins have been granted.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(iap.IsPurchaseInProgress());
    EXPECT_FALSE(MarkerUp());
    EXPECT_EQ(Data().Diamond(), 0);
    // Meanwhile another purchase can run.
    iap.Purchase("hint_bundle_1", IAPManager::PurchaseSource::Shop);
    Step(5);
    EXPECT_EQ(Data().BoosterHintNum(), 5);

    ClearEvents();
    Store().PayDeferred();
    Step(5);
    EXPECT_EQ(Data().Diamond(), 1000);
    EXPECT_EQ(boxes, 1);
    // Three ends in all: the deferral, the hint bundle, and the late payment.
    EXPECT_EQ(finished, 3);
    ASSERT_EQ(Count("IAP_successful"), 1);
    // The run still remembers how the deferred purchase was started, so its late completion is
    // reported as a sale with the id it was bought under.
    EXPECT_EQ(Param(Last("IAP_successful"), "bundle_name"), "coin_package_1_discount");
    EXPECT_EQ(IAPCouponDataManager::IapCouponDiscountPercentCache, 0);  // used up by the remembered purchase
}

TEST_F(IAPTest, DeferredPurchasePaidAtTheNextLaunchIsAnIdleDelivery) {
    IAPManager& iap = Launch();
    Store().ScriptNextPurchase({Outcome::Deferred});
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
    Step(5);
    // Paid without a frame afterwards, so the delivery is left for the next launch.
    Store().PayDeferred();
    ClearEvents();
    Relaunch();
    EXPECT_EQ(Data().Diamond(), 1000);
    // The new run has no memory of starting this purchase, so it grants the coins and marks the
    // player as a buyer but reports no sale.
    EXPECT_EQ(Count("IAP_successful"), 0);
    EXPECT_TRUE(Data().IsUserPurchased());
    EXPECT_EQ(Store().Account().back().value("state", ""), "confirmed");
}

TEST_F(IAPTest, UnansweredPurchaseTimesOutAfterSixtySecondsOfForegroundTime) {
    IAPManager& iap = Launch();
    int deferred = 0, finished = 0;
    iap.onItemPurchaseDeferred.Add(this, [&] { ++deferred; });
    iap.onItemPurchaseFinished.Add(this, [&] { ++finished; });
    // The store accepts the purchase and stays silent, which leaves the timeout as the one way
    // out.
    Store().ScriptNextPurchase({Outcome::NeverAnswer});
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
    // 2999 frames of 0.02 s make 59.98 s, just short of the limit; two more make 60.02 s and pass
    // it.
    Step(2999, 0.02);  // 59.98 s
    EXPECT_TRUE(iap.IsPurchaseInProgress());
    EXPECT_TRUE(MarkerUp());
    Step(2, 0.02);
    EXPECT_FALSE(iap.IsPurchaseInProgress());
    EXPECT_FALSE(MarkerUp());
    // A timeout is handled as a deferral, not as a failure, because the payment may still come in
    // later.
    EXPECT_EQ(deferred, 1);
    EXPECT_EQ(finished, 1);
}

TEST_F(IAPTest, ADeliveryForAnotherIdLeavesThePendingPurchaseAlone) {
    IAPManager& iap = Launch();
    Store().ScriptNextPurchase({Outcome::Deferred});
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::PopUp, AppWindow::Name::IAPConsumablePackagePopup);
    Step(5);
    std::function<void(bool)> answer;
    // Holds the second purchase open at its sheet, so the first one's payment can arrive in the
    // middle of it.
    Store().SetPaymentSheet([&](const services::StoreProduct&, std::function<void(bool)> a) { answer = std::move(a); });
    iap.Purchase("hint_bundle_1", IAPManager::PurchaseSource::Shop);
    ASSERT_TRUE(iap.IsPurchaseInProgress());
    Store().PayDeferred();  // the coin pack's payment arrives while the hint bundle's sheet is up
    Step(5);
    EXPECT_EQ(Data().Diamond(), 1000);
    // The coins were granted, yet the pending id and the marker still belong to the hint bundle: a
    // completion closes the running purchase only when the ids match.
    EXPECT_TRUE(iap.IsPurchaseInProgress());
    EXPECT_EQ(iap.PendingProductId(), "hint_bundle_1");
    EXPECT_TRUE(MarkerUp());
    answer(true);
    Step(5);
    EXPECT_EQ(Data().BoosterHintNum(), 1 + 5);  // the coin pack's hint and the bundle's
    EXPECT_FALSE(iap.IsPurchaseInProgress());
}

// A deferred payment that fails while another purchase runs is reported (its analytics failure,
// with the popup it came from) but raises neither the failure nor the end of a purchase: those
// would put the screens' failure box over the running purchase and take its pending overlay down.
// Failing while nothing runs, it is shown as usual.
TEST_F(IAPTest, AFailureOfAnotherPurchaseIsReportedNotShownOverTheRunningOne) {
    IAPManager& iap = Launch();
    int failed = 0, finished = 0;
    iap.onItemPurchaseFailed.Add(this, [&] { ++failed; });
    iap.onItemPurchaseFinished.Add(this, [&] { ++finished; });
    Store().ScriptNextPurchase({Outcome::Deferred});
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::PopUp, AppWindow::Name::IAPConsumablePackagePopup);
    Step(5);
    // Kept for comparison below, when the failure has to carry the source of its own purchase.
    const nlohmann::json popupSource = Param(Last("IAP_clicked"), "source");
    std::function<void(bool)> answer;
    Store().SetPaymentSheet([&](const services::StoreProduct&, std::function<void(bool)> a) { answer = std::move(a); });
    iap.Purchase("hint_bundle_1", IAPManager::PurchaseSource::Shop);
    ASSERT_TRUE(iap.IsPurchaseInProgress());
    // The check on the reported source proves something only if the two purchases differ in it.
    ASSERT_NE(Param(Last("IAP_clicked"), "source"), popupSource);
    // The deferral above already counted one end, so the count starts again for the part under
    // test.
    finished = 0;
    ClearEvents();

    Store().FailDeferred(Reason::PaymentDeclined);  // while the hint bundle's sheet is up
    Step(5);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(iap.IsPurchaseInProgress());
    EXPECT_EQ(iap.PendingProductId(), "hint_bundle_1");
    EXPECT_TRUE(MarkerUp());
    ASSERT_EQ(Count("IAP_failed"), 1);
    EXPECT_EQ(Param(Last("IAP_failed"), "bundle_name"), kCoin1);
    EXPECT_EQ(Param(Last("IAP_failed"), "source"), popupSource) << "the deferred purchase's own source";
    answer(true);
    Step(5);
    EXPECT_EQ(Data().BoosterHintNum(), 5);
    EXPECT_EQ(finished, 1) << "the running purchase ends as usual";

    // Nothing running: a deferred failure is shown like any other.
    Store().SetPaymentSheet(nullptr);
    Store().ScriptNextPurchase({Outcome::Deferred});
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
    Step(5);
    Store().FailDeferred(Reason::PaymentDeclined);
    Step(5);
    EXPECT_EQ(failed, 1);
    // Neither of the two failed coin-pack payments has granted anything.
    EXPECT_EQ(Data().Diamond(), 0);
}

// A restore on the same install (the purchase granted here before) delivers the owned permanent
// product again: its permanent state is applied and its success event raised, so the screens show
// it as they show a new purchase, and nothing is granted twice or reported as a sale.
TEST_F(IAPTest, ARestoreOnTheSameInstallRaisesTheSuccessEventAndGrantsNothingTwice) {
    IAPManager& iap = Launch();
    iap.Purchase("no_forced_ads", IAPManager::PurchaseSource::Shop);
    Step(5);
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
    Step(5);
    ASSERT_EQ(Data().NoForcedAdsPurchaseType(), "NonConsumable");
    // The coin pack bought before the restore gives a balance to compare: a restore that granted
    // consumables again would raise it.
    const int coins = Data().Diamond();
    int noAdsEvents = 0, coinEvents = 0;
    iap.onNonConsumablePurchaseSuccess.Add(this, [&] { ++noAdsEvents; });
    iap.onConsumablePurchaseSuccess.Add(this, [&](bool) { ++coinEvents; });
    ClearEvents();
    bool ok = false;
    iap.RestorePurchase(nullptr, [&](bool s, const std::string&) { ok = s; });
    Step(5);
    EXPECT_TRUE(ok);
    // The permanent product raises its event once although it was granted before, while the
    // consumable coin pack is not delivered again.
    EXPECT_EQ(noAdsEvents, 1);
    EXPECT_EQ(coinEvents, 0);
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "NonConsumable");
    EXPECT_EQ(Data().Diamond(), coins);
    EXPECT_EQ(Count("IAP_successful"), 0);
    EXPECT_EQ(Store().PaidCount("no_forced_ads"), 1);
}

TEST_F(IAPTest, OwnedNonConsumableIsRefusedAsADuplicate) {
    IAPManager& iap = Launch();
    iap.Purchase("no_forced_ads", IAPManager::PurchaseSource::Shop);
    Step(5);
    ClearEvents();
    int failed = 0;
    iap.onItemPurchaseFailed.Add(this, [&] { ++failed; });
    iap.Purchase("no_forced_ads", IAPManager::PurchaseSource::Shop);
    Step(5);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Count("IAP_failed"), 1);
    // The refusal comes from the store and is reported as a failure, but the account still holds a
    // single payment, so the player is not charged again.
    EXPECT_EQ(Store().PaidCount("no_forced_ads"), 1);
}

TEST_F(IAPTest, RestoreAfterAReinstallGivesBackThePermanentStatesOnly) {
    IAPManager& iap = Launch();
    SetHoliday("World Cup", 300, 5, 10);
    iap.Purchase("no_forced_ads", IAPManager::PurchaseSource::Shop);
    Step(5);
    iap.Purchase("holiday_bundle_permanent", IAPManager::PurchaseSource::Shop);
    Step(5);
    ASSERT_EQ(Data().Diamond(), 300);
    ASSERT_EQ(Data().SkipTicket(), 10);

    // A reinstall: everything but the store's account is gone.
    IAPManager& again = Reinstall();
    // Confirms that the saved data is really gone, so the permanent state found below must come
    // from the restore.
    ASSERT_EQ(Data().NoForcedAdsPurchaseType(), "");
    int noAdsEvents = 0, holidayEvents = 0;
    again.onNonConsumablePurchaseSuccess.Add(this, [&] { ++noAdsEvents; });
    again.onConsumableHolidayBundlePurchaseSuccess.Add(this, [&] { ++holidayEvents; });
    ClearEvents();
    bool started = false, ok = false;
    again.RestorePurchase([&](bool s) { started = s; }, [&](bool s, const std::string&) { ok = s; });
    Step(5);
    EXPECT_TRUE(started);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "NonConsumable");
    // Two owned products come back, but the event is raised for the no-ads one alone; the holiday
    // bundle contributes its permanent state without an event or any goods.
    EXPECT_EQ(noAdsEvents, 1);
    EXPECT_EQ(holidayEvents, 0);
    // The bundle's 300 coins and 10 tickets were spent goods of the old install, and granting them
    // on restore would allow them to be collected again with every reinstall.
    EXPECT_EQ(Data().Diamond(), 0);
    EXPECT_EQ(Data().SkipTicket(), 0);
    EXPECT_EQ(Count("IAP_successful"), 0);
    EXPECT_TRUE(Data().IsUserPurchased());

    // A failing restore answers false.
    Store().answers().restoreFails = true;
    // The value is true from the restore before, so false at the end shows that this callback ran
    // too.
    again.RestorePurchase(nullptr, [&](bool s, const std::string&) { ok = s; });
    Step(5);
    EXPECT_FALSE(ok);
}

TEST_F(IAPTest, ARestoredPermanentHolidayBundleAloneRemovesTheAdsForGood) {
    IAPManager& iap = Launch();
    SetHoliday("World Cup", 300, 5, 10);
    iap.Purchase("holiday_bundle_permanent", IAPManager::PurchaseSource::Shop);
    Step(5);
    ASSERT_EQ(Data().Diamond(), 300);
    IAPManager& again = Reinstall();
    // Both callbacks are left out here, which a restore has to accept.
    again.RestorePurchase(nullptr, nullptr);
    Step(5);
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "NonConsumable");
    EXPECT_EQ(Data().Diamond(), 0) << "no snapshot: the permanent state only";
}

TEST_F(IAPTest, AnUnknownProductStaysPendingUntilACatalogueKnowsIt) {
    // This version's lists do not sell the 24-hour pass.
    IAPManager& iap = IAPManager::Instance();
    ProductCatalogue::Install(iap);
    // The list is emptied before the first frames build the catalogue, so the manager starts
    // without knowing the pass.
    iap.consumableSpecItemList.clear();
    Step(5);
    // Paid elsewhere (another install of a newer version) and delivered here.
    Store().ScriptNextPurchase({Outcome::Deferred});
    // The store is initialised directly with the pass in its list, which lets it sell an id that
    // the manager's own catalogue lacks.
    Store().Initialize(&iap, {{"coin_package_1", services::StoreProductType::Consumable},
                              {"no_forced_ads_24_hour", services::StoreProductType::Consumable}});
    Step(5);
    // Goes straight to the store, because the manager would refuse an id it does not know.
    Store().InitiatePurchase("no_forced_ads_24_hour");
    Step(5);
    Store().PayDeferred();
    Step(5);
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "");
    // Confirming it here would lose the purchase: nothing could be granted, and the store would
    // not deliver it again.
    EXPECT_EQ(Store().Account().back().value("state", ""), "paid");
    EXPECT_TRUE(engine::Debug::CapturedContains("stays pending with the store"));

    Relaunch();  // the shipped lists sell it
    EXPECT_EQ(Data().NoForcedAdsPurchaseType(), "Consumable");
    EXPECT_EQ(Store().Account().back().value("state", ""), "confirmed");
}

// ---- Saving before confirming ---------------------------------------------------------------

// An obscured store whose saves never land.
class FailingStore : public services::IObscuredStore {
public:
    // Ints and bools share the int alternative of the variant. Reading a key under the other type
    // makes std::get throw, so a key must keep one type.
    int GetInt(std::string_view k, int d) override { return Has(k) ? std::get<int>(values_[std::string(k)]) : d; }
    void SetInt(std::string_view k, int v) override { values_[std::string(k)] = v; }
    // Floats are not stored: a read returns the caller's default, whatever was written.
    float GetFloat(std::string_view, float d) override { return d; }
    void SetFloat(std::string_view, float) override {}
    bool GetBool(std::string_view k, bool d) override { return Has(k) ? std::get<int>(values_[std::string(k)]) != 0 : d; }
    void SetBool(std::string_view k, bool v) override { values_[std::string(k)] = v ? 1 : 0; }
    std::string GetString(std::string_view k, std::string_view d) override {
        return Has(k) ? std::get<std::string>(values_[std::string(k)]) : std::string(d);
    }
    void SetString(std::string_view k, std::string_view v) override { values_[std::string(k)] = std::string(v); }
    bool HasKey(std::string_view k) override { return Has(k); }
    void DeleteKey(std::string_view k) override { values_.erase(std::string(k)); }
    void DeleteAll() override { values_.clear(); }
    void Save() override {}
    bool HasUnsavedChanges() override { return true; }

private:
    bool Has(std::string_view k) { return values_.count(std::string(k)) > 0; }
    std::map<std::string, std::variant<int, std::string>> values_;
};

TEST_F(IAPTest, AGrantThatCannotBeSavedStaysUnconfirmedAndARedeliveryIsNotGrantedTwice) {
    IAPManager& iap = Launch();
    // Swapped in after the launch, so the manager starts with working storage and meets the
    // failure at its first grant.
    services::ObscuredPrefs::SetStore(std::make_shared<FailingStore>());
    iap.Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
    Step(5);
    EXPECT_EQ(Store().Account().back().value("state", ""), "paid");
    EXPECT_TRUE(engine::Debug::CapturedContains("stays unconfirmed for the next launch"));
    // Passing null returns to the usual storage, where saves work again.
    services::ObscuredPrefs::SetStore(nullptr);

    // The grant did land on disk after all (the record with it): the redelivery only confirms.
    iap.Purchase("coin_package_2", IAPManager::PurchaseSource::Shop);
    Step(5);
    // Taken after the second pack, so the comparison below covers any extra grant made by the
    // redelivery.
    const int coins = Data().Diamond();
    // The store begins a new run while the manager stays as it is, so the unconfirmed first
    // transaction is delivered once more.
    Store().Relaunch();
    Store().Initialize(&iap, {{kCoin1, services::StoreProductType::Consumable}});
    // Writes the id of the first transaction into the record of granted ones, as if it had been
    // saved with its coins. This has to happen before the frames, since the record is looked up
    // when the delivery arrives.
    services::ObscuredPrefs::SetString(IAPManager::GRANTED_TRANSACTION_IDS_KEY,
                                       nlohmann::json(std::vector<std::string>{Store().Account()[0]["id"]}).dump());
    Step(5);
    EXPECT_EQ(Data().Diamond(), coins);
    // A known id skips the grant but is still confirmed; otherwise the store would deliver it at
    // each launch.
    EXPECT_EQ(Store().Account()[0].value("state", ""), "confirmed");
}

TEST_F(IAPTest, GrantedTransactionRecordKeepsTheLastHundred) {
    IAPManager& iap = Launch();
    // Two purchases more than the record holds, so the two oldest ids must have been dropped.
    for (int i = 0; i < 102; ++i) {
        iap.Purchase(kCoin1, IAPManager::PurchaseSource::Shop);
        Step(5);
    }
    auto ids = nlohmann::json::parse(services::ObscuredPrefs::GetString(IAPManager::GRANTED_TRANSACTION_IDS_KEY));
    ASSERT_EQ(ids.size(), 100u);
    auto account = Store().Account();
    // The record runs from oldest to newest: of transactions 0 to 101, numbers 0 and 1 are gone, 2
    // is at the front and 101 at the back.
    EXPECT_EQ(ids.front(), account[2]["id"]);
    EXPECT_EQ(ids.back(), account[101]["id"]);
}

}  // namespace
