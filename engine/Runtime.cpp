// The player loop, pause and quit, the application's shutdown and the test reset.
#include "engine/Runtime.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MainThreadQueue.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/detail/EngineState.h"

namespace engine {

namespace {
using engine::Guarded;
using detail::kTimeEpsilon;
using detail::Tracked;
detail::EngineState& E() { return detail::State(); }
}  // namespace

// ---------------------------------------------------------------- the frame

void Runtime::Frame(double seconds) {
    auto& e = E();
    if (e.inFrame) {
        Debug::LogError("Runtime::Frame called from inside a frame; ignored");
        return;
    }
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(seconds >= 0) || !std::isfinite(seconds)) seconds = 0;
    // A front end or test handing over a whole day in one frame is a mistake; keep the loop bounded.
    if (seconds > 86400) seconds = 86400;
    e.inFrame = true;
    auto& t = Time::s_;
    t.frameCount++;
    t.unscaledDeltaTime = seconds;
    t.deltaTime = seconds * t.timeScale;
    // Kept because the fixed loop overwrites deltaTime with the step and must restore it.
    t.frameDelta = t.deltaTime;
    t.realtime += seconds;
    t.time += t.deltaTime;
    Clock::OnFrame(seconds);

    detail::RunDestruction();  // what was destroyed between frames
    RunStarts();

    t.fixedAccumulator += t.deltaTime;
    const double step = t.fixedDeltaTime;
    // With a step of 0.02, a delta of 0.05 runs two steps and leaves about 0.01 for the next
    // frame. The epsilon lets a step run when rounding leaves the sum a hair short, which can push
    // the accumulator just below zero; it is set back to 0 after the loop.
    while (t.fixedAccumulator + kTimeEpsilon >= step) {
        t.fixedAccumulator -= step;
        e.fixedStep++;
        t.fixedTime += step;
        t.inFixed = true;
        t.deltaTime = step;
        RunStep("FixedUpdate", [](Component* c) { c->FixedUpdate(); });
        detail::RunFixedRoutines();
        t.inFixed = false;
        t.deltaTime = t.frameDelta;
        // Components added during this step get their Start before the next one.
        RunStarts();
    }
    if (t.fixedAccumulator < 0) t.fixedAccumulator = 0;

    RunStarts();
    RunStep("Update", [](Component* c) { c->Update(); });
    detail::RunRoutines();
    detail::RunInvokes();
    MainThreadQueue::Drain();
    RunStep("LateUpdate", [](Component* c) { c->LateUpdate(); });
    detail::RunDestruction();
    Component::CompactRegistry();
    // Lowered before the pending load and the end-of-frame listeners, which therefore run outside
    // the frame.
    e.inFrame = false;
    SceneManager::RunPendingLoad();
    Guarded("end of frame", [] { Application::onEndOfFrame().Invoke(); });
}

void Runtime::RunStarts() {
    auto& e = E();
    // Start may queue more components, so batches are taken until none remain. Moving the batch
    // out keeps those additions from disturbing the loop. An inactive component is dropped from
    // its batch with started_ still false.
    while (!e.pendingStart.empty()) {
        auto batch = std::move(e.pendingStart);
        e.pendingStart.clear();
        for (auto& t : batch) {
            if (!t.alive()) continue;
            Component* c = t.ptr;
            if (c->IsDestroyPending() || !c->isActiveAndEnabled()) continue;
            if (c->started_) continue;
            // Set before the call, so a second queue entry for the same component is skipped, and
            // a Start that throws is not run again.
            c->started_ = true;
            c->SyncStepReady();
            Guarded("Start", [&] { c->Start(); });
        }
    }
}

// Bit b of stepReady word w stands for registry slot w * 64 + b, so slot 70 is bit 6 of word 1.
// Scanning set bits skips the other slots without touching them. The two arrays must stay in step.
template <class Step>
void Runtime::RunStep(const char* where, Step step) {
    auto& e = E();
    // In registry order over the components that existed when the step began (calls may add
    // components), each checked when its turn comes: calls may switch later ones on or off.
    const size_t n = e.registry.size();
    for (size_t w = 0; w * 64 < n; ++w) {
        uint64_t bits = e.stepReady[w];
        while (bits != 0) {
            const int b = std::countr_zero(bits);
            const size_t i = w * 64 + static_cast<size_t>(b);
            // Higher bits in the last word can belong to components added during this step; they
            // wait for the next one.
            if (i >= n) break;
            Component* c = e.registry[i];
            if (c && c->started_ && c->enabledCalled_ && !c->IsDestroyPending()) Guarded(where, [&] { step(c); });
            // For b = 5 the mask clears bits 0 to 5. For b = 63 the shift wraps to 0 and the
            // subtraction gives all ones, so nothing is left and the word ends.
            bits = e.stepReady[w] & ~((uint64_t{2} << b) - 1);  // the ones after i, as they are now
        }
    }
}

void Runtime::Frames(int frames, double seconds) {
    for (int i = 0; i < frames; ++i) Frame(seconds);
}

void Runtime::Advance(double seconds, double step) {
    if (step <= 0) step = 1.0 / 60.0;
    double left = seconds;
    // 0.05 seconds at a step of 0.02 gives frames of 0.02, 0.02 and about 0.01. The small cutoff
    // stops a rounding remainder from adding one more frame.
    while (left > 1e-12) {
        double s = std::min(step, left);
        Frame(s);
        left -= s;
    }
}

bool Runtime::InFrame() { return E().inFrame; }

// ---------------------------------------------------------------- pause and quit

void Runtime::SetPaused(bool paused) {
    if (Application::isPaused() == paused) return;
    Application::SetPausedState(paused);
    // Callbacks may add or destroy components, so the receivers are gathered first and each life
    // token is checked again just before its call.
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
    // Set before the callbacks, so a Quit called from one of them returns at once.
    Application::SetQuittingState(true);
    auto snapshot = E().registry;
    std::vector<Tracked<Component>> live;
    // Unlike the pause call, this one also reaches components on inactive objects.
    for (Component* c : snapshot)
        if (c && c->awoken_) live.push_back({c, c->LifeToken()});
    for (auto& t : live)
        if (t.alive()) Guarded("OnApplicationQuit", [&] { t.ptr->OnApplicationQuit(); });
    Guarded("quit listeners", [] { Application::onQuit().Invoke(); });
}

// ---------------------------------------------------------------- shutdown and reset

void Runtime::Shutdown() {
    // Quit callbacks need their components alive, so they run before the teardown.
    Quit();
    TearDown();
}

void Runtime::ResetForTests() {
    // No quit callbacks run here; objects are destroyed directly, then the clocks and the pause
    // and quit flags return to their starting values.
    TearDown();
    Time::s_ = Time::State{};
    Application::SetPausedState(false);
    Application::SetQuittingState(false);
    Clock::ResetForTests();
}

void Runtime::TearDown() {
    auto& e = E();
    e.inFrame = false;
    e.pendingLoad.clear();
    e.deferDepth = 0;
    e.building = nullptr;
    e.loading = false;
    // Objects go first and the queues are emptied afterwards, which also drops whatever the
    // destruction itself queued.
    SceneManager::DestroyAll();
    e.destroying.clear();
    detail::StopAllRoutines();
    e.invokes.clear();
    e.awakeQueue.clear();
    e.pendingStart.clear();
    e.destroyObjects.clear();
    e.destroyComponents.clear();
    // The registry and its ready bits share indexes, so they are cleared together.
    e.registry.clear();
    e.stepReady.clear();
    e.registryHoles = 0;
    e.fixedStep = 0;
    MainThreadQueue::Clear();
    // A hook may register another: run over a copy.
    auto hooks = e.resetHooks;
    for (auto& [name, hook] : hooks) Guarded(name.c_str(), hook);
}

void Runtime::AddResetHook(const std::string& name, std::function<void()> hook) {
    auto& hooks = E().resetHooks;
    // The name is the key: adding a hook again replaces the old one in its place in the order, so
    // it runs once per teardown.
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](auto& h) { return h.first == name; });
    if (it != hooks.end())
        it->second = std::move(hook);
    else
        hooks.emplace_back(name, std::move(hook));
}

void Runtime::RemoveResetHook(const std::string& name) {
    std::erase_if(E().resetHooks, [&](auto& h) { return h.first == name; });
}

}  // namespace engine
