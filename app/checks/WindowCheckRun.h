#pragma once
// What a window check runs on: a data folder of its own under /tmp (for a player past the guide
// when asked, so that loading ends on the home panel), the game booted as the window shows it, and
// at the end the engine reset, SDL closed and the folder removed.  A route through the window is
// a table of steps (RouteTable.h), one call per window loop turn.
//
//   WindowCheckRun run("store", WindowCheckRun::Player::PastTheGuide);
//   if (!run.Boot()) return 2;
//   const int rc = run.Run(3600, [&route](int) { if (route.Run()) window_input::Quit(); });
#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../Window.h"
#include "Scenes/GameBoot.h"
#include "Scripts/DataManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/LoadingManager.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "services/ObscuredPrefs.h"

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
            // Saved before the world's reset, which drops both stores unsaved: the launch reads the folder.
            services::ObscuredPrefs::Save();
            engine::PlayerPrefs::Save();
            engine::Runtime::ResetForTests();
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

    // The window until the route quits it or `frames` frames have run, `turn` called before each
    // loop turn's input with the frames run so far; the window's exit code.
    int Run(int frames, std::function<void(int framesRun)> turn) const {
        WindowRunOptions options;
        options.frames = frames;
        options.beforeInput = std::move(turn);
        return RunWindow(options);
    }

    // The home panel is up and the loading panel gone.
    static bool HomeIsUp() {
        const HomeManager* home = HomeManager::Instance();
        const LoadingManager* loading = LoadingManager::Instance();
        return home && home->IsHomePanelShown() && loading && !loading->IsLoadingPanelShown();
    }

    // The canvas as the default window shows it, written to a PNG file; false when it could not be.
    static bool Picture(const std::string& path) {
        engine::SoftwareRenderer renderer;
        engine::PixelBuffer image(450, 800);
        renderer.Render(image);
        std::string error;
        return engine::png::Write(path, image, &error);
    }

private:
    std::string folder_;
};
