#include "Window.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "ScreenshotFile.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PixelBuffer.h"
#include "engine/ui/SoftwareRenderer.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kMaxFrameSeconds = 0.1;

// The video subsystem and the window, closed in order.
struct Sdl {
    SDL_Window* window = nullptr;
    ~Sdl() {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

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

// One run of the window: open, then per frame pump the events, step the game, present the
// picture (drawn again only when it changed) and hold the pace.
class WindowLoop {
public:
    explicit WindowLoop(const WindowRunOptions& opt) : opt_(opt), input_(engine::EventSystem::current()) {}

    int Run() {
        if (!Open()) return 1;
        const Uint64 freq = SDL_GetPerformanceFrequency();
        last_ = SDL_GetPerformanceCounter();
        while (running_) {
            if (opt_.beforeInput) opt_.beforeInput(framesRun_);
            PumpEvents();
            if (!running_) break;
            if (minimised_) continue;
            Step(freq);
            if (!Present()) {
                engine::Runtime::Quit();
                return 1;
            }
            if (LastFrame()) break;
            Pace(freq);
        }
        if (!opt_.screenshot.empty() && opt_.frames < 0 && !frame_.empty()) {
            std::string err;
            if (!ScreenshotFile::Write(opt_.screenshot, frame_, err)) engine::Debug::LogError(err);
        }
        engine::Runtime::Quit();
        return 0;
    }

private:
    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            engine::Debug::LogError(std::string("Cannot start the window system: ") + SDL_GetError() + " (try --headless)");
            return false;
        }
        // Without a display SDL falls back to drivers that show nothing: say so rather than run unseen.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy" || std::string(driver) == "evdev")) {
            engine::Debug::LogError(std::string("No display to open the window on (video driver '") + driver + "'); try --headless");
            return false;
        }
        // The frame is drawn in software and copied into the window's own surface: no graphics
        // driver is loaded for it (that alone would take some 90 MB).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdl_.window = SDL_CreateWindow("Ball Sort", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt_.width, opt_.height,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!sdl_.window) {
            engine::Debug::LogError(std::string("Cannot open the window: ") + SDL_GetError() + " (try --headless)");
            return false;
        }
        SDL_SetWindowMinimumSize(sdl_.window, 150, 200);
        if (!SDL_GetWindowSurface(sdl_.window)) {
            engine::Debug::LogError(std::string("Cannot draw into the window: ") + SDL_GetError());
            return false;
        }
        engine::Application::SetUrlOpener([](const std::string& url) {
            if (SDL_OpenURL(url.c_str()) != 0) engine::Debug::LogWarning(std::string("Cannot open a link: ") + SDL_GetError());  // links may carry ids
        });
        SDL_StartTextInput();
        return true;
    }

    // ---- pump events: input, pause and resume, resize, quit
    void PumpEvents() {
        SDL_Event e;
        // While minimised the game is paused: wait for the window to come back.
        bool got = minimised_ ? SDL_WaitEventTimeout(&e, 100) == 1 : SDL_PollEvent(&e) == 1;
        while (got) {
            Handle(e);
            got = SDL_PollEvent(&e) == 1;
        }
    }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: running_ = false; break;
            case SDL_WINDOWEVENT: HandleWindowEvent(e.window.event); break;
            case SDL_MOUSEMOTION: input_.PointerMove(ToCanvas(e.motion.x, e.motion.y)); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    auto p = ToCanvas(e.button.x, e.button.y);
                    input_.PointerMove(p);
                    input_.PointerDown(p);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) input_.PointerUp(ToCanvas(e.button.x, e.button.y));
                break;
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
                input_.Scroll(ToCanvas(mx, my), {e.wheel.x * 40.f * dir, e.wheel.y * 40.f * dir});
                break;
            }
            case SDL_TEXTINPUT: input_.TextInput(e.text.text); break;
            case SDL_KEYDOWN:
                if (KeyFor(e.key.keysym.sym) != engine::KeyCode::None) input_.KeyDown(KeyFor(e.key.keysym.sym));
                break;
            default: break;
        }
    }

    void HandleWindowEvent(Uint8 event) {
        switch (event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (!minimised_) {
                    minimised_ = true;
                    engine::Runtime::SetPaused(true);
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (minimised_) {
                    minimised_ = false;
                    engine::Runtime::SetPaused(false);
                    last_ = SDL_GetPerformanceCounter();
                }
                mustShow_ = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: mustShow_ = true; break;
            case SDL_WINDOWEVENT_LEAVE: input_.PointerLeave(); break;
            default: break;
        }
    }

    // Window coordinates (the mouse) to canvas coordinates, through the drawable's letterbox.
    engine::Vector2 ToCanvas(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(sdl_.window, &ww, &wh);
        int dw = ww, dh = wh;
        if (SDL_Surface* s = SDL_GetWindowSurface(sdl_.window)) dw = s->w, dh = s->h;
        float sx = ww > 0 ? float(dw) / ww : 1, sy = wh > 0 ? float(dh) / wh : 1;
        engine::Letterbox box = engine::Letterbox::Fit(dw, dh);
        return box.ToCanvas({(x + 0.5f) * sx, (y + 0.5f) * sy});
    }

    // ---- step the game
    void Step(Uint64 freq) {
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = double(now - last_) / double(freq);
        last_ = now;
        if (opt_.frames >= 0 && framesRun_ >= opt_.frames) return;
        // A paused application (minimised, or the store's payment sheet up) runs no frame; the
        // window still draws and takes clicks.
        if (engine::Application::isPaused()) return;
        // A run of a set number of frames steps 1/60 s of game time each, as a headless run
        // does, so that both show the same picture; otherwise the game follows the real clock.
        engine::Runtime::Frame(opt_.frames >= 0 ? 1.0 / 60.0 : std::clamp(dt, 0.0, kMaxFrameSeconds));
        ++framesRun_;
    }

    bool LastFrame() const { return opt_.frames >= 0 && framesRun_ >= opt_.frames; }

    // ---- present: draw again only when the picture changed, then show it
    bool Present() {
        SDL_Surface* surface = SDL_GetWindowSurface(sdl_.window);
        if (!surface) {
            engine::Debug::LogError(std::string("The window lost its surface: ") + SDL_GetError());
            return false;
        }
        const int w = std::max(surface->w, 1), h = std::max(surface->h, 1);
        // The canvas takes the drawable's shape (a resize lays the screens out again).
        engine::Canvas::SetScreenSize(w, h);
        bool draw = frame_.width() != w || frame_.height() != h;
        if (draw) frame_.Resize(w, h);
        const uint64_t signature = renderer_.Signature(frame_);
        draw = draw || !drawn_ || signature != signature_;
        if (draw) {
            // The signature pass brought the layout up to date.
            renderer_.SetUpdateCanvases(false);
            renderer_.Render(frame_);
            renderer_.SetUpdateCanvases(true);
            signature_ = signature;
            drawn_ = true;
            ++redraws_;
        }
        if (draw || mustShow_) {
            if (!Show(surface)) return false;
            mustShow_ = false;
        }
        if (LastFrame() && !opt_.screenshot.empty()) return SaveScreenshot(surface);
        return true;
    }

    bool Show(SDL_Surface* surface) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return true;  // shown at the next change
        SDL_ConvertPixels(frame_.width(), frame_.height(), SDL_PIXELFORMAT_RGBA32, frame_.data(), frame_.width() * 4,
                          surface->format->format, surface->pixels, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (SDL_UpdateWindowSurface(sdl_.window) != 0) {
            engine::Debug::LogError(std::string("Cannot show the frame: ") + SDL_GetError());
            return false;
        }
        return true;
    }

    bool SaveScreenshot(SDL_Surface* surface) {
        // What the window shows, read back from its surface; the drawn frame if that fails.
        engine::PixelBuffer shown(surface->w, surface->h);
        bool read = false;
        if (!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0) {
            read = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                     SDL_PIXELFORMAT_RGBA32, shown.data(), surface->w * 4) == 0;
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        }
        if (!read) engine::Debug::LogWarning(std::string("Reading the window back failed (") + SDL_GetError() + "); saving the drawn frame");
        std::string err;
        if (ScreenshotFile::Write(opt_.screenshot, read ? shown : frame_, err)) return true;
        engine::Debug::LogError(err);
        return false;
    }

    // ---- pace: 60 frames a second
    void Pace(Uint64 freq) {
        const double t = double(SDL_GetPerformanceCounter()) / double(freq);
        if (nextFrameAt_ < t - kFrameSeconds) nextFrameAt_ = t;
        nextFrameAt_ += kFrameSeconds;
        const double wait = nextFrameAt_ - t;
        if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
    }

public:
    int redraws() const { return redraws_; }

private:
    const WindowRunOptions& opt_;
    engine::EventSystem& input_;
    Sdl sdl_;
    engine::SoftwareRenderer renderer_;
    engine::PixelBuffer frame_;
    uint64_t signature_ = 0;
    bool drawn_ = false;
    bool mustShow_ = true;
    int redraws_ = 0;
    Uint64 last_ = 0;
    double nextFrameAt_ = 0;  // seconds on the performance clock
    bool running_ = true;
    bool minimised_ = false;
    int framesRun_ = 0;
};

}  // namespace

int RunWindow(const WindowRunOptions& opt) {
    WindowLoop loop(opt);
    const int code = loop.Run();
    if (opt.redraws) *opt.redraws = loop.redraws();
    return code;
}
