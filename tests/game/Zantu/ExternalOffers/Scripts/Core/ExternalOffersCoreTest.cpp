/*
 * Drives the offers core against scripted backend calls and records everything it hands to the
 * outside. The fixture wires the core to recording callbacks for opened links, error reports, log
 * lines and announcements. A test scripts the next backend reply, starts or refreshes the core,
 * steps frames until the reply has arrived, and compares the recordings. Link tests depend on the
 * active events from that reply, because a link opens only for an event that is currently active.
 * An opener has to be set before the core can start.
 */
#include "Zantu/ExternalOffers/Scripts/Core/ExternalOffersCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Services/ExternalOffersTransport.h"
#include "engine/Clock.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"

using namespace Zantu::ExternalOffers;
using Core::ExternalOffersCore;
using nlohmann::json;
using services::CloudBackend;
using services::LocalCloudFunctions;

namespace {

class ExternalOffersCoreTest : public SavedDataTest {
protected:
    // The error logger is shared by all cores, so the previous one is saved here and put back in
    // TearDown. The replacement captures this fixture and must not remain in place after it is
    // gone.
    void SetUp() override {
        SavedDataTest::SetUp();
        savedLogger = ExternalOffersCore::ErrorLogger();
        ExternalOffersCore::ErrorLogger() = [this](const std::string& l) { lines.push_back(l); };
        core = std::make_shared<ExternalOffersCore>(std::make_shared<Services::ExternalOffersTransport>(std::string("app")));
        core->SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
        core->SetErrorReporter([this](const std::string& k, const std::string& m) { errors.push_back(k + "|" + m); });
        // Both announcements write to the same list, which is what lets a test check their order
        // and not just their number.
        core->OnRewardsEligible.Add(this, [this](const std::vector<Core::EligibleReward>& r) {
            order.push_back("rewards:" + std::to_string(r.size()));
        });
        core->OnActiveEventsChanged.Add(this, [this](const std::vector<Core::ActiveEventData>& e) {
            order.push_back("events:" + std::to_string(e.size()));
        });
    }
    void TearDown() override {
        ExternalOffersCore::ErrorLogger() = savedLogger;
        SavedDataTest::TearDown();
    }
    // Scripts the reply to the next GetUserData call, so it has to run before the start or refresh
    // that should receive it.
    static void Answer(const json& payload) {
        LocalCloudFunctions::Script s;
        s.payload = payload;
        CloudBackend::LocalFunctions().ScriptNext("GetUserData", s);
    }
    // Starts the core with this reply and gives it ten frames to complete. A failed assertion in
    // here leaves this helper but not the calling test.
    void Start(const json& payload) {
        Answer(payload);
        auto t = core->InitializeAsync("A1");
        Step(10);
        ASSERT_TRUE(t.IsCompletedSuccessfully());
    }
    // Builds a reply from pairs of source and event id. An empty list still sends "active_events",
    // as an empty array.
    static json Events(std::initializer_list<std::pair<const char*, const char*>> list) {
        json a = json::array();
        for (auto [s, e] : list) a.push_back({{"source", s}, {"event_id", e}});
        return {{"active_events", a}};
    }

    ExternalOffersCore::Logger savedLogger;
    std::shared_ptr<ExternalOffersCore> core;
    std::vector<std::string> lines, errors, opened, order;
};

TEST_F(ExternalOffersCoreTest, StartNeedsAnOpenerAndAnId) {
    // This core never gets a URL opener, which is the first thing the start checks.
    auto bare = std::make_shared<ExternalOffersCore>(std::make_shared<Services::ExternalOffersTransport>(std::nullopt));
    // No frames are stepped: the task is already faulted when the call returns. A refresh before
    // the start throws straight away instead of returning a faulted task.
    auto t = bare->InitializeAsync("A1");
    ASSERT_TRUE(t.IsFaulted());
    EXPECT_EQ(t.ErrorMessage(), "SetUrlOpener must be called before InitializeAsync.");
    auto t2 = core->InitializeAsync("");
    ASSERT_TRUE(t2.IsFaulted());
    EXPECT_EQ(t2.ErrorMessage(), "adid must be non-empty.");
    EXPECT_THROW(core->RefreshAsync(), std::logic_error);
    EXPECT_THROW(ExternalOffersCore(nullptr), std::invalid_argument);
    // None of the refused calls may get as far as the backend.
    EXPECT_EQ(CloudBackend::LocalFunctions().CallCount("GetUserData"), 0);
}

TEST_F(ExternalOffersCoreTest, RewardsAreAnnouncedBeforeEventsAndNetworkIdStays) {
    std::vector<std::string> tokens;
    core->SetAssetTokenSetter([&](const std::string& t) { tokens.push_back(t); });
    json first = Events({{"s1", "e1"}});
    // The nested braces build an array that holds one reward object.
    first["eligible_rewards"] = {{{"reward_id", "r1"}, {"source", "s1"}, {"event_id", "e1"}}};
    first["network_id"] = "net1";
    first["asset_token"] = "tok1";
    Start(first);
    EXPECT_EQ(order, (std::vector<std::string>{"rewards:1", "events:1"}));
    EXPECT_EQ(tokens, std::vector<std::string>{"tok1"});
    EXPECT_EQ(core->CurrentLinkParameters().at("network_id"), "net1");

    Answer(Events({}));  // no network id, no rewards
    core->RefreshAsync();
    Step(10);
    // The second reply adds "events:0" but no "rewards:0": an empty event list is announced, and
    // missing rewards are not.
    EXPECT_EQ(order, (std::vector<std::string>{"rewards:1", "events:1", "events:0"}));
    // The reply without a network id does not erase the one received earlier.
    EXPECT_EQ(core->CurrentLinkParameters().at("network_id"), "net1");

    LocalCloudFunctions::Script fail;
    fail.outcome = LocalCloudFunctions::Outcome::Fail;
    // The line break in the backend's message must come out as "?" in both the log and the error
    // report, so that one failure cannot look like two log lines.
    fail.message = "down\nforged line";
    CloudBackend::LocalFunctions().ScriptNext("GetUserData", fail);
    core->RefreshAsync();
    Step(10);
    EXPECT_EQ(order.size(), 3u);  // a failed fetch announces nothing
    EXPECT_EQ(errors, std::vector<std::string>{"backend_unreachable|getUserData failed: down?forged line"});
    EXPECT_EQ(lines.back(), "GetUserData failed: down?forged line");
}

TEST_F(ExternalOffersCoreTest, LinksFollowTheEventThenTheSourceEntry) {
    // One value holds characters that mean something in a query, and the other is a known key
    // without a value, which fills its placeholder with nothing.
    core->RegisterLinkParameters({{"adid", "A 1&x=1"}, {"app_token", std::nullopt}});
    core->SetCtaLinks(Configs::StringMap{{"s1", "https://h.io/src?a={adid}&t={app_token}&s={source}&e={event_id}"},
                                         {"s1.e1", ""},
                                         {"s1.e2", "https://h.io/e2/{event_id}"},
                                         {"s3", "https://{adid}.io/"}, {"s4", "javascript:alert(1)"},
                                         {"s5", "https://h.io/{n}"}});
    // Links can be opened only for events in this reply. The event id "e/../x" tests what an id
    // with path characters does to a link.
    Start(Events({{"s1", "e1"}, {"s1", "e2"}, {"s2", "e9"}, {"s3", "e"}, {"s4", "e"}, {"s1", "e/../x"}}));
    core->OpenEventLink("s1", "e1");  // the empty event entry falls back to the source's
    core->OpenEventLink("s1", "e2");
    core->OpenEventLink("s1", "e/../x");
    // "A 1&x=1" arrives as A%201%26x%3D1, so it cannot add a query parameter, and the slashes in
    // "e/../x" become %2F, so it stays one value. The link of e2 comes from its own entry,
    // "s1.e2".
    EXPECT_EQ(opened, (std::vector<std::string>{"https://h.io/src?a=A%201%26x%3D1&t=&s=s1&e=e1",
                                                 "https://h.io/e2/e2", "https://h.io/src?a=A%201%26x%3D1&t=&s=s1&e=e%2F..%2Fx"}));
    EXPECT_TRUE(errors.empty());

    core->OpenEventLink("s2", "e9");
    ASSERT_EQ(errors.size(), 1u);
    // The message names both keys in the order they were tried: the event's own entry first, then
    // the source's.
    EXPECT_EQ(errors[0], "cta_link_missing|No CTA link for s2.e9 (looked up \"s2.e9\" then \"s2\").");
    core->OpenEventLink("s3", "e");  // a placeholder in the host
    core->OpenEventLink("s4", "e");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1], "cta_link_missing|No usable CTA link for s3.e: not an absolute http(s) link with a fixed host.");
    EXPECT_EQ(opened.size(), 3u);
    for (const auto& l : lines) EXPECT_EQ(l.find("A%201"), std::string::npos) << l;  // no link in the log

    core->OpenEventLink("s9", "e1");
    // An event that is not active is logged but not sent to the error reporter, so the error count
    // stays at 3.
    EXPECT_EQ(lines.back(), "OpenEventLink: no active event with source=s9 eventId=e1");
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(ExternalOffersCoreTest, TemplatesThatCannotGiveASafeLinkAreRefused) {
    // Covers other schemes, links without a scheme or host, user information before the host, a
    // line break, a space, and placeholders that would decide the host or the scheme.
    const std::vector<std::string> refused = {"javascript:alert('{adid}')", "go/{source}", "//h.io/{adid}",
                                              "https://user@h.io/{adid}", "https://h.io/a\nb", "https://h.io/a b",
                                              "https://{source}/x", "{scheme}://h.io/x"};
    Configs::StringMap links;
    json events = json::array();
    // Each template gets a source of its own, s0 to s7, so errors[i] below belongs to refused[i].
    for (size_t i = 0; i < refused.size(); ++i) {
        links["s" + std::to_string(i)] = refused[i];
        events.push_back({{"source", "s" + std::to_string(i)}, {"event_id", "e"}});
    }
    links["ok"] = "https://h.io/{adid}";
    events.push_back({{"source", "ok"}, {"event_id", "e"}});
    core->SetCtaLinks(links);
    // The parameter holds a line break and "#", yet the last template is accepted: only the
    // template is judged, and the value is encoded to x%0A%23y.
    core->RegisterLinkParameters({{"adid", "x\n#y"}});
    Start({{"active_events", events}});
    for (size_t i = 0; i < refused.size(); ++i) core->OpenEventLink("s" + std::to_string(i), "e");
    core->OpenEventLink("ok", "e");
    EXPECT_EQ(opened, std::vector<std::string>{"https://h.io/x%0A%23y"});
    ASSERT_EQ(errors.size(), refused.size());
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_EQ(errors[i], "cta_link_missing|No usable CTA link for s" + std::to_string(i) +
                                 ".e: not an absolute http(s) link with a fixed host.") << refused[i];
}

TEST_F(ExternalOffersCoreTest, AcknowledgementsCarryDaysSinceInstallAndReportFailures) {
    engine::Clock::SetManual(engine::DateTime(2026, 5, 10, 1, 0, 0, engine::DateTimeKind::Utc));
    Start(Events({}));
    // From May 7, 23:00 to May 10, 01:00 is just 50 hours, but the result is 3, so calendar days
    // are counted and not full 24-hour spans.
    core->SetInstallDate(engine::DateTime(2026, 5, 7, 23, 0, 0, engine::DateTimeKind::Utc));
    EXPECT_EQ(core->ComputeDaysSinceInstall(), 3);
    // An install date in the future gives 0 and not a negative number.
    core->SetInstallDate(engine::DateTime(2026, 6, 1, 0, 0, 0, engine::DateTimeKind::Utc));
    EXPECT_EQ(core->ComputeDaysSinceInstall(), 0);
    core->NotifyRewardClaimedAsync({"r1"});
    core->SetInstallDate(std::nullopt);
    core->NotifyRewardClaimedAsync({"r2"});
    // An empty list of ids sends nothing, so three notifications lead to two backend calls.
    core->NotifyRewardClaimedAsync({});
    const auto& claims = CloudBackend::LocalFunctions().Arguments("RewardClaimed");
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_EQ(claims[0]["days_since_install"], 0);
    // Without an install date the field is left out, so the backend can tell "unknown" from day 0.
    EXPECT_FALSE(claims[1].contains("days_since_install"));

    LocalCloudFunctions::Script fail;
    fail.outcome = LocalCloudFunctions::Outcome::Fail;
    CloudBackend::LocalFunctions().ScriptNext("RewardClaimed", fail);
    auto t = core->NotifyRewardClaimedAsync({"r3"});
    Step(10);
    // The task succeeds although the backend call failed: the failure goes to the error reporter,
    // and a caller that only awaits the task does not see it.
    EXPECT_TRUE(t.IsCompletedSuccessfully());
    EXPECT_EQ(errors.back(), "reward_claim_failed|rewardClaimed call failed: INTERNAL");
}

}  // namespace
