#pragma once
// A clean world with a fresh event system and one canvas ("Canvas") made by the scene-building
// kit, for tests of game widgets and scene pieces.
#include "Scenes/SceneKit.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

class CanvasTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::EventSystem::current().Reset();
        canvas = SceneKit::MakeCanvas("Canvas");
    }
    void TearDown() override {
        engine::EventSystem::current().Reset();
        EngineTest::TearDown();
    }
    engine::GameObject* canvas = nullptr;
};
