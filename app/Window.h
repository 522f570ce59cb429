#pragma once
// The desktop window: SDL2 shows the frames the software renderer makes (letterboxed, copied into
// the window's own surface: no graphics driver; the canvas takes the shape of the window's
// drawable, see engine::Canvas), turns mouse and keyboard input into the event
// system's pointer and keys, runs the game at 60 frames a second, pauses it while minimised and
// closes it with a save.  A frame is drawn again only when what it shows changed (the renderer's
// signature of the frame), so a still screen costs little more than the game's step.
#include <functional>
#include <string>

struct WindowRunOptions {
    int frames = -1;          // stop after this many frames; -1: until closed
    std::string screenshot;   // written from the last frame shown, when set
    int width = 450, height = 800;  // the window's size when it opens
    // Called before each frame's input is read, with the number of frames run so far (checks use
    // it to feed the window's own event queue).
    std::function<void(int framesRun)> beforeInput;
    // When set, receives the number of frames actually drawn (the benchmark reads it).
    int* redraws = nullptr;
};

// Returns the process exit code.
int RunWindow(const WindowRunOptions& options);
