// External offers in the running game, through the event system: the play scene loads with the
// offers backend and remote configuration of tests/fixtures/offers (the files the README's ./play
// line puts in the data folder): one partner event and one reward waiting for the player.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>

#include "Scenes/OffersPanels.h"
#include "Scripts/AdjustCtrl/AdjustCtrl.h"
#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/ExternalOffers/ExternalOffersManager.h"
#include "Scripts/GameAnalyticsManager.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferPopup.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferRewardItem.h"
#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"
#include "engine/AtomicFile.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "services/CloudBackend.h"
#include "services/ObscuredPrefs.h"
#include "support/ShellFixture.h"

using engine::ui::TestInput;
using services::CloudBackend;
using services::LocalCloudFunctions;

namespace {

constexpr const char* kRewardId = "welcome-gift-1";  // the backend's id, acknowledged
constexpr const char* kGrantId = "sample.welcome";   // the grant's id, remembered on the device

class ExternalOffersScenarioTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (const char* file : {"remote_config.json", "offers_backend.json"})
            std::filesystem::copy_file(std::string(BALLSORT_TEST_FIXTURES) + "/offers/" + file, dir_ + "/" + file);
    }
    void TearDown() override {
        engine::AtomicFile::SetFaultsForTests({});
        AdjustCtrl::ResetForTests();
        ShellTest::TearDown();
    }

    // One run of the game on the data folder: remote configuration fetched, attribution ids
    // synced, signed in, guide done; the loading bar completes and the home panel opens.
    void StartRun() {
        DataManager::Instance().SetIsGuideModeFinished(true);
        CloudBackend::RemoteConfig().FetchAsync(engine::TimeSpan::Zero());
        Step(3);
        CloudBackend::RemoteConfig().ActivateAsync();
        Step(3);
        GameAnalyticsManager::Instance();
        AdjustManager::Instance();
        Step(40);
        ASSERT_FALSE(AdjustCtrl::AdjustId().empty());
        Fb().MarkAuthReady("test");
        gate = OpenGate();
        Load();
        ASSERT_GT(UntilLoaded(0.02), 0);
        ASSERT_TRUE(home->IsHomePanelShown());
        Step(30);  // the package starts, fetches and places its views
    }
    // The game is closed and started again on the same data folder (`betweenRuns` runs while it is
    // not running).
    void Restart(const std::function<void()>& betweenRuns = {}) {
        engine::Runtime::ResetForTests();
        if (betweenRuns) betweenRuns();
        AdjustCtrl::ResetForTests();
        engine::Clock::SetManual(engine::DateTime(2026, 6, 2, 12, 0, 0, engine::DateTimeKind::Utc));
        auto& fb = FirebaseManager::Instance();
        fb.SetEnabled(false);
        fb.SetIsInitialized(true);
        fb.SetIsSyncWithAdjust(true);
        services::AdMediation::Local().SetInitializeAnswers(false);
        StartRun();
    }

    static std::string ClaimPath() { return std::string("Canvas/") + OffersPanels::kClaimPopupName; }
    static bool ClaimPopupShown() { return TestInput::Find(ClaimPath())->activeSelf(); }
    static engine::GameObject* HomeSlot(int n) {
        return TestInput::Find(std::string("Canvas/IMG_Home/") + OffersPanels::kHomeWidgetAreaName + "/" +
                               ExternalOffersPlacementCoordinator::HomeWidgetSlotName(n));
    }
    static Zantu::ExternalOffers::UI::OfferPopup* OpenOfferPopup() {
        engine::GameObject* root = TestInput::Find(std::string("Canvas/") + OffersPanels::kPopupsRootName);
        for (auto* popup : root->GetComponentsInChildren<Zantu::ExternalOffers::UI::OfferPopup>(false))
            if (popup->gameObject()->activeInHierarchy()) return popup;
        return nullptr;
    }
    static int Acknowledgements() { return CloudBackend::LocalFunctions().CallCount("RewardClaimed"); }
    static void WriteShot(const std::string& suffix, const engine::PixelBuffer& image) {
        if (const char* out = std::getenv("BALLSORT_OFFERS_SCREENSHOT")) {
            EXPECT_TRUE(engine::png::Write(std::string(out) + "_" + suffix + ".png", image));
        }
    }
    static engine::PixelBuffer Shot() {
        engine::SoftwareRenderer renderer;
        engine::PixelBuffer image(450, 800);
        renderer.Render(image);
        return image;
    }
};

TEST_F(ExternalOffersScenarioTest, AWidgetAtHomeTheClaimAndTheLevelStartPopupThenTheNextRunOnlyAcknowledges) {
    StartRun();
    // The event's widget takes the first home slot; the reward waits in the claim popup.
    engine::GameObject* slot = HomeSlot(1);
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->activeInHierarchy());
    ASSERT_EQ(slot->children().size(), 1u);
    EXPECT_TRUE(slot->children().front()->activeInHierarchy());
    EXPECT_FALSE(HomeSlot(2)->activeSelf());
    WriteShot("home", Shot());
    ASSERT_TRUE(ClaimPopupShown());
    EXPECT_EQ(TestInput::Find(ClaimPath() + "/IMG_Panel/IMG_Items/IMG_Coin/TEXT_Amount")->GetComponent<engine::Text>()->text(), "500");

    // The claim: the balance rises, the id is saved, one acknowledgement leaves (and fails).
    LocalCloudFunctions::Script fail;
    fail.outcome = LocalCloudFunctions::Outcome::Fail;
    CloudBackend::LocalFunctions().ScriptNext("RewardClaimed", fail);
    const int coins = DataManager::Instance().Diamond();
    Step(20);
    ASSERT_TRUE(TestInput::ClickPath(ClaimPath() + "/IMG_Panel/BUT_Claim"));
    TestInput::ClickPath(ClaimPath() + "/IMG_Panel/BUT_Claim");
    EXPECT_FALSE(ClaimPopupShown());
    EXPECT_EQ(DataManager::Instance().Diamond(), coins + 500);
    EXPECT_EQ(DataManager::Instance().ExternalOfferGrantedRewardIdList(), std::vector<std::string>{kGrantId});
    Step(5);
    EXPECT_EQ(Acknowledgements(), 1);
    EXPECT_EQ(CloudBackend::LocalFunctions().LastArgument("RewardClaimed")["reward_ids"], nlohmann::json::array({kRewardId}));
    Step(150);  // the reward panel plays out
    EXPECT_FALSE(TestInput::Find(std::string("Canvas/") + OffersPanels::kRewardPanelName)->activeSelf());
    WriteShot("home_after_claim", Shot());

    // A level start opens the event's popup over the board.
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Home/BUT_Classic"));
    Step(30);
    Zantu::ExternalOffers::UI::OfferPopup* popup = OpenOfferPopup();
    ASSERT_TRUE(popup) << "no offer popup at the level start";
    WriteShot("level_start", Shot());
    // Closed, it leaves the event's widget in the event row until the next win.
    Step(120);
    ASSERT_TRUE(TestInput::Click(popup->closeButton()->gameObject()));
    Step(30);
    engine::GameObject* playWidget = TestInput::Find(std::string("Canvas/IMG_PlayUI/") + OffersPanels::kPlayWidgetRootName);
    ASSERT_EQ(playWidget->children().size(), 1u);
    EXPECT_TRUE(playWidget->children().front()->activeInHierarchy());
    WriteShot("play_widget", Shot());
    // A tap on it opens the popup again and hides it meanwhile.
    engine::GameObject* widget = playWidget->children().front().get();
    ASSERT_TRUE(TestInput::Click(widget));
    Step(10);
    ASSERT_TRUE(OpenOfferPopup());
    EXPECT_FALSE(widget->activeSelf());
    Step(120);
    ASSERT_TRUE(TestInput::Click(OpenOfferPopup()->closeButton()->gameObject()));
    Step(30);
    EXPECT_TRUE(widget->activeSelf());
    // A challenge win does not count; a classic win ends it ("repeat_every_n_levels" is 0: one win).
    DataManager& data = DataManager::Instance();
    data.GameMode = MapManager::GameMode::CHALLENGE;
    ExternalOffersManager::Instance().OnLevelWon();
    Step(1);
    EXPECT_EQ(playWidget->children().size(), 1u);
    data.GameMode = MapManager::GameMode::CLASSIC;
    ExternalOffersManager::Instance().OnLevelWon();
    Step(1);
    EXPECT_TRUE(playWidget->children().empty());

    // Next run: the backend still lists the reward (its acknowledgement failed); it is only
    // acknowledged: no claim popup, the balance as it was.
    Restart();
    EXPECT_FALSE(ClaimPopupShown());
    EXPECT_EQ(DataManager::Instance().Diamond(), coins + 500);
    EXPECT_EQ(Acknowledgements(), 1);
    EXPECT_EQ(CloudBackend::LocalFunctions().LastArgument("RewardClaimed")["reward_ids"], nlohmann::json::array({kRewardId}));
}

// A claim on a full disk: the coins and the granted id exist only in memory, so no acknowledgement
// leaves.  The game is then killed (what was in memory is gone); the next launch, with room on the
// disk, is delivered the reward again, pays it once and acknowledges it.
TEST_F(ExternalOffersScenarioTest, AClaimOnAFullDiskIsDeliveredAgainAtTheNextLaunchAndPaidOnce) {
    StartRun();
    ASSERT_TRUE(ClaimPopupShown());
    const int coins = DataManager::Instance().Diamond();
    const std::string store = services::ObscuredPrefs::Local().FilePath();
    engine::AtomicFile::SetFaultsForTests({{}, {}, [store](const std::string& p) { return p == store ? ENOSPC : 0; }});
    Step(20);
    ASSERT_TRUE(TestInput::ClickPath(ClaimPath() + "/IMG_Panel/BUT_Claim"));
    EXPECT_EQ(DataManager::Instance().Diamond(), coins + 500);
    Step(150);
    EXPECT_EQ(Acknowledgements(), 0) << "acknowledged while the reward is in memory only";

    Restart([] { engine::AtomicFile::SetFaultsForTests({}); });  // killed, and started again with room
    ASSERT_TRUE(ClaimPopupShown()) << "the reward is delivered again";
    EXPECT_EQ(DataManager::Instance().Diamond(), coins);
    Step(20);
    ASSERT_TRUE(TestInput::ClickPath(ClaimPath() + "/IMG_Panel/BUT_Claim"));
    Step(5);
    EXPECT_EQ(DataManager::Instance().Diamond(), coins + 500);
    EXPECT_EQ(Acknowledgements(), 1);
    EXPECT_EQ(CloudBackend::LocalFunctions().LastArgument("RewardClaimed")["reward_ids"], nlohmann::json::array({kRewardId}));
    Step(150);

    // The local backend keeps acknowledgements for its run only: a later launch is delivered the
    // reward once more, and the saved granted id makes it an acknowledgement alone.
    Restart();
    EXPECT_FALSE(ClaimPopupShown());
    EXPECT_EQ(DataManager::Instance().Diamond(), coins + 500);
    EXPECT_EQ(Acknowledgements(), 1);
}

// The package outlives the offers manager.  While the manager lives the package's popup shows the
// reward's icon from the manager's granter; once the manager (and its granter) is gone, the
// package finds no icon instead of reading a destroyed object.
TEST_F(ExternalOffersScenarioTest, OnceTheManagerIsGoneThePackageFindsNoRewardIcons) {
    StartRun();
    auto* sdk = Zantu::ExternalOffers::ZantuExternalOffers::Instance();
    ASSERT_TRUE(sdk && sdk->IsManaged());
    const std::vector<std::string> noConditions;
    ASSERT_TRUE(sdk->TryShowOfferPopup(nullptr, &noConditions));
    Step(30);
    Zantu::ExternalOffers::UI::OfferPopup* popup = OpenOfferPopup();
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->rewardItems().size(), 1u);
    EXPECT_FALSE(popup->rewardItems()[0]->icon()->sprite().empty());
    popup->Close(true);
    Step(5);

    engine::DestroyImmediate(ExternalOffersManager::Instance().gameObject());
    ASSERT_FALSE(ExternalOffersManager::isInstanceAlive());
    ASSERT_EQ(Zantu::ExternalOffers::ZantuExternalOffers::Instance(), sdk);
    ASSERT_TRUE(sdk->TryShowOfferPopup(nullptr, &noConditions));
    Step(30);
    popup = OpenOfferPopup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->rewardItems().empty());
}

// A level start asks for the popup with the level being started (in adventure mode the adventure
// levels won so far plus one); a challenge or guide start asks nothing and removes the play widget.
TEST_F(ExternalOffersScenarioTest, TheLevelStartAsksWithItsLevelAndOtherModesRemoveThePlayWidget) {
    // The event's popup opens at level 5 only.
    auto remote = nlohmann::json::parse(std::ifstream(dir_ + "/remote_config.json"));
    auto master = nlohmann::json::parse(remote["external_offers_config"].get<std::string>());
    master["level_placements"] = {5};
    master["repeat_every_n_levels"] = 1000;
    remote["external_offers_config"] = master.dump();
    std::ofstream(dir_ + "/remote_config.json") << remote.dump();
    StartRun();
    Step(20);
    ASSERT_TRUE(TestInput::ClickPath(ClaimPath() + "/IMG_Panel/BUT_Claim"));
    Step(150);
    DataManager& data = DataManager::Instance();
    ExternalOffersManager& offers = ExternalOffersManager::Instance();
    data.GameMode = MapManager::GameMode::ADVENTURE;
    data.SetClassicLevel(5);
    data.SetAdventureLevelFinished(5);  // starting adventure level 6
    EXPECT_FALSE(offers.TryAutoPopupOnLevelStart());
    data.SetClassicLevel(1);
    data.SetAdventureLevelFinished(4);  // starting adventure level 5
    EXPECT_TRUE(offers.TryAutoPopupOnLevelStart());
    Step(30);
    Zantu::ExternalOffers::UI::OfferPopup* popup = OpenOfferPopup();
    ASSERT_TRUE(popup);
    Step(120);
    ASSERT_TRUE(TestInput::Click(popup->closeButton()->gameObject()));
    Step(30);
    engine::GameObject* playWidget = TestInput::Find(std::string("Canvas/IMG_PlayUI/") + OffersPanels::kPlayWidgetRootName);
    ASSERT_EQ(playWidget->children().size(), 1u) << "the popup left its widget";
    data.GameMode = MapManager::GameMode::CHALLENGE;
    EXPECT_FALSE(offers.TryAutoPopupOnLevelStart());
    Step(1);
    EXPECT_TRUE(playWidget->children().empty());
}

// The claim popup drawn over the home panel: the card, the coin row and the green claim button.
TEST_F(ExternalOffersScenarioTest, ScreenshotOfTheClaimPopup) {
    StartRun();
    Step(20);
    ASSERT_TRUE(ClaimPopupShown());
    const engine::PixelBuffer image = Shot();
    WriteShot("claim", image);
    auto pixel = [&](const std::string& path, float dx = 0) {
        engine::Vector2 c = engine::Letterbox::Fit(450, 800).ToPixel(TestInput::CenterOf(TestInput::Find(path)));
        return image.Get(static_cast<int>(c.x + dx), static_cast<int>(c.y));
    };
    const engine::Rgba8 button = pixel(ClaimPath() + "/IMG_Panel/BUT_Claim", -60);
    // Green, of whatever shade the palette gives it.
    EXPECT_GT(button.g, button.r + 60);
    EXPECT_GT(button.g, button.b + 40);
    const engine::Rgba8 card = pixel(ClaimPath() + "/IMG_Panel/TEXT_Info", 168);
    EXPECT_GT(card.r, 230);
    EXPECT_GT(card.g, 230);
    // Outside the card the home panel lies under the dim layer.
    const engine::Rgba8 dimmed = image.Get(10, 790 - 60);
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, 120);
}

}  // namespace
