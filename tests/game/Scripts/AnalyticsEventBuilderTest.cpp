/*
 * Checks the analytics events that FirebaseManager builds: which events a call raises, in what
 * order, and with which parameters. SetUp stores known values in DataManager, a test raises events
 * through Fb(), and the fixture's Events(), Params() and Param() read back what was sent.
 * Parameters are compared as JSON arrays of name and value pairs, so their order counts, and so
 * does the kind of each value: the number 12 and the text "12" differ. Expected values that a call
 * does not pass in come from the stored state or from the windows reported open.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/DataManager.h"
#include "Scripts/IAPManager.h"
#include "support/AnalyticsFixture.h"

using json = nlohmann::json;
using Mode = MapManager::GameMode;
using Source = IAPManager::PurchaseSource;
using Window = AppWindow::Name;

namespace {

// The expected texts in the tests below are worked out from the values stored here, so changing
// one of them breaks tests far from this class. For instance, the three booster counts differ from
// one another, which lets a mix-up between undo, hint and tube show.
class AnalyticsEventBuilderTest : public AnalyticsTest {
protected:
    // The base fixture has to be set up first, and ClearEvents comes last so that nothing sent
    // while the values are being stored is counted as part of a test.
    void SetUp() override {
        AnalyticsTest::SetUp();
        auto& d = DataManager::Instance();
        d.GameMode = Mode::CLASSIC;
        d.SetClassicLevel(12);
        d.SetChallengeLevel(7);
        d.SetDiamond(340);
        d.SetLiveHeartNum(4);
        d.SetBoosterUndoNum(3);
        d.SetBoosterHintNum(2);
        d.SetBoosterTubeNum(1);
        // The purchase and shop events report both kinds of skip ticket as one balance: 5 here
        // plus 1 free gives the "6" expected for skip_tickets_balance.
        d.SetSkipTicket(5);
        d.SetFreeSkipTicket(1);
        d.SetAdventureEvent(3);
        d.SetAdventureStage(2);
        // Only the length of this list reaches the progress text: event 3, stage 2 and two levels
        // won give "3-2-2".
        d.SetAdventureLevelList({1, 2});
        d.SetAdventureTicketNum(9);
        d.SetRainbowFestSessionCount(4);
        ClearEvents();
    }
    // One call to raise and what it must send. Only the first event's parameters are described
    // here; those of the events that follow it are checked in a test of their own.
    struct Case {
        const char* what;
        std::function<void(FirebaseManager&)> raise;
        std::vector<std::string> names;  // every event sent, in order
        json firstParams;                // the first event's parameters (null: by name alone)
    };
    // Runs the cases in order on the same managers. The event log is cleared before each case, but
    // DataManager is not restored, so a case that changed the stored state would affect the ones
    // after it. The whole name list is compared, which makes a surplus follower event fail as
    // surely as a missing one. The label in what is printed to tell which case failed.
    void Check(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            ClearEvents();
            c.raise(Fb());
            EXPECT_EQ(EventNames(), c.names) << c.what;
            auto events = Events();
            // EXPECT_EQ lets the loop go on after a mismatch, so a case that sent nothing still
            // gets here, and events[0] would then read past the end.
            if (!events.empty()) {
                EXPECT_EQ(Params(events[0]), c.firstParams) << c.what;
            }
        }
    }
};

}  // namespace

// Which second event follows a level event depends on the mode. The rainbow tube flag adds
// rainbow_tube_used_in_level in classic mode alone: a challenge win with the flag set still sends
// just daily_challenge_complete, and a guide win or challenge loss with it sends no follower. The
// level number is the one passed in, sent as text, as the adventure cases show with 5, which SetUp
// does not store.
TEST_F(AnalyticsEventBuilderTest, LevelEventsPerModeAndTheirFollowers) {
    Check({
        {"classic win", [](auto& f) { f.LogLevelWon(Mode::CLASSIC, 12, false); }, {"level_won"},
         json::parse(R"([["joueny_type","classic"],["level_number","12"]])")},
        {"classic win, rainbow tube", [](auto& f) { f.LogLevelWon(Mode::CLASSIC, 12, true); },
         {"level_won", "rainbow_tube_used_in_level"}, json::parse(R"([["joueny_type","classic"],["level_number","12"]])")},
        {"challenge win", [](auto& f) { f.LogLevelWon(Mode::CHALLENGE, 7, true); }, {"level_won", "daily_challenge_complete"},
         json::parse(R"([["joueny_type","challenge"],["level_number","7"]])")},
        {"adventure win", [](auto& f) { f.LogLevelWon(Mode::ADVENTURE, 5, false, 3); },
         {"level_won", "adventure_level_complete"}, json::parse(R"([["joueny_type","adventure"],["level_number","5"]])")},
        {"guide win", [](auto& f) { f.LogLevelWon(Mode::GUIDE, 2, true); }, {"level_won"},
         json::parse(R"([["joueny_type","guide"],["level_number","2"]])")},
        {"classic start", [](auto& f) { f.LogLevelStart(Mode::CLASSIC, 12); }, {"level_started"},
         json::parse(R"([["joueny_type","classic"],["level_number","12"]])")},
        {"challenge start", [](auto& f) { f.LogLevelStart(Mode::CHALLENGE, 7); }, {"level_started", "daily_challenge_start"},
         json::parse(R"([["joueny_type","challenge"],["level_number","7"]])")},
        {"adventure start", [](auto& f) { f.LogLevelStart(Mode::ADVENTURE, 5, 3); }, {"level_started", "adventure_level_start"},
         json::parse(R"([["joueny_type","adventure"],["level_number","5"]])")},
        {"classic lose, rainbow tube", [](auto& f) { f.LogLevelLose(Mode::CLASSIC, 12, true); },
         {"level_lost", "rainbow_tube_used_in_level"}, json::parse(R"([["joueny_type","classic"],["level_number","12"]])")},
        {"challenge lose, rainbow tube", [](auto& f) { f.LogLevelLose(Mode::CHALLENGE, 7, true); }, {"level_lost"},
         json::parse(R"([["joueny_type","challenge"],["level_number","7"]])")},
    });
}

// Each of the five calls sends two events, so ten are expected, with the level events at even
// indexes and their followers at odd ones. The state parameter tells a win from a loss in the two
// rainbow tube followers, which are otherwise equal.
TEST_F(AnalyticsEventBuilderTest, FollowerEventsCarryTheirOwnParameters) {
    Fb().LogLevelWon(Mode::CLASSIC, 12, true);
    Fb().LogLevelLose(Mode::CLASSIC, 12, true);
    Fb().LogLevelWon(Mode::CHALLENGE, 7, false);
    // Only the hint count is set, so the adventure win must report 2 for it and an explicit "0"
    // for the two boosters without a count here, rather than leave them out.
    DataManager::Instance().LevelUsedBoosterDict[IAPManager::BoosterType::BOOSTER_HINT] = 2;
    Fb().LogLevelWon(Mode::ADVENTURE, 5, false, 3);
    Fb().LogLevelStart(Mode::ADVENTURE, 5, 3);
    auto e = Events();
    // The indexes used below need all ten events, hence an ASSERT that ends the test here if one
    // is missing.
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(Params(e[1]), json::parse(R"([["classic_level_id",12],["rainbow_session_number",4],["state","win"]])"));
    EXPECT_EQ(Params(e[3]), json::parse(R"([["classic_level_id",12],["rainbow_session_number",4],["state","lose"]])"));
    EXPECT_EQ(Params(e[5]), json::parse(R"([["challenge_id","7"]])"));
    // The level_id joins the stage and the last argument of the call: stage 2 was stored by SetUp
    // and 3 was passed, giving "2-3". The level number 5 goes to the level event and does not
    // appear here.
    EXPECT_EQ(Params(e[7]), json::parse(R"([["tube_booster_used","0"],["hint_booster_used","2"],["undo_booster_used","0"],
                                            ["level_id","2-3"],["event_id","3"]])"));
    EXPECT_EQ(Params(e[9]), json::parse(R"([["ticket_balance",9],["level_id","2-3"],["event_id","3"]])"));
}

// These calls are given neither the mode nor the current level, so the builder has to look them up
// when the event is raised.
TEST_F(AnalyticsEventBuilderTest, CommonValuesReadAtTheMomentOfTheEvent) {
    // SetUp chose classic mode with level 12. After this switch the same lookups must give
    // "challenge" and the challenge level 7, which a value kept from earlier would not.
    DataManager::Instance().GameMode = Mode::CHALLENGE;
    // Event and parameter names are compared to the letter, so a spelling changed on one side
    // alone fails here. Whether a number goes as a number or as text differs from event to event:
    // LogSkipTicketUsed sends the amount 1, while LogAlmediaRewardClaimed sends "300".
    Check({
        {"booster", [](auto& f) { f.LogBoosterUse("revive_tube"); }, {"booster_used"},
         json::parse(R"([["type","revive_tube"],["joueny_type","challenge"],["current_level","7"]])")},
        {"restart", [](auto& f) { f.LogLevelRestartTap(); }, {"level_restart_tap"},
         json::parse(R"([["joueny_type","challenge"],["current_level","7"]])")},
        {"no lives", [](auto& f) { f.LogNoMoreLives(); }, {"no_more_lives"},
         json::parse(R"([["joueny_type","challenge"],["level_number","7"]])")},
        {"skip tapped", [](auto& f) { f.LogSkipTicketTapped("hint"); }, {"skip_tapped_from_popup"},
         json::parse(R"([["screen","hint"],["game_mode","challenge"]])")},
        {"skip used", [](auto& f) { f.LogSkipTicketUsed(1, "undo"); }, {"skipi_used"},
         json::parse(R"([["amount",1],["item_name","undo"]])")},
        {"skip zero", [](auto& f) { f.LogSkipTicketCountDownZero(12); }, {"skipi_currency_zero"},
         json::parse(R"([["level_id",12]])")},
        {"no parameters", [](auto& f) { f.LogGameStartWithoutRemoteConfig(); }, {"game_without_rc"}, nullptr},
        {"fest reset", [](auto& f) { f.LogRainbowFestReset(12, 4, 6); }, {"rainbowfest_reset"},
         json::parse(R"([["classic_level_id",12],["rainbow_session_number",4],["streak_length",6]])")},
        {"partner reward", [](auto& f) { f.LogAlmediaRewardClaimed(300, 45); }, {"almedia_reward_claimed"},
         json::parse(R"([["amount","300"],["duration","45"]])")},
        {"partner check", [](auto& f) { f.LogAlmediaCheckFailed(3); }, {"almeida_check_failed"}, json::parse(R"([["duration","3"]])")},
        {"vybs first popup", [](auto& f) { f.LogVybsPopupFirstShown(); }, {"vybs_popup_first_shown"},
         json::parse(R"([["joueny_type","challenge"],["current_level","7"]])")},
        {"daily tasks", [](auto& f) { f.LogDailyTasksComplete(9, 3, 2, 4); }, {"daily_tasks_complete"},
         json::parse(R"([["ticket_balance",9],["level_id","2-4"],["event_id","3"]])")},
        {"adventure enter", [](auto& f) { f.LogAdventureModeEnter(12, 3); }, {"adventure_mode_enter"},
         json::parse(R"([["classic_level","12"],["event_id","3"]])")},
        {"mega no fill", [](auto& f) { f.LogMegaRewardsNoFill("daily_challenge"); }, {"mega_rewards_error"},
         json::parse(R"([["placement","daily_challenge"]])")},
        {"mega error", [](auto& f) { f.LogMegaRewardsError("daily_challenge", "TimeOut"); }, {"mega_rewards_error"},
         json::parse(R"([["placement","daily_challenge"],["error_code","TimeOut"]])")},
        {"offer popup", [](auto& f) { f.LogExternalOfferPopupShown("zantu", "ev1"); }, {"external_offer_popup_shown"},
         json::parse(R"([["source","zantu"],["event_id","ev1"],["joueny_type","challenge"],["current_level","7"]])")},
        {"offer error", [](auto& f) { f.LogExternalOffersError("no_config"); }, {"external_offers_error"},
         json::parse(R"([["reason","no_config"]])")},
    });
}

// The text is chosen in steps. An event number of zero or less gives "inactive" whatever the
// stage. With a real event, stage 0 means no stage is being played, and the list of finished
// events decides between "completed" and "expired". Otherwise the text is event, stage and the
// number of levels won.
TEST_F(AnalyticsEventBuilderTest, AdventureProgressText) {
    // In the won list the count matters and not the contents: {4, 5, 6} ends in 3, and an empty
    // list ends in 0.
    struct Case {
        int event, stage;
        std::vector<int> won, finished;
        const char* text;
    } cases[] = {
        {0, 0, {}, {}, "inactive"},
        {-1, 2, {}, {}, "inactive"},
        {3, 0, {}, {1, 3}, "3-completed"},
        {3, 0, {}, {1, 2}, "3-expired"},
        {3, 2, {4, 5, 6}, {}, "3-2-3"},
        {3, 1, {}, {}, "3-1-0"},
    };
    auto& d = DataManager::Instance();
    // Each case writes all four stored values, so nothing is left over from the case before it or
    // from SetUp.
    for (const auto& c : cases) {
        d.SetAdventureEvent(c.event);
        d.SetAdventureStage(c.stage);
        d.SetAdventureLevelList(c.won);
        d.SetAdventureFinishedEventList(c.finished);
        EXPECT_EQ(FirebaseManager::GetAdventureLevelProgress(), c.text) << c.event << "/" << c.stage;
    }
}

// The time is sent as text, padded and rounded to two decimals, so 0 becomes "0.00". As a float
// 12.345 is stored slightly above that value, at about 12.3450003, which is why it rounds up to
// "12.35".
TEST_F(AnalyticsEventBuilderTest, FetchTimeHasTwoDecimals) {
    for (auto [seconds, text] : std::vector<std::pair<float, const char*>>{{1.234f, "1.23"}, {0.f, "0.00"}, {12.345f, "12.35"}}) {
        ClearEvents();
        Fb().LogExternalOffersFetchTime(seconds);
        EXPECT_EQ(Param(Events().at(0), "fetch_time_sec"), text) << seconds;
    }
}

// A reward line becomes a parameter only if its type is known and its first number is above zero.
// Of the five lines, coin (50) and skip ticket (1) pass. The mystery line is dropped for its type
// although it has 3, and hint (0) and undo (-1) are dropped although their last numbers are
// positive.
TEST_F(AnalyticsEventBuilderTest, GrantedRewardLinesWithAmountAndKnownType) {
    std::vector<ExternalOfferRewardGrantData> lines = {
        {ExternalOfferRewardType::Coin, "coin_amount", 50, 0, 50},
        {ExternalOfferRewardType::Unknown, "mystery", 3, 0, 3},
        {ExternalOfferRewardType::Hint, "hint_amount", 0, 2, 2},
        {ExternalOfferRewardType::Undo, "undo_amount", -1, 2, 1},
        {ExternalOfferRewardType::SkipTicket, "skip_ticket_amount", 1, 0, 1},
    };
    Fb().LogExternalOfferRewardGranted("zantu", "ev1", &lines);
    // A null list is allowed and gives the event with its source and event id alone.
    Fb().LogExternalOfferRewardGranted("zantu", "ev2", nullptr);
    auto e = Events();
    EXPECT_EQ(Params(e[0]), json::parse(R"([["source","zantu"],["event_id","ev1"],["coin_amount",50],["skip_ticket_amount",1]])"));
    EXPECT_EQ(Params(e[1]), json::parse(R"([["source","zantu"],["event_id","ev2"]])"));
}

// Ad events read the mode and level from the store like the others, with one exception: for the
// LevelTribleCoin placement the level sent is one lower than the stored one, so level 1 goes out
// as "0", while the Next placement sends "1".
TEST_F(AnalyticsEventBuilderTest, AdvertisementEvents) {
    // Replaces the level 12 from SetUp, so that the exception is tested at its lowest level, where
    // it reaches zero.
    DataManager::Instance().SetClassicLevel(1);
    Check({
        {"multiplier at level 1", [](auto& f) { f.LogRewardedAdShown("LevelTribleCoin"); }, {"rv_shown"},
         json::parse(R"([["rv_placement","LevelTribleCoin"],["joueny_type","classic"],["current_level","0"]])")},
        {"other placement", [](auto& f) { f.LogInsterstitialAdShown("Next"); }, {"int_shown"},
         json::parse(R"([["rv_placement","Next"],["joueny_type","classic"],["current_level","1"]])")},
        {"not shown", [](auto& f) { f.LogInterstitialAdNotShown("e1", "e2"); }, {"int_not_shown"},
         json::parse(R"([["err_msg_1","e1"],["err_msg_2","e2"],["joueny_type","classic"],["current_level","1"]])")},
        {"revenue",
         [](auto& f) { f.LogAdRevenue(Model_Ad::AdPlatform::MAX, Model_Ad::AdType::APP_OPEN, 0.0125, "USD", "AppLovin", "unit1", "HotBoot"); },
         {"ad_impression"},
         json::parse(R"([["ad_platform","max"],["ad_format","app_open"],["ad_unit_name","unit1"],["ad_source","AppLovin"],
                         ["ad_placement","HotBoot"],["value",0.0125],["currency","USD"]])")},
    });
}

// Fixes the full parameter list of a purchase. The price and the balances are sent as text, while
// day_x, is_ftd and discount_applied are numbers.
TEST_F(AnalyticsEventBuilderTest, SuccessfulPurchaseCarriesItsTwentyFiveParametersInOrder) {
    // No display name is passed, so product_name falls back to the product id. The iap_name comes
    // from the id with its discount ending disregarded, which gives "medium_coin_pack". The 40 and
    // the true become the percent and the "coupon" type.
    Fb().LogIAPSuccessful("coin_package_2_discount", "", 4.99, "USD", 40, true, {Source::Shop, std::nullopt, false});
    auto e = Events();
    // Events() does not count user properties: one event is expected here, although the log read
    // below also begins with the purchaser property.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(Params(e[0]), json::parse(R"([
        ["bundle_name","coin_package_2_discount"],["joueny_type","classic"],["current_level","12"],
        ["product_name","coin_package_2_discount"],["iap_name","medium_coin_pack"],["mode","classic"],["screen","home"],
        ["day_x",1],["is_ftd",1],["price","4.99"],["currency","USD"],["discount_applied",1],["discount_type","coupon"],
        ["discount_percent","40"],["is_discounted","true"],["source","shop"],["classic_level","12"],["challenge_level","7"],
        ["adventure_level","3-2-2"],["coins_balance","340"],["life_balance","4"],["tube_balance","1"],["undo_balance","3"],
        ["hint_balance","2"],["skip_tickets_balance","6"]])"));
    // The purchaser property went first, at once.
    const auto& lines = services::CloudBackend::LocalAnalyticsClient().Log().Lines();
    EXPECT_EQ(lines.front()["name"], "purchaser");
    EXPECT_EQ(lines.front()["value"], "1");

    ClearEvents();
    // The opposite case: a display name is given and there is no currency and no discount. The
    // fields are then filled with "none", "false" and 0 instead of being omitted, so the count
    // stays at 25. The whole price 10 is sent as "10", without decimals.
    Fb().LogIAPSuccessful("no_forced_ads", "Remove Ads", 10, "", 0, false, {Source::Shop, std::nullopt, false});
    auto p = Params(Events().at(0));
    EXPECT_EQ(p.size(), 25u);
    EXPECT_EQ(Param(Events()[0], "product_name"), "Remove Ads");
    EXPECT_EQ(Param(Events()[0], "price"), "10");
    EXPECT_EQ(Param(Events()[0], "currency"), "");
    EXPECT_EQ(Param(Events()[0], "discount_type"), "none");
    EXPECT_EQ(Param(Events()[0], "is_discounted"), "false");
    EXPECT_EQ(Param(Events()[0], "discount_applied"), 0);
}

// Prices go as plain decimal text, never in exponent form; the store's own decimal text wins.
TEST_F(AnalyticsEventBuilderTest, PurchasePriceIsPlainDecimalText) {
    // The store's text is used only if it is made of digits with at most one point between them;
    // otherwise the number is formatted. So "1,99 €", "1e+05", ".5" and "1.2.3" all give way to
    // the number, whereas "4.99" wins over 4.990000001. The very small and very large prices are
    // ones that default stream formatting would write with an exponent, and 1e21 is also too large
    // for a 64-bit integer.
    struct Case {
        double price;
        std::string storeText, sent;
    } cases[] = {
        {100000, "", "100000"},     {4.99, "", "4.99"},         {0.000001, "", "0.000001"},
        {1e21, "", "1000000000000000000000"},                    {0, "", "0"},
        {4.99, "4.99", "4.99"},     {4.990000001, "4.99", "4.99"}, {19.9, "1,99 €", "19.9"},
        {7, "1e+05", "7"},          {7, ".5", "7"},             {7, "1.2.3", "7"},
    };
    for (const Case& c : cases) {
        ClearEvents();
        Fb().LogIAPSuccessful("no_forced_ads", "Remove Ads", c.price, "USD", 0, false, {Source::Shop, std::nullopt, false}, c.storeText);
        ASSERT_EQ(Events().size(), 1u);
        EXPECT_EQ(Param(Events()[0], "price"), c.sent) << c.price << " / " << c.storeText;
    }
}

// The source passed in is only a starting point. A purchase popup given as the window decides both
// source and screen, and the holiday bundle counts as bought from its popup even when the shop is
// named. A coin pack without such a window keeps "shop", and its screen follows the window
// context. The restore popup is ignored, being no place to buy.
TEST_F(AnalyticsEventBuilderTest, PurchaseSourceAndScreen) {
    // The last three fields are the expected texts. An id that is not recognised is passed through
    // as its own iap_name, and recognised ids match in any letter case.
    struct Case {
        const char* what;
        const char* productId;
        Source source;
        std::optional<Window> window;
        // With the store open a coin pack's screen is "shop", without it "home"; fallbackShowing
        // turns the screen into "fallback_popup".
        bool storeOpen, fallbackShowing;
        const char* iapName;
        const char* source_;
        const char* screen;
    } cases[] = {
        {"no-ads choice", "no_forced_ads", Source::Shop, Window::NoAdsChoicePopup, true, false, "no_ads",
         "no_ads_choice_popup", "no_ads_choice_popup"},
        {"holiday bundle from the shop", "holiday_bundle", Source::Shop, std::nullopt, true, false, "holiday_bundle", "pop_up",
         "holiday_bundle_popup"},
        {"coin pack in the store", "coin_package_1", Source::Shop, std::nullopt, true, false, "small_coin_pack", "shop", "shop"},
        {"coin pack, no store", "coin_package_1", Source::Shop, std::nullopt, false, false, "small_coin_pack", "shop", "home"},
        {"coin pack from its popup", "coin_package_3", Source::Shop, Window::IAPConsumablePackagePopup, true, false,
         "big_coin_pack", "pop_up", "coin_pack_popup"},
        {"fallback popup", "rewind_bundle_1", Source::PopUp, std::nullopt, false, true, "undo_bundle", "pop_up", "fallback_popup"},
        {"unknown id", "mystery_pack", Source::PopUp, std::nullopt, false, false, "mystery_pack", "pop_up", "iap_popup"},
        {"discounted id, other case", "SKIPCARDS.BIGSKIPBUNDLE_DISCOUNT", Source::PopUp, std::nullopt, false, false,
         "big_skip_bundle", "pop_up", "skip_ticket_popup"},
        {"restore popup is not a purchase popup", "tube_bundle_1", Source::Shop, Window::IAPRestorePopup, false, false,
         "tube_bundle", "shop", "home"},
    };
    for (const auto& c : cases) {
        ClearEvents();
        // Reporting the home panel first gives every case the same starting context, on top of
        // which the store may be opened.
        FirebaseManager::ReportWindowOpen(Window::HomePanel);
        if (c.storeOpen) FirebaseManager::ReportWindowOpen(Window::IAPStorePanel);
        Fb().LogIAPClicked(c.productId, {c.source, c.window, c.fallbackShowing});
        // Only the last event is read, so anything the window reports may have sent does not
        // disturb the check.
        auto clicked = Events().back();
        EXPECT_EQ(clicked["name"], "IAP_clicked") << c.what;
        EXPECT_EQ(Param(clicked, "iap_name"), c.iapName) << c.what;
        EXPECT_EQ(Param(clicked, "source"), c.source_) << c.what;
        EXPECT_EQ(Param(clicked, "screen"), c.screen) << c.what;
        // A failed purchase must name the same source as the click did, but carries no screen and
        // keeps the product id exactly as given, upper case included.
        Fb().LogIAPFailed(c.productId, c.source, c.window);
        // The pairs are built with json::array because nlohmann::json turns a braced list of pairs
        // that start with text into an object, which would not equal the array that Params
        // returns.
        EXPECT_EQ(Params(Events().back()),
                  json::array({json::array({"bundle_name", c.productId}), json::array({"joueny_type", "classic"}),
                               json::array({"current_level", "12"}), json::array({"source", c.source_})}))
            << c.what;
        // Without this the next case would start with the store still open, and its screen could
        // come out as "shop" instead of "home".
        if (c.storeOpen) FirebaseManager::ReportWindowClose(Window::IAPStorePanel);
    }
}

// The screen of a shop tap is worked out from the placement, so "home_shop_button" gives "home",
// and an empty placement gives "unknown" for both. A redirect sends the balances instead of the
// screen and mode.
TEST_F(AnalyticsEventBuilderTest, ShopTapsAndRedirects) {
    Check({
        {"home button", [](auto& f) { f.LogShopButtonTap("home_shop_button"); }, {"shop_button_tap"},
         json::parse(R"([["classic_level","12"],["challenge_level","7"],["adventure_level","3-2-2"],["screen","home"],
                         ["mode","classic"],["day_x",1],["tap_placement","home_shop_button"]])")},
        {"empty placement", [](auto& f) { f.LogShopButtonTap(""); }, {"shop_button_tap"},
         json::parse(R"([["classic_level","12"],["challenge_level","7"],["adventure_level","3-2-2"],["screen","unknown"],
                         ["mode","classic"],["day_x",1],["tap_placement","unknown"]])")},
        {"redirect", [](auto& f) { f.LogShopRedirect("refill_life_popup"); }, {"shop_redirect"},
         json::parse(R"([["classic_level","12"],["challenge_level","7"],["adventure_level","3-2-2"],["coins_balance","340"],
                         ["life_balance","4"],["undo_balance","3"],["hint_balance","2"],["tube_balance","1"],
                         ["skip_tickets_balance","6"],["tap_placement","refill_life_popup"]])")},
        {"fallback purchase", [](auto& f) { f.LogFallbackPopupPurchaseSuccess("coin_package_1"); }, {"fallback_iap_purchased"},
         json::parse(R"([["source","fallback_popup"],["screen","fallback_popup"],["bundle_name","coin_package_1"],
                         ["joueny_type","classic"],["current_level","12"]])")},
        {"invalid receipt", [](auto& f) { f.LogIAPInvalidReceipt("coin_package_1"); }, {"IAP_invalid_receipt"},
         json::parse(R"([["bundle_name","coin_package_1"],["joueny_type","classic"],["current_level","12"]])")},
        {"holiday click", [](auto& f) { f.LogIAPHolidayBundleClick("World Cup", 2, "pop_up", "holiday_bundle"); },
         {"Holiday_IAP_Click"},
         json::parse(R"([["bundle_name","World Cup"],["clicks","2"],["source","pop_up"],["product_id","holiday_bundle"]])")},
    });
}

// An event about the holiday popup describes the place where the popup was opened, even if another
// window has opened since. That snapshot lasts until the popup is reported closed.
TEST_F(AnalyticsEventBuilderTest, WorldCupEventsDescribeTheHolidayPopup) {
    // The bundle_name of the World Cup events is read from this setting.
    DataManager::Instance().GameStartConfigs().IapHolidayBundleConfig.BundleTypeStr = "World Cup";
    // The order matters: the popup opens over the home panel and so remembers "home", and the
    // store opened after it makes "shop" the current context.
    FirebaseManager::ReportWindowOpen(Window::HomePanel);
    FirebaseManager::ReportWindowOpen(Window::IAPHolidayBundlePopup);
    FirebaseManager::ReportWindowOpen(Window::IAPStorePanel);  // the context moves on; the popup keeps its own
    ClearEvents();
    Fb().LogWorldCupOfferShow("auto_launch");
    Fb().LogWorldCupIapButtonTapped("auto_launch");
    auto e = Events();
    EXPECT_EQ(Params(e[0]), json::parse(R"([["bundle_name","World Cup"],["source","auto_launch"],["joueny_type","classic"],
        ["current_level","12"],["mode","home"],["screen","home"],["popup_type","iap"],["pop_up_name","world_cup_bundle"],
        ["pop_up_display_num",1]])"));
    EXPECT_EQ(Params(e[1]).back(), json::parse(R"(["pop_up_action","clicked"])"));
    // Param gives null for a parameter that is absent, so this states that the tap does not carry
    // the display count that the show event has.
    EXPECT_EQ(Param(e[1], "pop_up_display_num"), nullptr);
    // Closing the popup drops its snapshot. The store has not been closed, so the icon tap that
    // follows reports "shop".
    FirebaseManager::ReportWindowClose(Window::IAPHolidayBundlePopup);
    ClearEvents();
    Fb().LogWorldCupLobbyIconTap();
    EXPECT_EQ(Param(Events()[0], "source"), "lobby_icon");
    EXPECT_EQ(Param(Events()[0], "screen"), "shop");  // no snapshot now: the current context
}
