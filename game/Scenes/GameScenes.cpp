#include "Scenes/GameScenes.h"

#include "Scenes/PlayScene.h"
#include "Scenes/ShellScenes.h"
#include "engine/Scene.h"

namespace GameScenes {
void RegisterGameScenes() {
    engine::SceneManager::RegisterScene(ShellScenes::kSplashSceneName, ShellScenes::BuildSplashScene);
    engine::SceneManager::RegisterScene(PlayScene::kSceneName, PlayScene::Build);
    // The splash scene fades the logos and leads into the play scene.
    engine::SceneManager::SetFirstSceneName(ShellScenes::kSplashSceneName);
}
}  // namespace GameScenes
