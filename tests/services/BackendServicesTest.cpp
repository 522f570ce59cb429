/*
 * Exercises the local clients for analytics, app dependencies, sign-in, installation ids, remote
 * values, attribution and the social service. Calls go in through the services, asynchronous
 * answers come out as the main-thread queue is drained, and results are read from tasks, callbacks
 * or the files written to the test's data folder. A new launch is played by making fresh clients
 * over the same folder, or by resetting the service and reloading its client.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/Debug.h"
#include "services/Attribution.h"
#include "services/CloudBackend.h"
#include "services/SecondAnalytics.h"
#include "services/SocialService.h"
#include "support/SavedDataFixture.h"

using namespace services;

namespace {

class BackendServicesTest : public SavedDataTest {
protected:
    // One drain stands for one frame, so a scripted delay of 2 needs two of them. Nothing else is
    // advanced.
    static void Frames(int frames) {
        for (int i = 0; i < frames; ++i) engine::MainThreadQueue::Drain();
    }
    // The parser throws on a malformed line, so a broken record fails the test instead of being
    // skipped. A file that cannot be opened gives an empty list.
    std::vector<nlohmann::json> FileLines(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name);
        std::vector<nlohmann::json> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // Returns the raw text, for checks that a string appears nowhere in the file. A file that
    // cannot be opened gives empty text, which would pass such a check by itself.
    std::string FileText(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

}  // namespace

TEST_F(BackendServicesTest, AnalyticsWritesEveryCallInOrderOneObjectALine) {
    auto& a = CloudBackend::Analytics();
    a.SetAnalyticsCollectionEnabled(true);
    a.SetUserProperty("purchaser", "0");
    // The type of each value decides its field in the record: text becomes "string", the 64-bit
    // integer "long" and 0.5 "double". The parameters are written as an array, in the order given.
    a.LogEvent("level_won", {{"joueny_type", "classic"}, {"amount", int64_t{3}}, {"value", 0.5}});
    a.LogEvent("game_without_rc");
    auto lines = FileLines(LocalAnalytics::kFileName);
    // The collection switch and the user property take a line and a sequence number each, just as
    // the two events do, while EventNames lists the events alone.
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i]["seq"], i + 1);
    EXPECT_EQ(lines[0]["kind"], "collection");
    EXPECT_EQ(lines[1]["value"], "0");
    EXPECT_EQ(lines[2]["params"], nlohmann::json::parse(
        R"([{"name":"joueny_type","string":"classic"},{"name":"amount","long":3},{"name":"value","double":0.5}])"));
    EXPECT_FALSE(lines[3].contains("params"));  // by name alone
    EXPECT_EQ(CloudBackend::LocalAnalyticsClient().EventNames(), (std::vector<std::string>{"level_won", "game_without_rc"}));
}

TEST_F(BackendServicesTest, ValuesFromOutsideAreWrittenAsDataEvenWhenNotUtf8) {
    // The quote and the newline have to be escaped, or the record would break or spread over two
    // lines. The byte 0xff can never occur in valid UTF-8, so writing it out as it is would not
    // give valid JSON.
    CloudBackend::Analytics().LogEvent("IAP_clicked", {{"bundle_name", std::string("a\"b\n\xff")}});
    auto lines = FileLines(LocalAnalytics::kFileName);
    ASSERT_EQ(lines.size(), 1u);  // still one parseable line
    EXPECT_EQ(lines[0]["name"], "IAP_clicked");
}

TEST_F(BackendServicesTest, DependencyCheckAnswersScriptedStatusesThenTheDefault) {
    auto& app = CloudBackend::LocalApp();
    // The scripted answer goes to the first call and takes two frames. The second call finds no
    // script left and gets the default after one, so it finishes first.
    app.ScriptNext({DependencyStatus::UnavailableUpdating, 2, false});
    auto first = CloudBackend::App().CheckAndFixDependenciesAsync();
    auto second = CloudBackend::App().CheckAndFixDependenciesAsync();
    Frames(1);
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    Frames(1);
    EXPECT_EQ(first.Result(), DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(second.Result(), DependencyStatus::Available);
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::UnavailableUpdating), "UnavailableUpdating");
}

TEST_F(BackendServicesTest, SignedInUserAndInstallationIdSurviveALaunch) {
    EXPECT_EQ(CloudBackend::Auth().CurrentUserId(), "");
    auto signIn = CloudBackend::Auth().SignInAnonymouslyAsync();
    Frames(1);
    ASSERT_TRUE(signIn.IsCompletedSuccessfully());
    auto fid = CloudBackend::Installations().GetIdAsync();
    Frames(1);
    ASSERT_TRUE(fid.IsCompletedSuccessfully());
    ASSERT_FALSE(fid.Result().empty());

    // A new launch: fresh clients over the same data folder.
    LocalBackendAuth auth;
    LocalBackendInstallations installations;
    // The user id can be read at once, without draining a frame, while the installation id comes
    // through a task.
    EXPECT_EQ(auth.CurrentUserId(), signIn.Result());
    auto again = installations.GetIdAsync();
    Frames(1);
    EXPECT_EQ(again.Result(), fid.Result());
}

TEST_F(BackendServicesTest, SignInOutcomes) {
    auto& auth = CloudBackend::LocalAuth();
    // Outcomes are used in call order. Fail and Cancel come back through the task a frame later,
    // whereas Throw leaves the call itself as an exception and yields no task.
    auth.ScriptNext({LocalBackendAuth::Outcome::Fail, 1, "offline"});
    auth.ScriptNext({LocalBackendAuth::Outcome::Cancel, 1, ""});
    auth.ScriptNext({LocalBackendAuth::Outcome::Throw, 1, "no auth"});
    auto failed = auth.SignInAnonymouslyAsync();
    auto cancelled = auth.SignInAnonymouslyAsync();
    EXPECT_THROW(auth.SignInAnonymouslyAsync(), std::runtime_error);
    Frames(1);
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_EQ(failed.ErrorMessage(), "offline");
    EXPECT_TRUE(cancelled.IsCanceled());
    EXPECT_EQ(auth.CurrentUserId(), "");  // nobody signed in
}

TEST_F(BackendServicesTest, DamagedStateFileIsSetAsideAndReadsEmpty) {
    // The temporary stream is closed at the end of this statement, so the broken text is on disk
    // before sign-in first reads the file.
    std::ofstream(dir_ + "/" + LocalBackendAuth::kFileName) << "{not json";
    EXPECT_EQ(CloudBackend::Auth().CurrentUserId(), "");
    EXPECT_TRUE(engine::Debug::CapturedContains("Ignoring the damaged file"));
    // The unreadable file is kept under a numbered name rather than deleted.
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + LocalBackendAuth::kFileName + ".damaged-1"));
}

TEST_F(BackendServicesTest, ActivatedRemoteValuesAreServedAtTheNextLaunchUntilItsOwnActivation) {
    auto& local = RemoteConfigService::Local();
    auto& rc = CloudBackend::RemoteConfig();
    auto defaults = rc.SetDefaultsAsync({{"lives", 5}, {"coins", 50}});
    Frames(2);
    ASSERT_TRUE(defaults.IsCompleted());
    // Only lives gets a server value, so coins goes on showing its default throughout.
    local.SetServerValue("lives", "3");
    // Fetching comes first and activation second; the new value is read only after both have
    // finished.
    auto fetch = rc.FetchAsync(engine::TimeSpan::Zero());
    Frames(3);
    ASSERT_TRUE(fetch.IsCompletedSuccessfully());
    auto activate = rc.ActivateAsync();
    Frames(3);
    ASSERT_TRUE(activate.IsCompletedSuccessfully());
    EXPECT_EQ(rc.GetValue("lives").StringValue(), "3");

    // Next launch: the service itself starts empty; the saved value is served as remote.
    local.Reset();
    // Makes the client take up what the last activation saved. No fetch happens before the next
    // checks, so the remote 3 can only come from that saved copy.
    rc.Reload();
    auto d2 = rc.SetDefaultsAsync({{"lives", 5}, {"coins", 50}});
    Frames(2);
    EXPECT_EQ(rc.GetValue("lives").StringValue(), "3");
    EXPECT_EQ(rc.GetValue("lives").source(), RemoteConfigValue::Source::Remote);
    EXPECT_EQ(rc.GetValue("coins").StringValue(), "50");

    // The server dropped the value: after this launch's activation the default counts again.
    auto f2 = rc.FetchAsync(engine::TimeSpan::Zero());
    Frames(3);
    auto a2 = rc.ActivateAsync();
    Frames(3);
    ASSERT_TRUE(a2.IsCompleted());
    // The activation replaced the saved set instead of adding to it; otherwise the old 3 would
    // still hide the default.
    EXPECT_EQ(rc.GetValue("lives").StringValue(), "5");
}

TEST_F(BackendServicesTest, AttributionLogNamesEventsAndNeverHoldsTokens) {
    auto& attribution = AttributionService::Local();
    attribution.InitSdk({"qb7rkm2hx9ta", "production", "warn"});
    AttributionEvent e;
    e.token = "ab12cd";
    e.name = "classic_level_win";
    e.partnerParameters = {{"level_id", "5"}};
    attribution.TrackEvent(e);
    AttributionEvent purchase;
    purchase.token = "zz99yy";
    purchase.name = "iap_general";
    purchase.purchaseToken = "secret-receipt";
    purchase.revenue = {{1.99, "USD"}};
    bool verified = false;
    attribution.VerifyAndTrackPlayStorePurchase(purchase, [&](const AttributionVerificationResult& r) { verified = r.status == "verified"; });
    Frames(1);
    EXPECT_TRUE(verified);
    // The tokens are available in memory for tests, but must not reach the file searched below.
    EXPECT_EQ(attribution.TrackedTokens(), (std::vector<std::string>{"ab12cd", "zz99yy"}));
    std::string text = FileText(LocalAttribution::kFileName);
    for (const char* secret : {"qb7rkm2hx9ta", "ab12cd", "zz99yy", "secret-receipt"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // Also shows that the file was really written, since the searches above would pass on empty
    // text too.
    EXPECT_NE(text.find("classic_level_win"), std::string::npos);
}

TEST_F(BackendServicesTest, AttributionAnswersArriveLaterAndCanBeWithheld) {
    auto& attribution = AttributionService::Local();
    // Starts as true so that the false expected below can only have come from the callback.
    bool enabled = true;
    attribution.IsEnabled([&](bool e) { enabled = e; });
    Frames(1);
    EXPECT_FALSE(enabled);  // not started
    attribution.InitSdk({"t", "production", "warn"});
    // With no id set, the callback is not called during the three frames, and the text keeps its
    // starting value.
    attribution.answers().adid.reset();
    std::string adid = "none";
    attribution.GetAdid([&](const std::string& v) { adid = v; });
    attribution.IsEnabled([&](bool e) { enabled = e; });
    Frames(3);
    EXPECT_EQ(adid, "none");
    EXPECT_TRUE(enabled);
}

TEST_F(BackendServicesTest, SecondAnalyticsKeepsFieldOrderAndSocialServiceHidesTheGame) {
    auto& second = SecondAnalyticsService::Local();
    // The fields are stored as an array of name and value pairs. An ordinary JSON object in this
    // library sorts its keys, which would put FID ahead of UA_network.
    second.NewCustomEvent("user_adid", {{"UA_network", "x"}, {"FID", "y"}}, false);
    auto lines = FileLines(LocalSecondAnalytics::kFileName);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["fields"][0]["name"], "UA_network");
    EXPECT_EQ(lines[0]["fields"][1]["name"], "FID");

    auto& social = SocialService::Local();
    int completions = 0;
    std::vector<bool> shown;
    social.Init([&] { ++completions; }, [&](bool s) { shown.push_back(s); });
    EXPECT_FALSE(social.IsInitialized());
    Frames(1);
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(completions, 1);
    // Both visibility changes reach the callback inside the call, without a frame in between,
    // unlike the completion of Init.
    social.HideGame();
    social.ShowGame();
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}
