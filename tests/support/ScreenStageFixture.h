#pragma once
// The play scene as the screen openers of ScreenRegistry.h drive it: boards by hand or from the
// shipped level files, frames, taps on tubes and taps through the event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/DataManager.h"
#include "Scripts/MapManager.h"
#include "engine/ui/TestInput.h"
#include "support/PlayFixture.h"
#include "support/ScreenRegistry.h"

class ScreenStageTest : public PlayTest, public ScreenStage {
protected:
    // The random seed the screen checks start every world from, so that random effects (confetti)
    // draw the same picture at every run and in every world.
    static constexpr int kScreenSeed = 20260601;

    void StartBoard(const std::vector<TubeSetup>& tubes, int type) override { PlayTest::StartBoard(tubes, type); }
    void StartShipped(MapManager::GameMode mode, int level) override {
        MapManager& maps = MapManager::Instance();
        maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
        DataManager& data = DataManager::Instance();
        data.SetIsGuideModeFinished(mode != MapManager::GameMode::GUIDE);
        data.GameMode = mode;
        if (mode == MapManager::GameMode::GUIDE) data.guideLevel = level;
        else data.SetLevel(level);
        driver->ContainersClear();
        driver->LevelStart();
        UntilPlay();
        SettleBalls();
        Frames(30);
    }
    void Frames(int n) override { Step(n); }
    void UntilPlay() override { PlayTest::UntilPlay(); }
    void SettleBalls() override { PlayTest::SettleBalls(); }
    void Tap(int i) override { PlayTest::Tap(i); }
    // An opener's tap must reach its target: a screen that cannot be opened is a fault too.
    bool Click(const std::string& path) override {
        const bool reached = engine::ui::TestInput::ClickPath(path);
        EXPECT_TRUE(reached) << "the tap on " << path << " did not reach it";
        return reached;
    }
};

// A registered screen by its name; null when there is none.
inline const ScreenEntry* FindScreen(const std::string& name) {
    for (const ScreenEntry& s : ShippedScreens())
        if (s.name == name) return &s;
    return nullptr;
}
