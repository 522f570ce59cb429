// What follows a won level: the next-level step's routing and the interstitial requests after a
// win, on the play scene with advertisements answering and every unit loaded.
#include "Scripts/LevelWinStar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/DailyTaskManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/TimerManager.h"
#include "engine/ui/TestInput.h"
#include "services/AdMediation.h"
#include "support/PlayFixture.h"

namespace {

using engine::ui::TestInput;
using GameState = ScenePlayManager::GameState;

class NextLevelTest : public PlayTest {
protected:
    void BeforeScene() override {
        auto& ads = services::AdMediation::Local();
        ads.SetInitializeAnswers(true);
        ads.DefaultScript().loadDelayFrames = 1;
        DataManager::Instance().SetIsNoAdsChoicePopupResolved(true);
    }
    // Every unit loaded and interstitials allowed (their cooldown configured at 0 s).
    void AdsReady() {
        Step(80);
        AdMgr::Instance().InitInterstitialCooldownConfig(DataManager::Instance().RemoteConfigData());
        AdMgr::Instance().StartInterstitialCooldown();
        Step();
    }
    // The placements of the advertisements shown so far, in order.
    static std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const auto& c : services::AdMediation::Local().Calls())
            if (c.name == "Show") out.push_back(c.detail);
        return out;
    }
    // Wins a one-move level of the current mode and waits for the win panel.
    void WinOneMove() {
        driver->ContainersClear();
        driver->LevelStart();
        UntilPlay();
        Tap(1);
        Tap(0);
        for (int i = 0; i < 300 && !TestInput::Find("Canvas/IMG_LevelWin")->activeSelf(); ++i) Step();
        ASSERT_TRUE(TestInput::Find("Canvas/IMG_LevelWin")->activeSelf());
    }
    static std::string OneMoveMap() { return MapText({{4, {1, 1, 1}}, {4, {1}}}); }
    // n classic levels, each the one-move board.
    static void OneMoveClassicLevels(int n) {
        MapManager::Instance().SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
        std::string map = "{\"datas\":[";
        for (int i = 0; i < n; ++i) map += std::string(i ? "," : "") + OneMoveMap().substr(10, OneMoveMap().size() - 12);
        MapManager::Instance().ClassicModeMap.SetText(map + "]}");
    }
};

// The next level's interstitial is skipped while the level reached is below the first
// interstitial level, and requested with the placement "Next" from that level on.
TEST_F(NextLevelTest, NoInterstitialBelowTheFirstInterstitialLevel) {
    AdsReady();
    const int first = DataManager::Instance().RemoteConfigData().inter_first_appearance_level;
    ASSERT_GE(first, 2);
    struct Case {
        int wonLevel;  // the level reached is the next one
        bool shown;
    } cases[] = {{first - 2, false}, {first - 1, true}};
    OneMoveClassicLevels(first + 2);
    DataManager& data = DataManager::Instance();
    data.SetIsGuideModeFinished(true);
    for (const Case& c : cases) {
        if (c.wonLevel < 1) continue;
        data.GameMode = MapManager::GameMode::CLASSIC;
        data.SetClassicLevel(c.wonLevel);
        const size_t before = Shown().size();
        WinOneMove();
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Next"));
        for (int i = 0; i < 120 && driver->State() != GameState::INIT_GAME; ++i) Step();
        ASSERT_EQ(driver->State(), GameState::INIT_GAME) << "won level " << c.wonLevel;
        EXPECT_EQ(data.ClassicLevel(), c.wonLevel + 1);
        const std::vector<std::string> shown = Shown();
        EXPECT_EQ(shown.size() - before, c.shown ? 1u : 0u) << "won level " << c.wonLevel;
        if (c.shown && shown.size() > before) {
            EXPECT_EQ(shown.back(), "Next");
        }

        services::AdMediation::Local().Close();
        Step(5);
    }
}

// A restart (lives off) masks its interstitial below the first interstitial level and requests it
// with the placement "RestartLevel" from that level on.
TEST_F(NextLevelTest, RestartShowsNoInterstitialBelowTheFirstInterstitialLevel) {
    AdsReady();
    const int first = DataManager::Instance().RemoteConfigData().inter_first_appearance_level;
    ASSERT_GE(first, 2);
    OneMoveClassicLevels(first + 1);
    DataManager& data = DataManager::Instance();
    data.SetIsGuideModeFinished(true);
    struct Case {
        int level;
        bool shown;
    } cases[] = {{first - 1, false}, {first, true}};
    for (const Case& c : cases) {
        data.GameMode = MapManager::GameMode::CLASSIC;
        data.SetClassicLevel(c.level);
        driver->ContainersClear();
        driver->LevelStart();
        UntilPlay();
        const size_t before = Shown().size();
        driver->OnRestartButtonClicked();
        EXPECT_EQ(driver->State(), GameState::INIT_GAME) << "level " << c.level << " restarts";
        const std::vector<std::string> shown = Shown();
        EXPECT_EQ(shown.size() - before, c.shown ? 1u : 0u) << "level " << c.level;
        if (c.shown && shown.size() > before) {
            EXPECT_EQ(shown.back(), "RestartLevel");
        }
        services::AdMediation::Local().Close();
        Step(5);
    }
}

// After a won challenge level the next-level step opens the daily-task panel first, with no level
// started beneath it, and requests the "Next" interstitial in the same step; closing the panel
// starts the next classic level.
TEST_F(NextLevelTest, ChallengeNextOpensTheDailyTaskPanelFirstThenAClassicLevel) {
    AdsReady();
    MapManager& maps = MapManager::Instance();
    maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
    maps.ChallengeMode11CMap.SetText(OneMoveMap());
    maps.ChallengeMode14CMap.SetText(OneMoveMap());
    maps.ClassicModeMap.SetText(OneMoveMap());
    DataManager& data = DataManager::Instance();
    data.SetIsGuideModeFinished(true);
    data.SetClassicLevel(5);
    data.SetChallengeLevel(5);  // the level reached counts for the first interstitial level
    data.GameMode = MapManager::GameMode::CHALLENGE;
    WinOneMove();
    DailyTaskManager* tasks = DailyTaskManager::Instance();
    ASSERT_NE(tasks, nullptr);
    const size_t before = Shown().size();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Next"));
    for (int i = 0; i < 120 && !tasks->IsPanelShown(); ++i) Step();
    ASSERT_TRUE(tasks->IsPanelShown()) << "the daily-task panel comes first";
    EXPECT_NE(driver->State(), GameState::INIT_GAME) << "no level starts beneath it";
    EXPECT_TRUE(driver->Containers().empty());
    EXPECT_EQ(data.GameMode, MapManager::GameMode::CHALLENGE);
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_LevelWin")->activeSelf());
    Step(2);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back(), "Next");
    services::AdMediation::Local().Close();
    Step(5);
    ASSERT_TRUE(tasks->IsPanelShown()) << "the interstitial's end leaves the panel open";
    tasks->CloseDailyTaskPanel();
    EXPECT_EQ(data.GameMode, MapManager::GameMode::CLASSIC);
    EXPECT_EQ(driver->State(), GameState::INIT_GAME);
    EXPECT_EQ(data.ClassicLevel(), 5);
}

// The adventure win popup's Continue requests the "AdventureWin" interstitial once the popup has
// closed, not before.
TEST_F(NextLevelTest, AdventureWinRequestsItsInterstitialOnceThePopupHasClosed) {
    AdsReady();
    TimerManager::Instance().StartSyncWithServer("Test");
    Step(3);
    DataManager& data = DataManager::Instance();
    data.SetIsGuideModeFinished(true);
    data.SetClassicLevel(5);
    data.SetAdventureEndTime(TimerManager::Instance().CurrentTime() + engine::TimeSpan::FromDays(3));
    data.SetAdventureEvent(1);
    data.SetAdventureLevelList({});
    data.SetAdventureTicketNum(4);
    data.SetAdventureStage(1);
    AdventureManager* manager = AdventureManager::Instance();
    ASSERT_NE(manager, nullptr);
    manager->OpenAdventurePanel(false);
    ASSERT_NE(AdventureDataManager::Instance().SelectAdventurePuzzlePieceCtrl(), nullptr);
    manager->CloseAdventurePanel();
    manager->OpenAdventureWinPanel();
    Step(30);
    const size_t before = Shown().size();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureWin/BUT_Continue"));
    bool shownWhileOpen = false;
    for (int i = 0; i < 60 && manager->adventureWinPanel->activeSelf(); ++i) {
        Step();
        shownWhileOpen = shownWhileOpen || (manager->adventureWinPanel->activeSelf() && Shown().size() > before);
    }
    ASSERT_FALSE(manager->adventureWinPanel->activeSelf());
    Step(2);
    EXPECT_FALSE(shownWhileOpen);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back(), "AdventureWin");
}

}  // namespace
