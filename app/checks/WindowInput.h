#pragma once
// Input for the window checks: left clicks fed into the window's own SDL event queue at the
// window pixel over a canvas point, as a player's mouse would make them.
#include <SDL.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"

namespace window_input {

inline void PushButton(Uint32 type, int x, int y) {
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
inline void CanvasToWindow(engine::Vector2 p, int& x, int& y) {
    SDL_Window* w = SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetMouseFocus();
    int ww = 450, wh = 800;
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    const engine::Letterbox box = engine::Letterbox::Fit(ww, wh);
    const engine::Vector2 px = box.ToPixel(p);
    x = static_cast<int>(px.x);
    y = static_cast<int>(px.y);
}

// Whether the object at a scene path is shown.
inline bool Shown(const char* path) {
    const engine::GameObject* go = engine::ui::TestInput::Find(path);
    return go && go->activeInHierarchy();
}

// A left click on the middle of an object; false (and no click) when it is missing or hidden.
inline bool Click(const engine::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    int x = 0, y = 0;
    CanvasToWindow(engine::ui::TestInput::CenterOf(go), x, y);
    PushButton(SDL_MOUSEBUTTONDOWN, x, y);
    PushButton(SDL_MOUSEBUTTONUP, x, y);
    return true;
}
inline bool Click(const char* path) { return Click(engine::ui::TestInput::Find(path)); }

inline void Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace window_input
