#pragma once
// The reward partners' tests (Almedia, Vybs, Mistplay): an analytics world (support/
// AnalyticsFixture.h) with the clock stopped at 1 June 2026, noon UTC, and a bare canvas holding
// a home panel, for the test to build the partner panels on.
//
//   class MyPartnerTest : public PartnerTest {
//       void SetUp() override { PartnerTest::SetUp(); PartnerPanels::Build(canvas, home); }
//   };
#include "Scenes/SceneKit.h"
#include "Scripts/DataManager.h"
#include "engine/Clock.h"
#include "engine/Runtime.h"
#include "support/AnalyticsFixture.h"

class PartnerTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        engine::Clock::SetManual(engine::DateTime(2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc));
        canvas = SceneKit::MakeCanvas("Canvas");
        home = SceneKit::MakeRect("IMG_Home", canvas, {0, 0}, SceneKit::kCanvasSize);
    }
    static DataManager& Data() { return DataManager::Instance(); }
    static RemoteConfigData& Remote() { return DataManager::Instance().RemoteConfigData(); }
    // The game goes to the background for `seconds` and comes back (the resume checks run).
    static void AwayFor(double seconds) {
        engine::Runtime::SetPaused(true);
        engine::Clock::Advance(engine::TimeSpan::FromSeconds(seconds));
        engine::Runtime::SetPaused(false);
    }

    engine::GameObject* canvas = nullptr;
    engine::GameObject* home = nullptr;
};
