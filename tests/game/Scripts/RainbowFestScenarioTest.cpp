// Dazidav Eziv through the play scene: classic wins feed it through the win sequence, and an active
// event builds the next classic board with a rainbow-fest tube.
#include <gtest/gtest.h>

#include <vector>

#include "support/PlayFixture.h"
#include "Scripts/HomeManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/SettingCtrl.h"
#include "engine/GameObject.h"
#include "engine/ui/Png.h"
#include "engine/ui/PixelBuffer.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/UI.h"
#include "engine/ui/TestInput.h"

namespace {

class RainbowFestScenarioTest : public PlayTest {
protected:
    // Plays classic level `level` to its win: one pour completes the board.
    void WinClassic(int level) {
        StartBoard({{4, {1, 1, 1}}, {4, {1}}, {4, {}}});
        DataManager::Instance().SetClassicLevel(level);
        UntilPlay();
        ASSERT_EQ(driver->Containers().size(), 3u) << "level " << level;
        Tap(1);
        Tap(0);
        for (int i = 0; i < 600 && driver->State() != ScenePlayManager::GameState::END_GAME; ++i) Step();
        ASSERT_EQ(driver->State(), ScenePlayManager::GameState::END_GAME) << "level " << level;
        Step(100);  // the win sequence runs its course (the level-win panel opens)
    }
    // The events sent since the last ClearEvents of that name, in order.
    static std::vector<nlohmann::json> Named(const std::string& name) {
        std::vector<nlohmann::json> out;
        for (const auto& e : Events())
            if (e["name"] == name) out.push_back(e);
        return out;
    }
    // Lives on, the event unlocked and charging at 3 of 10, five lives; play stops and home opens.
    void AtHomeChargingAtThree() {
        ASSERT_NE(RainbowFestManager::Instance(), nullptr);
        ASSERT_NE(HomeManager::Instance(), nullptr);
        DataManager& d = DataManager::Instance();
        d.RemoteConfigData().life_system_enable = true;
        d.SetIsRainbowFestUnlocked(true);
        d.SetRainbowFestProgress(3);
        d.SetLiveHeartNum(5);
        driver->StopPlay();
        HomeManager::Instance()->OpenHomePanel(false);
        Step(40);
    }
};

TEST_F(RainbowFestScenarioTest, TwentyClassicWinsGiveTheNextBoardARainbowTube) {
    DataManager& d = DataManager::Instance();
    d.RemoteConfigData().life_system_enable = true;
    ASSERT_NE(RainbowFestManager::Instance(), nullptr);
    for (int level = 1; level <= 10; ++level) WinClassic(level);
    EXPECT_TRUE(d.IsRainbowFestUnlocked());
    EXPECT_EQ(d.RainbowFestProgress(), 0);
    for (int level = 11; level <= 20; ++level) WinClassic(level);
    EXPECT_TRUE(d.IsRainbowFestActive());
    EXPECT_EQ(d.RainbowFestSessionCount(), 1);

    StartBoard({{4, {1, 1, 2}}, {4, {3, 1}}, {4, {}}});
    UntilPlay();
    ASSERT_EQ(driver->RainbowFestContainer(), Tube(2));
    Tap(0);
    Tap(2);
    SettleBalls();
    Tap(1);
    Tap(2);
    SettleBalls();
    EXPECT_EQ(Colors(2), (std::vector<int>{2, 1})) << "the rainbow-fest tube takes a colour foreign to its top";
}

// The play scene tells the level reports whether its rainbow-fest tube took a ball: a win through
// the tube and a loss after it report the tube with the classic level and the session.
TEST_F(RainbowFestScenarioTest, AWinAndALossThroughTheRainbowTubeReportTheTube) {
    DataManager& d = DataManager::Instance();
    d.RemoteConfigData().life_system_enable = true;
    d.SetIsRainbowFestActive(true);
    d.SetRainbowFestSessionCount(2);
    d.SetLiveHeartNum(5);
    StartBoard({{4, {1, 1, 1}}, {4, {1}}, {4, {}}});
    UntilPlay();
    ASSERT_EQ(driver->RainbowFestContainer(), Tube(2));
    ClearEvents();
    Tap(1);
    Tap(2);
    SettleBalls();
    ASSERT_TRUE(driver->IsRainbowFestTubeUsed());
    Tap(2);
    Tap(0);
    for (int i = 0; i < 600 && driver->State() != ScenePlayManager::GameState::END_GAME; ++i) Step();
    ASSERT_EQ(driver->State(), ScenePlayManager::GameState::END_GAME);
    Step(100);  // the win sequence runs its course
    auto used = Named("rainbow_tube_used_in_level");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(Param(used[0], "state"), "win");
    EXPECT_EQ(Param(used[0], "classic_level_id"), 1);
    EXPECT_EQ(Param(used[0], "rainbow_session_number"), 2);
    EXPECT_EQ(Named("level_won").size(), 1u);

    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    ASSERT_EQ(driver->RainbowFestContainer(), Tube(2));
    Tap(0);
    Tap(2);
    SettleBalls();
    ASSERT_TRUE(driver->IsRainbowFestTubeUsed());
    ClearEvents();
    ASSERT_NE(LifeSystemManager::Instance(), nullptr);
    LifeSystemManager::Instance()->OpenLevelLosePopup();
    used = Named("rainbow_tube_used_in_level");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(Param(used[0], "state"), "lose");
    EXPECT_EQ(Named("level_lost").size(), 1u);
}

bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

// The icon lives on the home panel: it shows there, answers a real tap there, and goes with the
// panel; its popup opens above home. The banner belongs to the large level-win panel.
TEST_F(RainbowFestScenarioTest, IconPopupAndBannerComeAndGoWithTheirScreens) {
    using engine::ui::TestInput;
    RainbowFestManager* fest = RainbowFestManager::Instance();
    HomeManager* home = HomeManager::Instance();
    AtHomeChargingAtThree();
    ASSERT_TRUE(Shown(fest->lobbyIcon));

    // The home panel with the icon, drawn: the ring's pink shows where the icon stands.
    engine::SoftwareRenderer renderer;
    engine::PixelBuffer image(375, 667);
    renderer.Render(image);
    std::string error;
    ASSERT_TRUE(engine::png::Write(std::string(::testing::TempDir()) + "home_streak_icon.png", image, &error)) << error;
    const engine::Letterbox box = engine::Letterbox::Fit(375, 667);
    int pink = 0;
    for (float dy = -70; dy <= 70; dy += 5)
        for (float dx = -70; dx <= 70; dx += 5) {
            const engine::Vector2 px = box.ToPixel({375 + 290 + dx, 667 + 420 + dy});
            const engine::Rgba8 c = engine::Rgba8::From(image.row(static_cast<int>(px.y))[static_cast<int>(px.x)]);
            if (c.r > 200 && c.g < 160 && c.b > 150) ++pink;
        }
    EXPECT_GT(pink, 20) << "the icon's ring is drawn on the home panel";

    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Home/RainbowFestLobbyIcon/BUT_Main"));
    ASSERT_TRUE(Shown(fest->popup));
    EXPECT_EQ(fest->popupProgressBarCtrl->progressText->text(), "3/10");
    // Above home: its exit button takes the tap.
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_RainbowFestPopup/IMG_Panel/BUT_Exit"));
    EXPECT_FALSE(Shown(fest->popup));

    // Into a level: the icon leaves with home, and the gear opens settings.
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Home/BUT_Classic"));
    EXPECT_FALSE(home->IsHomePanelShown());
    EXPECT_FALSE(Shown(fest->lobbyIcon));
    UntilPlay();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_PlayUI/BUT_Setting"));
    EXPECT_TRUE(TestInput::Find("Canvas/IMG_Setting")->activeSelf());
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Exit"));

    // A classic win: the banner shows inside the large win panel and goes with it.
    EXPECT_FALSE(Shown(fest->levelWinBanner));
    WinClassic(12);
    ASSERT_TRUE(Shown(driver->g_winPanel));
    EXPECT_TRUE(Shown(fest->levelWinBanner));
    driver->g_winPanel->SetActive(false);
    EXPECT_FALSE(Shown(fest->levelWinBanner));
}

TEST_F(RainbowFestScenarioTest, TheHomeRingCountsUpToNewProgressIsFullWhileActiveAndPlayNeedsALife) {
    using engine::ui::TestInput;
    DataManager& d = DataManager::Instance();
    RainbowFestManager* fest = RainbowFestManager::Instance();
    HomeManager* home = HomeManager::Instance();
    AtHomeChargingAtThree();
    ProgressBarCtrl_Circle_RaibowFest* ring = fest->lobbyProgressBarCtrl.Get();
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(ring->percentValue(), 0.3f);
    EXPECT_EQ(fest->lobbyProgressText->text(), "3/10");
    EXPECT_FALSE(Shown(fest->lobbyTagActive)) << "charging";
    // Changed progress: a 0.3 s wait, then the count steps up over 0.5 s instead of jumping.
    home->CloseHomePanel();
    d.SetRainbowFestProgress(7);
    home->OpenHomePanel(false);
    Step(20);
    EXPECT_LT(ring->percentValue(), 0.7f);
    EXPECT_NE(fest->lobbyProgressText->text(), "7/10");
    Step(40);
    EXPECT_FLOAT_EQ(ring->percentValue(), 0.7f);
    EXPECT_EQ(fest->lobbyProgressText->text(), "7/10");
    // Active: the ring is full and the active tag shows.
    home->CloseHomePanel();
    d.SetIsRainbowFestActive(true);
    home->OpenHomePanel(false);
    Step(60);
    EXPECT_FLOAT_EQ(ring->percentValue(), 1.f);
    EXPECT_TRUE(Shown(fest->lobbyTagActive));
    // Play with lives on and none left: the refill popup, no level.
    d.SetLiveHeartNum(0);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Home/RainbowFestLobbyIcon/BUT_Main"));
    ASSERT_TRUE(Shown(fest->popup));
    ASSERT_TRUE(TestInput::Click(fest->popupPlayButton->gameObject()));
    Step(5);
    EXPECT_TRUE(LifeSystemManager::Instance()->heartRefillPopup.IsOpen());
    EXPECT_TRUE(home->IsHomePanelShown());
    LifeSystemManager::Instance()->heartRefillPopup.Close();
    // The info page repeats the target; Play with a life starts a classic level whatever mode home showed.
    d.SetLiveHeartNum(5);
    fest->OpenPopup();
    ASSERT_TRUE(TestInput::Click(fest->popupInfoButton->gameObject()));
    EXPECT_EQ(fest->info1Text->text(), "Beat 10 levels");
    fest->ClosePage();
    d.GameMode = MapManager::GameMode::CHALLENGE;
    ASSERT_TRUE(TestInput::Click(fest->popupPlayButton->gameObject()));
    EXPECT_EQ(d.GameMode, MapManager::GameMode::CLASSIC);
    EXPECT_FALSE(home->IsHomePanelShown());
}

}  // namespace
