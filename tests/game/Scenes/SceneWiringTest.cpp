// Every scene the game builds, and every screen on the play scene, comes up without a broken wire:
// a script that looks for a child the builder did not make, or a part it was not handed, says so
// in the log ("... has no ...", "missing ..."), and this test fails on the first such line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenes/OffersSampleScene.h"
#include "Scenes/PlayScene.h"
#include "Scenes/ShellScenes.h"
#include "engine/Debug.h"
#include "engine/Scene.h"
#include "support/ScreenStageFixture.h"
#include "support/ShellFixture.h"

namespace {

// The lines the game and the engine write when a script finds no part where its builder should
// have put one (a child, a component, a sprite look, an animator parameter).  Lines about data
// (a level file, the remote configuration) are not about wiring.
std::vector<std::string> WiringFaults() {
    auto has = [](const std::string& m, const char* part) { return m.find(part) != std::string::npos; };
    std::vector<std::string> out;
    for (const engine::LogEntry& e : engine::Debug::Captured()) {
        if (e.type == engine::LogType::Log) continue;
        const std::string& m = e.message;
        const bool wiring = has(m, " has no ") || has(m, "missing") || has(m, "Missing") || has(m, "does not exist");
        const bool data = has(m, "playable map") || has(m, "Remote Config");
        if (wiring && !data) out.push_back(m);
    }
    return out;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

class SceneWiringTest : public ShellTest {};

TEST_F(SceneWiringTest, EveryBuiltSceneComesUpWithEveryPartWired) {
    struct Case {
        const char* name;
        void (*build)();
    };
    const Case scenes[] = {
        {ShellScenes::kSplashSceneName, ShellScenes::BuildSplashScene},
        {PlayScene::kSceneName, PlayScene::Build},
        {"OffersSample", [] { OffersSampleScene::Build(); }},
    };
    for (const Case& scene : scenes) {
        SCOPED_TRACE(scene.name);
        engine::Debug::ClearCaptured();
        engine::SceneManager::RegisterScene(scene.name, scene.build);
        engine::SceneManager::LoadScene(scene.name);
        Step(150);  // three seconds: the first frames' set-up, the splash's fades
        const auto faults = WiringFaults();
        EXPECT_TRUE(faults.empty()) << Lines(faults);
    }
}

// Each screen opens on a fresh play scene as the layout check opens it: panels found late (at
// their first opening) are covered too.
class ScreenWiringTest : public ScreenStageTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ScreenWiringTest, OpensWithEveryPartWired) {
    const ScreenEntry& screen = ShippedScreens().at(GetParam());
    SCOPED_TRACE(screen.name);
    screen.open(*this);
    Frames(10);
    const auto faults = WiringFaults();
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenWiringTest, ::testing::Range<size_t>(0, ShippedScreens().size()));

}  // namespace
