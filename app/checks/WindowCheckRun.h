#pragma once
// What a window check runs on: a data folder of its own under /tmp (for a player past the guide
// when asked, so that loading ends on the home panel), the game booted as the window shows it, and
// at the end the engine reset, SDL closed and the folder removed.
//
//   WindowCheckRun run("store", WindowCheckRun::Player::PastTheGuide);
//   if (!run.Boot()) return 2;
//   ... RunWindow(options) ...
#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/DataManager.h"
#include "Scripts/GameBoot.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"

class WindowCheckRun {
public:
    enum class Player { New, PastTheGuide };

    WindowCheckRun(const std::string& name, Player player) {
        const std::string pattern = "/tmp/ballsort-" + name + "-XXXXXX";
        std::vector<char> path(pattern.begin(), pattern.end());
        path.push_back('\0');
        if (!mkdtemp(path.data())) return;
        folder_ = path.data();
        engine::Application::SetPersistentDataPath(folder_);
        if (player == Player::PastTheGuide) {
            DataManager::Instance().SetIsGuideModeFinished(true);
            engine::Runtime::ResetForTests();
            engine::PlayerPrefs::Save();
        }
    }
    WindowCheckRun(const WindowCheckRun&) = delete;
    WindowCheckRun& operator=(const WindowCheckRun&) = delete;
    ~WindowCheckRun() {
        engine::Runtime::ResetForTests();
        SDL_Quit();
        if (folder_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // The game's sprites, scenes and long-lived services, its first scene loaded; false when the
    // folder could not be made or the game has nothing to show.
    bool Boot() { return !folder_.empty() && GameBoot::Start(); }

private:
    std::string folder_;
};
