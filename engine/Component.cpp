// Components: lifecycle calls, routines started on a component, delayed calls, and the registry
// of live components the player loop walks.
#include "engine/Component.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/detail/EngineState.h"

namespace engine {

namespace {
using engine::Guarded;
using detail::kTimeEpsilon;
detail::EngineState& E() { return detail::State(); }
}  // namespace

// Runs Awake at most once, then OnEnable if the component is enabled on an active object. A
// deferred call leaves awoken_ false, so that the queued component can still be awakened later.
void Component::Awaken() {
    if (awoken_) return;
    if (SceneManager::DeferringAwake()) {
        SceneManager::QueueAwake(this);
        return;
    }
    awoken_ = true;
    // Awake may delete this component, so the token is held in a local and checked before any
    // member is read again.
    auto life = LifeToken();
    Guarded("Awake", [&] { Awake(); });
    if (!life->alive || IsDestroyPending()) return;
    GameObject* go = gameObject_;
    if (enabled_ && go && go->activeInHierarchy() && !go->IsDestroyPending()) CallOnEnable();
}

// The flag is set before the callback, so a nested enable can't call OnEnable twice. Start is
// queued only for a component that has not started and survived OnEnable.
void Component::CallOnEnable() {
    if (enabledCalled_) return;
    enabledCalled_ = true;
    SyncStepReady();
    auto life = LifeToken();
    Guarded("OnEnable", [&] { OnEnable(); });
    if (life->alive && !IsDestroyPending() && !started_) E().pendingStart.push_back({this, life});
}

void Component::CallOnDisable() {
    // Comes before the early return, so routines end even if OnEnable was never called.
    StopAllCoroutines();
    if (!enabledCalled_) return;
    enabledCalled_ = false;
    SyncStepReady();
    Guarded("OnDisable", [&] { OnDisable(); });
}

Component::~Component() {
    auto& e = E();
    // Routines and delayed calls can outlive their component in the engine lists, so they are
    // marked dead here. A routine that is running right now can't have its frame destroyed under
    // it; it is only flagged as stopped.
    for (auto& r : e.routines)
        if (r->owner == this) {
            r->stopped = true;
            r->owner = nullptr;
            if (!r->running) r->Destroy();
        }
    for (auto& inv : e.invokes)
        if (inv.owner == this) inv.cancelled = true;
    Unregister();
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
const std::string& Component::name() const {
    static const std::string empty;
    return gameObject_ ? gameObject_->name() : empty;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !IsDestroyPending() &&
           !gameObject_->IsDestroyPending();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake only the flag is stored; Awaken reads it and decides about OnEnable.
    if (!gameObject_ || !awoken_) return;
    if (enabled) {
        if (gameObject_->activeInHierarchy() && !IsDestroyPending()) CallOnEnable();
    } else {
        CallOnDisable();
    }
}

// Takes the coroutine handle over from the argument and runs the routine at once, up to its first
// suspension, before returning. An invalid routine or an inactive component yields an empty
// handle.
RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!routine.valid()) return {};
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Routine couldn't be started because '" + name() + "' is inactive or disabled");
        return {};
    }
    auto st = std::make_shared<detail::RoutineState>();
    auto h = routine.release();
    h.promise().root = st.get();
    st->top = h;
    st->leaf = h;
    st->owner = this;
    E().routines.push_back(st);
    detail::ResumeRoutine(*st);
    return RoutineHandle(st);
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    auto st = handle.lock();
    if (!st || st->owner != this) {
        // A handle that belongs to another component is passed on to its owner, where the check
        // above succeeds.
        if (st && st->owner) st->owner->StopCoroutine(handle);
        return;
    }
    st->stopped = true;
    if (!st->running) st->Destroy();
}

void Component::StopAllCoroutines() {
    // Destroying a frame runs the destructors of its locals, which may change the list, so the
    // loop walks a copy.
    auto snapshot = E().routines;
    for (auto& st : snapshot)
        if (st->owner == this && !st->done && !st->stopped) {
            st->stopped = true;
            if (!st->running) st->Destroy();
        }
}

// A negative repeat means a single call. At time 10 with delay 2 and repeat 0.5, the call falls
// due at 12, then 12.5, 13 and so on.
void Component::AddInvoke(std::string key, std::function<void()> fn, float delay, float repeat) {
    E().invokes.push_back(
        {this, LifeToken(), std::move(key), std::move(fn), Time::timeAsDouble() + delay, repeat < 0 ? -1.0 : double(repeat)});
}
void Component::CancelInvokeKey(const std::string& key) {
    for (auto& inv : E().invokes)
        if (inv.owner == this && inv.key == key) inv.cancelled = true;
}
void Component::CancelInvoke() {
    for (auto& inv : E().invokes)
        if (inv.owner == this) inv.cancelled = true;
}
bool Component::IsInvokingKey(const std::string& key) const {
    for (auto& inv : E().invokes)
        if (inv.owner == this && !inv.cancelled && inv.key == key) return true;
    return false;
}
bool Component::IsInvoking() const {
    for (auto& inv : E().invokes)
        if (inv.owner == this && !inv.cancelled) return true;
    return false;
}

void Component::Register() {
    auto& e = E();
    registryIndex_ = static_cast<int>(e.registry.size());
    e.registry.push_back(this);
    // One bit per registry slot, rounded up to whole 64-bit words: 64 components need one word, 65
    // need two.
    e.stepReady.resize((e.registry.size() + 63) / 64, 0);
    SyncStepReady();
}

namespace {
void SetStepBit(std::vector<uint64_t>& bits, size_t i, bool on) {
    const uint64_t bit = uint64_t{1} << (i % 64);
    if (on)
        bits[i / 64] |= bit;
    else
        bits[i / 64] &= ~bit;
}
}  // namespace

// Must run after each change to started_ or enabledCalled_, since the bit mirrors both. The
// pointer test skips components that aren't in the registry.
void Component::SyncStepReady() {
    auto& e = E();
    const int i = registryIndex_;
    if (i >= 0 && static_cast<size_t>(i) < e.registry.size() && e.registry[i] == this)
        SetStepBit(e.stepReady, static_cast<size_t>(i), started_ && enabledCalled_);
}

void Component::Unregister() {
    auto& e = E();
    int i = registryIndex_;
    if (i >= 0 && static_cast<size_t>(i) < e.registry.size() && e.registry[i] == this) {
        // The slot is emptied rather than erased, so the other components keep their indices until
        // CompactRegistry.
        e.registry[i] = nullptr;
        SetStepBit(e.stepReady, static_cast<size_t>(i), false);
        e.registryHoles++;
    }
    registryIndex_ = -1;
}

// Does nothing until at least a quarter of the slots are empty: 100 slots need 25 holes. The order
// of the components is kept, but their indices change, so the ready bits are rebuilt from zero.
void Component::CompactRegistry() {
    auto& e = E();
    if (e.registryHoles == 0 || e.registryHoles * 4 < e.registry.size()) return;
    std::vector<Component*> next;
    next.reserve(e.registry.size() - e.registryHoles);
    for (Component* c : e.registry)
        if (c) {
            c->registryIndex_ = static_cast<int>(next.size());
            next.push_back(c);
        }
    e.registry.swap(next);
    e.stepReady.assign((e.registry.size() + 63) / 64, 0);
    for (Component* c : e.registry) c->SyncStepReady();
    e.registryHoles = 0;
}

// Only marks and queues the component. The mark makes isActiveAndEnabled false at once, so new
// routines are refused while it waits.
void Component::RequestDestroy() {
    if (IsDestroyPending()) return;
    if (dynamic_cast<Transform*>(this)) {
        Debug::LogError("A transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    MarkDestroyPending();
    E().destroyComponents.push_back({this, LifeToken()});
}

void Component::DestroyNow() {
    if (!LifeToken()->alive) return;
    if (dynamic_cast<Transform*>(this)) {
        Debug::LogError("A transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    auto& e = E();
    // OnDisable or OnDestroy may ask for destruction again; the list stops that second pass.
    if (std::find(e.destroying.begin(), e.destroying.end(), this) != e.destroying.end()) return;
    GameObject* go = gameObject_;
    MarkDestroyPending();
    auto life = LifeToken();
    e.destroying.push_back(this);
    CallOnDisable();
    // OnDestroy is paired with Awake, so a component that never awoke doesn't get it.
    if (life->alive && awoken_) Guarded("OnDestroy", [&] { OnDestroy(); });
    std::erase(e.destroying, static_cast<const Object*>(this));
    if (!life->alive || !go) return;
    auto& comps = go->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [this](auto& p) { return p.get() == this; });
    if (it != comps.end()) {
        ++go->componentsVersion_;
        comps.erase(it);  // deletes this component
    }
}

namespace detail {

// Calls each due entry at most once per pass; entries added meanwhile wait for the next one.
// Cancelled entries are only flagged until the end, which keeps the indices steady.
void RunInvokes() {
    auto& e = E();
    size_t n = e.invokes.size();
    for (size_t i = 0; i < n; ++i) {
        // Index access: calls may add invocations (appended past n) and reallocate.
        if (e.invokes[i].cancelled || !e.invokes[i].life->alive) {
            e.invokes[i].cancelled = true;
            continue;
        }
        if (Time::timeAsDouble() + kTimeEpsilon < e.invokes[i].due) continue;
        // Copied because the call may reallocate the list that holds it.
        auto fn = e.invokes[i].fn;
        // Updated before the call, so a single invocation no longer counts as pending inside its
        // own function. Repeats step from the due time, not from now: due at 1.0 with repeat 0.1
        // and run at 1.35, the next is due at 1.1.
        if (e.invokes[i].repeat < 0)
            e.invokes[i].cancelled = true;
        else
            e.invokes[i].due += std::max(e.invokes[i].repeat, 1e-6);
        Guarded("Invoke", fn);
    }
    std::erase_if(e.invokes, [](auto& inv) { return inv.cancelled; });
}

}  // namespace detail

// Callers must skip null entries, which Unregister leaves behind.
const std::vector<Component*>& detail::AllComponents() { return E().registry; }

}  // namespace engine
