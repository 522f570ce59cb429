#include "Window.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "ScreenshotFile.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PixelBuffer.h"
#include "engine/ui/SoftwareRenderer.h"

namespace {

constexpr int kDefaultWidth = 450;
constexpr int kDefaultHeight = 800;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kMaxFrameSeconds = 0.1;

struct Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    ~Sdl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

// Window coordinates (the mouse) to canvas coordinates, through the drawable's letterbox.
engine::Vector2 ToCanvas(SDL_Window* w, SDL_Renderer* r, int x, int y) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GetRendererOutputSize(r, &dw, &dh);
    float sx = ww > 0 ? float(dw) / ww : 1, sy = wh > 0 ? float(dh) / wh : 1;
    engine::Letterbox box = engine::Letterbox::Fit(dw, dh);
    return box.ToCanvas({(x + 0.5f) * sx, (y + 0.5f) * sy});
}

engine::KeyCode KeyFor(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE: return engine::KeyCode::Backspace;
        case SDLK_DELETE: return engine::KeyCode::Delete;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return engine::KeyCode::Return;
        case SDLK_ESCAPE: return engine::KeyCode::Escape;
        case SDLK_LEFT: return engine::KeyCode::Left;
        case SDLK_RIGHT: return engine::KeyCode::Right;
        case SDLK_HOME: return engine::KeyCode::Home;
        case SDLK_END: return engine::KeyCode::End;
        case SDLK_TAB: return engine::KeyCode::Tab;
        default: return engine::KeyCode::None;
    }
}

bool SaveScreenshot(SDL_Renderer* r, const engine::PixelBuffer& frame, const std::string& path) {
    // What the window shows, read back from the renderer; the drawn frame if that fails.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    engine::PixelBuffer shown;
    if (w > 0 && h > 0) {
        shown.Resize(w, h);
        // RGBA32 keeps red, green, blue, alpha in memory order, as the buffer does.
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, shown.data(), w * 4) != 0) {
            engine::Debug::LogWarning(std::string("Reading the window back failed (") + SDL_GetError() + "); saving the drawn frame");
            shown = engine::PixelBuffer();
        }
    }
    std::string err;
    if (ScreenshotFile::Write(path, shown.empty() ? frame : shown, err)) return true;
    engine::Debug::LogError(err);
    return false;
}

}  // namespace

int RunWindow(const WindowRunOptions& opt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::Debug::LogError(std::string("Cannot start the window system: ") + SDL_GetError() + " (try --headless)");
        return 1;
    }
    Sdl sdl;
    // Without a display SDL falls back to drivers that show nothing: say so rather than run unseen.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy" || std::string(driver) == "evdev")) {
        engine::Debug::LogError(std::string("No display to open the window on (video driver '") + driver + "'); try --headless");
        return 1;
    }
    sdl.window = SDL_CreateWindow("Ball Sort", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth, kDefaultHeight,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl.window) {
        engine::Debug::LogError(std::string("Cannot open the window: ") + SDL_GetError() + " (try --headless)");
        return 1;
    }
    SDL_SetWindowMinimumSize(sdl.window, 150, 200);
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
        engine::Debug::LogError(std::string("Cannot draw into the window: ") + SDL_GetError());
        return 1;
    }
    engine::Application::SetUrlOpener([](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) engine::Debug::LogWarning("Cannot open " + url + ": " + SDL_GetError());
    });
    SDL_StartTextInput();

    engine::SoftwareRenderer renderer;
    engine::PixelBuffer frame;
    engine::EventSystem& input = engine::EventSystem::current();

    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    double nextFrameAt = 0;  // seconds on the performance clock
    bool running = true, minimised = false;
    int framesRun = 0;
    while (running) {
        if (opt.beforeInput) opt.beforeInput(framesRun);
        SDL_Event e;
        // While minimised the game is paused: wait for the window to come back.
        bool got = minimised ? SDL_WaitEventTimeout(&e, 100) == 1 : SDL_PollEvent(&e) == 1;
        while (got) {
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                        if (!minimised) {
                            minimised = true;
                            engine::Runtime::SetPaused(true);
                        }
                    } else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                               e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                        if (minimised) {
                            minimised = false;
                            engine::Runtime::SetPaused(false);
                            last = SDL_GetPerformanceCounter();
                        }
                    } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                        input.PointerLeave();
                    }
                    break;
                case SDL_MOUSEMOTION: input.PointerMove(ToCanvas(sdl.window, sdl.renderer, e.motion.x, e.motion.y)); break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) {
                        auto p = ToCanvas(sdl.window, sdl.renderer, e.button.x, e.button.y);
                        input.PointerMove(p);
                        input.PointerDown(p);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT) input.PointerUp(ToCanvas(sdl.window, sdl.renderer, e.button.x, e.button.y));
                    break;
                case SDL_MOUSEWHEEL: {
                    int mx = 0, my = 0;
                    SDL_GetMouseState(&mx, &my);
                    float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
                    input.Scroll(ToCanvas(sdl.window, sdl.renderer, mx, my), {e.wheel.x * 40.f * dir, e.wheel.y * 40.f * dir});
                    break;
                }
                case SDL_TEXTINPUT: input.TextInput(e.text.text); break;
                case SDL_KEYDOWN:
                    if (KeyFor(e.key.keysym.sym) != engine::KeyCode::None) input.KeyDown(KeyFor(e.key.keysym.sym));
                    break;
                default: break;
            }
            got = SDL_PollEvent(&e) == 1;
        }
        if (!running) break;
        if (minimised) continue;

        const Uint64 now = SDL_GetPerformanceCounter();
        double dt = double(now - last) / double(freq);
        last = now;
        // A paused application (the store's payment sheet up) runs no frame; the window still
        // draws and takes clicks.
        if (!engine::Application::isPaused() && (opt.frames < 0 || framesRun < opt.frames)) {
            // A run of a set number of frames steps 1/60 s of game time each, as a headless run
            // does, so that both show the same picture; otherwise the game follows the real clock.
            engine::Runtime::Frame(opt.frames >= 0 ? 1.0 / 60.0 : std::clamp(dt, 0.0, kMaxFrameSeconds));
            ++framesRun;
        }

        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(sdl.renderer, &dw, &dh);
        dw = std::max(dw, 1);
        dh = std::max(dh, 1);
        if (frame.width() != dw || frame.height() != dh) frame.Resize(dw, dh);
        if (!sdl.texture || sdl.texW != dw || sdl.texH != dh) {
            if (sdl.texture) SDL_DestroyTexture(sdl.texture);
            sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, dw, dh);
            sdl.texW = dw;
            sdl.texH = dh;
        }
        renderer.Render(frame);
        if (sdl.texture) {
            SDL_UpdateTexture(sdl.texture, nullptr, frame.data(), dw * 4);
            SDL_RenderClear(sdl.renderer);
            SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
        }
        const bool lastFrame = opt.frames >= 0 && framesRun >= opt.frames;
        if (lastFrame && !opt.screenshot.empty() && !SaveScreenshot(sdl.renderer, frame, opt.screenshot)) {
            engine::Runtime::Quit();
            return 1;
        }
        SDL_RenderPresent(sdl.renderer);
        if (lastFrame) break;

        // Hold the pace at 60 frames a second.
        double t = double(SDL_GetPerformanceCounter()) / double(freq);
        if (nextFrameAt < t - kFrameSeconds) nextFrameAt = t;
        nextFrameAt += kFrameSeconds;
        double wait = nextFrameAt - t;
        if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
    }
    if (!opt.screenshot.empty() && opt.frames < 0 && !frame.empty()) {
        std::string err;
        if (!ScreenshotFile::Write(opt.screenshot, frame, err)) engine::Debug::LogError(err);
    }
    engine::Runtime::Quit();
    return 0;
}
