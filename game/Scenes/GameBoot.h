#pragma once
// GameBoot: the game's start-up, in one place.  The executable calls it once the data folder, the
// log and the asset folder are ready, and then only runs frames:
//   1. the game's sprite looks are registered with the engine (Scenes/SpriteLooks.h);
//   2. the game's scenes are registered and the first one is loaded;
//   3. the long-lived services start (GameServices).
// A tree without a first scene is a broken build: Start logs it and returns false.
//
//   if (!GameBoot::Start()) return 1;
//   while (running) engine::Runtime::Frame(dt);
class GameBoot {
public:
    // The name of the game's folder under the user's data folder.
    static constexpr const char* kFolderName = "ballsort";

    static bool Start();
};
