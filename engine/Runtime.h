#pragma once
// The player loop.  One call of Frame(seconds) runs, in order:
//   Start of components created since the last frame;
//   fixed steps of 0.02 s of accumulated scaled time (FixedUpdate, then routines waiting for it);
//   Start of components created during the fixed steps;  Update;
//   routines and delayed invocations that are due;  main-thread task continuations;
//   LateUpdate;  destruction of objects destroyed during the frame;  a pending scene load.
#include <functional>

namespace engine {

class Component;
class GameObject;
class Scene;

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
    static void Quit();

    // Destroys every object in every scene (keep-alive ones too), drops queued work, and resets
    // time, the time scale and the frame count.  For tests and a clean shutdown.
    static void ResetForTests();

    // Called by the engine itself.
    static void RegisterComponent(Component* c);
    static void UnregisterComponent(Component* c);
    static void RequestDestroy(GameObject* go);
    static void RequestDestroy(Component* c);
    static void DestroyNow(GameObject* go);
    static void DestroyNow(Component* c);
    // Depth of nested scene builds (creation steps deferred while > 0).
    static bool DeferringAwake();
    static void QueueAwake(Component* c);
};

}  // namespace engine
