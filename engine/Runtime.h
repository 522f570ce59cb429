#pragma once
// The player loop.  One call of Frame(seconds) runs, in order:
//   destruction of objects destroyed between frames;  Start of components created since the last frame;
//   fixed steps of 0.02 s of accumulated scaled time (FixedUpdate, then routines waiting for it,
//   then Start of components created during the step);  Update;
//   routines and delayed invocations that are due;  main-thread task continuations;
//   LateUpdate;  destruction of objects destroyed during the frame;  a pending scene load.
//
// Subsystems outside the core (the event system, audio, stores, services) keep their own state and
// register a reset hook; Shutdown and ResetForTests run every hook once the objects are gone:
//
//   engine::Runtime::AddResetHook("audio log", [] { AudioLog::Clear(); });
#include <functional>
#include <string>

namespace engine {

class Component;

class Runtime {
public:
    static void Frame(double seconds);
    // Runs `frames` frames of `seconds` each.
    static void Frames(int frames, double seconds = 1.0 / 60.0);
    // Runs frames of `step` seconds until `seconds` of unscaled time have passed.
    static void Advance(double seconds, double step = 1.0 / 60.0);
    static bool InFrame();

    // From the front end: the application lost or regained the foreground.
    static void SetPaused(bool paused);
    // From the front end: the application closes (components get OnApplicationQuit, stores save).
    // Only the first call notifies.
    static void Quit();

    // The application's way out: Quit (if not yet done), then every object in every scene destroyed
    // (keep-alive ones too, with OnDisable and OnDestroy), queued work dropped, and every reset hook
    // run, so subsystems finish and stop their background work before the libraries go.
    static void Shutdown();
    // For tests: the same teardown without the quit notifications, then time, the time scale, the
    // frame count, the pause and quit states and the device clock back to their start.
    static void ResetForTests();

    // Registers a subsystem's reset step under a name (the same name replaces the earlier step).
    // Hooks run in order of first registration, after every object has been destroyed.
    static void AddResetHook(const std::string& name, std::function<void()> hook);
    static void RemoveResetHook(const std::string& name);

private:
    // Start for every component queued since the last pass (and those queued by these Starts).
    static void RunStarts();
    // One per-frame step (FixedUpdate, Update, LateUpdate) on every started, enabled component.
    template <class Step>
    static void RunStep(const char* where, Step step);
    // Destroys every object and drops every queue; then runs the reset hooks.
    static void TearDown();
};

// Registers a reset hook while the program's statics are set up, so a subsystem's state is reset
// from its first use on, whoever touches it first:
//
//   namespace { const engine::ResetHook kReset("haptics", [] { Haptics::ResetForTests(); }); }
struct ResetHook {
    ResetHook(const std::string& name, std::function<void()> hook) { Runtime::AddResetHook(name, std::move(hook)); }
};

}  // namespace engine
