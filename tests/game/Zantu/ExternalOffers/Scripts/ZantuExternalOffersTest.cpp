/*
 * Runs the offers facade from Initialize through its first GetUserData request to the events it
 * raises, against a scripted cloud backend. A test fills the init record and the remote
 * configuration, scripts the next answer, calls Init and then steps frames, since the request and
 * the events come only in later frames. The configuration picks the path: without one the facade
 * is in manual mode and hands rewards over as received, with one it is managed and turns them into
 * grants. Events and opened links are recorded as strings, so one comparison checks content and
 * order together.
 */
#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "Zantu/ExternalOffers/Scripts/Assets/GitHubAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Assets/LocalAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Assets/R2AssetSource.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "support/OffersTestSupport.h"
#include "support/ScriptedViewHost.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"

using namespace Zantu::ExternalOffers;
using nlohmann::json;
using services::CloudBackend;
using services::LocalCloudFunctions;

namespace {

class ZantuExternalOffersTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        // The map starts empty, so a test that adds nothing to it runs in manual mode.
        provider = std::make_shared<offerstest::MapProvider>();
        params.Adid = "A1";
        params.AppId = std::string("app1");
        params.AppToken = std::string("tok");
        // Links are recorded here instead of being opened.
        params.UrlOpener = [this](const std::string& url) { opened.push_back(url); };
        params.RemoteConfigProvider = provider;
    }
    // Sets up source s1 with a link for the whole source, a separate link for event e1 and a
    // reward for e1; any other event falls back to the source's link. The extra text is pasted in
    // after the last member of the JSON object, so it has to begin with a comma.
    void Managed(const std::string& sourceExtra = "") {
        provider->values["external_offers_config"] = R"({"offers_pattern": ["s1"]})";
        provider->values["s1_offer_config"] =
            R"({"cta_link": "https://b.example/{adid}", "cta_links": {"e1": "https://c.example/{event_id}?t={app_token}"},
                "rewards": {"e1": [{"type": "coin", "amount": 10}]})" + sourceExtra + "}";
    }
    // Scripts the answer to the next GetUserData call only, so it has to run before the frame in
    // which the request leaves.
    static void Answer(const json& payload) {
        LocalCloudFunctions::Script s;
        s.payload = payload;
        CloudBackend::LocalFunctions().ScriptNext("GetUserData", s);
    }
    // Like Answer, but for outcomes other than a plain payload; the delay counts frames, not
    // seconds.
    static void Script(LocalCloudFunctions::Outcome outcome, const std::string& message = "INTERNAL", int delay = 1) {
        LocalCloudFunctions::Script s;
        s.outcome = outcome;
        s.message = message;
        s.delayFrames = delay;
        CloudBackend::LocalFunctions().ScriptNext("GetUserData", s);
    }
    static int Requests() { return CloudBackend::LocalFunctions().CallCount("GetUserData"); }
    ZantuExternalOffers* Init() {
        ZantuExternalOffers* offers = ZantuExternalOffers::Initialize(&params);
        // The handlers can be attached only once Initialize has returned the instance. Nothing is
        // missed, because the facade raises its first events in a later frame.
        Record(*offers);
        return offers;
    }
    // Writes each event as its name and item count, and each error as "key|message". The recorder
    // is added under the fixture's address and, coming right after Initialize, runs ahead of
    // handlers a test adds later.
    void Record(ZantuExternalOffers& o) {
        o.Initialized.Add(this, [this] { events.push_back("Initialized"); });
        o.ActiveEventsFetched.Add(this, [this](const std::vector<ActiveEventData>& e) {
            events.push_back("ActiveEventsFetched:" + std::to_string(e.size()));
        });
        o.OfferRewardsReceived.Add(this, [this](const std::vector<OfferRewardGrant>& g) {
            events.push_back("OfferRewardsReceived:" + std::to_string(g.size()));
        });
        o.UserRewarded.Add(this, [this](const std::vector<EligibleReward>& r) {
            events.push_back("UserRewarded:" + std::to_string(r.size()));
        });
        o.ErrorOccurred.Add(this, [this](const std::string& k, const std::string& m) { events.push_back(k + "|" + m); });
    }
    static json OneEventOneReward() {
        // In these nested braces the outer pair is an array, the next an object and the inner ones
        // its key and value pairs, so each list holds exactly one object. The reward belongs to
        // the same event as the active one.
        return {{"active_events", {{{"source", "s1"}, {"event_id", "e1"}}}},
                {"eligible_rewards", {{{"reward_id", "r1"}, {"source", "s1"}, {"event_id", "e1"}}}}};
    }

    std::shared_ptr<offerstest::MapProvider> provider;
    ExternalOffersInitParams params;
    std::vector<std::string> events, opened;
};

TEST_F(ZantuExternalOffersTest, InvalidRecordsThrowAndMakeNoInstance) {
    EXPECT_THROW(ZantuExternalOffers::Initialize(nullptr), std::invalid_argument);
    params.Adid = "";
    // Caught by hand rather than with EXPECT_THROW because the message is part of the check.
    try {
        ZantuExternalOffers::Initialize(&params);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Adid must not be empty.");
    }
    // Validation comes before creation, so a refused record leaves no half-built instance behind.
    EXPECT_EQ(ZantuExternalOffers::Instance(), nullptr);
}

TEST_F(ZantuExternalOffersTest, WithoutAUrlOpenerTheCoreDoesNotStart) {
    params.UrlOpener = nullptr;
    Init();
    Step(10);
    // The failure is the only event: when the core never starts, Initialized isn't raised either.
    EXPECT_EQ(events, std::vector<std::string>{
                          "initialization_failed|Initialization failed: SetUrlOpener must be called before InitializeAsync."});
    EXPECT_EQ(Requests(), 0);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "[ZantuExternalOffers] Initialization failed: "));
}

TEST_F(ZantuExternalOffersTest, ManualModeHandsRewardsOverAsReceived) {
    Answer(OneEventOneReward());
    ZantuExternalOffers* offers = Init();
    EXPECT_FALSE(offers->IsManaged());
    EXPECT_FALSE(offers->AssetsEnabled());
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "[ZantuExternalOffers] Offers remote configs unavailable"));
    EXPECT_EQ(Requests(), 0);  // the request leaves one frame later
    Step(1);
    EXPECT_EQ(Requests(), 1);
    // The whole argument is compared, so an additional field, such as the app token set in SetUp,
    // would fail here.
    EXPECT_EQ(CloudBackend::LocalFunctions().LastArgument("GetUserData"), json({{"adid", "A1"}, {"app_id", "app1"}}));
    Step(10);
    // In manual mode the rewards come as UserRewarded, ahead of the events, with Initialized last.
    EXPECT_EQ(events, (std::vector<std::string>{"UserRewarded:1", "ActiveEventsFetched:1", "Initialized"}));
    engine::Debug::ClearCaptured();
    engine::GameObject* root = engine::GameObject::Create("Root");
    offers->SetPopupsRoot(root);
    EXPECT_FALSE(offers->TryShowOfferPopup(nullptr, nullptr));
    EXPECT_TRUE(engine::Debug::CapturedContains(
        engine::LogType::Warning,
        "[ZantuExternalOffers] SetPopupsRoot needs the offers remote configs, which weren't loaded (manual mode) \xE2\x80\x94 call ignored."));
}

TEST_F(ZantuExternalOffersTest, ADisabledConfigurationSendsNoRequest) {
    provider->values["external_offers_config"] = R"({"is_enabled": false})";
    ZantuExternalOffers* offers = Init();
    // Managed means that a configuration was found, even one that turns the offers off.
    EXPECT_TRUE(offers->IsManaged());
    Step(10);
    EXPECT_EQ(Requests(), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(offers->TryShowOfferPopup(nullptr, nullptr));
    EXPECT_TRUE(engine::Debug::CapturedContains("External Offers disabled by remote config (is_enabled=false)."));

    provider->values["external_offers_config"] = R"({"offers_pattern": ["a", "b"]})";
    // Source "a" is switched off and "b" has no configuration of its own, so neither counts as
    // enabled and no request is sent.
    provider->values["a_offer_config"] = R"({"is_enabled": false})";
    ZantuExternalOffers::Initialize(&params);
    Step(10);
    EXPECT_EQ(Requests(), 0);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning,
                                                "Offers pattern has sources but none are enabled"));
}

TEST_F(ZantuExternalOffersTest, ASetupFailureIsReportedAFrameLater) {
    class ThrowingProvider : public IRemoteConfigProvider {
        std::optional<std::string> GetConfigValue(const std::string&) override { throw std::runtime_error("no service"); }
    };
    params.RemoteConfigProvider = std::make_shared<ThrowingProvider>();
    Init();
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error,
                                                "[ZantuExternalOffers] Initialization setup failed: "));
    // The log line is written during Initialize, but the event waits a frame. Raised at once it
    // would reach nobody, as the caller has no instance to subscribe to until Initialize returns.
    EXPECT_TRUE(events.empty());
    Step(1);
    EXPECT_EQ(events, std::vector<std::string>{"initialization_failed|Initialization setup failed: no service"});
    Step(10);
    EXPECT_EQ(Requests(), 0);
}

TEST_F(ZantuExternalOffersTest, ABackendFailureIsReportedAndInitializedStillComes) {
    Script(LocalCloudFunctions::Outcome::Fail, "UNAVAILABLE");
    Init();
    Step(10);
    // Initialized follows the error, so code waiting for it isn't left hanging, but
    // ActiveEventsFetched is left out because nothing was fetched.
    EXPECT_EQ(events, (std::vector<std::string>{"backend_unreachable|getUserData failed: UNAVAILABLE", "Initialized"}));
}

TEST_F(ZantuExternalOffersTest, AMalformedAnswerReadsAsNoEvents) {
    Script(LocalCloudFunctions::Outcome::Malformed);
    Init();
    Step(10);
    // Unlike a failed call, an unreadable answer raises no error and counts as a fetch with an
    // empty list.
    EXPECT_EQ(events, (std::vector<std::string>{"ActiveEventsFetched:0", "Initialized"}));
}

TEST_F(ZantuExternalOffersTest, ASilentBackendIsGivenUpAfterFifteenSeconds) {
    Script(LocalCloudFunctions::Outcome::Answer, "", 60 * 20);  // answers only after 20 s
    Init();
    Step(1);
    // The request left in the step before. 14.9 s keeps it just inside the 15 s limit, and the
    // next 0.2 s brings it to 15.1 s.
    engine::Runtime::Advance(14.9, 0.1);
    EXPECT_TRUE(events.empty());
    engine::Runtime::Advance(0.2, 0.1);
    Step(10);
    EXPECT_EQ(events, (std::vector<std::string>{"backend_unreachable|getUserData failed: GetUserData did not answer within 15 s.",
                                                "Initialized"}));
    engine::Runtime::Advance(30, 0.25);
    EXPECT_EQ(events.size(), 2u);  // the late answer raises nothing
}

TEST_F(ZantuExternalOffersTest, ManagedRewardsComeBeforeEventsBeforeInitialized) {
    Managed();
    Answer(OneEventOneReward());
    ZantuExternalOffers* offers = Init();
    EXPECT_TRUE(offers->IsManaged());
    Step(12);
    // The configuration knows a reward for e1, so the backend's entry arrives as a grant through
    // OfferRewardsReceived and no UserRewarded is raised.
    EXPECT_EQ(events, (std::vector<std::string>{"OfferRewardsReceived:1", "ActiveEventsFetched:1", "Initialized"}));
    EXPECT_EQ(offers->ManagedFlow()->ActiveEvents().size(), 1u);
}

TEST_F(ZantuExternalOffersTest, AThrowingSubscriberStopsOnlyThatRaise) {
    ZantuExternalOffers* offers = Init();
    int second = 0;
    // Handlers run in the order they were added: the recorder, this one, then the counter. The
    // throw ends the raise before the counter is reached. The addresses serve only as keys, so
    // that each handler can be removed on its own.
    offers->Initialized.Add(&second, [] { throw std::runtime_error("boom"); });
    offers->Initialized.Add(&opened, [&second] { ++second; });
    offers->ErrorOccurred.Add(&second, [](const std::string&, const std::string&) { throw std::runtime_error("bang"); });
    offers->ErrorOccurred.Add(&opened, [&second](const std::string&, const std::string&) { ++second; });
    Step(10);
    EXPECT_EQ(second, 0);
    // The throw is logged and not passed on as ErrorOccurred, or the recorder would hold a third
    // entry; startup itself isn't disturbed.
    EXPECT_EQ(events, (std::vector<std::string>{"ActiveEventsFetched:0", "Initialized"}));  // the recorder came first
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "[ZantuExternalOffers] Event handler threw: "));
    // A handler of ErrorOccurred that throws is logged under its own text, and the exception
    // doesn't reach the caller of TrackError.
    offers->TrackError("x", "y");
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "[ZantuExternalOffers] ErrorOccurred handler threw: "));
    EXPECT_EQ(second, 0);
    offers->Initialized.Remove(&second);
    offers->ErrorOccurred.Remove(&second);
    offers->TrackError("x", "y");
    // With the throwing handlers removed by key, this single TrackError reaches the counter and
    // takes it from 0 to 1.
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "[ZantuExternalOffers] [x] y"));
}

TEST_F(ZantuExternalOffersTest, AcknowledgementsSendOnlyNonEmptyIds) {
    ZantuExternalOffers* offers = Init();
    Step(10);
    offers->ClaimRewards(nullptr);
    // Empty ids are dropped first, and a list with nothing left sends no call at all.
    std::vector<std::string> none = {"", ""};
    offers->ClaimRewards(&none);
    offers->ClaimReward("");
    EXPECT_EQ(CloudBackend::LocalFunctions().CallCount("RewardClaimed"), 0);
    std::vector<std::string> some = {"", "r1"};
    offers->ClaimRewards(&some);
    // The last list holds the grant's reward ids. Confirming sends them all in one call, even
    // though the grant covers two events.
    OfferRewardGrant grant("s", "e2", {"e1", "e2"}, {}, {"r5", "r6"});
    offers->ConfirmRewardGranted(&grant);
    offers->ConfirmRewardGranted(nullptr);
    const auto& args = CloudBackend::LocalFunctions().Arguments("RewardClaimed");
    // Only two calls went out, one for the filtered list and one for the grant. No frame is
    // stepped in between, so they are made at once.
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0]["reward_ids"], json({"r1"}));
    EXPECT_EQ(args[1]["reward_ids"], json({"r5", "r6"}));
}

TEST_F(ZantuExternalOffersTest, WithoutACoreAClaimIsOnlyLogged) {
    // With the offers disabled no core is built, yet the facade's methods can still be called: a
    // claim ends in an error log and a refresh completes with nothing to do.
    provider->values["external_offers_config"] = R"({"is_enabled": false})";
    ZantuExternalOffers* offers = Init();
    offers->ClaimReward("r1");
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "[ZantuExternalOffers] ClaimReward failed: "));
    EXPECT_EQ(CloudBackend::LocalFunctions().CallCount("RewardClaimed"), 0);
    EXPECT_TRUE(offers->RefreshAsync().IsCompletedSuccessfully());
}

TEST_F(ZantuExternalOffersTest, TheRecordsLinksWinPerKeyAndValuesAreEncoded) {
    Managed();
    // The record's links are merged over the configured ones key by key. The "s1" entry replaces
    // the configured link of the source, while the link for e1 stays because the record has no
    // such key.
    params.CtaLinks = Configs::StringMap{{"s1", "https://a.example/{adid}?n={network_id}"}};
    params.Adid = "A 1";
    Answer({{"network_id", "n&1"}, {"active_events", {{{"source", "s1"}, {"event_id", "e1"}}, {{"source", "s1"}, {"event_id", "e2"}}}}});
    ZantuExternalOffers* offers = Init();
    EXPECT_TRUE(offers->RefreshAsync().IsFaulted());  // before the first fetch ends
    Step(12);
    offers->OpenEventLink("s1", "e1");
    offers->OpenEventLink("s1", "e2");
    // Event e1 uses its own configured link and e2 the record's link for s1. Values are
    // percent-encoded, "A 1" to A%201 and "n&1" to n%261; a raw & would start a new query
    // parameter.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://c.example/e1?t=tok", "https://a.example/A%201?n=n%261"}));
    // No log line may contain the opened link, which carries the user's Adid and network id.
    for (const auto& line : engine::Debug::Captured()) EXPECT_EQ(line.message.find("a.example"), std::string::npos);
}

// Every value a link template may name, under its own name; the optional ones only when set (a
// query piece naming a missing value is left out).
TEST_F(ZantuExternalOffersTest, LinkParametersGoUnderTheirOwnNames) {
    const std::string link =
        "https://a.example/{adid}?p={platform}&t={app_token}&a={app_id}&c={install_country}&n={network_name}&k={campaign}&g={gaid}";
    struct Case {
        const char* what;
        bool optionalsSet;
        std::string opened;
    };
    const Case cases[] = {
        {"all set", true, "https://a.example/A1?p=android&t=tok&a=app1&c=CA&n=net&k=camp&g=gaid-1"},
        {"optionals empty", false, "https://a.example/A1?p=android&t=tok&a=app1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture lives through both rounds, so the link opened in the first would otherwise
        // still be in the list.
        opened.clear();
        Managed();
        params.CtaLinks = Configs::StringMap{{"s1", link}};
        params.InstallCountry = c.optionalsSet ? "CA" : "";
        params.NetworkName = c.optionalsSet ? "net" : "";
        params.Campaign = c.optionalsSet ? "camp" : "";
        params.AdvertisingId = c.optionalsSet ? "gaid-1" : "";
        // Event e2 has no link of its own in Managed, so the record's link for s1 is used; e1
        // would open its own link instead.
        Answer({{"active_events", {{{"source", "s1"}, {"event_id", "e2"}}}}});
        ZantuExternalOffers* offers = Init();
        Step(12);
        offers->OpenEventLink("s1", "e2");
        EXPECT_EQ(opened, std::vector<std::string>{c.opened});
    }
}

// The source of the downloadable views, from the configuration's asset settings.
TEST_F(ZantuExternalOffersTest, TheAssetSourceFollowsTheConfiguredBackend) {
    struct Case {
        const char* assets;
        const char* kind;  // "none", "local", "r2", "github"
    };
    // The backend name is accepted with other case and with spaces around it. An unknown name or
    // incomplete settings fall back to the local source instead of failing, and use_addressables
    // set to false wins over otherwise complete settings.
    const Case cases[] = {
        {R"({"use_addressables": true, "asset_backend": " R2 ", "r2_base_url": "https://cdn.test"})", "r2"},
        {R"({"use_addressables": true, "asset_backend": "cloudflare_r2", "r2_base_url": "https://cdn.test"})", "r2"},
        {R"({"use_addressables": true, "asset_backend": "r2", "r2_base_url": ""})", "local"},
        {R"({"use_addressables": true, "asset_backend": "cloudflare"})", "local"},
        {R"({"use_addressables": true, "asset_backend": "github", "github_owner": "o", "github_repo": "r"})", "github"},
        {R"({"use_addressables": true, "github_owner": "o"})", "local"},
        {R"({"use_addressables": false, "asset_backend": "r2", "r2_base_url": "https://cdn.test"})", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assets);
        provider->values["external_offers_config"] = std::string(R"({"offers_pattern": ["s1"], "assets": )") + c.assets + "}";
        provider->values["s1_offer_config"] = R"({"rewards": {"e1": [{"type": "coin", "amount": 10}]}})";
        ZantuExternalOffers* offers = Init();
        const Assets::AddressableAssetService* service = offers->AssetService();
        // Stays "none" when there is no service, which is how switched-off downloading shows.
        std::string kind = "none";
        if (service && dynamic_cast<const Assets::R2AssetSource*>(&service->source())) kind = "r2";
        else if (service && dynamic_cast<const Assets::GitHubAssetSource*>(&service->source())) kind = "github";
        else if (service && dynamic_cast<const Assets::LocalAssetSource*>(&service->source())) kind = "local";
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(offers->AssetsEnabled(), std::string(c.kind) != "none");
        // Lets this round's startup finish before the next Initialize runs on the same instance.
        Step(12);
    }
}

TEST_F(ZantuExternalOffersTest, ViewNotificationsReachTheFlowAndTheHost) {
    Managed();
    Answer(OneEventOneReward());
    offerstest::ScriptedViewHost host;
    ZantuExternalOffers* offers = Init();
    offers->SetViewHost(&host);
    std::vector<std::string> views;
    offers->OfferPopupCtaClicked.Add(&views, [&](const std::string& s, const std::string& e) { views.push_back("cta " + s + "." + e); });
    offers->OfferPopupOpened.Add(&views, [&](const std::string& s, const std::string& e) { views.push_back("open " + s + "." + e); });
    Step(12);
    engine::GameObject* root = engine::GameObject::Create("Popups");
    // Handing over the root starts the preloading, which is why the popup is ready a few frames
    // later without another call.
    offers->SetPopupsRoot(root);
    Step(5);
    EXPECT_TRUE(host.IsOfferPopupReady("s1", "e1"));
    // With neither a source nor an event named, the facade picks the popup itself, here the one
    // for s1.e1.
    EXPECT_TRUE(offers->TryShowOfferPopup(nullptr, nullptr));
    Step(2);
    ASSERT_EQ(host.opened, std::vector<std::string>{"s1.e1"});
    // A separate store object sees the mark that the facade sets, because both work on the same
    // saved state.
    Flow::OfferSourceStateStore store;
    offers->OfferPopupOpened.Add(&store, [&](const std::string& s, const std::string&) {
        EXPECT_TRUE(store.GetHasSeenPopup(s));  // the source is marked seen first
    });
    // The scripted host doesn't report back by itself, so the test sends the notifications a real
    // view would send. That is why "open s1.e1" appears only once below, although the popup was
    // shown before.
    offers->NotifyPopupOpened("s1", "e1");
    offers->NotifyPopupCtaClicked("s1", "e1");
    EXPECT_EQ(views, (std::vector<std::string>{"open s1.e1", "cta s1.e1"}));
    // Reporting the click also opens the link, here the one configured for e1.
    EXPECT_EQ(opened, std::vector<std::string>{"https://c.example/e1?t=tok"});
    // Null brings back the default host. The configuration has no asset settings, so that host can
    // only warn that it has no popup to load.
    offers->SetViewHost(nullptr);
    engine::Debug::ClearCaptured();
    offers->ViewHost().PreloadOfferPopupAsync("s1", "e1", root);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning,
                                                "[ZantuExternalOffers] No popup for s1.e1: asset downloading is disabled."));
}

TEST_F(ZantuExternalOffersTest, ASecondInitializeRunsEverythingAgain) {
    ZantuExternalOffers* first = Init();
    Step(10);
    Managed();
    params.Adid = "B2";
    // Called directly instead of through Init, so the recorder isn't added a second time.
    // Subscriptions outlive the new start, which is how both Initialized events get counted.
    ZantuExternalOffers* second = ZantuExternalOffers::Initialize(&params);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(second->IsManaged());
    Step(10);
    // One request for each Initialize, the second carrying the changed Adid.
    EXPECT_EQ(Requests(), 2);
    EXPECT_EQ(CloudBackend::LocalFunctions().LastArgument("GetUserData")["adid"], "B2");
    EXPECT_EQ(std::count(events.begin(), events.end(), "Initialized"), 2);
}

TEST_F(ZantuExternalOffersTest, RunsOnTheStandInsWithARemoteConfigurationOverride) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the fetch reads it. The values are themselves JSON texts, stored as strings.
    std::ofstream(dir_ + "/remote_config.json") << json({{"external_offers_config", R"({"offers_pattern": ["s1"]})"},
                                                          {"s1_offer_config", R"({"rewards": {"e1": [{"type": "coin", "amount": 5}]}})"}});
    CloudBackend::RemoteConfig().FetchAsync(engine::TimeSpan::Zero());
    Step(3);
    CloudBackend::RemoteConfig().ActivateAsync();
    Step(3);
    params.RemoteConfigProvider = nullptr;  // the cloud backend's remote configuration
    ZantuExternalOffers* offers = Init();
    EXPECT_TRUE(offers->IsManaged());
    Step(12);
    EXPECT_EQ(Requests(), 1);
    // Managed, but with no scripted answer the backend reports no events, so there is nothing to
    // grant.
    EXPECT_EQ(events, (std::vector<std::string>{"ActiveEventsFetched:0", "Initialized"}));
    engine::Runtime::ResetForTests();
    // Resetting the runtime drops the instance too, so the next test begins without one.
    EXPECT_EQ(ZantuExternalOffers::Instance(), nullptr);
}

}  // namespace
