// Under a display (a virtual one in the test run): opens the game's window on a fresh data
// folder, lets the first guide level come into view, then feeds a left click on the first tube
// into the window's own SDL event queue and checks that the tube's top ball was lifted.
// Exit code 0 when it was, 1 when not, 2 when the window could not run.
#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../Window.h"
#include "Scripts/ContainerCtrl.h"
#include "Scripts/ContentCtrl.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/GameBoot.h"
#include "engine/Application.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TestInput.h"

namespace {

// The splash and the loading bar lead into the guide; the click goes 20 frames after its tubes
// are in play, and the run ends 20 frames later.
constexpr int kSettleFrames = 20;
constexpr int kFrames = 1800;

void PushButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_Window* w = SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetMouseFocus();
    e.button.windowID = w ? SDL_GetWindowID(w) : 0;
    SDL_PushEvent(&e);
}

// The window pixel over a canvas point (the canvas letterboxed into the window; the default
// window size when no window has the focus).
void CanvasToWindow(engine::Vector2 p, int& x, int& y) {
    SDL_Window* w = SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetMouseFocus();
    int ww = 450, wh = 800;
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    const float scale = std::min(ww / engine::Canvas::kReferenceWidth, wh / engine::Canvas::kReferenceHeight);
    const float ox = (ww - engine::Canvas::kReferenceWidth * scale) / 2;
    const float oy = (wh - engine::Canvas::kReferenceHeight * scale) / 2;
    x = static_cast<int>(ox + p.x * scale);
    y = static_cast<int>(oy + (engine::Canvas::kReferenceHeight - p.y) * scale);
}

SDL_Event& QuitEvent() {
    static SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/ballsort-click-XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    engine::Application::SetPersistentDataPath(tmpl);
    GameBoot::Start();

    bool clicked = false;
    WindowRunOptions options;
    options.frames = kFrames;
    int playFrame = -1;
    options.beforeInput = [&clicked, &playFrame](int framesRun) {
        ScenePlayManager* driver = ScenePlayManager::Instance();
        if (clicked) {
            if (framesRun >= playFrame + 2 * kSettleFrames) SDL_PushEvent(&QuitEvent());
            return;
        }
        if (!driver || driver->gameState != ScenePlayManager::GameState::PLAY_GAME) return;
        if (playFrame < 0) playFrame = framesRun;
        if (framesRun != playFrame + kSettleFrames) return;
        if (driver->containers.empty() || !driver->containers[0]) return;
        int x = 0, y = 0;
        CanvasToWindow(engine::ui::TestInput::CenterOf(driver->containers[0]->gameObject()), x, y);
        PushButton(SDL_MOUSEBUTTONDOWN, x, y);
        PushButton(SDL_MOUSEBUTTONUP, x, y);
        clicked = true;
    };
    const int rc = RunWindow(options);

    ScenePlayManager* driver = ScenePlayManager::Instance();
    ContainerCtrl* tube = driver && !driver->containers.empty() ? driver->containers[0].Get() : nullptr;
    const bool lifted = tube && driver->ChosenContainer() == tube && tube->GetTopBall() &&
                        tube->GetTopBall()->transform()->position().y > tube->GetTopPosition().y + 1;
    std::printf("window ran: %d, click sent: %d, top ball lifted: %d\n", rc, clicked, lifted);
    engine::Runtime::ResetForTests();
    SDL_Quit();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    if (rc != 0 || !clicked) return 2;
    return lifted ? 0 : 1;
}
