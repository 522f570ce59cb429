// The offers sample, end to end: the sample scene over the offers backend stand-in, remote
// configuration, a remote catalog on the scripted web client, and the shipped catalog.
#include "Zantu/Example/ExampleManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Scenes/OffersSampleScene.h"
#include "Zantu/ExternalOffers/Scripts/Assets/IRemoteAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferPopup.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferWidget.h"
#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"
#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/Crypto.h"
#include "engine/FakeWebClient.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "services/CloudBackend.h"
#include "services/RemoteConfigService.h"
#include "support/OffersTestSupport.h"
#include "support/SavedDataFixture.h"

using namespace Zantu::ExternalOffers;
using nlohmann::json;
using services::CloudBackend;

using offerstest::kBase;
using offerstest::Read;

// Runs the sample scene against local backends and scripted web answers. A test that needs offers
// calls Configure before it builds the scene, and PublishRemoteCatalog as well if the views are to
// come from the web.
class ExampleManagerTest : public SavedDataTest {
protected:
    engine::FakeWebClient web{false};

    void SetUp() override {
        SavedDataTest::SetUp();
        web.Install();
        engine::EventSystem::current().Reset();
        // The opened links are kept statically, and a link left over from another test would break
        // the exact count checked after the call to action.
        engine::Application::ClearOpenedUrls();
    }
    void TearDown() override {
        engine::EventSystem::current().Reset();
        SavedDataTest::TearDown();
    }
    // The configuration and the backend's answer for the sample player.
    void Configure(const json& assets) {
        // Sets the two server values, then fetches and activates them, with a few steps after each
        // asynchronous call so that the first has time to finish before the second starts. The
        // player is stored under the sample's own id, with one active event and no reward yet.
        auto& rc = services::RemoteConfigService::Local();
        rc.SetServerValue("external_offers_config",
                          json{{"offers_pattern", {"sample"}}, {"level_placements", {2, 4}}, {"close_button_delay_seconds", 2},
                               {"assets", assets}}
                              .dump());
        rc.SetServerValue("sample_offer_config",
                          R"({"cta_link": "https://play.example/go?adid={adid}&event={event_id}",
                              "rewards": {"welcome": [{"type": "coin", "amount": 500}, {"type": "gem", "amount": 20}],
                                          "m1&m2": [{"type": "coin", "amount": 100}]}})");
        CloudBackend::RemoteConfig().FetchAsync(engine::TimeSpan::Zero());
        Step(3);
        CloudBackend::RemoteConfig().ActivateAsync();
        Step(3);
        services::LocalOffersBackend::Player player;
        player.activeEvents = json::array({{{"source", "sample"}, {"event_id", "welcome"}}});
        CloudBackend::LocalOffers().SetPlayer(OffersSampleScene::kAdid, player);
    }
    // Replaces the player on the backend only; the client learns of it at its next refresh. The
    // claims are listed as m2 then m1, the reverse of the configured group "m1&m2", so that the
    // test can tell group order from backend order.
    void GrantLater() {
        services::LocalOffersBackend::Player player;
        player.activeEvents = json::array({{{"source", "sample"}, {"event_id", "welcome"}}});
        player.eligibleRewards = json::array({{{"reward_id", "claim-b"}, {"source", "sample"}, {"event_id", "m2"}},
                                              {{"reward_id", "claim-a"}, {"source", "sample"}, {"event_id", "m1"}}});
        CloudBackend::LocalOffers().SetPlayer(OffersSampleScene::kAdid, player);
    }
    // Offers the popup and widget views through a catalog. The entries name placeholder URLs while
    // the answers are registered under kBase, so a download succeeds only if the source rewrites
    // the address. Size and hash are computed from the very bytes served, and must stay so if the
    // view files change. The delay in seconds applies to the popup alone.
    void PublishRemoteCatalog(double popupDelay) {
        json entries = json::array();
        for (auto [key, asset] : {std::pair{"sample.welcome", "Offers/SamplePopup.json"},
                                  std::pair{"sample.welcome.widget", "Offers/SampleWidget.json"}}) {
            const std::string bytes = Read(asset);
            entries.push_back({{"key", key}, {"kind", "view"}, {"url", Assets::IRemoteAssetSource::PlaceholderPrefix() + key},
                               {"size", bytes.size()}, {"sha256", engine::crypto::ToHex(engine::crypto::Sha256(bytes))}});
            web.Answer(kBase + key, {200, bytes, std::string(key) == "sample.welcome" ? popupDelay : 0});
        }
        web.Answer(kBase + "catalog.json", {200, json{{"format", "offer-catalog/1"}, {"entries", entries}}.dump()});
    }
    // Looks at direct children only and gives the first popup, or null if there is none, so
    // callers assert the result before using it.
    UI::OfferPopup* PopupUnder(engine::GameObject* root) {
        for (auto& child : root->children())
            if (auto* p = child->GetComponent<UI::OfferPopup>()) return p;
        return nullptr;
    }
};

TEST_F(ExampleManagerTest, EndToEndOnARemoteCatalog) {
    // Base URL and base path together must form kBase, or none of the scripted answers would be
    // found.
    Configure({{"use_addressables", true}, {"asset_backend", "r2"}, {"r2_base_url", "https://cdn.test"},
               {"r2_base_path", "offers"}, {"r2_catalog_file", "catalog.json"}});
    PublishRemoteCatalog(1.0);
    auto built = OffersSampleScene::Build();
    // 20 steps are 0.4 s: enough for the configuration and the catalog, but less than the popup's
    // delay of 1 s, so its request has been made and is still open.
    Step(20);
    auto* offers = ZantuExternalOffers::Instance();
    ASSERT_TRUE(offers);
    ASSERT_TRUE(offers->IsManaged());
    EXPECT_TRUE(engine::Debug::CapturedContains("[Example] ZantuExternalOffers initialized."));
    EXPECT_EQ(web.RequestCount(kBase + "sample.welcome"), 1) << "the first fetch preloads the popup";
    EXPECT_FALSE(offers->IsOfferPopupReady("sample", "welcome"));

    // Still downloading: not shown, and the rotation stays on the same source.
    EXPECT_FALSE(built.manager->OnLevelCompleted());
    EXPECT_TRUE(engine::Debug::CapturedContains("[Example] TryShowOfferPopup(level 2) \xE2\x86\x92 not shown"));
    // 90 frames at 60 per second add 1.5 s, which carries the download past its 1 s delay.
    engine::Runtime::Frames(90, 1.0 / 60.0);
    ASSERT_TRUE(offers->IsOfferPopupReady("sample", "welcome"));
    // The call above moved the level on, and the next would ask for level 3, which is not among
    // the placements 2 and 4. Setting it back makes the repeat differ from the first try in one
    // thing only, the finished download.
    built.manager->_simulatedLevel = 2;
    EXPECT_TRUE(built.manager->OnLevelCompleted());
    Step(5);
    UI::OfferPopup* popup = PopupUnder(built.popupsRoot);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->State(), UI::OfferPopupState::Opening);
    // The two rows follow the configured rewards of "welcome" in order: 500 coins, then 20 gems.
    ASSERT_EQ(popup->rewardItems().size(), 2u);
    EXPECT_EQ(popup->rewardItems()[0]->amountText()->text(), "500");
    EXPECT_EQ(popup->rewardItems()[1]->amountText()->text(), "20");
    EXPECT_EQ(popup->rewardItems()[0]->icon()->sprite(), "coin");
    EXPECT_EQ(web.RequestCount(kBase + "sample.welcome"), 1) << "no further download";
    EXPECT_TRUE(engine::Debug::CapturedContains("[Example] Popup opened: sample.welcome"));

    // The widget appears once the popup was seen.
    Step(20);
    ASSERT_EQ(built.widgetsRoot->children().size(), 1u);
    EXPECT_TRUE(built.widgetsRoot->children()[0]->GetComponent<UI::OfferWidget>());

    // The call to action opens the encoded link and closes the popup.
    Step(150);
    ASSERT_TRUE(engine::ui::TestInput::Click(popup->ctaButton()->gameObject()));
    ASSERT_EQ(engine::Application::OpenedUrls().size(), 1u);
    // Both placeholders of the configured link are filled, {adid} with the player's id and
    // {event_id} with the event of the popup.
    EXPECT_EQ(engine::Application::OpenedUrls()[0], "https://play.example/go?adid=sample-player&event=welcome");
    EXPECT_TRUE(engine::Debug::CapturedContains("[Example] CTA tapped: sample.welcome"));
    Step(30);
    EXPECT_EQ(popup->State(), UI::OfferPopupState::Closed);

    // A grant is shown, claimed and acknowledged once, with its claim ids in group order.
    GrantLater();
    // The new grant exists only on the backend so far; this refresh brings it to the client and
    // raises the claim popup.
    auto refresh = offers->RefreshAsync();
    Step(20);
    auto* claim = built.popupsRoot->Find("ExampleRewardPopup");
    ASSERT_TRUE(claim);
    // The two claims m1 and m2 match one configured group, so they show as a single reward of 100
    // coins and not as 100 for each claim.
    EXPECT_EQ(claim->Find("IMG_Panel/TEXT_Items")->GetComponent<engine::Text>()->text(), "You earned:\ncoin x100");
    ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/PopupsRoot/ExampleRewardPopup/IMG_Panel/BUT_Claim"));
    Step(10);
    EXPECT_TRUE(engine::Debug::CapturedContains("[Example] Granting coin x100 (reward sample.m2)"));
    ASSERT_EQ(CloudBackend::LocalFunctions().CallCount("RewardClaimed"), 1);
    // The backend listed claim-b first. The order sent follows the group "m1&m2", and both ids go
    // out in one call, which acknowledges the whole group.
    EXPECT_EQ(CloudBackend::LocalFunctions().Arguments("RewardClaimed")[0]["reward_ids"], json({"claim-a", "claim-b"}));
    EXPECT_FALSE(built.popupsRoot->Find("ExampleRewardPopup"));
}

TEST_F(ExampleManagerTest, TheLevelAskedForGrowsAndTheClaimTextListsItems) {
    // Configure is not called here, so the return values are not checked. The log alone shows that
    // each completed level asks for the next one, 2 and then 3.
    auto built = OffersSampleScene::Build();
    Step(3);
    built.manager->OnLevelCompleted();
    built.manager->OnLevelCompleted();
    EXPECT_TRUE(engine::Debug::CapturedContains("[Example] TryShowOfferPopup(level 2)"));
    EXPECT_TRUE(engine::Debug::CapturedContains("[Example] TryShowOfferPopup(level 3)"));
    // A grant without items gets the general sentence instead of an empty list under a heading.
    OfferRewardGrant none("s", "e", {"e"}, {}, {"r"});
    EXPECT_EQ(ExampleRewardPopup::BuildItemsText(none), "You have a reward waiting!");
}

// The sample on the shipped catalog, drawn: the popup with its two rows, then its close button.
TEST_F(ExampleManagerTest, ScreenshotOnTheShippedCatalog) {
    // Names no asset backend and scripts no web answers, so the popup has to come from the catalog
    // shipped with the game.
    Configure({{"use_addressables", true}});
    auto built = OffersSampleScene::Build();
    Step(20);
    ASSERT_TRUE(ZantuExternalOffers::Instance()->IsOfferPopupReady("sample", "welcome"));
    ASSERT_TRUE(built.manager->OnLevelCompleted());
    // 30 steps are 0.6 s: the opening animation is over, but the close button's delay of 2 s is
    // not.
    Step(30);
    UI::OfferPopup* popup = PopupUnder(built.popupsRoot);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->State(), UI::OfferPopupState::Opened);
    EXPECT_FALSE(popup->closeButton()->gameObject()->activeInHierarchy());
    engine::SoftwareRenderer renderer;
    engine::PixelBuffer before(450, 800);
    renderer.Render(before);
    // 120 more steps are 2.4 s, which passes the 2 s delay even if it is counted from the end of
    // the opening.
    Step(120);
    EXPECT_TRUE(popup->closeButton()->gameObject()->activeInHierarchy());
    engine::PixelBuffer after(450, 800);
    renderer.Render(after);
    // The close button's red shows only after the delay.
    auto* close = popup->closeButton()->gameObject();
    // The button's centre is in canvas units and has to go through the letterbox fit to find its
    // pixel in a 450 x 800 picture. The same pixel, 12 to the right of the centre, is then read in
    // both pictures.
    engine::Vector2 c = engine::Letterbox::Fit(450, 800).ToPixel(engine::ui::TestInput::CenterOf(close));
    const engine::Rgba8 shown = after.Get(static_cast<int>(c.x) + 12, static_cast<int>(c.y));
    // Limits instead of an exact colour leave room for shading and blended edges. The comparison
    // with the earlier picture shows that the red comes from the button and not from what lies
    // behind it.
    EXPECT_GT(shown.r, 150);
    EXPECT_LT(shown.g, 120);
    EXPECT_NE(before.Get(static_cast<int>(c.x) + 12, static_cast<int>(c.y)), shown);
    // The pictures are written only when this variable is set; its value is the start of both file
    // names. A normal run leaves no files.
    if (const char* out = std::getenv("BALLSORT_OFFERS_SCREENSHOT")) {
        EXPECT_TRUE(engine::png::Write(std::string(out) + "_before.png", before));
        EXPECT_TRUE(engine::png::Write(std::string(out) + "_after.png", after));
    }
}
