// The game's executable: the desktop window, or a headless run (no display) for scripts and
// checks.  See Options.cpp for the flags.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "PlaceholderScene.h"
#include "Scenes/GameScenes.h"
#include "Scripts/GameServices.h"
#include "TtfGlyphSource.h"
#include "Window.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ui/PixelBuffer.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"

namespace {

constexpr int kHeadlessWidth = 450;
constexpr int kHeadlessHeight = 800;

// The game's first scene, or the stand-in while the game names none.
void LoadFirstScene() {
    GameScenes::RegisterGameScenes();
    std::string first = engine::SceneManager::FirstSceneName();
    if (first.empty() || !engine::SceneManager::HasScene(first)) {
        if (!first.empty()) engine::Debug::LogWarning("The first scene '" + first + "' is not registered; showing the stand-in scene");
        placeholder::Register();
        first = placeholder::kSceneName;
    }
    engine::SceneManager::LoadScene(first);
    // The game's scenes do not start the long-lived services yet: start them here.
    GameServices::StartLongLivedServices();
}

int RunHeadless(const Options& o, engine::GlyphSource* glyphs) {
    const int frames = o.frames >= 0 ? o.frames : Options::kDefaultHeadlessFrames;
    for (int i = 0; i < frames; ++i) engine::Runtime::Frame(1.0 / 60.0);
    int code = 0;
    if (!o.screenshot.empty()) {
        engine::SoftwareRenderer renderer;
        renderer.SetGlyphSource(glyphs);
        engine::PixelBuffer frame(kHeadlessWidth, kHeadlessHeight);
        renderer.Render(frame);
        std::string err;
        if (!engine::png::Write(o.screenshot, frame, &err)) {
            engine::Debug::LogError("Cannot write the screenshot " + o.screenshot + ": " + err);
            code = 1;
        }
    }
    engine::Runtime::Quit();
    return code;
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
    if (!opt.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(opt.dataDir, ec);
        if (ec) {
            std::fprintf(stderr, "ballsort: cannot use the data folder %s: %s\n", opt.dataDir.c_str(), ec.message().c_str());
            return 2;
        }
        engine::Application::SetPersistentDataPath(std::filesystem::absolute(opt.dataDir).string());
    }
    engine::Debug::SetLogFile(engine::Application::persistentDataPath() + "/log.txt");

    // Headless runs must not need a display: no video, only the font library.
    if (opt.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetMainReady();
    std::unique_ptr<TtfGlyphSource> glyphs = TtfGlyphSource::Create();

    LoadFirstScene();
    int code;
    if (opt.headless) {
        code = RunHeadless(opt, glyphs.get());
    } else {
        WindowRunOptions w;
        w.frames = opt.frames;
        w.screenshot = opt.screenshot;
        w.glyphs = glyphs.get();
        code = RunWindow(w);
    }
    engine::Runtime::ResetForTests();  // a clean shutdown: objects go before the libraries
    glyphs.reset();
    SDL_Quit();
    return code;
}
