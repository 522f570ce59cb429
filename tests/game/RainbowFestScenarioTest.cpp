// Dazidav Eziv through the play scene: classic wins feed it through the win sequence, and an active
// event builds the next classic board with a rainbow-fest tube.
#include <gtest/gtest.h>

#include <vector>

#include "support/PlayFixture.h"
#include "Scripts/RainbowFestManager.h"

namespace {

class RainbowFestScenarioTest : public PlayTest {
protected:
    // Plays classic level `level` to its win: one pour completes the board.
    void WinClassic(int level) {
        StartBoard({{4, {1, 1, 1}}, {4, {1}}, {4, {}}});
        DataManager::Instance().SetClassicLevel(level);
        UntilPlay();
        ASSERT_EQ(driver->containers.size(), 3u) << "level " << level;
        Tap(1);
        Tap(0);
        for (int i = 0; i < 600 && driver->gameState != ScenePlayManager::GameState::END_GAME; ++i) Step();
        ASSERT_EQ(driver->gameState, ScenePlayManager::GameState::END_GAME) << "level " << level;
        Step(100);  // the win sequence runs its course (the level-win panel opens)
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
    ASSERT_EQ(driver->rainbowFestContainer.Get(), Tube(2));
    Tap(0);
    Tap(2);
    SettleBalls();
    Tap(1);
    Tap(2);
    SettleBalls();
    EXPECT_EQ(Colors(2), (std::vector<int>{2, 1})) << "the rainbow-fest tube takes a colour foreign to its top";
}

}  // namespace
