/*
 * Checks the calls to the cloud functions that fetch user data and report claimed rewards.
 * Requests are compared with the arguments recorded by the local functions, and answers are
 * scripted before the call that uses them. Parsing drops malformed entries one by one instead of
 * failing, while a failed or silent call faults its task.
 */
#include "Zantu/ExternalOffers/Scripts/Services/ExternalOffersTransport.h"

#include <gtest/gtest.h>

#include "engine/Time.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"

using namespace Zantu::ExternalOffers;
using nlohmann::json;
using services::CloudBackend;
using services::LocalCloudFunctions;

namespace {

class ExternalOffersTransportTest : public SavedDataTest {
protected:
    static LocalCloudFunctions& Fns() { return CloudBackend::LocalFunctions(); }
    // Scripts a successful answer for GetUserData. It has to come before the request it is meant
    // for.
    static void Answer(const json& payload) {
        LocalCloudFunctions::Script s;
        s.payload = payload;
        Fns().ScriptNext("GetUserData", s);
    }
    Services::ExternalOffersTransport transport{std::string("app1")};
};

TEST_F(ExternalOffersTransportTest, RequestsCarryTheGivenValuesOnly) {
    // Empty attribution texts are left out of the request instead of being sent as empty strings;
    // the next call shows that each field is judged on its own.
    transport.GetUserDataAsync("A1", Core::AttributionInfo{"", "", ""});
    transport.GetUserDataAsync("A1", Core::AttributionInfo{"DE", "", "spring"});
    // A missing app id is still sent, as an explicit null, unlike the attribution fields, which
    // disappear.
    Services::ExternalOffersTransport noApp{std::nullopt};
    noApp.GetUserDataAsync("A2", std::nullopt);
    const auto& args = Fns().Arguments("GetUserData");
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], json({{"adid", "A1"}, {"app_id", "app1"}}));
    EXPECT_EQ(args[1], json({{"adid", "A1"}, {"app_id", "app1"}, {"install_country", "DE"}, {"campaign", "spring"}}));
    EXPECT_EQ(args[2], json({{"adid", "A2"}, {"app_id", nullptr}}));

    // With no reward ids there is nothing to report, so no call is made even though the days are
    // given.
    transport.NotifyRewardClaimedAsync("A1", {}, 3);
    EXPECT_EQ(Fns().CallCount("RewardClaimed"), 0);
    // Without a day count the field is omitted. The empty reward id is passed on unchanged, as the
    // list is not filtered here.
    transport.NotifyRewardClaimedAsync("A1", {"r1", ""}, std::nullopt);
    transport.NotifyRewardClaimedAsync("A1", {"r2"}, 4);
    const auto& claims = Fns().Arguments("RewardClaimed");
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_EQ(claims[0], json({{"adid", "A1"}, {"app_id", "app1"}, {"reward_ids", {"r1", ""}}}));
    EXPECT_EQ(claims[1]["days_since_install"], 4);
}

TEST_F(ExternalOffersTransportTest, AnswersAreReadLeniently) {
    using T = Services::ExternalOffersTransport;
    // An array, a text and null all give an empty response instead of an error.
    for (const json& notAMap : {json::array({1}), json("text"), json(nullptr)}) {
        auto r = T::ParseUserInfoResponse(notAMap);
        EXPECT_TRUE(r.ActiveEvents.empty() && r.EligibleRewards.empty() && !r.NetworkId && !r.AssetToken);
    }
    auto r = T::ParseUserInfoResponse(json::parse(R"({
        "network_id": 7, "asset_token": "tok",
        "active_events": [{"event_id": "e0"}, {"source": "", "event_id": "e1"}, {"source": "s1"}, 5,
                          {"source": "s2", "event_id": "e2"}, {"source": "s2", "event_id": "e2"}],
        "eligible_rewards": [{"source": "s", "event_id": "e"}, {"reward_id": "r1"}, "x"]})"));
    // A network id of the wrong type counts as absent; the number 7 is not turned into text.
    EXPECT_FALSE(r.NetworkId);
    EXPECT_EQ(r.AssetToken, "tok");
    // An event needs a non-empty source, but its event id may be missing and is then empty.
    // Duplicates are kept, so removing them is left to the caller.
    EXPECT_EQ(r.ActiveEvents, (std::vector<Core::ActiveEventData>{{"s1", ""}, {"s2", "e2"}, {"s2", "e2"}}));
    // A reward needs its reward id, while source and event id may be missing.
    EXPECT_EQ(r.EligibleRewards, (std::vector<Core::EligibleReward>{{"r1", "", ""}}));
    // A single object in place of the list is not taken as a list of one.
    EXPECT_TRUE(T::ParseUserInfoResponse(json::parse(R"({"active_events": {"source": "s"}})")).ActiveEvents.empty());
}

TEST_F(ExternalOffersTransportTest, ACallWithoutAnAnswerFailsAfterFifteenSecondsOfUnscaledTime) {
    LocalCloudFunctions::Script silent;
    silent.outcome = LocalCloudFunctions::Outcome::NeverAnswer;
    Fns().ScriptNext("GetUserData", silent);
    // At scale 0 the scaled clock stands still, so a deadline measured on it would never pass.
    engine::Time::SetTimeScale(0);  // the deadline counts real time
    auto task = transport.GetUserDataAsync("A1", std::nullopt);
    // Stops just short of the limit to show that the call does not give up early; the next 0.1 s
    // completes the 15 s.
    engine::Runtime::Advance(14.9, 0.1);
    EXPECT_FALSE(task.IsCompleted());
    engine::Runtime::Advance(0.1, 0.1);
    // One more frame lets the expired deadline reach the task.
    Step(1);
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(task.ErrorMessage(), "GetUserData did not answer within 15 s.");
}

TEST_F(ExternalOffersTransportTest, FailuresFaultTheTaskAndAnswersArrive) {
    LocalCloudFunctions::Script fail;
    fail.outcome = LocalCloudFunctions::Outcome::Fail;
    fail.message = "UNAVAILABLE";
    // The failure is scripted and used up by the first call before the answer for the second is
    // scripted, so each call gets its own outcome.
    Fns().ScriptNext("GetUserData", fail);
    auto failed = transport.GetUserDataAsync("A1", std::nullopt);
    Answer({{"network_id", "n1"}, {"active_events", {{{"source", "s1"}, {"event_id", "e1"}}}}});
    auto answered = transport.GetUserDataAsync("A1", std::nullopt);
    // Both calls are pending together on one transport, and the fault of the first must not affect
    // the second.
    Step(3);
    ASSERT_TRUE(failed.IsFaulted());
    EXPECT_EQ(failed.ErrorMessage(), "UNAVAILABLE");
    ASSERT_TRUE(answered.IsCompletedSuccessfully());
    EXPECT_EQ(answered.Result().NetworkId, "n1");
    EXPECT_EQ(answered.Result().ActiveEvents.size(), 1u);
}

}  // namespace
