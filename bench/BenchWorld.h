#pragma once
// The game's world for a benchmark, over a data folder of its own (BenchFolder.h): the log kept
// off the terminal, the world and both saved stores reset before and after.
//
//   BenchWorld world("play");
//   BenchWorld::LoadPlayScene();
#include <string>

#include "BenchFolder.h"
#include "Scenes/PlayScene.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "services/ObscuredPrefs.h"

class BenchWorld {
public:
    explicit BenchWorld(const std::string& name) : folder_(name) {
        engine::Application::SetPersistentDataPath(folder_.path());
        engine::Debug::SetEchoToStderr(false);
        Reset();
    }
    ~BenchWorld() { Reset(); }  // before the folder goes
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    // The play scene, loaded (its first frame not yet run).
    static void LoadPlayScene() {
        engine::SceneManager::RegisterScene(PlayScene::kSceneName, PlayScene::Build);
        engine::SceneManager::LoadScene(PlayScene::kSceneName);
    }

private:
    static void Reset() {
        engine::Runtime::ResetForTests();
        engine::PlayerPrefs::ResetForTests();
        services::ObscuredPrefs::ResetForTests();
    }

    BenchFolder folder_;
};
