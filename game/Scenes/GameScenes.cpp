#include "Scenes/GameScenes.h"

#include "Scenes/PlayScene.h"
#include "engine/Scene.h"

namespace GameScenes {
void RegisterGameScenes() {
    engine::SceneManager::RegisterScene(PlayScene::kSceneName, PlayScene::Build);
    // The play scene opens the game until the splash scene leads into it.
    engine::SceneManager::SetFirstSceneName(PlayScene::kSceneName);
}
}  // namespace GameScenes
