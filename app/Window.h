#pragma once
// The desktop window: SDL2 draws the frames the software renderer makes, scaled to fit
// (letterboxed), turns mouse and keyboard input into the event system's pointer and keys, runs
// the game at 60 frames a second, pauses it while minimised and closes it with a save.
#include <functional>
#include <string>

struct WindowRunOptions {
    int frames = -1;          // stop after this many frames; -1: until closed
    std::string screenshot;   // written from the last frame shown, when set
    // Called before each frame's input is read, with the number of frames run so far (checks use
    // it to feed the window's own event queue).
    std::function<void(int framesRun)> beforeInput;
};

// Returns the process exit code.
int RunWindow(const WindowRunOptions& options);
