/*
 * Tests the analytics events sent when windows open, close or are used. Each test calls
 * FirebaseManager's static report functions and reads the recorded events back through the
 * AnalyticsTest fixture. Open panels form a stack that gives popup events their mode and screen,
 * while DataManager supplies the levels and balances. Opening a popup also takes a snapshot, which
 * its later interactions repeat until it is closed. Panels and popups stay open until a test
 * closes them, so the order of calls within a test decides what each event holds.
 */
#include "Scripts/WindowLogger.h"

#include <gtest/gtest.h>

#include "Scripts/DataManager.h"
#include "engine/Clock.h"
#include "support/AnalyticsFixture.h"

using json = nlohmann::json;
using Mode = MapManager::GameMode;
using Window = AppWindow::Name;
using Action = AppWindow::PopupAction;

namespace {
class WindowLoggerTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        // The clock is set by hand before the popup session starts, so time moves only when a test
        // advances it.
        engine::Clock::SetManual(engine::DateTime(2025, 6, 1, 12, 0, 0, 0, engine::DateTimeKind::Utc));
        DataManager::Instance().InitializeFirebasePopupSession();
        // Comes last, so that nothing recorded during the set-up enters the event counts or the
        // indexes the tests use.
        ClearEvents();
    }
    static void Open(Window w) { FirebaseManager::ReportWindowOpen(w); }
    static void Close(Window w) { FirebaseManager::ReportWindowClose(w); }
    // Mode and screen of the last event.
    static std::pair<std::string, std::string> LastContext() {
        // Needs at least one recorded event, since back() on an empty array is undefined. A call
        // that records nothing leaves the event before it as the last one, so a test must open a
        // popup before it reads the context of a panel change.
        auto e = Events().back();
        return {Param(e, "mode"), Param(e, "screen")};
    }
    using Ctx = std::pair<std::string, std::string>;
};
}  // namespace

// Panel changes send no event of their own, so each step changes the stack and then opens a popup
// to make the resulting context visible.
TEST_F(WindowLoggerTest, PanelStackGivesTheContextOfPopups) {
    Open(Window::SettingPopup);
    EXPECT_EQ(LastContext(), (Ctx{"unknown", "unknown"}));  // before any panel
    Open(Window::HomePanel);
    Open(Window::IAPStorePanel);
    Open(Window::IAPRestorePopup);
    EXPECT_EQ(LastContext(), (Ctx{"shop", "shop"}));
    // The stack goes from home, shop back to home, so the next popup reports home although the
    // shop was the last panel opened.
    Close(Window::IAPStorePanel);
    Open(Window::UserRatePopup);
    EXPECT_EQ(LastContext(), (Ctx{"home", "home"}));
    Close(Window::HomePanel);  // the last panel: its context stays
    Open(Window::NetworkErrorPopup);
    EXPECT_EQ(LastContext(), (Ctx{"home", "home"}));
    // Reopening a panel moves it to the top, with one record.
    Open(Window::HomePanel);
    Open(Window::DailyTaskPanel);
    // Home is already held below the daily task panel. The stack home, daily_task becomes
    // daily_task, home and not home, daily_task, home, so the close that follows leaves daily_task
    // on top.
    Open(Window::HomePanel);
    Close(Window::HomePanel);
    Open(Window::SettingPopup);
    EXPECT_EQ(LastContext(), (Ctx{"daily_task", "daily_task"}));
    // Panels are never logged as popups; the purchase result panel is.
    EXPECT_EQ(EventNames().size(), 5u);  // the five popup displays only
    // Three deep: closing the top panel gives the one under it, not the bottom one.
    Open(Window::IAPStorePanel);
    Open(Window::ThemePanel);
    // The stack was daily_task, shop, theme. Removing the top must bring back shop; a logger that
    // fell back to the first panel would report daily_task here.
    Close(Window::ThemePanel);
    Open(Window::SettingPopup);
    EXPECT_EQ(LastContext(), (Ctx{"shop", "shop"}));
    // The home panel reopened above was held once: closing the rest leaves the last panel's context.
    Close(Window::IAPStorePanel);
    // The stack is now empty and daily_task was the last panel closed, so its context stays. Had
    // home been held twice, one record would still be there and the popup would report home.
    Close(Window::DailyTaskPanel);
    Open(Window::NetworkErrorPopup);
    EXPECT_EQ(LastContext(), (Ctx{"daily_task", "daily_task"}));
}

TEST_F(WindowLoggerTest, PlayPanelTakesTheModeWhenItOpens) {
    DataManager::Instance().GameMode = Mode::CHALLENGE;
    Open(Window::PlayPanel);
    // The mode changes while the play panel is open. The popup must still report challenge,
    // because the context was fixed when the panel opened and is not read again from DataManager.
    DataManager::Instance().GameMode = Mode::CLASSIC;
    Open(Window::LifeSystemNoMovesPopup);
    EXPECT_EQ(LastContext(), (Ctx{"challenge", "gameplay"}));
}

TEST_F(WindowLoggerTest, DisplayedEventHasFifteenParametersAndCountsPerSession) {
    auto& d = DataManager::Instance();
    d.SetClassicLevel(5);
    d.SetDiamond(120);
    d.SetLiveHeartNum(3);
    Open(Window::HomePanel);
    Open(Window::SettingPopup);
    Close(Window::SettingPopup);
    Open(Window::SettingPopup);
    auto e = Events();
    // The three events are the first display, the "closed" interaction sent by Close, and the
    // second display. That is why the second display is read at index 2 below.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]["name"], "popup_displayed");
    // Both sides are JSON arrays, so the order of the parameters is checked as well as their
    // values. Types count too: levels and balances are sent as text, such as "5" and "120", while
    // the display number and day_x are numbers.
    EXPECT_EQ(Params(e[0]), json::parse(R"([["pop_up_name","setting"],["popup_type","settings"],["mode","home"],
        ["screen","home"],["pop_up_display_num",1],["day_x",1],["classic_level","5"],["challenge_level","1"],
        ["adventure_level","inactive"],["coins_balance","120"],["life_balance","3"],["undo_balance","0"],
        ["hint_balance","0"],["tube_balance","0"],["skip_tickets_balance","0"]])"));
    EXPECT_EQ(Param(e[2], "pop_up_display_num"), 2);
    // A new popup session starts the count again.
    engine::Clock::Advance(engine::TimeSpan::FromMinutes(31));
    d.InitializeFirebasePopupSession();
    Open(Window::SettingPopup);
    // Within the old session this would be the third display and count 3.
    EXPECT_EQ(Param(Events().back(), "pop_up_display_num"), 1);
}

// When this popup opens, the counter of the mode played already stands at the next level, so the
// event reports one less. Classic 5 gives "4" and challenge 3 gives "2", while the other mode's
// counter is left alone. A counter of 1 stays "1", and a challenge counter is not lowered once all
// challenge levels are cleared, so 3 stays "3".
TEST_F(WindowLoggerTest, LevelWinPopupReportsTheLevelJustWon) {
    struct Case {
        Mode mode;
        int classic, challenge;
        bool allClear;
        const char* classicText;
        const char* challengeText;
    } cases[] = {
        {Mode::CLASSIC, 5, 3, false, "4", "3"},
        {Mode::CLASSIC, 1, 3, false, "1", "3"},
        {Mode::CHALLENGE, 5, 3, false, "5", "2"},
        {Mode::CHALLENGE, 5, 3, true, "5", "3"},
        {Mode::CHALLENGE, 5, 1, false, "5", "1"},
    };
    auto& d = DataManager::Instance();
    for (const auto& c : cases) {
        // Every value the event depends on is set in each round, so no case inherits from the one
        // before. The popups are not closed between rounds, so opening one again must read the new
        // values.
        d.GameMode = c.mode;
        d.SetClassicLevel(c.classic);
        d.SetChallengeLevel(c.challenge);
        d.SetIsChallengeLevelAllClear(c.allClear);
        Open(Window::LevelWinPopup);
        EXPECT_EQ(Param(Events().back(), "classic_level"), c.classicText);
        EXPECT_EQ(Param(Events().back(), "challenge_level"), c.challengeText);
        Open(Window::SettingPopup);  // other popups report the counters as they are
        EXPECT_EQ(Param(Events().back(), "classic_level"), std::to_string(c.classic));
    }
}

TEST_F(WindowLoggerTest, InteractionsReportTheSnapshotUntilClosed) {
    auto& d = DataManager::Instance();
    Open(Window::HomePanel);
    d.SetClassicLevel(8);
    // The snapshot is taken here, with home as the context and 8 as the classic level. The store
    // panel and level 9 that follow must not show in this popup's interactions.
    Open(Window::LifeSystemRefillPopup);
    Open(Window::IAPStorePanel);
    d.SetClassicLevel(9);
    FirebaseManager::ReportPopupInteraction(Window::LifeSystemRefillPopup, Action::RefillAll);
    auto e = Events().back();
    EXPECT_EQ(e["name"], "popup_interaction");
    // An interaction has eight parameters: it leaves out the display number, the day and the
    // balances, and ends with the action.
    EXPECT_EQ(Params(e), json::parse(R"([["pop_up_name","life_system_refill"],["popup_type","reminder"],["mode","home"],
        ["screen","home"],["classic_level","8"],["challenge_level","1"],["adventure_level","inactive"],
        ["pop_up_action","refill_all"]])"));
    // Closing a popup sends an interaction by itself. It still uses the snapshot, hence level 8,
    // and only then is the snapshot dropped.
    Close(Window::LifeSystemRefillPopup);
    EXPECT_EQ(Param(Events().back(), "pop_up_action"), "closed");
    EXPECT_EQ(Param(Events().back(), "classic_level"), "8");
    // After "closed" the snapshot is gone: the moment's own context and progress.
    FirebaseManager::ReportPopupInteraction(Window::LifeSystemRefillPopup, Action::Clicked);
    // The store panel is on top of the stack by now, so the context is shop and no longer the home
    // of the snapshot.
    EXPECT_EQ(LastContext(), (Ctx{"shop", "shop"}));
    EXPECT_EQ(Param(Events().back(), "classic_level"), "9");
    // Panels and unknown windows report nothing.
    ClearEvents();
    FirebaseManager::ReportPopupInteraction(Window::HomePanel, Action::Clicked);
    Close(Window::IAPStorePanel);
    EXPECT_TRUE(Events().empty());
}

// Displays are counted by popup name, and each state has its own name. Pending and success
// therefore both count 1; a count shared by the panel would give 2 for the second.
TEST_F(WindowLoggerTest, PurchaseResultPanelIsOneDisplayPerState) {
    FirebaseManager::ReportIapPurchasePanelOpen(FirebaseManager::ResultPopupState::Pending);
    FirebaseManager::ReportIapPurchasePanelOpen(FirebaseManager::ResultPopupState::Success);
    auto e = Events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(Param(e[0], "pop_up_name"), "iap_purchase_pending");
    EXPECT_EQ(Param(e[1], "pop_up_name"), "iap_purchase_success");
    EXPECT_EQ(Param(e[0], "popup_type"), "iap");
    EXPECT_EQ(Param(e[0], "pop_up_display_num"), 1);
    EXPECT_EQ(Param(e[1], "pop_up_display_num"), 1);
}

TEST_F(WindowLoggerTest, HolidayBundlePopupNamedAfterTheActiveBundle) {
    struct Case {
        const char* type;
        const char* name;
    } cases[] = {
        {"World Cup", "world_cup_bundle"},   {"Black Friday", "black_friday_bundle"}, {"Christmas", "christmas_bundle"},
        {"Weekend Pack", "weekend_pack_bundle"}, {"Sort Bowl", "sort_bowl_bundle"},   {"Summer Bundle", "summer_bundle"},
        {"", "holiday_bundle"},
    };
    for (const auto& c : cases) {
        DataManager::Instance().GameStartConfigs().IapHolidayBundleConfig.BundleTypeStr = c.type;
        // The name is worked out again at each opening, so a changed bundle type takes effect at
        // once. "World Cup" becomes world_cup_bundle, while "Summer Bundle" already ends in the
        // word and does not get it twice.
        Open(Window::IAPHolidayBundlePopup);
        EXPECT_EQ(Param(Events().back(), "pop_up_name"), c.name) << c.type;
    }
}

// The table maps each popup's enum number to its expected name and type. The usual popup ending is
// dropped from the names, but row 408 keeps it, so the names can't all be derived by one rule.
TEST_F(WindowLoggerTest, EveryPopupsNameAndType) {
    const std::map<int, std::pair<const char*, const char*>> expected = {
        {100, {"setting", "settings"}}, {101, {"level_win", "reward"}}, {102, {"user_rate", "rate_us"}},
        {103, {"user_rate_finish", "rate_us"}}, {200, {"adventure_start", "event"}}, {201, {"adventure_theme_try", "event"}},
        {202, {"adventure_expire", "event"}}, {203, {"adventure_ticket_claim", "event"}}, {204, {"adventure_win", "event"}},
        {205, {"adventure_reward", "event"}}, {400, {"iap_consumable_package", "iap"}}, {401, {"iap_consumable_booster", "iap"}},
        {402, {"iap_consumable_skip_ticket", "iap"}}, {403, {"iap_consumable24h_no_ads", "iap"}},
        {404, {"iap_non_consumable_no_ads", "iap"}}, {405, {"holiday_bundle", "iap"}}, {406, {"iap_restore", "iap"}},
        {407, {"iap_coupon_claim", "iap"}}, {408, {"no_ads_choice_popup", "iap"}}, {500, {"skip_ticket_tutorial", "tutorial"}},
        {501, {"skip_ticket_use", "reminder"}}, {502, {"skip_ticket_purchase_remind", "reminder"}},
        {510, {"life_system_no_moves", "reminder"}}, {511, {"life_system_level_lose", "reminder"}},
        {512, {"life_system_restart_confirm", "reminder"}}, {513, {"life_system_back_home_confirm", "reminder"}},
        {514, {"life_system_quit_adventure_confirm", "reminder"}}, {515, {"life_system_refill", "reminder"}},
        {600, {"almedia", "offerwall"}}, {601, {"almedia_result", "offerwall"}}, {602, {"vybs", "offerwall"}},
        {603, {"vybs_result", "offerwall"}}, {604, {"almedia_check_fail", "offerwall"}}, {605, {"vybs_check_fail", "offerwall"}},
        {606, {"mega_rewards_gift", "offerwall"}}, {607, {"mega_rewards", "offerwall"}}, {608, {"mistplay_locked", "offerwall"}},
        {609, {"mistplay_unlocked", "offerwall"}}, {610, {"mistplay_result_loading", "offerwall"}},
        {611, {"mistplay_result_failed", "offerwall"}}, {612, {"mistplay_result_reward", "offerwall"}},
        {613, {"mistplay_manual_milestone", "offerwall"}}, {614, {"mistplay_sdk_milestone", "offerwall"}},
        {615, {"external_offer", "offerwall"}}, {616, {"external_offer_reward", "offerwall"}}, {700, {"rainbow_fest", "event"}},
        {701, {"rainbow_fest_info", "event"}}, {900, {"network_error", "reminder"}}, {901, {"in_app_update", "reminder"}},
    };
    size_t popups = 0;
    for (Window w : AppWindow::AllNames()) {
        // Panels send no display event, so after opening one the checks would read the event of an
        // earlier popup.
        if (!AppWindow::IsPopup(w)) continue;
        ++popups;
        auto it = expected.find(static_cast<int>(w));
        // This must be an ASSERT, because the iterator is dereferenced below. It also makes a new
        // popup fail here until it gets a row in the table.
        ASSERT_NE(it, expected.end()) << static_cast<int>(w);
        Open(w);
        EXPECT_EQ(Param(Events().back(), "pop_up_name"), it->second.first) << it->first;
        EXPECT_EQ(Param(Events().back(), "popup_type"), it->second.second) << it->first;
    }
    // Catches the opposite case: a row whose popup no longer exists would otherwise go unnoticed.
    EXPECT_EQ(popups, expected.size());
}

// A run of capitals stays one word up to the capital that starts the next, so IAPConsumable gives
// iap_consumable. Digits do not start a word, as consumable24h shows. Spaces and dashes collapse
// into one underscore and vanish at both ends.
TEST(WindowLoggerNamesTest, SnakeCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"IAPConsumablePackagePopup", "iap_consumable_package_popup"},
        {"RateUs", "rate_us"},
        {"OpenGdpr", "open_gdpr"},
        {"IAPConsumable24hNoAdsPopup", "iap_consumable24h_no_ads_popup"},
        {"Black Friday", "black_friday"},
        {"  Weekend -- Pack  ", "weekend_pack"},
        {"ABC", "abc"},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(WindowLogger::ToSnakeCase(in), out) << in;
    EXPECT_EQ(WindowLogger::RemovePopupSuffix("network_error_popup"), "network_error");
    // The bare word has no underscore before it, so it is kept whole instead of becoming an empty
    // name.
    EXPECT_EQ(WindowLogger::RemovePopupSuffix("popup"), "popup");
}

TEST_F(WindowLoggerTest, ReportsNeverCreateTheBackend) {
    engine::Runtime::ResetForTests();
    // The premise of the test: if an instance were still alive here, the check at the end would
    // say nothing about the reports.
    ASSERT_FALSE(FirebaseManager::isInstanceAlive());
    FirebaseManager::ReportWindowOpen(Window::SettingPopup);
    FirebaseManager::ReportPopupInteraction(Window::SettingPopup, Action::Clicked);
    FirebaseManager::ReportWindowClose(Window::SettingPopup);
    FirebaseManager::ReportIapPurchasePanelOpen(FirebaseManager::ResultPopupState::Failed);
    EXPECT_FALSE(FirebaseManager::isInstanceAlive());
    EXPECT_TRUE(Events().empty());
}
