#pragma once
// The play scene over a fresh data folder, with boards given by hand: a test writes a one-level
// classic map and starts it through the driver's own level start.
//
//   StartBoard({{4, {1, 1, 2}}, {4, {2}}, {4, {}}});   // tubes: capacity, colours bottom first
//   Tap(0); Tap(1);                                    // the move rule, as a tap on each tube
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/ContainerCtrl.h"
#include "Scripts/ContentCtrl.h"
#include "Scripts/DataManager.h"
#include "Scripts/MapManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scenes/PlayScene.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Scene.h"
#include "services/AdMediation.h"
#include "support/AnalyticsFixture.h"
#include "support/DriverAccess.h"

struct TubeSetup {
    int capacity = 4;
    std::vector<int> colors;  // bottom first
};

class PlayTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        // The device clock stands still between frames: what a test reads twice agrees.
        engine::Clock::SetManual(engine::DateTime(2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc));
        engine::AudioLog::Clear();
        // No advertisement loads unless a test asks (the mediation service never answers).
        services::AdMediation::Local().SetInitializeAnswers(false);
        BeforeScene();
        engine::SceneManager::RegisterScene(PlayScene::kSceneName, PlayScene::Build);
        engine::SceneManager::LoadScene(PlayScene::kSceneName);
        driver = ScenePlayManager::Instance();
        ASSERT_NE(driver, nullptr);
        // Board tests skip the loading bar: the first frame starts the first guide level.
        driver->openLoadingPanelAtStart = false;
        Step();
        DataManager& data = DataManager::Instance();
        data.SetIsLoadFinished(true);
        data.GameMode = MapManager::GameMode::GUIDE;
        data.guideLevel = 1;
        driver->ContainersClear();
        driver->LevelStart();
    }
    void TearDown() override {
        AnalyticsTest::TearDown();
        engine::AudioLog::Clear();
    }

    // Runs on the fresh data folder before the scene loads (clocks, settings).
    virtual void BeforeScene() {}

    // A map file of one level with these tubes.
    static std::string MapText(const std::vector<TubeSetup>& tubes, int type = 0) {
        std::string s = "{\"datas\":[{\"type\":" + std::to_string(type) + ",\"para\":0,\"mapList\":[";
        for (size_t i = 0; i < tubes.size(); ++i) {
            const TubeSetup& t = tubes[i];
            std::vector<int> map(static_cast<size_t>(t.capacity), 0);
            for (size_t k = 0; k < t.colors.size(); ++k) map[static_cast<size_t>(t.capacity) - 1 - k] = t.colors[k];
            s += std::string(i ? "," : "") + "{\"capacity\":" + std::to_string(t.capacity) + ",\"map\":[";
            for (size_t k = 0; k < map.size(); ++k) s += std::string(k ? "," : "") + std::to_string(map[k]);
            s += "]}";
        }
        return s + "]}]}";
    }

    // Clears the board and starts classic level 1 made of `tubes`.
    void StartBoard(const std::vector<TubeSetup>& tubes, int type = 0) {
        MapManager& maps = MapManager::Instance();
        maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
        maps.ClassicModeMap.SetText(MapText(tubes, type));
        StartClassicLevelOne();
    }
    // Clears the board and starts classic level 1 of the maps loaded, for a player past the guide.
    void StartClassicLevelOne() {
        DataManager& data = DataManager::Instance();
        data.SetIsGuideModeFinished(true);
        data.GameMode = MapManager::GameMode::CLASSIC;
        data.SetClassicLevel(1);
        driver->ContainersClear();
        driver->LevelStart();
    }
    // A level win pays 40 coins flat (no per-level table), on a balance of 1,000.
    static void PayFortyCoinsPerWinFromAThousand() {
        DataManager& data = DataManager::Instance();
        auto config = data.GameStartConfigs();
        config.LevelWinRewardBase = 40;
        config.LevelWinRewardConfigList.clear();
        data.SetGameStartConfigs(config);
        data.SetDiamond(1000);
    }

    // Brings every tube into view and starts play (10 fixed steps per tube, then 10 more).
    void UntilPlay(int limit = 400) {
        for (int i = 0; i < limit && driver->State() == ScenePlayManager::GameState::INIT_GAME; ++i) Step();
    }

    ContainerCtrl* Tube(int i) const {
        if (i < 0) return driver->ExternalContainer();
        return driver->Containers().at(static_cast<size_t>(i)).Get();
    }
    void Tap(int i) { Tube(i)->OnClick(); }
    std::vector<int> Colors(int i) const { return Tube(i)->GetColorState(); }
    int SelectedIndex() const {
        ContainerCtrl* chosen = driver->ChosenContainer();
        for (size_t i = 0; i < driver->Containers().size(); ++i)
            if (driver->Containers()[i].Get() == chosen && chosen) return static_cast<int>(i);
        return -1;
    }
    std::vector<int> RecordNums() const {
        std::vector<int> out;
        for (const auto& r : driver->ActionSaves()) out.push_back(r.num);
        return out;
    }
    // Runs fixed steps until no ball of the board moves.
    void SettleBalls(int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            bool moving = false;
            for (const auto& t : driver->Containers())
                if (t)
                    for (const auto& b : t->ballList)
                        if (b && !b->IsBallActStop()) moving = true;
            if (!moving) return;
            Step();
        }
    }

    ScenePlayManager* driver = nullptr;
};
