#pragma once
// A stand-in first scene, used while the game registers none: a title, a few tubes of balls and a
// button that counts its taps.  It shows the window, the drawing and the pointer working.
#include <string>

namespace placeholder {

constexpr const char* kSceneName = "Placeholder";
void Register();

}  // namespace placeholder
