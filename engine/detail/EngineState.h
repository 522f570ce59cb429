#pragma once
// The engine's shared bookkeeping: the component registry, the loaded scenes and the scene being
// built, and the queues the player loop works through each frame (creation steps, starts, routines,
// delayed calls, destruction).  Only the engine's core files include this header; game code works
// through GameObject, Component, SceneManager and Runtime.
//
// Each concept keeps its own code in its own file and reaches this state through State():
//   Object.cpp       ids, life tokens, Destroy and the end-of-frame destruction queue
//   Component.cpp    lifecycle calls (Awake, OnEnable, OnDisable), routines started on it, delayed calls
//   GameObject.cpp   the object tree, activation, component attachment
//   Transform.cpp    positions through the parent chain
//   Scene.cpp        scenes, scene loading, keep-alive objects
//   Routine.cpp      resuming routines whose wait is over
//   Runtime.cpp      the player loop, pause and quit, shutdown and the test reset
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Guarded.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace engine {

class Component;
class GameObject;

namespace detail {

struct RoutineState;

// A delayed call of a component's member function.
struct InvokeEntry {
    Component* owner;
    std::shared_ptr<Life> life;
    std::string key;
    std::function<void()> fn;
    double due;
    double repeat;  // < 0: once
    bool cancelled = false;
};

struct EngineState {
    // Every live component in creation order; a destroyed one leaves a null hole until compacted.
    std::vector<Component*> registry;
    // Bit i (word i / 64, bit i % 64) is set while registry[i] has started and is enabled (OnEnable
    // delivered, not yet matched by OnDisable): the player loop's steps visit no other component,
    // so the many components of inactive panels cost nothing per step.
    std::vector<uint64_t> stepReady;
    size_t registryHoles = 0;
    uint64_t nextId = 1;

    // Scenes: the first loaded scene is the active one; keep-alive objects live in a scene of their own.
    std::vector<std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene> keepAlive;
    Scene* building = nullptr;  // the scene whose builder is running (new roots go there)
    int deferDepth = 0;         // > 0 while a scene is built: Awake waits in awakeQueue
    bool loading = false;
    std::string pendingLoad;    // a load requested inside a frame or a load, run when that ends
    std::map<std::string, SceneManager::Builder> builders;
    std::function<void(Scene*)> onSceneLoaded;
    std::string firstScene;

    // Player-loop queues.
    std::vector<Tracked<Component>> awakeQueue;
    std::vector<Tracked<Component>> pendingStart;
    std::vector<std::shared_ptr<RoutineState>> routines;
    std::vector<InvokeEntry> invokes;
    std::vector<Tracked<GameObject>> destroyObjects;
    std::vector<Tracked<Component>> destroyComponents;
    std::vector<const Object*> destroying;  // objects whose OnDestroy calls are running
    bool inFrame = false;
    int fixedStep = 0;

    // Subsystems' reset steps, in registration order.
    std::vector<std::pair<std::string, std::function<void()>>> resetHooks;
};

EngineState& State();

// Steps of the player loop, each defined in the file of its concept.
void RunRoutines();       // routines whose wait is over (Routine.cpp)
void RunFixedRoutines();  // routines waiting for the fixed step that just ran (Routine.cpp)
void StopAllRoutines();   // ends every routine without running more of it (Routine.cpp)

void RunInvokes();       // delayed calls that are due (Component.cpp)

void RunDestruction();   // what Destroy queued, until nothing more is queued (Object.cpp)

// Slack for comparing accumulated times, so 0.1 + 0.2 seconds counts as 0.3.
constexpr double kTimeEpsilon = 1e-7;

}  // namespace detail
}  // namespace engine
