// The facade's popup and widget instancing over the asset stand-in, a remote catalog on the
// scripted web client and the local offers backend.
#include "Zantu/ExternalOffers/Scripts/OfferViewInstancing.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Zantu/ExternalOffers/Scripts/Assets/R2AssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Flow/OfferSourceStateStore.h"
#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"
#include "engine/Assets.h"
#include "engine/Crypto.h"
#include "engine/FakeWebClient.h"
#include "Scenes/SceneKit.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TestInput.h"
#include "support/OffersTestSupport.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"

using namespace Zantu::ExternalOffers;
using nlohmann::json;

using offerstest::kBase;
using offerstest::Read;

using offerstest::BareView;

// Sets up a catalog of four views for source s1: e1 has a proper popup and widget, while the views
// of e2 lack those components. Events, errors and opened links all go into one log, so a test can
// check their order as well as their content.
class OfferViewInstancingTest : public SavedDataTest {
protected:
    engine::FakeWebClient web{false};
    std::shared_ptr<offerstest::MapProvider> provider = std::make_shared<offerstest::MapProvider>();
    ExternalOffersInitParams params;
    json entries = json::array();
    std::vector<std::string> log, opened;
    engine::GameObject* parent = nullptr;

    void SetUp() override {
        SavedDataTest::SetUp();
        web.Install();
        services::AddressableAssets::Local().SetShippedCatalog("");
        Publish("s1.e1", Read("Offers/SamplePopup.json"));
        Publish("s1.e1.widget", Read("Offers/SampleWidget.json"));
        Publish("s1.e2", BareView("NotAPopup"));
        Publish("s1.e2.widget", BareView("NotAWidget"));
        // The catalog is written out only after the Publish calls, because it takes a snapshot of
        // the entries. A view published later would not be in it.
        web.Answer(kBase + "catalog.json", {200, json{{"format", "offer-catalog/1"}, {"entries", entries}}.dump()});
        params.Adid = "A1";
        params.AppToken = std::string("tok");
        params.UrlOpener = [this](const std::string& url) {
            opened.push_back(url);
            log.push_back("link");
        };
        params.RemoteConfigProvider = provider;
        parent = engine::GameObject::Create("Popups");
    }
    // Adds a view to the catalog and scripts its download. Size and digest are computed from the
    // very bytes served, so the entry and the answer agree. The catalog holds a placeholder prefix
    // instead of a host, and the request is expected under kBase.
    void Publish(const std::string& key, const std::string& bytes) {
        entries.push_back({{"key", key}, {"kind", "view"}, {"url", Assets::IRemoteAssetSource::PlaceholderPrefix() + key},
                           {"size", bytes.size()}, {"sha256", engine::crypto::ToHex(engine::crypto::Sha256(bytes))}});
        web.Answer(kBase + key, {200, bytes});
    }
    // Starts without remote config values, so the offers run in manual mode. Passing false leaves
    // the asset source unset, which disables downloading.
    ZantuExternalOffers* Manual(bool withAssets = true) {
        if (withAssets) params.AssetSource = std::make_shared<Assets::R2AssetSource>("https://cdn.test", "offers", "catalog.json");
        return Start();
    }
    // Starts the offers from params and turns each event into a line of the log. Handlers are
    // added after Initialize returns, so anything raised during that call is not logged.
    ZantuExternalOffers* Start() {
        auto* offers = ZantuExternalOffers::Initialize(&params);
        offers->ErrorOccurred.Add(this, [this](const std::string& k, const std::string& m) { log.push_back(k + "|" + m); });
        offers->OfferPopupOpened.Add(this, [this](const std::string& s, const std::string& e) { log.push_back("opened " + s + "." + e); });
        offers->OfferPopupClosed.Add(this, [this](const std::string& s, const std::string& e) { log.push_back("closed " + s + "." + e); });
        offers->OfferPopupCtaClicked.Add(this, [this](const std::string& s, const std::string& e) { log.push_back("cta " + s + "." + e); });
        return offers;
    }
    // Runs half a second of frames (30 at 1/60 s), enough for undelayed answers to arrive and for
    // destroyed objects to go.
    static void Settle() { engine::Runtime::Frames(30, 1.0 / 60.0); }
};

TEST_F(OfferViewInstancingTest, TwoPreloadsMakeOneDownloadAndOneInstance) {
    auto* offers = Manual();
    EXPECT_TRUE(offers->AssetsEnabled());
    EXPECT_FALSE(offers->IsOfferPopupReady("s1", "e1"));
    // Both calls come before any frame runs, so the second finds the first still loading and
    // shares its task.
    auto a = offers->PreloadOfferPopupAsync("s1", "e1", parent);
    auto b = offers->PreloadOfferPopupAsync("s1", "e1", parent);
    EXPECT_EQ(a.state(), b.state()) << "one in-flight load per offer";
    EXPECT_EQ(offers->Views().PendingPopupLoads(), 1u);
    Settle();
    ASSERT_TRUE(a.IsCompletedSuccessfully());
    UI::OfferPopup* popup = a.Result().Get();
    ASSERT_TRUE(popup);
    EXPECT_EQ(b.Result().Get(), popup);
    // One request and one child show that the second call added neither a download nor an
    // instance.
    EXPECT_EQ(web.RequestCount(kBase + "s1.e1"), 1);
    EXPECT_EQ(parent->children().size(), 1u);
    EXPECT_FALSE(popup->gameObject()->activeSelf()) << "made inactive";
    EXPECT_EQ(popup->Source, "s1");
    EXPECT_EQ(popup->EventId, "e1");
    EXPECT_FLOAT_EQ(popup->CloseButtonDelay(), 2.f) << "manual mode keeps the template's delay";
    EXPECT_TRUE(offers->IsOfferPopupReady("s1", "e1"));
    EXPECT_EQ(offers->Views().PendingPopupLoads(), 0u);

    // A cached popup keeps its first parent.
    auto* other = engine::GameObject::Create("Other");
    // Completes without a frame, since the ready popup is returned as it is.
    auto c = offers->PreloadOfferPopupAsync("s1", "e1", other);
    EXPECT_TRUE(c.IsCompletedSuccessfully());
    EXPECT_EQ(c.Result().Get(), popup);
    EXPECT_EQ(popup->gameObject()->parent(), parent);

    // Destroying the parent releases the template; the popup is no longer ready.
    auto& system = services::AddressableAssets::Local();
    // Taken before the destruction so that exactly one release can be checked; two would mean a
    // handle given back twice.
    const int released = system.ReleaseCount();
    engine::Destroy(parent);
    Settle();
    EXPECT_FALSE(offers->IsOfferPopupReady("s1", "e1"));
    EXPECT_EQ(system.ReleaseCount(), released + 1);
    auto d = offers->PreloadOfferPopupAsync("s1", "e1", other);
    Settle();
    ASSERT_TRUE(d.Result());
    EXPECT_EQ(d.Result()->gameObject()->parent(), other);
    // With the template released, the next preload downloads it again and can use the new parent.
    EXPECT_EQ(web.RequestCount(kBase + "s1.e1"), 2);
}

TEST_F(OfferViewInstancingTest, ATemplateWithoutThePopupIsDestroyedReleasedAndTriedAgain) {
    auto* offers = Manual();
    auto& system = services::AddressableAssets::Local();
    // The second round shows that a failure is not remembered: the request count rises with each
    // attempt instead of the old result being returned.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        log.clear();
        engine::Debug::ClearCaptured();
        auto t = offers->PreloadOfferPopupAsync("s1", "e2", parent);
        Settle();
        ASSERT_TRUE(t.IsCompletedSuccessfully());
        // The task succeeds with an empty result and the reason goes to the error event, so
        // callers must check the result and not only the task.
        EXPECT_FALSE(t.Result());
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error,
                                                    "[ZantuExternalOffers] Asset 's1.e2' has no OfferPopup component."));
        EXPECT_EQ(log, std::vector<std::string>{"popup_asset_missing|Asset 's1.e2' has no OfferPopup component."});
        EXPECT_TRUE(parent->children().empty()) << "the instance is destroyed";
        EXPECT_FALSE(system.IsHeld("s1.e2")) << "and its handle released";
        EXPECT_EQ(web.RequestCount(kBase + "s1.e2"), attempt);
    }
    auto w = offers->SpawnOfferWidgetAsync("s1", "e2", parent);
    Settle();
    EXPECT_FALSE(w.Result());
    EXPECT_EQ(log.back(), "widget_asset_missing|Asset 's1.e2.widget' has no OfferWidget component.");

    log.clear();
    // e9 is not in the catalog, so the failure comes from loading and not from a missing
    // component. It shares the error kind but has its own message.
    auto missing = offers->PreloadOfferPopupAsync("s1", "e9", parent);
    Settle();
    EXPECT_FALSE(missing.Result());
    EXPECT_EQ(log, std::vector<std::string>{"popup_asset_missing|No downloadable popup for s1.e9: Failed to load asset at "
                                            "address: s1.e9"});
}

// Ids, asset addresses and download failures come from outside: every line the instancing writes,
// and every error it raises, carries them through the log-text rule (control characters become
// '?', at most 200 characters each), so a hostile id can neither forge a log line nor flood it.
TEST_F(OfferViewInstancingTest, ErrorLinesCarryOutsideTextsThroughTheLogTextRule) {
    auto* offers = Manual();
    // The line breaks would start a new log line if written as they are.
    const std::string forged = "s1\n2026-01-01 [error] forged\r";
    // 300 characters, well over the limit of 200, so an uncut id would show up as a run of at
    // least 201.
    const std::string longId = std::string(300, 'e');
    engine::Debug::ClearCaptured();
    log.clear();
    auto popup = offers->PreloadOfferPopupAsync(forged, longId, parent);
    auto widget = offers->SpawnOfferWidgetAsync(forged, longId, parent);
    Settle();
    ASSERT_TRUE(popup.IsCompletedSuccessfully());
    EXPECT_FALSE(popup.Result());
    EXPECT_FALSE(widget.Result());
    ASSERT_EQ(log.size(), 2u);
    // The error event and the engine log are separate outputs, so the lines of both are checked.
    std::vector<std::string> lines = log;
    for (const auto& e : engine::Debug::Captured()) lines.push_back(e.message);
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.find('\r'), std::string::npos);
        EXPECT_EQ(line.find(std::string(201, 'e')), std::string::npos) << "an outside text cut at 200 characters";
    }
    // Line feed and carriage return each become one '?'. The dot after the second is the separator
    // before the event id.
    EXPECT_NE(log[0].find("s1?2026-01-01 [error] forged?."), std::string::npos) << log[0];
}

TEST_F(OfferViewInstancingTest, AParentDestroyedDuringTheDownloadGetsNothing) {
    auto* offers = Manual();
    // Replaces the answer from SetUp with one that takes a second, which leaves time to destroy
    // the parent while the popup is loading.
    web.Answer(kBase + "s1.e1", {200, Read("Offers/SamplePopup.json"), 1.0});
    auto t = offers->PreloadOfferPopupAsync("s1", "e1", parent);
    auto w = offers->SpawnOfferWidgetAsync("s1", "e1", parent);
    Step(2);
    engine::Destroy(parent);
    // 90 frames are 1.5 s, longer than the delayed download, so the answer arrives after the
    // parent has gone.
    engine::Runtime::Frames(90, 1.0 / 60.0);
    ASSERT_TRUE(t.IsCompletedSuccessfully());
    // Losing the parent is not a fault: the task completes with an empty result, so a caller
    // waiting on it is not left hanging.
    EXPECT_FALSE(t.Result());
    ASSERT_TRUE(w.IsCompletedSuccessfully());
    EXPECT_FALSE(w.Result());
    auto& system = services::AddressableAssets::Local();
    EXPECT_FALSE(system.IsHeld("s1.e1"));
    EXPECT_FALSE(system.IsHeld("s1.e1.widget"));
    // The templates are released although no instance was ever made from them; otherwise each
    // abandoned load would keep one held.
    EXPECT_EQ(system.LiveHandleCount(), 0);
}

TEST_F(OfferViewInstancingTest, WithoutAnAssetServiceNothingIsMade) {
    auto* offers = Manual(false);
    EXPECT_FALSE(offers->AssetsEnabled());
    engine::Debug::ClearCaptured();
    auto w = offers->SpawnOfferWidgetAsync("s1", "e1", parent);
    // No frame has run: without assets the task is already complete when it is returned.
    ASSERT_TRUE(w.IsCompletedSuccessfully());
    EXPECT_FALSE(w.Result());
    EXPECT_TRUE(engine::Debug::Captured().empty()) << "a widget without assets is silent";
    // Opening a popup, unlike spawning a widget, leaves a warning, but it also ends in an empty
    // result and does not throw.
    auto p = offers->OpenOfferPopupAsync("s1", "e1", parent, std::nullopt);
    EXPECT_FALSE(p.Result());
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning,
                                                "[ZantuExternalOffers] No popup for s1.e1: asset downloading is disabled."));
    // The direct asset calls are stricter: they throw from the call itself instead of returning a
    // faulted task.
    try {
        offers->LoadOfferPopupAsync("s1", "e1");
        FAIL() << "no throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Asset downloading is disabled. Set ExternalOffersInitParams.AssetSource to enable it.");
    }
    EXPECT_THROW(offers->GetPopupDownloadSizeAsync("s1", "e1"), std::logic_error);
    // Releasing an empty handle is accepted even with downloading disabled, so cleanup code needs
    // no check of its own.
    offers->ReleaseAsset(Assets::OfferAssetHandle());
}

TEST_F(OfferViewInstancingTest, ACallToActionReportsOpensTheLinkThenFadesAndCloses) {
    // A remote config makes the offers managed. The asset settings are untidy on purpose, with
    // spaces, capitals and extra slashes, and the close delay is far too long.
    provider->values["external_offers_config"] =
        R"({"offers_pattern": ["s1"], "close_button_delay_seconds": 1e9,
            "assets": {"use_addressables": true, "asset_backend": " R2 ", "r2_base_url": "https://cdn.test/",
                       "r2_base_path": "/offers/", "r2_catalog_file": "catalog.json"}})";
    // The settings of a source sit under a key built from its id. The link's placeholders are
    // filled in when it is opened.
    provider->values["s1_offer_config"] =
        R"({"cta_link": "https://play.example/{event_id}?t={app_token}", "rewards": {"e1": [{"type": "coin", "amount": 10}]}})";
    services::LocalCloudFunctions::Script answer;
    answer.payload = {{"active_events", {{{"source", "s1"}, {"event_id", "e1"}}}}};
    // The answer must be scripted before Start, as managed offers ask for the user data
    // themselves.
    services::CloudBackend::LocalFunctions().ScriptNext("GetUserData", answer);
    // Start is used instead of Manual, so params holds no asset source and the one in use must
    // come from the remote config.
    auto* offers = Start();
    ASSERT_TRUE(offers->IsManaged());
    ASSERT_TRUE(offers->AssetsEnabled()) << "R2 in any case, trimmed, selects object storage";
    Flow::OfferSourceStateStore store;
    // Reads the saved flag while the event is being raised, which proves that the popup is marked
    // as seen before listeners hear of it.
    offers->OfferPopupOpened.Add(&store, [&](const std::string& s, const std::string&) {
        log.push_back(store.GetHasSeenPopup(s) ? "seen first" : "not seen");
    });
    Settle();
    engine::EventSystem::current().Reset();
    auto* canvas = SceneKit::MakeCanvas("Canvas");
    auto t = offers->OpenOfferPopupAsync("s1", "e1", canvas, std::vector<UI::OfferRewardDisplay>{{"coin", 10}});
    Settle();
    ASSERT_TRUE(t.IsCompletedSuccessfully());
    UI::OfferPopup* popup = t.Result().Get();
    ASSERT_TRUE(popup);
    EXPECT_FLOAT_EQ(popup->CloseButtonDelay(), 30.f) << "a remote delay is capped";
    EXPECT_EQ(popup->rewardItems().size(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"opened s1.e1", "seen first"}));
    log.clear();
    // The popup's own event writes to the same log as the offers' events, so their relative order
    // can be checked.
    popup->Closed.Add(&log, [&](UI::OfferPopupBase* p) {
        log.push_back(p->State() == UI::OfferPopupState::Closing ? "fading" : "not fading");
    });
    ASSERT_TRUE(engine::ui::TestInput::Click(popup->ctaButton()->gameObject()));
    // The click is reported first, then the link opens, then the close is announced. The popup is
    // still in its closing state at that point, so listeners must not assume that it has gone.
    EXPECT_EQ(log, (std::vector<std::string>{"cta s1.e1", "link", "closed s1.e1", "fading"}));
    // {event_id} becomes e1 and {app_token} becomes tok, the token from params.
    EXPECT_EQ(opened, std::vector<std::string>{"https://play.example/e1?t=tok"});

    // The call to action of a destroyed popup does nothing.
    log.clear();
    // The reference is kept past the destruction, as a late click handler might do, and the
    // notification must then neither log nor open a link.
    engine::Ref<UI::OfferPopup> held(popup);
    engine::Destroy(popup->gameObject());
    Settle();
    offers->NotifyPopupCtaClicked(held);
    EXPECT_TRUE(log.empty());
}
