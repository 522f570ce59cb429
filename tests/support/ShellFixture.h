#pragma once
// The play scene with its loading panel running, over a fresh data folder and a still device
// clock, with the loading gate scripted by the test:
//
//   gate.remoteConfigFetched = true; ...;   // what the owners would report
//   Load();                                  // loads the scene; the first frame opens the panel
#include <gtest/gtest.h>

#include "Scenes/PlayScene.h"
#include "Scripts/HomeManager.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/LoadingPanelCtrl.h"
#include "Scripts/ScenePlayManager.h"
#include "engine/Clock.h"
#include "services/AdMediation.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "support/AnalyticsFixture.h"

class ShellTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        engine::Clock::SetManual(engine::DateTime(2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc));
        // No advertisement loads unless a test asks (the mediation service never answers).
        services::AdMediation::Local().SetInitializeAnswers(false);
    }

    static LoadingGate OpenGate() { return {true, true, true, true, false}; }

    // Loads the play scene with the gate read from `gate` and fetches counted in `fetches`.
    void Load() {
        engine::SceneManager::RegisterScene(PlayScene::kSceneName, PlayScene::Build);
        engine::SceneManager::LoadScene(PlayScene::kSceneName);
        ASSERT_NE(LoadingManager::Instance(), nullptr);
        panel = LoadingManager::Instance()->loadingPanel->GetComponent<LoadingPanelCtrl>();
        ASSERT_NE(panel, nullptr);
        panel->gateSource = [this] { return gate; };
        panel->startFetch = [this] {
            ++fetches;
            gate.remoteConfigFetchFailed = false;  // a running fetch clears the failed flag
        };
        home = HomeManager::Instance();
        ASSERT_NE(home, nullptr);
    }
    // Frames of `dt` until loading completes; the number of frames run, or -1 past `limit`.
    int UntilLoaded(double dt, int limit = 5000) {
        for (int i = 1; i <= limit; ++i) {
            Step(1, dt);
            if (panel->isCompleted) return i;
        }
        return -1;
    }
    bool PanelShown() const { return LoadingManager::Instance()->IsLoadingPanelShown(); }

    LoadingGate gate;
    int fetches = 0;
    LoadingPanelCtrl* panel = nullptr;
    HomeManager* home = nullptr;
};
