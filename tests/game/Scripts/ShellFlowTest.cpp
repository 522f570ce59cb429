/*
 * Boots the game through GameBoot and steps it frame by frame until DataManager reports that
 * loading is over, then checks which screen the player lands on. The guide flag in the saved data
 * picks the branch: left alone, the run ends in guide mode; set before launch, it ends on the home
 * panel. From there clicks on canvas paths lead into a classic level, to the settings and back
 * home, so each click depends on the panel the previous one left open.
 */
#include <gtest/gtest.h>

#include "Scenes/GameBoot.h"
#include "Scripts/DataManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/LoadingPanelCtrl.h"
#include "Scripts/ScenePlayManager.h"
#include "engine/Clock.h"
#include "engine/Scene.h"
#include "engine/ui/TestInput.h"
#include "support/SavedDataFixture.h"

using engine::ui::TestInput;

namespace {

// The whole launch with the local services as they answer by themselves: splash, loading, then
// the guide or the home panel, and from home into a level and back.
class ShellFlowTest : public SavedDataTest {
protected:
    void Launch() {
        // Set before the boot, so that code reading engine::Clock during start-up sees the same
        // noon on each run.
        engine::Clock::SetManual(engine::DateTime(2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc));
        ASSERT_TRUE(GameBoot::Start());
    }
    // Frames of 1/60 s until loading is over; the frames run, or -1 past 20 s.
    int UntilLoaded() {
        for (int i = 1; i <= 1200; ++i) {
            Step(1, 1.0 / 60);
            if (DataManager::Instance().IsLoadFinished()) return i;
        }
        return -1;
    }
};

TEST_F(ShellFlowTest, FreshInstallGoesFromTheSplashToTheGuide) {
    Launch();
    const int frames = UntilLoaded();
    ASSERT_GT(frames, 0);
    // 600 frames at 1/60 s are 10 s, half of what UntilLoaded allows.
    EXPECT_LT(frames, 600) << "the local services open the gate well before its bound";
    ASSERT_NE(LoadingManager::Instance(), nullptr);
    EXPECT_FALSE(LoadingManager::Instance()->IsLoadingPanelShown());
    EXPECT_FALSE(LoadingManager::Instance()->loadingPanel->GetComponent<LoadingPanelCtrl>()->openedByWaitLimit);
    EXPECT_EQ(DataManager::Instance().GameMode, MapManager::GameMode::GUIDE);
    EXPECT_FALSE(HomeManager::Instance()->IsHomePanelShown());
}

TEST_F(ShellFlowTest, FinishedGuideGoesHomeIntoALevelAndBack) {
    // Has to come before Launch: the choice between guide and home has been made by the time
    // UntilLoaded returns.
    DataManager::Instance().SetIsGuideModeFinished(true);
    Launch();
    ASSERT_GT(UntilLoaded(), 0);
    HomeManager* home = HomeManager::Instance();
    ASSERT_TRUE(home->IsHomePanelShown());
    Step(2, 1.0 / 60);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Home/BUT_Classic"));
    EXPECT_FALSE(home->IsHomePanelShown());
    ScenePlayManager* driver = ScenePlayManager::Instance();
    EXPECT_EQ(DataManager::Instance().GameMode, MapManager::GameMode::CLASSIC);
    EXPECT_FALSE(driver->Containers().empty());
    Step(30, 1.0 / 60);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_PlayUI/BUT_Setting"));
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Home"));
    EXPECT_TRUE(home->IsHomePanelShown());
    // Going home stops the play driver too; the last click has to fill the containers again from
    // that stopped state.
    EXPECT_EQ(driver->State(), ScenePlayManager::GameState::STOP_GAME);
    Step(2, 1.0 / 60);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Home/BUT_Classic")) << "and once more into a level";
    EXPECT_FALSE(driver->Containers().empty());
}

}  // namespace
