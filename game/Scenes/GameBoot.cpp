/*
 * Registers sprites and scenes before asking for the first scene's name, because the check depends
 * on what registration set; a failed check returns before a scene is loaded or the long-lived
 * services start.
 */
#include "Scenes/GameBoot.h"

#include <string>

#include "Scenes/GameScenes.h"
#include "Scenes/SpriteLooks.h"
#include "Scripts/GameServices.h"
#include "engine/Debug.h"
#include "engine/Scene.h"

bool GameBoot::Start() {
    RegisterGameSprites();
    GameScenes::RegisterGameScenes();
    const std::string first = engine::SceneManager::FirstSceneName();
    if (first.empty() || !engine::SceneManager::HasScene(first)) {
        engine::Debug::LogError("The game names no first scene it registered ('" + first + "'); nothing to show");
        return false;
    }
    engine::SceneManager::LoadScene(first);
    // The scenes do not start the long-lived services themselves.
    GameServices::StartLongLivedServices();
    return true;
}
