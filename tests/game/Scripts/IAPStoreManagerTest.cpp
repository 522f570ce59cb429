#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/Ad/AdLoadingManager.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/Ad/InterstitialCooldownManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/IAPPopupCloseButton.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/NoAdsChoicePopupManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "services/AdMediation.h"
#include "services/Purchasing.h"
#include "Scenes/StorePanels.h"
#include "support/StoreFixture.h"

using namespace engine;

namespace {

using Category = IAPManager::CustomProductType;
using Outcome = services::LocalPurchasing::Outcome;

// Adds reading helpers on top of the store scene of the base fixture. They look at the parts
// handed to the store and at the logged events, so the tests can compare what a player would see
// with what was reported.
class IAPStoreManagerTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Drops whatever was logged while the scene was set up, so Count and WindowReports see
        // just the events of the test body.
        ClearEvents();
    }
    void TearDown() override {
        // The coupon percentage is static and does not go away with the scene. The card state test
        // sets it to 40; left there, later tests in the same process would find discounted cards.
        IAPCouponDataManager::IapCouponDiscountPercentCache = 0;
        PlayTest::TearDown();
    }
    static services::LocalPurchasing& Store() { return services::PurchasingService::Local(); }
    static DataManager& Data() { return DataManager::Instance(); }
    // Counts exact name matches among the events logged since the last ClearEvents; the comparison
    // adds 1 or 0.
    static int Count(const std::string& name) {
        int n = 0;
        for (const auto& e : EventNames()) n += e == name;
        return n;
    }
    // Needs the object and all its parents active, so a child left on under a hidden panel counts
    // as not shown. Null gives false too, which means a false result does not tell a missing
    // object from a hidden one.
    static bool Shown(GameObject* go) { return go && go->activeInHierarchy(); }
    static std::string TextOf(GameObject* root, const std::string& path) {
        GameObject* go = root ? root->Find(path) : nullptr;
        Text* t = go ? go->GetComponent<Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
    const IAPStoreManager::Parts& Handed() const { return store->HandedParts(); }
    GameObject* Overlay() const { return Handed().iapPurchasePanel.Get(); }
    // What the overlay and the holiday popup report, as "<event> <popup> <action>".
    static std::vector<std::string> WindowReports() {
        std::vector<std::string> out;
        for (const auto& e : Events()) {
            const auto name = Param(e, "pop_up_name");
            // Events without a popup name, such as the shop taps, are left out, so tests can
            // compare the whole list with an exact sequence.
            if (name.is_null()) continue;
            std::string line = e.value("name", "") + " " + name.get<std::string>();
            // The action is added only if the event has one: a display gives "popup_displayed
            // iap_purchase_pending", a close gives "popup_interaction iap_purchase_success
            // closed".
            if (const auto action = Param(e, "pop_up_action"); !action.is_null()) line += " " + action.get<std::string>();
            out.push_back(line);
        }
        return out;
    }
    // Renders the current screen at 375 by 667 and writes it to the test's temporary directory.
    // The picture is for looking at: the one thing asserted is that the file could be written, no
    // pixels are compared.
    static void Picture(const std::string& name) {
        SoftwareRenderer renderer;
        PixelBuffer image(375, 667);
        std::string error;
        renderer.Render(image);
        ASSERT_TRUE(png::Write(std::string(::testing::TempDir()) + name, image, &error)) << error;
    }
};

TEST_F(IAPStoreManagerTest, ShippedSceneHasEveryPathAndEveryCardBinds) {
    EXPECT_TRUE(store->ItemCardsMatchSuccess());
    EXPECT_TRUE(store->IsIapEnable());
    EXPECT_EQ(Handed().storeConsumableCardList.size(), 3u);
    EXPECT_EQ(Handed().storeConsumableSkipTicketCardList.size(), 3u);
    // Checks the references of each coin card one by one, because the size checks above would pass
    // just as well with a card whose buttons or texts were not connected.
    for (const auto& c : Handed().storeConsumableCardList) {
        EXPECT_TRUE(c.buyButton && c.enableShowPair && c.disableShowPair && c.discountShowPair && c.priceText &&
                    c.discountOldPriceStrikeThroughImage && c.coinText && c.remindText);
    }
    ASSERT_NE(store->CurrentHolidayCards(), nullptr);
    EXPECT_EQ(store->CurrentHolidayCards()->size(), 1u);
    EXPECT_NE(Handed().purchaseHandleReminder.Get(), nullptr);
    EXPECT_NE(store->PurchasePackage("HolidayBundle/ThemeUnlock/IMG_Theme"), nullptr);
    // Looks up one popup per holiday design by name under the store object, so renaming a panel in
    // the scene fails here with that name in the message.
    for (const auto* name : {"PANEL_IAPHolidayBundlePopup_BlackFriday", "PANEL_IAPHolidayBundlePopup_Christmas",
                             "PANEL_IAPHolidayBundlePopup_WorldCup", "PANEL_IAPHolidayBundlePopup_Weekend",
                             "PANEL_IAPHolidayBundlePopup_SortBowl"})
        EXPECT_NE(store->gameObject()->Find(std::string("IAPHolidayBundlePopups/") + name), nullptr) << name;
    EXPECT_FALSE(Shown(Overlay()));
    EXPECT_FALSE(store->IsAnyIapPanelShowing());
}

TEST_F(IAPStoreManagerTest, BareObjectLogsMissingReferencesAndDoesNothing) {
    GameObject* bare = GameObject::Create("Bare");
    // Clearing the capture right before the component is added makes sure the error found below
    // was logged by this start-up and not by the shipped store.
    Debug::ClearCaptured();
    auto* lone = bare->AddComponent<IAPStoreManager>();
    EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "IAPStoreManager: no purchase overlay set"));
    // With no parts handed over, the openers and the purchase start have no panel to work on. They
    // must return without touching one, and the store must still report that nothing is showing.
    lone->OnIapStorePanelOpenFromNormalButton();
    lone->IAPPurchaseStartCommon();
    EXPECT_FALSE(lone->IsAnyIapPanelShowing());
    DestroyImmediate(bare);
}

TEST_F(IAPStoreManagerTest, OpenersReportScrollAndReadBalances) {
    Data().SetDiamond(123);
    store->OnIapStorePanelOpenFromCoinAddButton("");
    EXPECT_TRUE(Handed().iapStorePanel->activeSelf());
    const float cardY = Handed().storeConsumableCardList[0].rootTrans->transform()->localPosition().y;
    // The coin opener scrolls the content so that the first coin card ends up 40 units below the
    // top. With the card at a local y of -300, the content moves to -40 + 300 = 260.
    EXPECT_FLOAT_EQ(Handed().rootContent->transform()->localPosition().y, -40 - cardY);
    Step();
    EXPECT_EQ(Count("shop_redirect"), 0) << "an empty placement logs nothing";
    EXPECT_EQ(Handed().storeTopPropInfo.coinText->text(), "123");
    store->OnIapStorePanelCloseButtonClicked();

    Data().SetDiamond(456);
    store->OnIapStorePanelOpenFromCoinAddButton("refill_life_popup");
    // Opened a second time without closing, right after the coin opener has scrolled the content
    // away. The zero offset checked next therefore proves a reset and not just an untouched start
    // position.
    store->OnIapStorePanelOpenFromNormalButton("home_shop_button");
    EXPECT_FLOAT_EQ(Handed().rootContent->transform()->localPosition().y, 0);
    Step();
    // One redirect in the whole test: the earlier opening with a blank placement added none, and
    // the normal opener logs its own event instead.
    EXPECT_EQ(Count("shop_redirect"), 1);
    EXPECT_EQ(Count("shop_button_tap"), 1);
    EXPECT_EQ(Handed().storeTopPropInfo.coinText->text(), "456") << "opening again re-reads the balances";
}

TEST_F(IAPStoreManagerTest, StoreCardPurchaseShowsPendingThenPackageAndCountUp) {
    store->OnIapStorePanelOpenFromNormalButton();
    Step(12, 0.2);  // the 200 ms refresh makes the cards purchasable
    const std::string shownBefore = Handed().storeTopPropInfo.coinText->text();
    const int before = Data().Diamond();
    Button* buy = Handed().storeConsumableCardList[0].buyButton.Get();
    ASSERT_TRUE(buy->interactable());
    // The argument of GetPurchaseState is the discount percentage. At 0 the full price is in
    // OldPriceStr, which is the text an undiscounted card shows.
    const std::string price =
        IAPManager::Instance().FindShopItem(Category::Consumable, IAPManager::IAPProduct::Type::COIN_PACKAGE_1)->GetPurchaseState(0).OldPriceStr;
    EXPECT_FALSE(price.empty());
    EXPECT_EQ(Handed().storeConsumableCardList[0].priceText->text(), price) << "the stand-in's price";
    ASSERT_TRUE(ui::TestInput::Click(buy->gameObject()));
    EXPECT_TRUE(Shown(Overlay()));
    EXPECT_TRUE(Shown(Handed().purchaseHandleReminder.Get())) << "pending";
    EXPECT_TRUE(store->IsAnyIapPanelShowing());
    // Hides the store panel for a moment to show that the overlay alone keeps IsAnyIapPanelShowing
    // true. The panel comes back before the count-up, whose text sits in its top bar.
    Handed().iapStorePanel->SetActive(false);
    EXPECT_TRUE(store->IsAnyIapPanelShowing()) << "the purchase overlay alone counts";
    Handed().iapStorePanel->SetActive(true);
    // Steps until the pending box goes, for at most 30 frames or 0.6 s. Leaving the loop at that
    // frame keeps the waiting time measured below close to its real start, and the limit turns a
    // purchase that hangs into a failed check.
    for (int i = 0; i < 30 && Shown(Handed().purchaseHandleReminder.Get()); ++i) Step(1, 0.02);
    EXPECT_FALSE(Shown(Handed().purchaseHandleReminder.Get()));
    EXPECT_TRUE(Shown(store->PurchasePackage("Propertybag2")));
    EXPECT_TRUE(Shown(store->PurchasePackage("Propertybag2/Propertybag2_fly/Coin_fly")));
    EXPECT_EQ(Handed().storeTopPropInfo.coinText->text(), shownBefore) << "counting waits 1.5 s";
    // 140 frames of 0.02 s make 2.8 s, a little more than the 2.5 s of waiting and counting
    // together.
    Step(140, 0.02);  // 1.5 s, then 1 s of counting
    EXPECT_FALSE(Shown(Overlay()));
    EXPECT_EQ(Handed().storeTopPropInfo.coinText->text(), std::to_string(Data().Diamond()));
    EXPECT_GT(Data().Diamond(), before);
}

TEST_F(IAPStoreManagerTest, CancelledDeferredAndUngrantablePurchasesLeaveNoPendingOverlay) {
    store->OnIapStorePanelOpenFromNormalButton();
    Step(2, 0.2);
    auto& item = *IAPManager::Instance().FindShopItem(Category::Consumable, IAPManager::IAPProduct::Type::COIN_PACKAGE_1);

    // A scripted outcome covers one purchase, so the deferred case further down has to script its
    // own.
    Store().ScriptNextPurchase({Outcome::Fail});
    IAPManager::Instance().Purchase(item, IAPManager::PurchaseSource::Shop);
    Step(6);
    EXPECT_TRUE(Shown(Handed().purchaseFailReminder.Get())) << "cancelled: the failure box";
    store->OnPurchaseFailExitButtonClicked();
    EXPECT_FALSE(Shown(Overlay()));

    Store().ScriptNextPurchase({Outcome::Deferred});
    IAPManager::Instance().Purchase(item, IAPManager::PurchaseSource::Shop);
    Step(6);
    // A deferred purchase takes the overlay down as well, but tells the player through a panel of
    // its own. Nothing has been decided yet, so neither the package nor the failure box belongs
    // here.
    EXPECT_FALSE(Shown(Overlay()));
    EXPECT_TRUE(Shown(Handed().iapDeferedPanel.Get()));
    store->OnIapDeferedPanelCloseButtonClicked();
    EXPECT_FALSE(Shown(Handed().iapDeferedPanel.Get()));
}

// A deferred purchase that fails while another purchase's payment sheet is up: the running purchase
// keeps its pending overlay, and no failure box is shown over it.
TEST_F(IAPStoreManagerTest, AFailureOfAnotherPurchaseShowsNoFailureBoxOverTheRunningOne) {
    store->OnIapStorePanelOpenFromNormalButton();
    Step(2, 0.2);
    auto& item = *IAPManager::Instance().FindShopItem(Category::Consumable, IAPManager::IAPProduct::Type::COIN_PACKAGE_1);
    // Leaves a first purchase open: it is neither paid nor failed until FailDeferred is called
    // below, while a second one is already running.
    Store().ScriptNextPurchase({Outcome::Deferred});
    IAPManager::Instance().Purchase(item, IAPManager::PurchaseSource::Shop);
    Step(6);
    store->OnIapDeferedPanelCloseButtonClicked();
    std::function<void(bool)> answer;
    // The payment sheet keeps the answer callback instead of calling it, which holds the second
    // purchase in its pending state for as long as the test wants. The callback writes to a local
    // by reference, so that local has to outlive the purchase.
    Store().SetPaymentSheet([&](const services::StoreProduct&, std::function<void(bool)> a) { answer = std::move(a); });
    IAPManager::Instance().Purchase("hint_bundle_1", IAPManager::PurchaseSource::Shop);
    ASSERT_TRUE(Shown(Handed().purchaseHandleReminder.Get()));

    // Both purchases report to the same store. The failure belongs to the deferred one, so the
    // store must tell it apart from the purchase its overlay is showing before it changes anything
    // on screen.
    Store().FailDeferred(services::PurchaseFailureReason::PaymentDeclined);
    Step(6);
    EXPECT_TRUE(Shown(Overlay()));
    EXPECT_TRUE(Shown(Handed().purchaseHandleReminder.Get())) << "the running purchase is still pending";
    EXPECT_FALSE(Shown(Handed().purchaseFailReminder.Get()));
    // Paying now shows that the running purchase was not harmed by the other one's failure: it
    // still reaches its package.
    answer(true);
    for (int i = 0; i < 30 && Shown(Handed().purchaseHandleReminder.Get()); ++i) Step(1, 0.02);
    EXPECT_FALSE(Shown(Handed().purchaseFailReminder.Get()));
    EXPECT_TRUE(Shown(Overlay())) << "the hint bundle's package";
}

TEST_F(IAPStoreManagerTest, OverlayReportsEachStateAndOneClose) {
    store->OnIapStorePanelOpenFromNormalButton();
    Step(2, 0.2);
    auto& item = *IAPManager::Instance().FindShopItem(Category::Consumable, IAPManager::IAPProduct::Type::COIN_PACKAGE_1);
    // Opening the store may have logged events of its own; cleared here, the lists below hold just
    // what the purchases report.
    ClearEvents();
    IAPManager::Instance().Purchase(item, IAPManager::PurchaseSource::Shop);
    // 150 frames of 0.02 s are 3 s, enough for the payment, the 1.5 s wait and the 1 s of
    // counting, after which the overlay closes itself and reports that close.
    Step(150, 0.02);  // paid, the package, the count-up
    EXPECT_FALSE(Shown(Overlay()));
    EXPECT_EQ(WindowReports(), (std::vector<std::string>{"popup_displayed iap_purchase_pending", "popup_displayed iap_purchase_success",
                                                         "popup_interaction iap_purchase_success closed"}));

    ClearEvents();
    Store().ScriptNextPurchase({Outcome::Fail});
    IAPManager::Instance().Purchase(item, IAPManager::PurchaseSource::Shop);
    Step(6);
    store->OnPurchaseFailExitButtonClicked();
    // Called again on purpose: the close is reported when a visible box goes away, not per tap, so
    // the expected list has a single "closed" line.
    store->OnPurchaseFailExitButtonClicked();
    EXPECT_EQ(WindowReports(), (std::vector<std::string>{"popup_displayed iap_purchase_pending", "popup_displayed iap_purchase_failed",
                                                         "popup_interaction iap_purchase_failed closed"}))
        << "a second tap on a hidden box reports nothing";
}

TEST_F(IAPStoreManagerTest, HolidayPopupClosedByThePurchaseReportsItsCloseOnce) {
    // No holiday is on, so each purchase ends the offer and its end closes the popup if it is up.
    // A purchase may also end with the popup already closed (approved later, or granted at launch).
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "closed before the purchase ended" : "closed by the purchase");
        store->OnIapConsumableHolidayBundlePopupOpen(IAPStoreManager::HolidayBundlePopupSource::LevelStart);
        ASSERT_TRUE(Shown(store->CurrentHolidayPopup()));
        Step(1, 0.02);
        // In the second round the player closes the popup first. The purchase that ends later then
        // finds it hidden and must not report a second close.
        if (closedFirst) store->OnIapConsumableHolidayBundlePopupClosed();
        EXPECT_EQ(Shown(store->CurrentHolidayPopup()), !closedFirst);
        store->IAPConsumableHolidayBundlePurchase();
        Step(150, 0.02);  // the gift box and the count-up
        EXPECT_FALSE(Shown(store->CurrentHolidayPopup()));
        EXPECT_FALSE(Shown(Overlay()));
        // Counts closing reports of the holiday popup alone. Lines with "iap_purchase" are left
        // out because the overlay reports its own close in the same list.
        int closes = 0;
        for (const std::string& r : WindowReports())
            closes += r.rfind("popup_interaction", 0) == 0 && r.find("closed") != std::string::npos && r.find("iap_purchase") == std::string::npos;
        EXPECT_EQ(closes, 1) << ::testing::PrintToString(WindowReports());
        // Events pile up across the rounds of the loop; without this the second round would count
        // the first round's close again.
        ClearEvents();
    }
}

TEST_F(IAPStoreManagerTest, HolidayButtonFallsBackToTheDefaultIconAndALevelStartPopupClosesAtOnce) {
    auto& config = DataManager::Instance().GameStartConfigs().IapHolidayBundleConfig;
    config.BundleType = IAPManager::HolidayBundleType::WEEKEND_PACK;
    // With the holiday button on screen, a popup opened at a level start still closes at once.
    for (engine::Transform* t = Handed().iapHolidayBundleButtonLayoutRoot->transform(); t; t = t->parent())
        t->gameObject()->SetActive(true);  // the button and the screen it sits on
    ASSERT_TRUE(Handed().iapHolidayBundleButtonLayoutRoot->activeInHierarchy());
    store->OnIapConsumableHolidayBundlePopupOpen(IAPStoreManager::HolidayBundlePopupSource::LevelStart);
    Step(30, 0.02);
    // The check follows with no Step in between, so the popup has to be hidden within the call
    // itself. A flight towards the button would leave it visible for some frames.
    store->OnIapConsumableHolidayBundlePopupClosed();
    EXPECT_FALSE(Shown(store->CurrentHolidayPopup())) << "no flight to the button";
    // A store whose holiday button has no icon of its own for the running design keeps the icon it
    // was built with.
    GameObject* holder = GameObject::Create("BareStore");
    // Switched off while it is put together, so the component starts up with its parts already in
    // place. Adding it to an active object would start it with nothing handed over, as the bare
    // object test above shows.
    holder->SetActive(false);
    auto* bare = holder->AddComponent<IAPStoreManager>();
    IAPStoreManager::Parts parts;
    Image* icon = GameObject::Create("IMG_Icon", holder)->AddComponent<Image>();
    icon->SetSprite("star");
    parts.iapHolidayBundleButtonIconImage = icon;
    // The one lobby sprite handed over belongs to Christmas while the weekend pack is running, so
    // the refresh finds no sprite for the current design and has to leave "star" alone.
    parts.iapHolidayBundleChristmasLobbySprite = "ball_snow";
    bare->HandParts(std::move(parts));
    holder->SetActive(true);
    bare->RefreshHolidayBundleButtonSprite();
    EXPECT_EQ(icon->sprite(), "star") << "the default icon";
    DestroyImmediate(holder);
}

TEST_F(IAPStoreManagerTest, HolidayAvailabilityFollowsTheNoAdsStateTheMinimumLevelAndCountsOpenings) {
    // Replaces the whole holiday configuration, changing just the design. The wide date range
    // keeps the offer running, so the results below depend on the no-ads state and on the level.
    auto holiday = [](const char* design) {
        DataManager::Instance().GameStartConfigs().IapHolidayBundleConfig =
            DataManager::IapHolidayBundleConfig(true, design, "2000-01-01", "2099-12-31", 5, 10, 300, 1);
    };
    holiday("World Cup");  // pays the permanent removal
    EXPECT_TRUE(store->IsHolidayBundleAvailable());
    // A bundle that pays the permanent removal is withheld even from the holder of a 24-hour pass,
    // while the Christmas bundle, which pays such a pass itself, stays on offer until the
    // permanent removal is owned.
    Data().SetNoForcedAdsPurchaseType("Consumable");
    EXPECT_FALSE(store->IsHolidayBundleAvailable()) << "any no-ads state, the 24-hour pass included";
    holiday("Christmas");  // pays a 24-hour pass
    EXPECT_TRUE(store->IsHolidayBundleAvailable());
    Data().SetNoForcedAdsPurchaseType(IAPManager::NO_FORCED_ADS_PURCHASED_LEGACY);
    EXPECT_FALSE(store->IsHolidayBundleAvailable()) << "the permanent removal";
    Data().SetNoForcedAdsPurchaseType("");
    Data().RemoteConfigData().iap_daily_popup_min_level = 3;
    // The minimum level is inclusive: with a minimum of 3, level 2 is refused and level 3 is
    // accepted.
    Data().SetClassicLevel(2);
    EXPECT_FALSE(store->CanAutoPopupHolidayBundle()) << "below the minimum level";
    Data().SetClassicLevel(3);
    EXPECT_TRUE(store->CanAutoPopupHolidayBundle());
    // Compared as a difference, because the number of openings is stored data and need not start
    // at zero.
    const int opened = Data().HolidayBundleOpenCount();
    store->OnIapConsumableHolidayBundlePopupOpen(IAPStoreManager::HolidayBundlePopupSource::LobbyIcon);
    EXPECT_EQ(Data().HolidayBundleOpenCount(), opened + 1);
}

TEST_F(IAPStoreManagerTest, TheBoosterPopupShowsOnlyTheRunOutBoostersCardAndAZeroCountdownFreesTheClose) {
    store->TryPopupConsumableBoosterPanel(IAPManager::BoosterType::BOOSTER_HINT);
    int shown = 0;
    for (size_t i = 0; i < Handed().popupConsumableBoosterCardList.size(); ++i) {
        const bool on = Handed().popupConsumableBoosterCardList[i].rootTrans->activeSelf();
        shown += on;
        // Cards are matched to boosters by position: the index in the card list has to equal the
        // numeric value of the booster type.
        EXPECT_EQ(on, static_cast<int>(i) == static_cast<int>(IAPManager::BoosterType::BOOSTER_HINT)) << i;
    }
    EXPECT_EQ(shown, 1);
    // The popup's card of a booster type and the store's card of the same type sell the same booster.
    const char* boosters[] = {"Tube", "Undo", "Hint"};  // in the order of the booster types
    ASSERT_EQ(Handed().popupConsumableBoosterCardList.size(), std::size(boosters));
    ASSERT_EQ(Handed().storeConsumableBoosterCardList.size(), std::size(boosters));
    for (size_t i = 0; i < std::size(boosters); ++i) {
        // Names are compared at each index because both lists rely on that order. Swapping two
        // cards in the scene would make the popup offer a booster other than the one that ran out,
        // with no error logged.
        EXPECT_EQ(Handed().popupConsumableBoosterCardList[i].rootTrans->name(), std::string("ConsumableBoosterCardSmall_") + boosters[i]);
        EXPECT_EQ(Handed().storeConsumableBoosterCardList[i].rootTrans->name(), std::string("ConsumableBoosterCard_") + boosters[i]);
    }
    auto* close = Handed().iapConsumablePopupCloseButton.Get();
    // Starts a countdown first, so that the zero below has something to cut short and the unlocked
    // button is not just its initial state.
    close->Show(5);
    ASSERT_FALSE(close->CloseButton()->interactable());
    close->Show(0);  // ends a running countdown at once
    EXPECT_TRUE(close->CloseButton()->interactable());
}

TEST_F(IAPStoreManagerTest, TwoCoinItemsAgainstThreeCardsHideThemAndLockEveryCard) {
    // A fresh store on the shipped scene data, bound to a catalogue with one coin pack too few.
    IAPManager::Catalogue catalogue = IAPManager::Instance().ShopItemsDict();
    // Works on a copy of the catalogue, so the list of the running manager keeps its three coin
    // packs and the shipped store can serve as the comparison at the end.
    for (auto& [kind, items] : catalogue)
        if (kind == Category::Consumable) items.pop_back();
    GameObject* copy = GameObject::Create("OtherCanvas");
    IAPStoreManager* other = StorePanels::Build(copy, nullptr, nullptr);
    Debug::ClearCaptured();
    // A mismatch in one kind makes the whole binding report failure, although the other kinds are
    // still bound. The checks below look at both halves of that.
    EXPECT_FALSE(other->TryInitItemCards(catalogue));
    EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "coin pack cards do not match the catalogue: 2 items, 3 store cards, 3 popup cards"));
    for (const auto& c : other->HandedParts().storeConsumableCardList) EXPECT_FALSE(c.rootTrans->activeSelf());
    // The kinds after the coin packs were bound all the same: their cards carry their items' numbers.
    const auto& boosters = IAPManager::Instance().consumableBoosterItemList;
    ASSERT_EQ(other->HandedParts().storeConsumableBoosterCardList.size(), boosters.size());
    for (size_t i = 0; i < boosters.size(); ++i)
        EXPECT_EQ(other->HandedParts().storeConsumableBoosterCardList[i].numText->text(), std::to_string(boosters[i]->BoosterNum)) << i;
    // Bound, with every product purchasable, they stay locked: a failed binding keeps every card off.
    other->HandedParts().iapStorePanel->SetActive(true);
    other->RefreshItemCards();
    for (const auto& c : Handed().storeConsumableBoosterCardList) ASSERT_TRUE(c.buyButton.Get());
    for (const auto& c : other->HandedParts().storeConsumableBoosterCardList) EXPECT_FALSE(c.buyButton->interactable());
    for (const auto& c : other->HandedParts().storeNonconsumableCardList) EXPECT_FALSE(c.buyButton->interactable());
    for (const auto& c : other->HandedParts().storeConsumableSkipTicketCardList) EXPECT_FALSE(c.buyButton->interactable());
    // The shipped store, refreshed the same way, does unlock them.
    Handed().iapStorePanel->SetActive(true);
    // The counter-check: the same refresh unlocks the shipped store's cards, so the locks above
    // come from the failed binding and not from products that cannot be bought.
    store->RefreshItemCards();
    for (const auto& c : Handed().storeConsumableBoosterCardList) EXPECT_TRUE(c.buyButton->interactable());
    DestroyImmediate(copy);
}

TEST_F(IAPStoreManagerTest, CardStatesCouponNoAdsTimesAndSoldOut) {
    // Gives the discounted product a price before the store opens. Together with the cached 40
    // percent this is what turns the first coin card to its discount pair.
    Store().SetProduct("coin_package_1_discount", {true, {"$0.59", 0.59, "USD"}});
    IAPCouponDataManager::IapCouponDiscountPercentCache = 40;
    store->OnIapStorePanelOpenFromNormalButton();
    Step(2, 0.2);
    const auto& coin = Handed().storeConsumableCardList[0];
    // A card shows one of its pairs at a time: enabled, disabled or discounted. Further down the
    // same card is checked again in the disabled state.
    EXPECT_TRUE(coin.discountShowPair->activeSelf());
    EXPECT_FALSE(coin.enableShowPair->activeSelf());
    EXPECT_EQ(coin.discountNewPriceText->text(), IAPManager::Instance()
                                                     .FindShopItem(Category::Consumable, IAPManager::IAPProduct::Type::COIN_PACKAGE_1)
                                                     ->GetPurchaseState(40)
                                                     .NewPriceStr);
    // The struck-through price is the one at 0 percent, the same text a card without a coupon
    // would show as its normal price.
    EXPECT_EQ(coin.discountOldPriceText->text(),
              IAPManager::Instance().FindShopItem(Category::Consumable, IAPManager::IAPProduct::Type::COIN_PACKAGE_1)->GetPurchaseState(0).OldPriceStr);

    struct Case {
        std::string state;
        double secondsLeft;
        std::string shown;
    };
    // The first row is 18189 s, or 5 h, 3 min and 9 s. Hours do not wrap into days, so 30 h reads
    // "30:00:00"; a pass that ran out an hour ago stops at zeros instead of going negative; the
    // permanent removal shows a word and ignores the time.
    for (const Case& c : std::vector<Case>{{"Consumable", 5 * 3600 + 3 * 60 + 9, "05:03:09"},
                                           {"Consumable", 30 * 3600, "30:00:00"},
                                           {"Consumable", -3600, "00:00:00"},
                                           {"NonConsumable", 0, "Purchased"}}) {
        Data().SetNoForcedAdsPurchaseType(c.state);
        // Half a second over: the stored expiry keeps whole milliseconds, the clock finer ticks.
        Data().SetNoForcedAdsExpireTime(TimerManager::Instance().CurrentTime().AddSeconds(c.secondsLeft + 0.5));
        // Refreshed directly, without stepping, so that hardly any time passes between storing the
        // expiry and reading the text.
        store->RefreshItemCards();
        EXPECT_EQ(Handed().storeNonconsumableCardList[0].unlockedShowText->text(), c.shown) << c.state << c.secondsLeft;
        EXPECT_EQ(Handed().storeConsumableSpecCardList[0].unlockedShowText->text(), c.shown);
        EXPECT_FALSE(Handed().storeNonconsumableCardList[0].buyButton->interactable());
    }

    // The base product unavailable: the disabled pair, whatever the discount.
    auto& base = IAPManager::Instance().FindShopItem(Category::Consumable, IAPManager::IAPProduct::Type::COIN_PACKAGE_1)->SubInfoDict();
    ASSERT_TRUE(base.at(40).IsAvailable);
    // Entry 0 is the undiscounted product. The 40 percent entry is still available here, which
    // shows that the base product decides and a coupon cannot bring the card back. This edits the
    // catalogue in use, so the flag is set back afterwards.
    base.at(0).IsAvailable = false;
    store->RefreshItemCards();
    EXPECT_TRUE(coin.disableShowPair->activeSelf());
    EXPECT_FALSE(coin.discountShowPair->activeSelf());
    EXPECT_FALSE(coin.enableShowPair->activeSelf());
    EXPECT_FALSE(coin.buyButton->interactable());
    base.at(0).IsAvailable = true;

    // A holiday bundle bought as often as it may be: "Sold Out", and its card cannot be tapped.
    Data().GameStartConfigs().IapHolidayBundleConfig =
        DataManager::IapHolidayBundleConfig(true, "World Cup", "2026-05-01", "2026-07-01", 5, 10, 300, 2);
    store->OnIapConsumableHolidayBundlePopupOpen(IAPStoreManager::HolidayBundlePopupSource::LobbyIcon);
    ASSERT_NE(store->CurrentHolidayCards(), nullptr);
    const auto& holiday = store->CurrentHolidayCards()->at(0);
    // The bundle may be bought twice: after one purchase its card can still be tapped, after the
    // second it is sold out.
    for (const auto& [bought, soldOut] : std::vector<std::pair<int, bool>>{{1, false}, {2, true}}) {
        Data().SetHolidayBundlePurchaseCount(bought);
        store->RefreshItemCards();
        EXPECT_EQ(holiday.unlockedShowPair->activeSelf(), soldOut) << bought;
        if (soldOut) {
            EXPECT_EQ(holiday.unlockedShowText->text(), "Sold Out");
        }
        EXPECT_EQ(holiday.buyButton->interactable(), !soldOut) << bought;
    }
}

TEST_F(IAPStoreManagerTest, HolidayRewardTexts) {
    using Card = IAPStoreManager::ConsumableHolidayBundleCard;
    EXPECT_EQ(Card::GetCoinRewardText(1), "1 Coin");
    EXPECT_EQ(Card::GetCoinRewardText(1500), "1,500 Coins");
    // Hint amounts are written without a thousands separator, unlike coins: 1500 hints against
    // 1,500 coins.
    EXPECT_EQ(Card::GetHintRewardText(1500), "1500 Hint Boosters");
    EXPECT_EQ(Card::GetHintRewardText(1), "1 Hint Booster");
    EXPECT_EQ(Card::GetSkipTicketRewardText(10), "10 Skip-Ad Cards");
    EXPECT_EQ(Card::GetCoinRewardText(1234567), "1,234,567 Coins");
    EXPECT_EQ(Card::GetCoinRewardText(150), "150 Coins");  // no separator below a thousand
    EXPECT_EQ(Card::GetCoinRewardText(0), "0 Coins");      // only exactly one is singular
    // 7 matches no known source; the function has to answer with its default name instead of
    // failing.
    EXPECT_EQ(IAPStoreManager::GetHolidayBundlePopupSourceStr(static_cast<IAPStoreManager::HolidayBundlePopupSource>(7)),
              "auto_launch");
}

TEST_F(IAPStoreManagerTest, FallbackTypesAndTheDailyTriggerDecliningWhileOneIsUp) {
    struct Case {
        Category type;
        bool opens;
    };
    // The four types that open have a popup for this purpose; for boosters and holiday bundles the
    // call returns false and must leave the flag off.
    for (const Case& c : std::vector<Case>{{Category::Consumable, true},
                                           {Category::ConsumableSpec, true},
                                           {Category::NonConsumable, true},
                                           {Category::ConsumableSkipTicket, true},
                                           {Category::ConsumableBooster, false},
                                           {Category::ConsumableHolidayBundle, false},
                                           {Category::NonConsumableHolidayBundle, false}}) {
        // Cleared on each round, because a popup opened in the round before leaves the flag set
        // and would spoil the result for a type that opens nothing.
        store->SetFallbackIapPopupShowing(false);
        EXPECT_EQ(store->TryAutoPopupFallbackIapPanel(c.type, 5), c.opens) << static_cast<int>(c.type);
        EXPECT_EQ(store->IsFallbackIapPopupShowing(), c.opens);
    }
    Data().RemoteConfigData().allow_iap_daily_popup = true;
    // Well above the minimum level and with the daily popup allowed, so that the refusal below can
    // be put down to the fallback popup already being up.
    Data().SetClassicLevel(Data().RemoteConfigData().iap_daily_popup_min_level + 5);
    Data().SetIsSkipTicketIapSatisfied(true);  // the daily trigger is due
    store->SetFallbackIapPopupShowing(true);
    EXPECT_FALSE(store->TryAutoPopupIapPanel());
    EXPECT_TRUE(Data().IsSkipTicketIapSatisfied()) << "the request waits for the next level start";
    // Closing a fallback popup clears the flag before its animation ends.
    store->OnIapConsumablePopupClosed();
    // The flag goes off in the closing call while the exit animation is still running. Code that
    // needs the screen to be clear has to ask about the animation too, not just the flag.
    EXPECT_FALSE(store->IsFallbackIapPopupShowing());
    EXPECT_TRUE(store->IsPopupAnimRunning());
}

TEST_F(IAPStoreManagerTest, CloseButtonCountdownAndPopupAnimationTimes) {
    store->TryAutoPopupFallbackIapPanel(Category::Consumable, 5);
    auto* close = Handed().iapConsumablePopupCloseButton.Get();
    GameObject* ring = close->gameObject()->Find("IMG_CountDown/IMG_Progress");
    EXPECT_EQ(TextOf(ring, "TEXT_Seconds"), "5");
    EXPECT_FALSE(close->CloseButton()->interactable());
    GameObject* panel = store->GetPopupPanelTransform(Handed().iapConsumablePopupPanel.Get());
    // 13 frames are 0.26 s, just past the entrance. Of the 5 s countdown about a twentieth has
    // gone by, so the ring is still more than nine tenths full.
    Step(13, 0.02);  // the entrance: 0.25 s
    EXPECT_FLOAT_EQ(panel->transform()->localScale().x, 1);
    EXPECT_GT(ring->GetComponent<Image>()->fillAmount(), 0.9f) << "the ring empties as the seconds pass";
    // Together with the 13 frames before, this is 125 frames or 2.5 s. Half of the 5 s is left, so
    // the ring is at 0.5 and the number reads 3.
    Step(112, 0.02);  // 2.5 s after the countdown's first frame
    EXPECT_EQ(TextOf(ring, "TEXT_Seconds"), "3");
    EXPECT_NEAR(ring->GetComponent<Image>()->fillAmount(), 0.5f, 0.01f);
    // Brings the total to 255 frames or 5.1 s, just over the countdown, so the button must have
    // been freed.
    Step(130, 0.02);
    EXPECT_TRUE(close->CloseButton()->interactable());
    store->OnIapConsumablePopupClosed();
    // 24 frames are 0.48 s, still inside the exit; the two that follow make 0.52 s and the panel
    // has to be gone. The pair of checks pins the duration from both sides.
    Step(24, 0.02);
    EXPECT_TRUE(Handed().iapConsumablePopupPanel->activeSelf()) << "the exit takes 0.5 s";
    Step(2, 0.02);
    EXPECT_FALSE(Handed().iapConsumablePopupPanel->activeSelf());
}

TEST_F(IAPStoreManagerTest, LevelStartHolidayIntervalLimitAndGuideWins) {
    // A bundle on sale on this weekday (the clock reads Monday, 1 June 2026): every second won
    // level, twice a run.
    Data().GameStartConfigs().IapHolidayBundleConfig =
        DataManager::IapHolidayBundleConfig(true, "World Cup", "2026-05-01", "2026-07-01", 5, 10, 300, 3);
    Data().RemoteConfigData().iap_holiday_level_start_popup_interval = 2;
    Data().RemoteConfigData().iap_holiday_level_start_popup_count_in_one_session = 2;
    Data().SetClassicLevel(5);
    ASSERT_TRUE(store->IsHolidayBundleAvailable());
    // A win in guide mode must leave the counter at zero; otherwise the sequence below would open
    // one start too early.
    Data().GameMode = MapManager::GameMode::GUIDE;
    store->IncHolidayBundleLevelStartCompleteLevelCount();
    EXPECT_EQ(store->HolidayBundleLevelStartCompleteLevelCount(), 0) << "guide wins are not counted";
    Data().GameMode = MapManager::GameMode::CLASSIC;
    std::vector<bool> opened;
    // The level is won after each start, so starts 0 and 1 see zero and one win and open nothing.
    // Start 2 sees two and opens, start 4 opens after two more. Start 6 would be due again, but
    // both openings of this run are used up.
    for (int start = 0; start < 8; ++start) {
        opened.push_back(store->TryPopupHolidayBundleOnLevelStart());
        if (Shown(store->CurrentHolidayPopup())) {
            store->OnIapConsumableHolidayBundlePopupClosed();
            // Waits 0.8 s for the exit animation, so the next start does not meet a popup that is
            // still closing.
            Step(40, 0.02);
        }
        store->IncHolidayBundleLevelStartCompleteLevelCount();  // the level is won
    }
    EXPECT_EQ(opened, (std::vector<bool>{false, false, true, false, true, false, false, false}))
        << "at the start after the second win, then two wins later; the third is over the limit";
}

TEST_F(IAPStoreManagerTest, FreeCoinCountUpAndSkipTicketPackages) {
    store->OnIapStorePanelOpenFromNormalButton();
    // Sets the shown number to 100 while the stored one becomes 135, which gives the count-up a
    // known distance of 35.
    store->SetOwnedDataDirect(Handed().storeTopPropInfo, 100, 0, 0, 0, 0);
    Data().SetDiamond(135);
    Step(1, 0.02);
    store->PlayDailyCoinGetAnim();  // its first frame counts this frame's 0.02 s
    // With the first frame this is 0.5 s, half of the 1 s count: 100 + 35 / 2 = 117.5, cut down to
    // 117. The next 30 frames take it past its end.
    Step(24, 0.02);
    EXPECT_EQ(Handed().storeTopPropInfo.coinText->text(), "117");
    Step(30, 0.02);
    EXPECT_EQ(Handed().storeTopPropInfo.coinText->text(), "135");

    // The amounts sit on both sides of the limits: up to 25 tickets show the first package, 26 to
    // 75 the second, and from 76 on the third.
    for (const auto& [added, package] : std::vector<std::pair<int, std::string>>{
             {25, "SkipTicket1"}, {26, "SkipTicket2"}, {75, "SkipTicket2"}, {76, "SkipTicket3"}}) {
        store->IAPConsumableSkipTicketPurchase(added);
        EXPECT_TRUE(Shown(store->PurchasePackage(package))) << added;
        Step(120, 0.02);
        EXPECT_FALSE(Shown(Overlay()));
    }
}

// Each single stopper halts its own routine where it is and no other: started alone, a routine
// runs to its end while the four other stoppers are called; stopped by its own, what it shows
// stays as it was.
TEST_F(IAPStoreManagerTest, EachSingleStopperStopsItsOwnAnimationOnly) {
    using Stopper = std::function<void(IAPStoreManager&)>;
    GameObject* popup = Handed().iapConsumablePopupPanel.Get();
    // Pairs the start of a routine with its own stopper; the loop below can then use the stoppers
    // of the other rows as the ones that must have no effect.
    struct Case {
        const char* name;
        std::function<void()> start;
        Stopper stop;
    };
    const std::vector<Case> cases = {
        {"popup", [&] { store->PlayPopupAnim(true, popup, nullptr, nullptr, nullptr); }, [](IAPStoreManager& m) { m.StopPopupAnim(); }},
        {"pack count-up", [&] { store->PlayNumChangeAnim(false, false, nullptr); }, [](IAPStoreManager& m) { m.StopNumChangeAnim(); }},
        {"skip-ad count-up", [&] { store->PlaySkipTicketNumChangeAnim(10); }, [](IAPStoreManager& m) { m.StopSkipTicketNumChangeAnim(); }},
        {"no-ads display", [&] { store->PlayRemoveForcedAdsAnim(); }, [](IAPStoreManager& m) { m.StopRemoveForcedAdsAnim(); }},
        {"free-coin count-up", [&] { store->PlayDailyCoinGetAnim(); }, [](IAPStoreManager& m) { m.StopDailyCoinGetAnim(); }},
    };
    store->OnIapStorePanelOpenFromNormalButton();
    GameObject* panel = store->GetPopupPanelTransform(popup);
    ASSERT_NE(panel, nullptr);
    // Packs the visible result of the five routines into one string: the overlay and the no-ads
    // package, the coin and skip-ad numbers, and the popup's scale. If one stopper touched another
    // routine, some part of it would come out different.
    auto snapshot = [&] {
        return std::to_string(Shown(Overlay())) + std::to_string(Shown(store->PurchasePackage("RemoveForcedAds"))) + " " +
               Handed().storeTopPropInfo.coinText->text() + " " + Handed().storeTopPropInfo.skipTicketText->text() + " " +
               std::to_string(panel->transform()->localScale().x);
    };
    // Gives each routine something to do: the shown numbers fall behind the stored ones and the
    // popup starts at half size. Without that gap a routine could finish with no visible change,
    // and the comparison below would mean nothing.
    auto prepare = [&] {
        store->SetOwnedDataDirect(Handed().storeTopPropInfo, 100, 0, 0, 0, 0);
        Data().SetDiamond(Data().Diamond() + 500);
        Data().SetSkipTicket(Data().SkipTicket() + 10);
        panel->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        c.start();
        Step(5, 0.02);
        const std::string running = snapshot();
        for (const Case& other : cases)
            if (&other != &c) other.stop(*store);
        // 4 s, longer than any of these routines, so one that was not stopped has reached its end
        // state by then.
        Step(200, 0.02);
        EXPECT_NE(snapshot(), running) << "the other stoppers leave it running to its end";

        // Prepared afresh, because the first half ran to its end and left the numbers caught up
        // and the popup at its final size.
        prepare();
        c.start();
        Step(5, 0.02);
        c.stop(*store);
        const std::string stopped = snapshot();
        Step(200, 0.02);
        EXPECT_EQ(snapshot(), stopped) << "stopped where it was";
        // A routine stopped halfway leaves its display standing. The overlay and the no-ads
        // package are therefore hidden by hand before the next row starts from a clean screen.
        store->StopAllAnims();
        view::SetActive(Overlay(), false);
        view::SetActive(store->PurchasePackage("RemoveForcedAds"), false);
    }
}

// The free-coins card: open on a first visit; claimed through the chooser (with a skip ticket) it
// pays the reward and counts the interval down.
TEST_F(IAPStoreManagerTest, FreeCoinsCardOpensFirstThenClaimedThroughTheChooserCountsDown) {
    Data().GameStartConfigs().IapExternalReward = 50;
    Data().GameStartConfigs().IapExternalRewardInterval = TimeSpan::FromMinutes(10);
    Data().SetDiamond(100);
    // One ordinary ticket and no free one, so the chooser has to spend this ticket and the count
    // falls to 0.
    Data().SetSkipTicket(1);
    Data().SetFreeSkipTicket(0);
    store->OnIapStorePanelOpenFromNormalButton();
    Button* button = Handed().dailyCoinButton.Get();
    EXPECT_TRUE(button->interactable()) << "never claimed";
    EXPECT_TRUE(Handed().dailyCoinButtonEnableShow->activeSelf());
    EXPECT_FALSE(Handed().dailyCoinButtonDisableShow->activeSelf());
    ASSERT_TRUE(ui::TestInput::Click(button->gameObject()));
    ASSERT_TRUE(SkipTicketManager::Instance()->IsChooseOpen());
    Step(20, 0.02);
    // Choosing has not happened yet: opening the chooser and waiting 0.4 s may not pay out
    // anything.
    EXPECT_EQ(Data().Diamond(), 100) << "nothing before the chooser pays";
    const DateTime claimed = TimerManager::Instance().CurrentTime();
    SkipTicketManager::Instance()->OnSkipTicketChooseTicketButtonClicked();
    Step(60);
    EXPECT_FALSE(SkipTicketManager::Instance()->IsChooseOpen());
    EXPECT_EQ(Data().Diamond(), 150);
    EXPECT_EQ(Data().SkipTicket(), 0);
    // Allows two seconds, since the claim is stored some time after the moment noted here, while
    // the chooser finishes.
    EXPECT_LT(std::abs((Data().LastIAPCoinClaimTime() - claimed).TotalSeconds()), 2.0);
    EXPECT_FALSE(button->interactable());
    EXPECT_TRUE(Handed().dailyCoinButtonDisableShow->activeSelf());
    EXPECT_FALSE(Handed().dailyCoinButtonEnableShow->activeSelf());

    // The countdown: minutes and seconds under an hour, hours too above.
    struct Case {
        int intervalMinutes;
        double claimedSecondsAgo;  // half a second off whole seconds: the stored time keeps milliseconds
        bool enabled;
        std::string shown;
    };
    // 10 min less 199.5 s leaves 400.5 s, shown as 06:40. 90 min less 9.5 s leaves 5390.5 s, shown
    // as 01:29:50. In the last row 600.5 s have passed, half a second more than the interval, so
    // the button is open again.
    for (const Case& c : std::vector<Case>{{10, 199.5, false, "06:40"}, {90, 9.5, false, "01:29:50"}, {10, 600.5, true, ""}}) {
        SCOPED_TRACE(c.shown);
        Data().GameStartConfigs().IapExternalRewardInterval = TimeSpan::FromMinutes(c.intervalMinutes);
        Data().SetLastIAPCoinClaimTime(TimerManager::Instance().CurrentTime().AddSeconds(-c.claimedSecondsAgo));
        store->RefreshDailyCoinButtonState();
        EXPECT_EQ(button->interactable(), c.enabled);
        EXPECT_EQ(Handed().dailyCoinButtonEnableShow->activeSelf(), c.enabled);
        // The countdown text belongs to the disabled look; once the button is open that part is
        // hidden and its text does not matter.
        if (!c.enabled) {
            EXPECT_EQ(Handed().dailyCoinButtonDisableShowText.Get()->text(), c.shown);
        }
    }
}

// The home panel's remove-ads button: a hint while no purchasable product exists, a purchase when
// no no-ads state is owned, the other hint when one is.
TEST_F(IAPStoreManagerTest, RemoveAdsButtonHintsOrBuys) {
    // A reference into the catalogue in use, so that changing the availability takes effect on the
    // next tap. It is set back at the end.
    auto& noAds = IAPManager::Instance().FindShopItem(Category::NonConsumable, IAPManager::IAPProduct::Type::NO_FORCED_ADS)->SubInfoDict();
    struct Case {
        const char* what;
        bool available;
        std::string owned;
        bool notReady, purchase, notAvailable;
    };
    const Case cases[] = {
        {"no purchasable product", false, "", true, false, false},
        {"nothing owned", true, "", false, true, false},
        {"the 24-hour pass owned", true, "Consumable", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        noAds.at(0).IsAvailable = c.available;
        Data().SetNoForcedAdsPurchaseType(c.owned);
        // Both hints are taken down first, so a hint still showing from the row before cannot pass
        // for this row's answer.
        store->StopIapNotReadyReminderAnim();
        store->StopIapNotAvailableReminderAnim();
        // Counted as a difference, because the store's counter runs on through all rows.
        const int started = Store().InitiateCount();
        store->OnIapRemoveForcedAdsClicked();
        EXPECT_EQ(Handed().iapNotReadyReminder->activeSelf(), c.notReady);
        EXPECT_EQ(Handed().iapNotAvailableReminder->activeSelf(), c.notAvailable);
        EXPECT_EQ(Store().InitiateCount() - started, c.purchase ? 1 : 0);
        Step(150, 0.02);  // the purchase ends, the hints fade
    }
    noAds.at(0).IsAvailable = true;
}

// A booster spent to its last in play opens its bundle popup, with that booster's card alone.
TEST_F(IAPStoreManagerTest, ABoosterRunningOutInPlayOpensItsBundlePopup) {
    using Booster = IAPManager::BoosterType;
    Data().RemoteConfigData().iap_daily_popup_min_level = 1;
    struct Case {
        const char* what;
        Booster type;
        std::function<void(DataManager&)> set;  // two of the booster left
        std::function<void(ScenePlayManager&)> press;
    };
    const Case cases[] = {
        {"hint", Booster::BOOSTER_HINT, [](DataManager& d) { d.SetBoosterHintNum(2); }, [](ScenePlayManager& p) { p.RemindNextButtonPress(); }},
        {"undo", Booster::BOOSTER_UNDO, [](DataManager& d) { d.SetBoosterUndoNum(2); }, [](ScenePlayManager& p) { p.PreStepButtonPress(); }},
        {"extra tube", Booster::BOOSTER_TUBE, [](DataManager& d) { d.SetBoosterTubeNum(2); }, [](ScenePlayManager& p) { p.AddContainerButtonPress(); }},
    };
    const auto& cards = Handed().popupConsumableBoosterCardList;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(Data());
        // Starts at two and spends one per round: with one left the popup must stay away, with
        // none left it must open.
        for (int left : {1, 0}) {
            StartBoard({{4, {1, 1, 2}}, {4, {2, 2, 1}}, {4, {}}});  // a fresh level: every booster usable
            UntilPlay();
            // Undo needs a move to take back, so a ball goes from the first container to the empty
            // third one and is left to settle before the button is pressed.
            if (c.type == Booster::BOOSTER_UNDO) {
                Tap(0);
                Tap(2);
                SettleBalls();
            }
            c.press(*driver);
            SettleBalls();
            EXPECT_EQ(Shown(Handed().iapConsumableBoosterPopupPanel.Get()), left == 0) << left << " left";
        }
        for (size_t i = 0; i < cards.size(); ++i)
            EXPECT_EQ(cards[i].rootTrans->activeSelf(), static_cast<int>(i) == static_cast<int>(c.type)) << i;
        // The popup has to be closed, with time for its exit, before the next booster is tried;
        // otherwise its first round would still find this one showing.
        store->OnIapConsumableBoosterPopupClosed();
        Step(40, 0.02);
    }
}

TEST_F(IAPStoreManagerTest, RestoreResultAfterThePanelClosedShowsNothing) {
    store->ShowIapRestorePanel(true);
    EXPECT_TRUE(Handed().iapRestoreStartSuccessText->activeSelf());
    store->OnIapRestorePanelCloseButtonClicked();
    // The answer of a restore can arrive after the player has left. It must neither open the panel
    // again nor switch on the result text inside the closed one.
    store->RefreshIapRestorePanel(true, "");
    EXPECT_FALSE(Handed().iapRestorePanel->activeSelf());
    EXPECT_FALSE(Handed().iapRestoreEndSuccessText->activeSelf());
}

// Walks through the main screens and saves a picture of each. Popups get 0.4 s to finish their
// entrance before the picture and 0.8 s for the exit, so that two of them do not end up in one
// image.
TEST_F(IAPStoreManagerTest, StorePicture) {
    StartBoard({{4, {1, 1, 2}}, {4, {2, 2, 1}}, {4, {}}});
    UntilPlay();
    Step(30, 0.02);
    Picture("play_screen_store_button.png");
    ASSERT_TRUE(ui::TestInput::ClickPath("Canvas/IMG_PlayUI/BUT_Store")) << "the play screen's store button answers";
    EXPECT_TRUE(Handed().iapStorePanel->activeSelf());
    store->OnIapStorePanelCloseButtonClicked();
    store->OnIapStorePanelOpenFromNormalButton();
    Step(3, 0.2);
    Picture("store_panel.png");
    store->OnIapStorePanelOpenFromCoinAddButton("");
    Step(1);
    Picture("store_panel_coins.png");
    store->OnIapStorePanelCloseButtonClicked();
    store->TryAutoPopupFallbackIapPanel(Category::Consumable, 5);
    Step(20, 0.02);
    Picture("store_coin_popup.png");
    store->OnIapConsumablePopupClosed();
    Step(40, 0.02);
    store->OnIapConsumableSpecPopupOpen(0);
    Step(20, 0.02);
    Picture("store_noads_popup.png");
    store->OnIapConsumableSpecPopupClosed();
    Step(40, 0.02);
    Data().GameStartConfigs().IapHolidayBundleConfig =
        DataManager::IapHolidayBundleConfig(true, "World Cup", "2026-05-01", "2026-07-01", 5, 10, 1500, 3);
    store->OnIapConsumableHolidayBundlePopupOpen(IAPStoreManager::HolidayBundlePopupSource::LobbyIcon);
    Step(20, 0.02);
    Picture("store_holiday_popup.png");
    // Puts the pending box over the holiday popup without a real purchase behind it, just for the
    // last picture.
    store->IAPPurchaseStartCommon();
    Picture("store_pending.png");
}

}  // namespace

namespace {

// Offers the choice between removing ads and playing on with them, on top of the full store scene,
// because the purchase it starts is shown and finished by the store's overlay.
class NoAdsChoiceTest : public IAPStoreManagerTest {
protected:
    void SetUp() override {
        IAPStoreManagerTest::SetUp();
        choice = NoAdsChoicePopupManager::Instance();
        ASSERT_NE(choice, nullptr);
        Data().RemoteConfigData().IsNoAdsChoicePopupEnabled = true;
    }
    // Returns true if the popup has taken charge of the interstitial. From then on one of two
    // callbacks ends the matter: the first shows the held interstitial, the second goes on without
    // it.
    bool Offer() {
        return choice->TryShowBeforeFirstInterstitial([this] { ++shown; }, [this] { ++completed; });
    }
    NoAdsChoicePopupManager* choice = nullptr;
    // Count the two callbacks separately: playing on with ads must give 1 and 0, a successful
    // purchase 0 and 1.
    int shown = 0, completed = 0;
};

TEST_F(NoAdsChoiceTest, OffOrResolvedLetsTheInterstitialThrough) {
    Data().RemoteConfigData().IsNoAdsChoicePopupEnabled = false;
    EXPECT_FALSE(Offer());
    EXPECT_FALSE(Data().IsNoAdsChoicePopupResolved()) << "nothing is stored";
    Data().RemoteConfigData().IsNoAdsChoicePopupEnabled = true;
    // With a no-ads state already owned there is nothing to offer. The question is not marked as
    // answered, since this pass can run out.
    Data().SetNoForcedAdsPurchaseType("Consumable");
    EXPECT_FALSE(Offer());
    EXPECT_FALSE(Data().IsNoAdsChoicePopupResolved()) << "a later interstitial may still ask";
}

TEST_F(NoAdsChoiceTest, FadeIgnoresTapsThenRemoveAdsFailsAndPlayWithAdsShowsTheHeldInterstitial) {
    ASSERT_TRUE(Offer());
    EXPECT_TRUE(Data().IsNoAdsChoicePopupResolved()) << "stored before anything is shown";
    EXPECT_TRUE(choice->IsPopupOpen());
    choice->HandlePlayWithAdsClicked();
    EXPECT_TRUE(choice->IsPopupOpen()) << "taps during the fade do nothing";
    int secondCompleted = 0;
    // A second request while the popup is open is also answered with true, so its caller holds
    // back too. Its own callback is dropped, as the count at the end of the test shows.
    EXPECT_TRUE(choice->TryShowBeforeFirstInterstitial([] {}, [&] { ++secondCompleted; })) << "absorbed";
    // 0.5 s for the fade, after which the buttons react.
    Step(25, 0.02);
    EXPECT_FALSE(choice->IsFading());

    Store().ScriptNextPurchase({Outcome::Fail});
    choice->HandleRemoveAdsClicked();
    EXPECT_TRUE(choice->IsPurchasePending());
    // Locked while the purchase is running, so a second tap cannot start another one.
    EXPECT_FALSE(choice->removeAdsButton->interactable());
    Step(8);
    EXPECT_FALSE(choice->IsPurchasePending());
    EXPECT_TRUE(choice->playWithAdsButton->interactable()) << "a failure lets the player choose again";
    store->OnPurchaseFailExitButtonClicked();

    Store().ScriptNextPurchase({Outcome::Deferred});
    choice->HandleRemoveAdsClicked();
    Step(8);
    EXPECT_TRUE(choice->playWithAdsButton->interactable()) << "a deferred purchase counts as a failure here";
    store->OnIapDeferedPanelCloseButtonClicked();

    choice->HandlePlayWithAdsClicked();
    EXPECT_FALSE(choice->IsPopupOpen());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(secondCompleted, 0);
}

// Through the advertisement manager: the first interstitial that would show waits for the choice,
// and playing on with ads shows it.
TEST_F(NoAdsChoiceTest, TheFirstInterstitialWaitsForTheChoiceAndPlayWithAdsShowsIt) {
    services::LocalAdMediation& ads = services::AdMediation::Local();
    // Set before the initialization completes, so that the loads started by it already use the
    // short delay.
    ads.DefaultScript().loadDelayFrames = 1;
    ads.CompleteInitialization();
    AdMgr& mgr = AdMgr::Instance();
    for (int i = 0; i < 60 && !mgr.IsAdLoaded(Model_Ad::AdType::INTERSTITIAL); ++i) Step();
    ASSERT_TRUE(mgr.IsAdLoaded(Model_Ad::AdType::INTERSTITIAL));
    mgr.InitInterstitialCooldownConfig(Data().RemoteConfigData());
    // Starts a cooldown of zero length; the interstitial is then free to show and the choice popup
    // is what holds it back.
    mgr.CooldownClock().StartCooldownCycle(InterstitialCooldownPhase::Regular, 0);
    int done = 0;
    mgr.ShowAd(Model_Ad::AdType::INTERSTITIAL, "Next", {}, {}, [&] { ++done; });
    EXPECT_TRUE(choice->IsPopupOpen());
    EXPECT_EQ(ads.ShowingUnit(), "") << "held until the player chooses";
    Step(25, 0.02);
    choice->HandlePlayWithAdsClicked();
    EXPECT_FALSE(choice->IsPopupOpen());
    EXPECT_NE(ads.ShowingUnit(), "");
    EXPECT_EQ(done, 0) << "the request completes when the advertisement does";
}

TEST_F(NoAdsChoiceTest, SuccessClosesAndCompletesAfterTheOverlay) {
    ASSERT_TRUE(Offer());
    Step(25, 0.02);
    choice->HandleRemoveAdsClicked();
    // Stops at the frame in which the popup closes. The overlay is still up at that point, which
    // is the moment needed to see that completion has not been called yet.
    for (int i = 0; i < 20 && choice->IsPopupOpen(); ++i) Step(1, 0.02);
    EXPECT_FALSE(choice->IsPopupOpen());
    EXPECT_FALSE(Data().NoForcedAdsPurchaseType().empty());
    EXPECT_TRUE(Handed().iapPurchasePanel->activeSelf()) << "the no-ads display";
    EXPECT_EQ(completed, 0) << "completion waits for the overlay";
    Step(70, 0.02);
    EXPECT_FALSE(Handed().iapPurchasePanel->activeSelf());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(shown, 0) << "the interstitial is dropped";
}

}  // namespace

namespace {

// Uses the store fixture as it is; the ad-loading countdown listens to the purchase events of the
// same scene.
class AdLoadingTest : public IAPStoreManagerTest {};

TEST_F(AdLoadingTest, ShowRunsTheContinuationAtOnce) {
    int ran = 0;
    AdLoadingManager::ShowAdLoading([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    // An absent continuation must be accepted and simply do nothing.
    AdLoadingManager::ShowAdLoading(nullptr);
}

TEST_F(AdLoadingTest, TelevisionFadesCountsAndEndsOnceAndPurchasesFreezeResumeOrFinish) {
    AdLoadingManager* tv = AdLoadingManager::Instance();
    ASSERT_NE(tv, nullptr);
    int ran = 0;
    tv->StartTV([&] { ++ran; });
    Step(10, 0.02);  // 0.2 s fade-in
    EXPECT_FLOAT_EQ(tv->FadeInLeft(), 0);
    // Faded in, the dim keeps its own dark colour (the fade is a tint over it, not a white fill).
    const Image* dim = tv->adLoadingPanel->GetComponent<Image>();
    EXPECT_LT(dim->color().r, 0.1f);
    EXPECT_FLOAT_EQ(dim->tint().a, 1);
    EXPECT_EQ(tv->NumImage()->sprite(), "num_3");
    std::vector<std::string> seen;
    for (int i = 0; i < 120 && tv->CountDownLeft() > 0; ++i) {
        Step(1, 0.02);
        // Notes an image only when it differs from the last one, so the list is the order of
        // changes: a skipped, repeated or returning number would make it differ from 3, 2, 1.
        if (seen.empty() || seen.back() != tv->NumImage()->sprite()) seen.push_back(tv->NumImage()->sprite());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"num_3", "num_2", "num_1"}));
    // 0.28 s more, because the panel stays for a short moment after the count has reached zero.
    Step(14, 0.02);
    EXPECT_FALSE(tv->adLoadingPanel->activeSelf());
    EXPECT_EQ(ran, 1);
    Step(10, 0.02);
    EXPECT_EQ(ran, 1) << "once";

    // A purchase start freezes the countdown, a failure resumes it, a no-ads success finishes.
    tv->StartTV([&] { ++ran; });
    // 0.4 s, past the 0.2 s fade-in, so the freeze below hits the countdown and not the fade.
    Step(20, 0.02);
    // The purchase events are raised directly, without a purchase, because the countdown reacts to
    // the events alone.
    IAPManager::Instance().onItemPurchaseStart.Invoke();
    const float left = tv->CountDownLeft();
    Step(10, 0.02);
    EXPECT_FLOAT_EQ(tv->CountDownLeft(), left);
    IAPManager::Instance().onItemPurchaseFailed.Invoke();
    Step(2, 0.02);
    EXPECT_LT(tv->CountDownLeft(), left);
    IAPManager::Instance().onNonConsumablePurchaseSuccess.Invoke();
    // Checked with no Step in between: the success ends the countdown inside the event and runs
    // the continuation at once.
    EXPECT_FALSE(tv->adLoadingPanel->activeSelf());
    EXPECT_EQ(ran, 2);

    // A failure during the fade-in resumes the fade-in where it stood.
    tv->StartTV([&] { ++ran; });
    Step(3, 0.02);
    IAPManager::Instance().onItemPurchaseStart.Invoke();
    const float fadeLeft = tv->FadeInLeft();
    // Makes sure the fade is still going after 0.06 s of its 0.2 s; otherwise the check below
    // would say nothing about resuming it.
    ASSERT_GT(fadeLeft, 0);
    IAPManager::Instance().onItemPurchaseFailed.Invoke();
    Step(2, 0.02);
    EXPECT_LT(tv->FadeInLeft(), fadeLeft);
}

}  // namespace
