#include "engine/Runtime.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/ui/EventSystem.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/MainThreadQueue.h"
#include "engine/Task.h"
#include "engine/Time.h"
#include "engine/detail/EngineState.h"
#if __has_include("engine/Clock.h")
#include "engine/Clock.h"
#define BALLSORT_HAS_CLOCK 1
#endif

namespace engine {

detail::EngineState& detail::State() {
    static EngineState state;
    return state;
}

namespace {

using detail::Guarded;
using detail::kTimeEpsilon;
using detail::Tracked;
detail::EngineState& E() { return detail::State(); }

}  // namespace

// ---------------------------------------------------------------- Object

Object::Object() : id_(E().nextId++), life_(std::make_shared<detail::Life>()) {}
Object::~Object() { life_->alive = false; }

namespace {
void RunStarts() {
    auto& e = E();
    while (!e.pendingStart.empty()) {
        auto batch = std::move(e.pendingStart);
        e.pendingStart.clear();
        for (auto& t : batch) {
            if (!t.alive()) continue;
            Component* c = t.ptr;
            if (c->IsDestroyPending() || !c->isActiveAndEnabled()) continue;
            if (c->started_) continue;
            c->started_ = true;
            Guarded("Start", [&] { c->Start(); });
        }
    }
}

template <class F>
void ForEachUpdating(F&& f) {
    auto& e = E();
    size_t n = e.registry.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = e.registry[i];
        if (!c || !c->started_ || !c->enabledCalled_ || c->IsDestroyPending()) continue;
        f(c);
    }
}

void RunDestruction() {
    auto& e = E();
    // Destroying can queue more (OnDestroy calling Destroy), so loop until quiet.
    for (int guard = 0; guard < 64 && (!e.destroyObjects.empty() || !e.destroyComponents.empty()); ++guard) {
        auto comps = std::move(e.destroyComponents);
        e.destroyComponents.clear();
        for (auto& t : comps)
            if (t.alive()) Runtime::DestroyNow(t.ptr);
        auto objs = std::move(e.destroyObjects);
        e.destroyObjects.clear();
        for (auto& t : objs)
            if (t.alive()) Runtime::DestroyNow(t.ptr);
    }
}
}  // namespace

// ---------------------------------------------------------------- Runtime

void Runtime::Frame(double seconds) {
    auto& e = E();
    if (e.inFrame) {
        Debug::LogError("Runtime::Frame called from inside a frame; ignored");
        return;
    }
    if (!(seconds >= 0) || !std::isfinite(seconds)) seconds = 0;
    // A front end or test handing over a whole day in one frame is a mistake; keep the loop bounded.
    if (seconds > 86400) seconds = 86400;
    e.inFrame = true;
    auto& t = Time::s_;
    t.frameCount++;
    t.unscaledDeltaTime = seconds;
    t.deltaTime = seconds * t.timeScale;
    t.frameDelta = t.deltaTime;
    t.realtime += seconds;
    t.time += t.deltaTime;
#ifdef BALLSORT_HAS_CLOCK
    Clock::OnFrame(seconds);
#endif

    RunDestruction();  // what was destroyed between frames
    RunStarts();

    t.fixedAccumulator += t.deltaTime;
    const double step = t.fixedDeltaTime;
    while (t.fixedAccumulator + kTimeEpsilon >= step) {
        t.fixedAccumulator -= step;
        e.fixedStep++;
        t.fixedTime += step;
        t.inFixed = true;
        t.deltaTime = step;
        ForEachUpdating([](Component* c) { Guarded("FixedUpdate", [&] { c->FixedUpdate(); }); });
        detail::RunFixedRoutines();
        t.inFixed = false;
        t.deltaTime = t.frameDelta;
        RunStarts();
    }
    if (t.fixedAccumulator < 0) t.fixedAccumulator = 0;

    RunStarts();
    ForEachUpdating([](Component* c) { Guarded("Update", [&] { c->Update(); }); });
    detail::RunRoutines();
    detail::RunInvokes();
    MainThreadQueue::Drain();
    ForEachUpdating([](Component* c) { Guarded("LateUpdate", [&] { c->LateUpdate(); }); });
    RunDestruction();
    detail::CompactRegistry();
    e.inFrame = false;
    detail::RunPendingSceneLoad();
    Guarded("end of frame", [] { Application::onEndOfFrame().Invoke(); });
}

void Runtime::Frames(int frames, double seconds) {
    for (int i = 0; i < frames; ++i) Frame(seconds);
}

void Runtime::Advance(double seconds, double step) {
    if (step <= 0) step = 1.0 / 60.0;
    double left = seconds;
    while (left > 1e-12) {
        double s = std::min(step, left);
        Frame(s);
        left -= s;
    }
}

bool Runtime::InFrame() { return E().inFrame; }

void Runtime::SetPaused(bool paused) {
    if (Application::isPaused() == paused) return;
    Application::SetPausedState(paused);
    auto snapshot = E().registry;
    std::vector<Tracked<Component>> live;
    for (Component* c : snapshot)
        if (c && c->awoken_ && c->gameObject() && c->gameObject()->activeInHierarchy()) live.push_back({c, c->LifeToken()});
    for (auto& t : live)
        if (t.alive()) Guarded("OnApplicationPause", [&] { t.ptr->OnApplicationPause(paused); });
    Guarded("pause listeners", [&] { Application::onPause().Invoke(paused); });
}

void Runtime::Quit() {
    if (Application::isQuitting()) return;
    Application::SetQuittingState(true);
    auto snapshot = E().registry;
    std::vector<Tracked<Component>> live;
    for (Component* c : snapshot)
        if (c && c->awoken_) live.push_back({c, c->LifeToken()});
    for (auto& t : live)
        if (t.alive()) Guarded("OnApplicationQuit", [&] { t.ptr->OnApplicationQuit(); });
    Guarded("quit listeners", [] { Application::onQuit().Invoke(); });
}

void Runtime::ResetForTests() {
    auto& e = E();
    e.inFrame = false;
    e.pendingLoad.clear();
    e.deferDepth = 0;
    e.building = nullptr;
    e.loading = false;
    // Teardown may create objects (an OnDestroy reaching for a service): repeat until empty.
    for (int guard = 0; guard < 16 && (!e.scenes.empty() || e.keepAlive); ++guard) {
        for (auto& s : e.scenes) detail::DestroyScene(s.get());
        e.scenes.clear();
        if (e.keepAlive) detail::DestroyScene(e.keepAlive.get());
        e.keepAlive.reset();
        RunDestruction();
    }
    e.destroying.clear();
    detail::StopAllRoutines();
    e.invokes.clear();
    e.awakeQueue.clear();
    e.pendingStart.clear();
    e.destroyObjects.clear();
    e.destroyComponents.clear();
    e.registry.clear();
    e.registryHoles = 0;
    e.fixedStep = 0;
    MainThreadQueue::Clear();
    AudioLog::Clear();
    EventSystem::current().Reset();
    Time::s_ = Time::State{};
    Application::SetPausedState(false);
    Application::SetQuittingState(false);
#ifdef BALLSORT_HAS_CLOCK
    Clock::ResetForTests();
#endif
}

void Runtime::RequestDestroy(GameObject* go) {
    if (!go || go->IsDestroyPending() || !go->LifeToken()->alive) return;
    go->MarkDestroyPendingTree();
    E().destroyObjects.push_back({go, go->LifeToken()});
}

void Runtime::RequestDestroy(Component* c) {
    if (!c || c->IsDestroyPending()) return;
    if (dynamic_cast<Transform*>(c)) {
        Debug::LogError("A transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    c->MarkDestroyPending();
    E().destroyComponents.push_back({c, c->LifeToken()});
}

void Runtime::DestroyNow(Component* c) {
    if (!c || !c->LifeToken()->alive) return;
    if (dynamic_cast<Transform*>(c)) {
        Debug::LogError("A transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    auto& e = E();
    if (std::find(e.destroying.begin(), e.destroying.end(), c) != e.destroying.end()) return;
    GameObject* go = c->gameObject();
    c->MarkDestroyPending();
    auto life = c->LifeToken();
    e.destroying.push_back(c);
    detail::DisableCall(c);
    if (life->alive && c->awoken_) Guarded("OnDestroy", [&] { c->OnDestroy(); });
    std::erase(e.destroying, static_cast<const Object*>(c));
    if (!life->alive || !go) return;
    auto& comps = go->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
    if (it != comps.end()) comps.erase(it);  // deletes it
}

void Runtime::DestroyNow(GameObject* go) {
    if (!go || !go->LifeToken()->alive) return;
    auto& e = E();
    if (std::find(e.destroying.begin(), e.destroying.end(), go) != e.destroying.end()) return;
    go->MarkDestroyPendingTree();
    auto life = go->LifeToken();
    e.destroying.push_back(go);
    struct Done { std::vector<const Object*>& v; const Object* o; ~Done() { std::erase(v, o); } } done{e.destroying, go};
    // Disable then destroy every component in the tree, children first.
    std::vector<GameObject::TrackedComponent> comps;
    go->CollectTree(comps);
    for (auto& t : comps)
        if (t.alive()) detail::DisableCall(t.ptr);
    for (auto& t : comps)
        if (t.alive() && t.ptr->awoken_ &&
            std::find(e.destroying.begin(), e.destroying.end(), t.ptr) == e.destroying.end())
            Guarded("OnDestroy", [&] { t.ptr->OnDestroy(); });
    if (!life->alive) return;
    auto owned = go->DetachFromParent();
    owned.reset();
}

bool Runtime::DeferringAwake() { return E().deferDepth > 0; }
void Runtime::QueueAwake(Component* c) { E().awakeQueue.push_back({c, c->LifeToken()}); }

// ---------------------------------------------------------------- free functions

void Destroy(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj))
        Runtime::RequestDestroy(go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        Runtime::RequestDestroy(c);
}

void DestroyImmediate(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj))
        Runtime::DestroyNow(go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        Runtime::DestroyNow(c);
}

}  // namespace engine
