/*
 * Checks attribution from launch to the single tracked event. AdjustManager waits until the other
 * services are ready, asks for the ids, and then marks FirebaseManager as synced, which releases
 * the events held until then. The remaining tests cover level, coin, purchase and ad tracking, the
 * token tables behind them, and the start and hiding of the social service. The local services
 * script the answers and record what they receive, while time moves only through Step and
 * Runtime::Advance.
 */
#include <gtest/gtest.h>

#include <set>

#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/AdjustCtrl/AdjustCtrl.h"
#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/AdjustCtrl/AdjustTokens.h"
#include "Scripts/DataManager.h"
#include "Scripts/FacebookManager.h"
#include "Scripts/GameAnalyticsManager.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "services/Attribution.h"
#include "services/SecondAnalytics.h"
#include "services/SocialService.h"
#include "support/AnalyticsFixture.h"

using services::AttributionService;
using services::LocalAttribution;

namespace {

// The helpers read the logs of the local services. Launch lets every service start by itself,
// whereas OthersReady puts everything but attribution into the ready state, so that a test can
// watch attribution alone.
class AttributionTest : public SavedDataTest {
protected:
    static LocalAttribution& Attribution() { return AttributionService::Local(); }
    static std::vector<std::string> Tracked() { return Attribution().TrackedTokens(); }
    static std::string Token(const std::string& name) { return AdjustTokens::Token(name); }
    static const std::vector<nlohmann::json>& Sent() { return services::CloudBackend::LocalAnalyticsClient().Log().Lines(); }
    // The launch's long-lived services, as the first scene creates them.
    static void Launch() {
        FirebaseManager::Instance();
        GameAnalyticsManager::Instance();
        AdjustManager::Instance();
    }
    // A backend that is up and a second analytics service started, without the attribution sync.
    static void OthersReady() {
        auto& fb = FirebaseManager::Instance();
        // The manager is switched off so that it does not go through its own start, and the flag
        // is then set by hand.
        fb.SetEnabled(false);
        fb.SetIsInitialized(true);
        GameAnalyticsManager::Instance();
        Step(1);
    }
    static std::string UserProperty(const std::string& name) {
        for (const auto& l : Sent())
            if (l.value("kind", "") == "user_property" && l.value("name", "") == name) return l.value("value", "");
        // A marker instead of an empty text, so that a property never sent can be told from one
        // sent empty.
        return "<unset>";
    }
};

}  // namespace

// The order matters to whoever reads the events: the user properties and user_adid go ahead of the
// held events, so these are already tied to an attributed user.
TEST_F(AttributionTest, LaunchSendsUserPropertiesThenUserAdidThenTheHeldEventsInOrder) {
    Launch();
    FirebaseManager::Instance().LogEvent({"held_1", {}});
    FirebaseManager::Instance().LogEvent({"held_2", {}});
    Step(40);
    ASSERT_TRUE(FirebaseManager::Instance().IsSyncWithAdjust());
    FirebaseManager::Instance().LogEvent({"later", {}});

    std::vector<std::string> order;
    for (const auto& l : Sent()) order.push_back(l.value("kind", "") + ":" + l.value("name", ""));
    // A missing entry gives the size of the list, beyond every real position. A user property that
    // was never sent therefore fails the comparison with user_adid, and two missing held events
    // fail the check that they are neighbours.
    auto pos = [&](const std::string& s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
    for (const char* p : {"adjust_id", "UA_network", "UA_campaign", "advertising_id", "FID"})
        EXPECT_LT(pos(std::string("user_property:") + p), pos("event:user_adid")) << p;
    EXPECT_LT(pos("event:user_adid"), pos("event:held_1"));
    EXPECT_EQ(pos("event:held_1") + 1, pos("event:held_2"));
    EXPECT_EQ(order.back(), "event:later");

    auto adid = std::find_if(Sent().begin(), Sent().end(), [](const auto& l) { return l.value("name", "") == "user_adid"; });
    std::vector<std::string> names;
    for (const auto& p : (*adid)["params"]) names.push_back(p["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"UA_network", "UA_campaign", "adjust_id", "custom_firebase_id", "FID"}));
    EXPECT_EQ((*adid)["params"][3]["string"], AdjustCtrl::AdvertisingId());  // the advertising id, not the FID
    EXPECT_EQ((*adid)["params"][4]["string"], AdjustCtrl::FirebaseInstanceId());
    EXPECT_EQ(AdjustCtrl::AttributionCampaign(), "unknown");  // the stand-in's organic install has none

    // The second analytics service gets the same event with the same number of fields, as the last
    // thing sent to it.
    const auto& sent = services::SecondAnalyticsService::Local().Log().Lines().back();
    EXPECT_EQ(sent["name"], "user_adid");
    EXPECT_EQ(sent["fields"].size(), 5u);
    EXPECT_EQ(sent["merge"], false);
    EXPECT_EQ(Attribution().StartCount(), 1);
    EXPECT_EQ(Attribution().config().environment, "production");
}

// An answer that is empty or has failed still ends the wait, as opposed to no answer at all, which
// the next test covers. A missing attribution and one with an empty network both become "unknown".
TEST_F(AttributionTest, EmptyOrFailedAnswersCountAsAnswered) {
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* adid;
        const char* network;
        const char* fid;  // nullptr: the stand-in's own id
    } cases[] = {
        {"empty attribution id", [] { Attribution().answers().adid = std::string(); }, "", "Organic", nullptr},
        {"no attribution at all", [] { Attribution().answers().attribution = std::optional<services::AttributionInfo>(); },
         "local-adid-0001", "unknown", nullptr},
        {"empty network", [] { Attribution().answers().attribution = std::optional<services::AttributionInfo>({"", ""}); },
         "local-adid-0001", "unknown", nullptr},
        {"installation id fails",
         [] { services::CloudBackend::LocalInstallations().ScriptNext({services::LocalBackendInstallations::Outcome::Fail, 1}); },
         "local-adid-0001", "Organic", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new start, since the managers would otherwise keep the ids and the
        // sync flag of the case before. The script runs after the reset, which would undo it, and
        // before AdjustManager exists, which asks for the answers.
        engine::Runtime::ResetForTests();
        c.script();
        OthersReady();
        AdjustManager::Instance();
        Step(30);
        EXPECT_TRUE(FirebaseManager::Instance().IsSyncWithAdjust());
        EXPECT_EQ(AdjustCtrl::AdjustId(), c.adid);
        EXPECT_EQ(AdjustCtrl::AttributionNetwork(), c.network);
        // Only the failing case expects a fixed id. There the id is empty and the FID property is
        // not sent at all; in the others it is enough that some id arrived.
        if (c.fid) {
            EXPECT_EQ(AdjustCtrl::FirebaseInstanceId(), c.fid);
            EXPECT_EQ(UserProperty("FID"), "<unset>");
        } else {
            EXPECT_FALSE(AdjustCtrl::FirebaseInstanceId().empty());
        }
    }
}

// Here the advertising id gives no answer at all. The two checks stand on either side of the
// limit: still waiting after 28 s, and done after 31 s with that id left empty and the missing one
// named in the log.
TEST_F(AttributionTest, AnIdThatNeverComesStopsWaitingAfterThirtySecondsOfUnscaledTime) {
    Attribution().answers().advertisingId.reset();
    OthersReady();
    AdjustManager::Instance();
    // Has to come before the time scale drops to 0: the poll for ready services runs on scaled
    // time and would stop, so the ids would not be asked for.
    Step(40);  // every service ready, the ids asked for
    engine::Time::SetTimeScale(0);  // the wait counts real time: a hidden game still gets there
    engine::Runtime::Advance(28.0, 0.5);
    EXPECT_FALSE(FirebaseManager::Instance().IsSyncWithAdjust());
    engine::Runtime::Advance(3.0, 0.5);
    EXPECT_TRUE(FirebaseManager::Instance().IsSyncWithAdjust());
    EXPECT_EQ(AdjustCtrl::AdvertisingId(), "");
    EXPECT_TRUE(engine::Debug::CapturedContains("Attribution ids still missing after 30 s, going on without: advertising id"));
}

// Covers the phase before the ids are asked for. Unlike the wait for the ids, this poll follows
// the time scale, so it pauses with the game and goes on when time does.
TEST_F(AttributionTest, PollsEveryHalfSecondOfScaledTimeUntilEveryServiceIsReady) {
    Attribution().answers().enabledAfterQueries = 3;
    auto& fb = FirebaseManager::Instance();
    fb.SetEnabled(false);  // the backend is not up yet
    GameAnalyticsManager::Instance();
    AdjustManager::Instance();
    // Five seconds leave room for about ten polls, which is more than the three queries set above,
    // so that the backend is what still holds things up.
    engine::Runtime::Advance(5.0, 0.1);
    EXPECT_FALSE(fb.IsSyncWithAdjust());
    EXPECT_FALSE(AdjustCtrl::AdjustId().size());  // nothing asked before all are ready
    engine::Time::SetTimeScale(0);
    fb.SetIsInitialized(true);
    engine::Runtime::Advance(5.0, 0.1);
    EXPECT_FALSE(fb.IsSyncWithAdjust());  // the 0.5 s poll stands still
    engine::Time::SetTimeScale(1);
    // One second is enough for two polls, and the answers must have arrived by then.
    engine::Runtime::Advance(1.0, 0.1);
    EXPECT_TRUE(fb.IsSyncWithAdjust());
}

// Each classic win sends the win token, but a level milestone is sent only the first time it is
// reached. Wins in challenge mode track nothing.
TEST_F(AttributionTest, ClassicLevelMilestonesOnlyOnTheFirstWin) {
    OthersReady();
    auto& adjust = AdjustManager::Instance();
    auto& data = DataManager::Instance();
    data.GameMode = MapManager::GameMode::CLASSIC;
    data.SetClassicLevel(5);
    adjust.LogLevelWinEvent();
    EXPECT_EQ(Tracked(), (std::vector<std::string>{Token("classic_level_win"), Token("classic_level_max:5")}));
    EXPECT_EQ(Attribution().Tracked()[0].partnerParameters,
              (std::vector<std::pair<std::string, std::string>>{{"level_id", "5"}}));
    adjust.LogLevelWinEvent();
    EXPECT_EQ(Tracked().size(), 3u);
    EXPECT_EQ(Tracked().back(), Token("classic_level_win"));
    data.GameMode = MapManager::GameMode::CHALLENGE;
    adjust.LogLevelWinEvent();
    EXPECT_EQ(Tracked().size(), 3u);
    // A jump over several keys sends each, once.
    data.GameMode = MapManager::GameMode::CLASSIC;
    // Going from 5 to 130 passes the keys 10 to 100 in steps of five and then 125, so one win
    // sends 21 tokens: its own and 20 milestones, lowest first.
    data.SetClassicLevel(130);
    adjust.LogLevelWinEvent();
    std::vector<std::string> expected{Token("classic_level_win")};
    for (int k = 10; k <= 100; k += 5) expected.push_back(Token("classic_level_max:" + std::to_string(k)));
    expected.push_back(Token("classic_level_max:125"));
    auto tracked = Tracked();
    // The first three tokens belong to the wins checked above and are skipped.
    EXPECT_EQ(std::vector<std::string>(tracked.begin() + 3, tracked.end()), expected);
}

// Milestones go by the highest balance reached so far and not by the current one.
TEST_F(AttributionTest, CoinMilestonesSentOnceEach) {
    OthersReady();
    AdjustManager::Instance();
    auto& data = DataManager::Instance();
    data.SetDiamond(40);
    EXPECT_TRUE(Tracked().empty());
    // Coming from 40, this passes 50, the ten hundreds up to 1000, and 2000, which makes twelve
    // tokens from a single change.
    data.SetDiamond(2500);  // the rise reaches attribution through the store
    std::vector<std::string> expected{Token("coins_max:50")};
    for (int k = 100; k <= 1000; k += 100) expected.push_back(Token("coins_max:" + std::to_string(k)));
    expected.push_back(Token("coins_max:2000"));
    EXPECT_EQ(Tracked(), expected);
    data.SetDiamond(100);
    // A rise from 100 to 2400 passes many keys again, but 2500 was reached before, so nothing is
    // sent.
    data.SetDiamond(2400);
    EXPECT_EQ(Tracked().size(), expected.size());  // below the old best: none
    // Stops just short of two keys that are one coin apart. The tokens of this jump are not
    // compared; counting them lets the next two steps each show exactly one more.
    data.SetDiamond(59998);
    size_t before = Tracked().size();
    data.SetDiamond(59999);
    ASSERT_EQ(Tracked().size(), before + 1);
    EXPECT_EQ(Tracked().back(), Token("coins_max:59999"));
    data.SetDiamond(60000);
    ASSERT_EQ(Tracked().size(), before + 2);
    EXPECT_EQ(Tracked().back(), Token("coins_max:60000"));
}

// A key equal to the value is counted, so 49 gives 0 and 50, the lowest coin key, gives 1. A value
// above all keys gives the size of the table, 67. The sizes are fixed so that a lost or added
// entry shows.
TEST_F(AttributionTest, IndexOfDictCountsKeysNotAboveTheValue) {
    const auto& coins = AdjustManager::MaxCoinCollectTokenDict();
    EXPECT_EQ(coins.size(), 67u);
    EXPECT_EQ(AdjustManager::MaxClassicLevelTokenDict().size(), 56u);
    EXPECT_EQ(AdjustManager::AdventureEventFinishedTokenDict().size(), 30u);
    EXPECT_EQ(AdjustManager::IAPSpecificTokenDict().size(), 23u);
    EXPECT_EQ(AdjustManager::GetIndexOfDict(coins, 0), 0);
    EXPECT_EQ(AdjustManager::GetIndexOfDict(coins, 49), 0);
    EXPECT_EQ(AdjustManager::GetIndexOfDict(coins, 50), 1);
    EXPECT_EQ(AdjustManager::GetIndexOfDict(coins, 2000000), 67);
}

// A purchase sends a general token, a first-purchase token while the user is not yet marked as a
// buyer, and then one token for the bundle or the product.
TEST_F(AttributionTest, PurchaseTracking) {
    OthersReady();
    auto& adjust = AdjustManager::Instance();
    adjust.LogIAPPurchaseEvent(1.99, "USD", "coin_package_1", "tx-1", "secret-receipt", "");
    EXPECT_EQ(Tracked(), (std::vector<std::string>{Token("iap_general"), Token("iap_first"), Token("iap:coin_package_1")}));
    EXPECT_EQ(Attribution().Tracked()[0].purchaseToken, "secret-receipt");
    EXPECT_TRUE(Attribution().Tracked()[0].partnerParameters.empty());
    // The result of the verification arrives some frames after the call, so it can only be looked
    // for after stepping.
    Step(2);
    EXPECT_TRUE(engine::Debug::CapturedContains("Verification status: verified"));
    EXPECT_TRUE(engine::Debug::CapturedContains("Code: 200"));

    // With the user marked as a buyer, iap_first must be absent from both purchases below.
    DataManager::Instance().SetIsUserPurchased(true);
    // Clears the recorded events, so that index 0 and the full list refer to the next purchase
    // alone.
    Attribution().Reset();
    // The bundle name finds its token in any letter case, while the partner parameter keeps the
    // text as it was passed.
    adjust.LogIAPPurchaseEvent(9.99, "USD", "holiday_bundle", "tx-2", "r2", "world cup");
    EXPECT_EQ(Tracked(), (std::vector<std::string>{Token("iap_general"), Token("bundle:World Cup")}));
    EXPECT_EQ(Attribution().Tracked()[0].partnerParameters,
              (std::vector<std::pair<std::string, std::string>>{{"bundle_name", "world cup"}}));
    Attribution().Reset();
    // The permanent bundle is tracked by its product id, even though a bundle name is passed with
    // it.
    adjust.LogIAPPurchaseEvent(9.99, "USD", "holiday_bundle_permanent", "tx-3", "r3", "Christmas");
    EXPECT_EQ(Tracked(), (std::vector<std::string>{Token("iap_general"), Token("iap:holiday_bundle_permanent")}));
    // Nothing secret reached the engine log.
    for (const auto& line : engine::Debug::Captured()) {
        EXPECT_EQ(line.message.find("secret-receipt"), std::string::npos);
        for (const auto& t : AdjustTokens::AllTokens()) EXPECT_EQ(line.message.find(t), std::string::npos) << line.message;
        EXPECT_EQ(line.message.find(AdjustTokens::AppToken()), std::string::npos);
    }
}

// Each platform gives its own source text, and all three calls must be recorded. Of the adventure
// events, 30 is the last one with a token, so finishing event 31 tracks nothing, and neither does
// the Vybs reward.
TEST_F(AttributionTest, AdRevenueSourcesAndAdventureTokens) {
    OthersReady();
    auto& adjust = AdjustManager::Instance();
    adjust.LogAdRevenue(Model_Ad::AdPlatform::MAX, Model_Ad::AdType::BANNER, 0.01, "USD", "net", "u", "p");
    adjust.LogAdRevenue(Model_Ad::AdPlatform::ADMOB, Model_Ad::AdType::BANNER, 0.01, "USD", "net", "u", "p");
    adjust.LogAdRevenue(Model_Ad::AdPlatform::ODEEO, Model_Ad::AdType::BANNER, 0.01, "USD", "net", "u", "p");
    ASSERT_EQ(Attribution().AdRevenues().size(), 3u);
    EXPECT_EQ(Attribution().AdRevenues()[0].source, "applovin_max_sdk");
    EXPECT_EQ(Attribution().AdRevenues()[1].source, "admob_sdk");
    EXPECT_EQ(Attribution().AdRevenues()[2].source, "");
    auto& data = DataManager::Instance();
    data.SetAdventureEvent(30);
    adjust.LogAdventureFinishedEvent();
    data.SetAdventureEvent(31);
    adjust.LogAdventureFinishedEvent();
    adjust.LogVybsRewardClaimedEvent();
    adjust.LogAlmediaRewardClaimedEvent();
    EXPECT_EQ(Tracked(), (std::vector<std::string>{Token("adventure_finished:30"), Token("almedia_reward_claimed")}));
}

// The tokens tell events apart, so two equal ones would merge two events into one count. The set
// drops duplicates, which makes its size the test for that.
TEST_F(AttributionTest, TokensAreSixLowerCaseLettersOrDigitsAndDistinct) {
    auto tokens = AdjustTokens::AllTokens();
    std::set<std::string> distinct(tokens.begin(), tokens.end());
    EXPECT_EQ(distinct.size(), tokens.size());
    for (const auto& t : tokens) {
        EXPECT_EQ(t.size(), 6u) << t;
        EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](char c) { return std::islower(c) || std::isdigit(c); })) << t;
    }
    EXPECT_EQ(AdjustCtrl::AppToken(), "qb7rkm2hx9ta");
    // Every token the manager uses comes from the table.
    for (const auto& [k, t] : AdjustManager::MaxCoinCollectTokenDict()) EXPECT_TRUE(distinct.count(t)) << k;
    for (const auto& [k, t] : AdjustManager::IAPSpecificTokenDict()) EXPECT_TRUE(distinct.count(t)) << k;
    EXPECT_TRUE(AdjustManager::VybsRewardClaimed().empty());
}

// The social service only queues its hide and show notices, and the time scale changes when the
// main thread next runs. That is why a Step stands between each notice and its effect.
TEST_F(AttributionTest, SocialServiceHidingTheGameStopsScaledTime) {
    auto& social = services::SocialService::Local();
    FacebookManager::Instance();
    Step(2);
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(social.Activations(), 1);
    social.HideGame();
    EXPECT_EQ(engine::Time::timeScale(), 1.f) << "handed to the main thread's queue first";
    Step();
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    social.ShowGame();
    Step();
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    // A second start in the run only reports activation.
    FacebookManager::Instance().Init();
    EXPECT_EQ(social.InitCount(), 1);
    EXPECT_EQ(social.Activations(), 2);
}

// The failure has to be set before the manager exists, because creating it starts the service. Ten
// steps leave time for a repeated message to show, and a failed start must not report activation.
TEST_F(AttributionTest, SocialServiceThatFailsToStartIsLoggedOnce) {
    services::SocialService::Local().SetInitFails(true);
    FacebookManager::Instance();
    Step(10);
    int lines = 0;
    // Adds 1 for each captured line that holds the message.
    for (const auto& l : engine::Debug::Captured()) lines += l.message.find("Failed to Initialize the Facebook SDK") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(services::SocialService::Local().Activations(), 0);
}
