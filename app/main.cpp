// The game's executable: the flags, the start-up checks, then the desktop window or a headless
// run (no display) for scripts and checks.  The game itself starts in GameBoot.  See Options.cpp
// for the flags.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Options.h"
#include "PaymentSheet.h"
#include "ScreenshotFile.h"
#include "Scenes/GameBoot.h"
#include "Window.h"
#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/DataFolderLock.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PixelBuffer.h"
#include "engine/ui/SoftwareRenderer.h"

namespace {

int RunHeadless(const Options& o) {
    const int frames = o.frames >= 0 ? o.frames : Options::kDefaultHeadlessFrames;
    for (int i = 0; i < frames; ++i) engine::Runtime::Frame(1.0 / 60.0);
    int code = 0;
    if (!o.screenshot.empty()) {
        engine::SoftwareRenderer renderer;
        engine::PixelBuffer frame(o.width, o.height);
        renderer.Render(frame);
        std::string err;
        if (!ScreenshotFile::Write(o.screenshot, frame, err)) {
            engine::Debug::LogError(err);
            code = 1;
        }
    }
    engine::Runtime::Quit();
    return code;
}

// Start-up checks that end the run with exit code 2 rather than a run that silently saves
// nothing: a screenshot target that is no regular file, a data folder that cannot hold saves, a
// log file that cannot be opened, an asset folder override that is no folder.
bool FailStart(const std::string& why) {
    std::fprintf(stderr, "ballsort: %s\n", why.c_str());
    return false;
}

bool CheckScreenshotTarget(const Options& opt) {
    std::string err;
    if (!opt.screenshot.empty() && !ScreenshotFile::CheckTarget(opt.screenshot, err)) return FailStart(err);
    return true;
}

// What preparing the data folder changed (permissions tightened), logged once the log is open.
std::vector<std::string> g_dataFolderNotes;

bool PrepareDataFolder(const Options& opt) {
    if (!opt.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::path abs = std::filesystem::absolute(opt.dataDir, ec);
        engine::Application::SetPersistentDataPath(ec ? opt.dataDir : abs.lexically_normal().string());
    }
    std::string err;
    if (!engine::Application::PrepareDataFolder(&err, &g_dataFolderNotes)) return FailStart(err);
    return true;
}

// What a run cut short left in the data folder (check files, temporaries of saves), removed once
// the folder is ours: logged once the log is open.
std::vector<std::string> g_leftovers;

bool OpenLog() {
    std::string err;
    if (!engine::Debug::SetLogFile(engine::Application::persistentDataPath() + "/log.txt", &err)) return FailStart(err);
    engine::Debug::LogRunStart("ballsort");
    for (const std::string& note : g_dataFolderNotes) engine::Debug::LogWarning(note);
    if (!g_leftovers.empty()) {
        std::string list;
        for (const auto& name : g_leftovers) list += (list.empty() ? "" : ", ") + name;
        engine::Debug::Log("Removed what an earlier run left in the data folder: " + list);
    }
    return true;
}

bool ChooseAssetFolder() {
    const char* dir = std::getenv(engine::Assets::kEnvironmentVariable);
    if (!dir || !*dir) return true;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return FailStart(std::string(engine::Assets::kEnvironmentVariable) + " names " + dir + ", which is not a folder");
    engine::Assets::SetRoot(std::filesystem::absolute(dir, ec).string());
    engine::Debug::Log("Assets from " + engine::Assets::Root());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options opt;
    std::string error;
    if (!Options::Parse(args, opt, error)) {
        std::fprintf(stderr, "ballsort: %s\n\n%s", error.c_str(), Options::Usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(Options::Usage(), stdout);
        return 0;
    }
    engine::Application::SetFolderName(GameBoot::kFolderName);
    if (!CheckScreenshotTarget(opt) || !PrepareDataFolder(opt)) return 2;
    // One instance per data folder: a second one would overwrite the first one's saves.
    if (std::string lockError; !engine::DataFolderLock::HoldForProcess(engine::Application::persistentDataPath(), lockError)) {
        std::fprintf(stderr, "ballsort: %s\n", lockError.c_str());
        return 2;
    }
    g_leftovers = engine::Application::RemoveLeftovers();

    if (!OpenLog() || !ChooseAssetFolder()) return 2;

    // Headless runs must not need a display.
    if (opt.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetMainReady();

    // The screens are laid out for the window's shape from the first frame on (the window follows
    // its drawable's size after that); a headless frame has the same shape.
    engine::Canvas::SetScreenSize(opt.width, opt.height);
    int code = 1;
    if (!GameBoot::Start()) {
        engine::Debug::LogError("The game did not start");
    } else if (opt.headless) {
        code = RunHeadless(opt);
    } else {
        PaymentSheet::Install();
        WindowRunOptions w;
        w.frames = opt.frames;
        w.screenshot = opt.screenshot;
        w.width = opt.width;
        w.height = opt.height;
        code = RunWindow(w);
    }
    engine::Runtime::Shutdown();  // objects and subsystems go before the libraries
    SDL_Quit();
    return code;
}
