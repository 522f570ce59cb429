#pragma once
// The game's shell: the splash scene, and the loading panel, home panel and system popups of the
// play scene.
#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace ShellScenes {

constexpr const char* kSplashSceneName = "00-ScenesSplash";

// The splash scene: the two logos and the component that fades them and loads the play scene.
void BuildSplashScene();
// The loading panel, the home panel and the system popups, with their managers, on the play
// scene's canvas (drawn over the board, in that order); the settings button goes on the play
// screen `playUi` when given, else on the canvas. Returns the settings popup's title, where the
// developer panel hangs, and the home panel.
struct ShellParts {
    engine::Text* settingTitle = nullptr;
    engine::GameObject* homePanel = nullptr;
};
ShellParts BuildShellPanels(engine::GameObject* canvas, engine::GameObject* playUi);

}  // namespace ShellScenes
