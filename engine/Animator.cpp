/*
 * Plays clips on a game object by running one state machine per layer and writing the sampled
 * curve values into transforms, alpha, fill and active flags. Controllers hold the shared
 * description (states, transitions, parameter defaults), while each animator keeps its own
 * parameter values, layer times and bound targets. A step goes through Advance to AdvanceLayer,
 * which moves the time, fires the events passed, tries transitions and at the end writes one pose.
 * Targets are bound on the first step, and the values found then are what RestoreDefaults puts
 * back. Event receivers are game code that may switch states or destroy the animator mid-step, so
 * the step checks an alive flag and a per-layer serial after calling them.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/Debug.h"
#include "engine/Guarded.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/detail/EngineState.h"


namespace engine {

// ================================================================ clips

const char* ToString(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::LocalPositionX: return "LocalPositionX";
        case AnimatedProperty::LocalPositionY: return "LocalPositionY";
        case AnimatedProperty::LocalPositionZ: return "LocalPositionZ";
        case AnimatedProperty::LocalScaleX: return "LocalScaleX";
        case AnimatedProperty::LocalScaleY: return "LocalScaleY";
        case AnimatedProperty::LocalScaleZ: return "LocalScaleZ";
        case AnimatedProperty::LocalScale: return "LocalScale";
        case AnimatedProperty::LocalRotationX: return "LocalRotationX";
        case AnimatedProperty::LocalRotationY: return "LocalRotationY";
        case AnimatedProperty::LocalRotationZ: return "LocalRotationZ";
        case AnimatedProperty::Alpha: return "Alpha";
        case AnimatedProperty::ImageFillAmount: return "ImageFillAmount";
        case AnimatedProperty::Active: return "Active";
    }
    return "Unknown";
}

namespace {
// Clip lengths are raised to at least this, because playback divides by the length and takes fmod
// by it; a clip given length 0 would otherwise produce no usable time.
constexpr float kMinClipLength = 1e-4f;

// A list that keeps its first N entries in place and only takes the heap beyond them.
template <class T, size_t N>
class SmallList {
public:
    size_t size() const { return size_; }
    // Index 18 of a list with N = 16 is more_[2]. There is no bounds check, so callers compare
    // with size() first.
    T& operator[](size_t i) { return i < N ? inPlace_[i] : more_[i - N]; }
    void push_back(T v) {
        if (size_ < N)
            inPlace_[size_] = std::move(v);
        else
            more_.push_back(std::move(v));
        ++size_;
    }
    // Sets every entry to v, the old ones included, unlike the resize of a standard vector, which
    // keeps them.
    void resize(size_t n, const T& v) {
        for (size_t i = 0; i < n && i < N; ++i) inPlace_[i] = v;
        more_.assign(n > N ? n - N : 0, v);
        size_ = n;
    }

private:
    std::array<T, N> inPlace_{};
    std::vector<T> more_;
    size_t size_ = 0;
};
}

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(std::max(length, kMinClipLength)), loop_(loop) {}

// Curves and events keep their times in seconds. An event left beyond a shortened end is not lost:
// FireEvents pulls it back to the clip's end.
void AnimationClip::SetLength(float seconds) { length_ = std::max(seconds, kMinClipLength); }

// At most one curve exists per path and property. Replacing one in place keeps its index, which
// matters because CurveTargets pairs curve k with target k for animators that have already bound
// the clip.
AnimationClip& AnimationClip::SetCurve(const std::string& path, AnimatedProperty property, AnimationCurve curve) {
    for (auto& c : curves_)
        if (c.path == path && c.property == property) {
            c.curve = std::move(curve);
            return *this;
        }
    curves_.push_back({path, property, std::move(curve)});
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float seconds, std::string functionName) {
    AnimationEvent e;
    e.time = seconds;
    e.functionName = std::move(functionName);
    return AddEvent(std::move(e));
}

// Keeps events sorted by time, which the early break in FireEvents relies on. With upper_bound an
// event added at 0.5 goes behind those already at 0.5, so events of equal time fire in the order
// they were added.
AnimationClip& AnimationClip::AddEvent(AnimationEvent event) {
    auto it = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(it, std::move(event));
    return *this;
}

// The fraction is turned into seconds with the length of this moment: 0.5 on a 2 second clip is
// stored as 1. A later SetLength does not move the event.
AnimationClip& AnimationClip::AddEventAtNormalized(float normalizedTime, std::string functionName) {
    return AddEvent(normalizedTime * length_, std::move(functionName));
}

// ================================================================ controllers

AnimatorStateTransition& AnimatorStateTransition::AddCondition(AnimatorConditionMode mode, float threshold,
                                                               std::string parameter) {
    conditions.push_back({mode, threshold, std::move(parameter)});
    return *this;
}

// The exit time counts in lengths of the source state, so 0.9 is nine tenths through. Below 1 on a
// looping state it comes round in each loop; from 1 upwards it is a single point on the total
// time, 2.5 being halfway through the third loop.
AnimatorStateTransition& AnimatorStateTransition::SetExitTime(float normalizedExitTime) {
    hasExitTime = true;
    exitTime = normalizedExitTime;
    return *this;
}

AnimatorStateTransition& AnimatorState::AddTransition(std::string destination) {
    AnimatorStateTransition t;
    t.destinationState = std::move(destination);
    transitions.push_back(std::move(t));
    return transitions.back();
}

AnimatorStateTransition& AnimatorState::AddExitTransition(std::string destination, float exitTime) {
    return AddTransition(std::move(destination)).SetExitTime(exitTime);
}

// A state without a clip counts as one second long and does not loop, so normalized time and exit
// times still work for it.
float AnimatorState::length() const { return motion ? motion->length() : 1.f; }
bool AnimatorState::loop() const { return motion && motion->isLooping(); }

// The first state added becomes the default unless one was named before. States are held by
// pointer, so the returned reference stays good while more states are added.
AnimatorState& AnimatorControllerLayer::AddState(std::string stateName, std::shared_ptr<AnimationClip> motion) {
    auto s = std::make_unique<AnimatorState>();
    s->name = std::move(stateName);
    s->motion = std::move(motion);
    if (defaultState.empty()) defaultState = s->name;
    states.push_back(std::move(s));
    return *states.back();
}

// These belong to the layer, not to a state, and TryTransitions looks at them before the current
// state's own transitions.
AnimatorStateTransition& AnimatorControllerLayer::AddAnyStateTransition(std::string destination) {
    AnimatorStateTransition t;
    t.destinationState = std::move(destination);
    anyStateTransitions.push_back(std::move(t));
    return anyStateTransitions.back();
}

AnimatorState* AnimatorControllerLayer::FindState(const std::string& stateName) const {
    int i = FindStateIndex(stateName);
    return i < 0 ? nullptr : states[i].get();
}

int AnimatorControllerLayer::FindStateIndex(const std::string& stateName) const {
    // Accepts both "Idle" and "Base.Idle" for state Idle in layer Base. With duplicate names the
    // earliest state wins, and later ones cannot be reached by name.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i]->name == stateName || name + "." + states[i]->name == stateName) return static_cast<int>(i);
    return -1;
}

AnimatorController::AnimatorController(std::string n) : name_(std::move(n)) {}

// Adding a name again changes only the type and keeps the defaults already set. Running animators
// copy parameters in ResetRuntime, so they see the change after their next reset.
AnimatorControllerParameter& AnimatorController::AddParameter(std::string paramName, AnimatorControllerParameterType type) {
    for (auto& p : parameters_)
        if (p.name == paramName) {
            p.type = type;
            return p;
        }
    AnimatorControllerParameter p;
    p.name = std::move(paramName);
    p.type = type;
    parameters_.push_back(std::move(p));
    return parameters_.back();
}

AnimatorControllerLayer& AnimatorController::AddLayer(std::string layerName) {
    auto l = std::make_unique<AnimatorControllerLayer>();
    l->name = std::move(layerName);
    layers_.push_back(std::move(l));
    return *layers_.back();
}

// A clip shared by several states is listed once, at the place of its first use.
std::vector<std::shared_ptr<AnimationClip>> AnimatorController::animationClips() const {
    std::vector<std::shared_ptr<AnimationClip>> out;
    for (auto& l : layers_)
        for (auto& s : l->states)
            if (s->motion && std::find(out.begin(), out.end(), s->motion) == out.end()) out.push_back(s->motion);
    return out;
}

// ================================================================ event receivers

namespace {
struct Receiver {
    std::type_index type;
    std::string name;
    detail::AnimationEventInvoker invoke;
};
// A local static is built on first use, so registrations that run during static initialisation
// find the list ready whatever the order of the translation units.
std::vector<Receiver>& Receivers() {
    static std::vector<Receiver> r;
    return r;
}
}  // namespace

// Type and name together form the key: registering the pair again swaps the callable and adds no
// second entry, which could otherwise be offered the same event twice.
void detail::RegisterAnimationEventInvoker(std::type_index type, const std::string& name, AnimationEventInvoker invoker) {
    for (auto& r : Receivers())
        if (r.type == type && r.name == name) {
            r.invoke = std::move(invoker);
            return;
        }
    Receivers().push_back({type, name, std::move(invoker)});
}

namespace {
// Offers the event to every component of the object; true when one took it.
bool DispatchEvent(GameObject* go, const AnimationEvent& e) {
    if (!go) return false;
    // The components are listed up front as handles and resolved again before each call, since a
    // receiver may add or destroy components while the event is being passed round.
    std::vector<Ref<Component>> comps;
    for (auto& c : go->components()) comps.emplace_back(c.get());
    // Receivers of the name only; a copy keeps registrations made during the calls harmless.
    std::vector<const Receiver*> named;
    for (auto& r : Receivers())
        if (r.name == e.functionName) named.push_back(&r);
    std::vector<std::pair<std::type_index, detail::AnimationEventInvoker>> invokers;
    for (auto* r : named) invokers.emplace_back(r->type, r->invoke);
    bool received = false;
    for (auto& ref : comps) {
        Component* c = ref.Get();
        if (!c || c->IsDestroyPending()) continue;
        // The component's own type first (a derived type's method hides its base's), then any base.
        std::vector<const detail::AnimationEventInvoker*> order;
        // typeid on the dereferenced pointer gives the dynamic type, so a receiver registered for
        // the most derived class is tried before those of its bases.
        const std::type_index own(typeid(*c));
        for (auto& [type, inv] : invokers)
            if (type == own) order.push_back(&inv);
        for (auto& [type, inv] : invokers)
            if (type != own) order.push_back(&inv);
        // An invoker that reports false did not take the event, and the next one is tried. The
        // first taker ends the search for this component, but the remaining components still get
        // their turn.
        for (auto* inv : order) {
            bool took = false;
            // A receiver that threw took the event (logged by the guard).
            if (!Guarded("animation event " + e.functionName, [&] { took = (*inv)(c, e); })) took = true;
            if (took) {
                received = true;
                break;  // one call per component
            }
        }
    }
    return received;
}
}  // namespace

// ================================================================ Animator

Animator::Animator() : alive_(std::make_shared<bool>(true)) {}
// Advance and FireEvents hold their own shared pointer to this flag, so they can still read it
// after a receiver has destroyed the animator and its members are gone.
Animator::~Animator() { *alive_ = false; }

namespace {
// FNV-1a over the pieces in turn, as over their concatenation.
uint32_t Fnv1a(uint32_t h, std::string_view piece) {
    // Bytes are read as unsigned; with a signed char, bytes from 0x80 up would be sign-extended
    // and change the hash. The multiplication wraps modulo 2^32, which is well defined for
    // unsigned values.
    for (unsigned char ch : piece) {
        h ^= ch;
        h *= 16777619u;
    }
    return h;
}
// Hashing starts here, and each result is handed on as the start for the next piece: "Base", "."
// and "Idle" in turn give the hash of "Base.Idle" without building that string.
constexpr uint32_t kFnvStart = 2166136261u;
}  // namespace

int Animator::StringToHash(const std::string& name) {
    // FNV-1a, folded to a signed 32-bit value.
    return static_cast<int>(Fnv1a(kFnvStart, name));
}

// The old bindings are undone first, while targets_ still knows the objects and their values;
// clearing it earlier would leave the last pose in place. The new controller starts in its default
// states at once, but its curves are bound only on the next step.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    if (bound_) RestoreDefaults();
    controller_ = std::move(controller);
    bound_ = false;
    targets_.clear();
    layerTargets_.clear();
    clipTargets_.clear();
    ResetRuntime();
}

void Animator::Awake() {
    // SetController may already have set up the layers. Resetting again here would throw away
    // parameter values set since then.
    if (layers_.empty()) ResetRuntime();
}

void Animator::OnEnable() {
    // The first enable leaves the runtime alone, so parameters set beforehand survive. Later
    // enables start over from the default states and parameter values, unless the animator is told
    // to keep its state.
    if (disabledOnce_ && !keepAnimatorStateOnDisable) ResetRuntime();
}

// When the state is kept, the last pose stays on the objects too. Otherwise the bound values are
// put back now, and OnEnable resets states and parameters later.
void Animator::OnDisable() {
    disabledOnce_ = true;
    if (keepAnimatorStateOnDisable) return;
    if (bound_) RestoreDefaults();
}

// Rebuilds parameters from the controller's defaults and puts each layer into its default state at
// time 0. The bindings and captured values are left untouched, so Rebind can use this without
// looking objects up again.
void Animator::ResetRuntime() {
    params_.clear();
    layers_.clear();
    if (!controller_) return;
    for (auto& p : controller_->parameters()) {
        ParamValue v{p.type};
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        params_[p.name] = v;
    }
    layers_.resize(controller_->layers().size());
    for (size_t l = 0; l < layers_.size(); ++l) {
        const auto& layer = *controller_->layers()[l];
        int def = layer.FindStateIndex(layer.defaultState);
        // A default name that matches no state falls back to the first one. A layer without states
        // is not entered at all, and AdvanceLayer skips it.
        if (def < 0 && !layer.states.empty()) def = 0;
        if (def >= 0) EnterState(static_cast<int>(l), def, 0.f);
    }
}

// The only place that switches a layer's state. It converts normalized time to seconds (0.5 in a 2
// second state is 1) and turns NaN or infinity into 0. It writes no pose; that is left to the
// step.
void Animator::EnterState(int layer, int state, float normalizedTime) {
    auto& rt = layers_[layer];
    const auto& st = *controller_->layers()[layer]->states[state];
    rt.state = state;
    rt.time = (std::isfinite(normalizedTime) ? normalizedTime : 0.f) * st.length();
    // The fresh flag makes the next step include an event lying exactly on the start time. The
    // serial goes up even when the same state is entered again, which is how a restart by a
    // receiver is noticed.
    rt.fresh = true;
    rt.serial++;
    stateHistory_.push_back({layer, st.name, Time::frameCount()});
}

// Collects the targets of all clips of each layer, not just those playing now, so WritePose knows
// which values to put back while the current state does not drive them.
void Animator::EnsureBound() {
    if (bound_ || !controller_) return;
    bound_ = true;
    targets_.clear();
    clipTargets_.clear();
    layerTargets_.assign(controller_->layers().size(), {});
    for (size_t l = 0; l < controller_->layers().size(); ++l) {
        for (auto& s : controller_->layers()[l]->states) {
            if (!s->motion) continue;
            for (auto& c : s->motion->curves()) {
                BoundTarget* t = Target(c.path, c.property);
                // Stored as an index because a later Target call can grow targets_ and move its
                // entries, leaving pointers dangling.
                int idx = static_cast<int>(t - targets_.data());
                auto& lt = layerTargets_[l];
                if (std::find(lt.begin(), lt.end(), idx) == lt.end()) lt.push_back(idx);
            }
        }
    }
}

// Finds or creates the one entry for a path and property; an empty path is the animator's own
// object. The present value is captured as the default, so binding has to come before the first
// write. The pointer holds only until another entry is added.
Animator::BoundTarget* Animator::Target(const std::string& path, AnimatedProperty property) {
    for (auto& t : targets_)
        if (t.path == path && t.property == property) return &t;
    BoundTarget t;
    t.path = path;
    t.property = property;
    GameObject* go = path.empty() ? gameObject() : (gameObject() ? gameObject()->Find(path) : nullptr);
    // When the object or the needed component is missing, the entry is still stored with found
    // unset. Later writes skip it, and the lookup is not repeated on each step.
    if (go) {
        bool ok = false;
        float v = ReadProperty(go, property, &ok);
        if (ok) {
            t.object = go;
            t.found = true;
            t.defaultValue = v;
            // For LocalScale the single float holds just x. The whole vector is kept so that a
            // scale of (1, 2, 1) comes back as it was rather than as (1, 1, 1).
            t.defaultScale = go->transform()->localScale();
        }
    }
    targets_.push_back(std::move(t));
    return &targets_.back();
}

size_t Animator::CurveTargets(const std::shared_ptr<AnimationClip>& clip) {
    // Keeps a list of target indices per clip, parallel to the clip's curves, so a pose needs no
    // string comparisons once the clip is bound.
    const auto& curves = clip->curves();
    size_t e = 0;
    while (e < clipTargets_.size() && clipTargets_[e].clip != clip) ++e;
    if (e == clipTargets_.size()) clipTargets_.push_back(ClipTargets{clip, {}});
    // A clip only ever gains curves (SetCurve on a bound pair keeps its place).
    for (size_t k = clipTargets_[e].targets.size(); k < curves.size(); ++k) {
        BoundTarget* t = Target(curves[k].path, curves[k].property);
        clipTargets_[e].targets.push_back(static_cast<int>(t - targets_.data()));
    }
    return e;
}

void Animator::RestoreDefaults() {
    for (auto& t : targets_) WriteDefault(t);
}

// Keeps targets_ and the values captured at the first binding; only the objects' values, the
// states and the parameters go back to their start.
void Animator::Rebind() {
    if (bound_) RestoreDefaults();
    ResetRuntime();
}

// Together with LateUpdate this gives one source of time per mode: physics mode advances in fixed
// steps only, the other modes once per LateUpdate.
void Animator::FixedUpdate() {
    if (updateMode == AnimatorUpdateMode::AnimatePhysics) Advance(Time::fixedDeltaTime() * speed);
}

void Animator::LateUpdate() {
    if (updateMode == AnimatorUpdateMode::AnimatePhysics) return;
    float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    Advance(dt * speed);
}

// Takes the step as given: neither updateMode nor the animator's speed is applied, though each
// state's own speed still is.
void Animator::Update(float deltaTime) { Advance(deltaTime); }

// Layers run in index order, so where two of them drive the same target, the later layer's value
// stands.
void Animator::Advance(float dt) {
    if (!controller_) return;
    // Written this way round to catch NaN as well as negative steps. A negative animator speed
    // thus holds the time still, while transitions are still tried and the pose is still written.
    if (!(dt >= 0)) dt = 0;
    EnsureBound();
    const std::shared_ptr<bool> alive = alive_;  // false once an event or a write destroyed this animator
    for (size_t l = 0; l < layers_.size() && *alive; ++l) AdvanceLayer(static_cast<int>(l), dt, *alive);
}

void Animator::AdvanceLayer(int layer, float dt, const bool& alive) {
    constexpr int kMaxTransitionsPerStep = 8;
    float remaining = dt;
    for (int step = 0; step <= kMaxTransitionsPerStep; ++step) {
        auto& rt = layers_[layer];
        if (rt.state < 0) return;
        const auto& st = *controller_->layers()[layer]->states[rt.state];
        const float len = st.length();
        const bool fresh = rt.fresh;
        const uint64_t serial = rt.serial;
        const float from = rt.time;
        // A negative state speed counts as 0, so time within a state never runs backwards and the
        // range given to FireEvents stays ordered.
        const float to = from + remaining * std::max(0.f, st.speed);
        // The new time is stored before events fire, so a receiver that asks for the state info
        // sees where this step ends.
        rt.time = to;
        rt.fresh = false;

        FireEvents(layer, from, to, fresh);
        // A receiver that called Play has already set the layer's time and state. Going on would
        // try transitions with the old state's times, so the new state waits for the next step to
        // be advanced and written.
        if (!alive || layers_.empty() || layers_[layer].serial != serial) return;  // an event changed the state

        float leftover = 0;
        if (!TryTransitions(layer, from / len, to / len, leftover)) {
            WritePose(layer);
            return;
        }
        if (!alive) return;
        // The destination runs on with whatever time lay past the exit point.
        remaining = leftover;
        // On the last allowed pass a transition has just entered a state that no further pass will
        // write, so its pose is written here; the time left over is dropped.
        if (step == kMaxTransitionsPerStep) WritePose(layer);
    }
}

bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    // All conditions must hold. An empty list passes, and a parameter the animator does not have
    // fails the transition without a log entry.
    for (const auto& c : t.conditions) {
        const ParamValue* p = Param(c.parameter);
        if (!p) return false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                if (!p->b) return false;
                break;
            case AnimatorConditionMode::IfNot:
                if (p->b) return false;
                break;
            case AnimatorConditionMode::Greater:
                // Integer parameters are compared as floats here, so a threshold of 2.5 separates
                // 2 from 3.
                if (!((p->type == AnimatorControllerParameterType::Int ? static_cast<float>(p->i) : p->f) > c.threshold))
                    return false;
                break;
            case AnimatorConditionMode::Less:
                if (!((p->type == AnimatorControllerParameterType::Int ? static_cast<float>(p->i) : p->f) < c.threshold))
                    return false;
                break;
            case AnimatorConditionMode::Equals:
                // Equality looks at the integer value and cuts the threshold to an int: 3.7
                // compares as 3.
                if (p->i != static_cast<int>(c.threshold)) return false;
                break;
            case AnimatorConditionMode::NotEqual:
                if (p->i == static_cast<int>(c.threshold)) return false;
                break;
        }
    }
    return true;
}

// Lowers only parameters of type Trigger; a Bool used in the same transition keeps its value. A
// trigger therefore stays raised until a transition that names it is really taken.
void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
    for (const auto& c : t.conditions) {
        auto it = params_.find(c.parameter);
        if (it != params_.end() && it->second.type == AnimatorControllerParameterType::Trigger) it->second.b = false;
    }
}

// Takes the first transition whose conditions hold, whose exit point is reached and whose
// destination exists, and hands back in leftover the time that lay past the exit point. A
// transition with an unknown destination is passed over and the search goes on.
bool Animator::TryTransitions(int layer, float prevNorm, float curNorm, float& leftover) {
    const auto& L = *controller_->layers()[layer];
    auto& rt = layers_[layer];
    const auto& st = *L.states[rt.state];
    const float len = st.length();
    leftover = 0;

    auto exitReached = [&](const AnimatorStateTransition& t, float& over) {
        over = 0;
        if (!t.hasExitTime) return true;
        const float e = t.exitTime;
        // Finds the latest exit point at or before the current time. For exit time 0.25 and a step
        // from 2.1 to 2.3 that is 2.25, passed by 0.05 of the length. In the next step, 2.3 to
        // 2.5, the latest point is still 2.25, already behind, so the transition waits for 3.25.
        if (st.loop() && e < 1.f) {
            // Checked once per loop, at the exit point of each loop.
            float k = std::floor(curNorm - e);
            float point = k + e;
            // Before the first exit point the floor is -1: at 0.1 with exit time 0.25 the point is
            // -0.75, which never took place.
            if (point < 0) return false;
            // The point must lie after the previous time so that it counts once. The extra case
            // lets exit time 0 count at the very start, where point and previous time are both 0.
            if (point > prevNorm || (prevNorm == 0 && point == 0)) {
                over = (curNorm - point) * len;
                return true;
            }
            return false;
        }
        if (curNorm < e) return false;
        // Once reached, this exit stays open, so a condition may turn true later. Only the step
        // that crosses the point has time left over: from 0.8 to 1.1 with exit time 0.9 in a 2
        // second state gives 0.4 seconds; afterwards it is 0.
        over = prevNorm < e ? (curNorm - e) * len : 0.f;
        return true;
    };

    auto fire = [&](const AnimatorStateTransition& t, float over) {
        // The destination is looked up before the triggers are lowered, so a misspelt state name
        // does not use up a trigger.
        int dest = L.FindStateIndex(t.destinationState);
        if (dest < 0) {
            Debug::LogWarning("Animator: transition to unknown state '" + t.destinationState + "' in layer '" + L.name + "'");
            return false;
        }
        ConsumeTriggers(t);
        EnterState(layer, dest, t.offset);
        // The overshoot is measured in the source state's own time. Dividing by its speed gives
        // time for the destination: 0.4 seconds at speed 2 took 0.2.
        leftover = over / (st.speed > 0 ? st.speed : 1.f);
        return true;
    };

    for (const auto& t : L.anyStateTransitions) {
        // Without this check a condition that stays true would restart the state it has just led
        // to on each step.
        if (!t.canTransitionToSelf && L.FindStateIndex(t.destinationState) == rt.state) continue;
        float over = 0;
        if (t.conditions.empty() && !t.hasExitTime) continue;  // would fire every frame
        if (ConditionsHold(t) && exitReached(t, over) && fire(t, over)) return true;
    }
    for (const auto& t : st.transitions) {
        float over = 0;
        if (t.conditions.empty() && !t.hasExitTime) continue;
        if (ConditionsHold(t) && exitReached(t, over) && fire(t, over)) return true;
    }
    return false;
}

// Fires the events in the range after from up to and including to; the start itself counts only
// for a freshly entered state. Consecutive steps share a boundary, so an event on it fires in the
// first and not again in the second.
void Animator::FireEvents(int layer, float from, float to, bool inclusiveStart) {
    auto& rt = layers_[layer];
    const auto& st = *controller_->layers()[layer]->states[rt.state];
    if (!st.motion || st.motion->events().empty()) return;
    const auto& clip = *st.motion;
    const float len = clip.length();
    const uint64_t serial = rt.serial;
    auto alive = alive_;

    auto fireOne = [&](const AnimationEvent& e) {
        bool received = DispatchEvent(gameObject(), e);
        // The flag comes before any member is touched, since the receiver may have destroyed this
        // animator. A false result makes the caller stop without firing the remaining events.
        if (!*alive) return false;
        eventHistory_.push_back({st.name, e.functionName, e.time, Time::frameCount(), received});
        if (!received)
            Debug::LogWarning("AnimationEvent '" + e.functionName + "' on clip '" + clip.name() + "' has no receiver on '" +
                              name() + "'");
        return !layers_.empty() && layers_[layer].serial == serial;
    };

    if (!clip.isLooping()) {
        for (const auto& e : clip.events()) {
            // An event at 1.5 on a 1 second clip fires at 1. The time of a clip that does not loop
            // runs on past its end, but from is then at or beyond the length, so nothing fires
            // twice.
            float t = std::min(e.time, len);
            bool in = inclusiveStart ? (t >= from && t <= to) : (t > from && t <= to);
            if (in && !fireOne(e)) return;
        }
        return;
    }
    // Looping: each loop passes every event once.
    constexpr int kMaxLoops = 64;
    // Starts with the loop that contains from. With length 1, a step from 0.9 to 1.2 and events at
    // 0.1 and 0.95, loop 0 fires the one at 0.95 and loop 1 the one at 1.1. A huge step fires at
    // most 64 loops' worth of events.
    int loop = static_cast<int>(std::floor(from / len));
    for (int n = 0; n < kMaxLoops; ++n, ++loop) {
        const float base = loop * len;
        if (base > to) break;
        for (const auto& e : clip.events()) {
            float t = base + std::min(e.time, len);
            if (t > to) break;
            bool in = (inclusiveStart && t == from) || t > from;
            if (in && !fireOne(e)) return;
        }
    }
}

void Animator::WritePose(int layer) {
    auto& rt = layers_[layer];
    // Without bindings there is nothing to write to, and layerTargets_ would have no entry for
    // this layer.
    if (rt.state < 0 || layer >= static_cast<int>(layerTargets_.size())) return;
    const auto& st = *controller_->layers()[layer]->states[rt.state];
    // Every frame of every animator comes here: the lists below live on the stack while small.
    const std::shared_ptr<AnimationClip>& motion = st.motion;
    // Has to come before the flags are sized: binding a clip that is new to this animator can add
    // entries to targets_.
    const size_t bound = motion ? CurveTargets(motion) : 0;
    SmallList<char, 16> written;
    written.resize(targets_.size(), 0);
    if (motion) {
        const auto& clip = *motion;
        const float len = clip.length();
        float t = rt.time;
        if (clip.isLooping()) {
            // fmod keeps the sign of its first argument, so a state entered at -0.25 of a 1 second
            // loop gives -0.25, which is moved to 0.75. A clip that does not loop holds its first
            // or last value instead.
            t = std::fmod(t, len);
            if (t < 0) t += len;
        } else {
            t = std::clamp(t, 0.f, len);
        }
        const auto& curves = clip.curves();
        // By index: a write may run game code that changes what this animator has bound.
        for (size_t k = 0; k < curves.size() && bound < clipTargets_.size() && k < clipTargets_[bound].targets.size(); ++k) {
            const size_t idx = static_cast<size_t>(clipTargets_[bound].targets[k]);
            if (idx >= written.size() || idx >= targets_.size()) continue;
            written[idx] = 1;
            BoundTarget& target = targets_[idx];
            if (!target.found) continue;
            if (GameObject* go = target.object.Get()) WriteTarget(target, go, curves[k].curve.Evaluate(t));
        }
    }
    // Puts back what the layer's other states drive and this one does not. If one state fades
    // Alpha and the next moves only LocalPositionX, the captured alpha returns in the second;
    // without this option the last faded value stays.
    if (st.writeDefaultValues) {
        for (int idx : layerTargets_[layer]) {
            if (static_cast<size_t>(idx) >= written.size() || written[idx]) continue;
            WriteDefault(targets_[idx]);
            written[idx] = 1;
        }
    }
    // Each object written to hears it once, after the whole pose.
    SmallList<Ref<GameObject>, 4> objects;
    for (size_t i = 0; i < targets_.size() && i < written.size(); ++i) {
        if (!written[i] || !targets_[i].found) continue;
        GameObject* go = targets_[i].object.Get();
        // A vanished object counts as already listed, which keeps null out of the list.
        bool listed = !go;
        for (size_t j = 0; j < objects.size() && !listed; ++j) listed = objects[j].Get() == go;
        if (!listed) objects.push_back(Ref<GameObject>(go));
    }
    for (size_t j = 0; j < objects.size(); ++j) {
        GameObject* go = objects[j].Get();
        if (!go) continue;
        // The components as they are now, each called while it lives.  A component lives while it
        // is on its object (it leaves the list as it is deleted), so while the object's components
        // version stays, every one does; after a change, one is looked for (pointer and id).
        const uint64_t version = go->componentsVersion();
        SmallList<std::pair<Component*, uint64_t>, 8> components;
        for (const auto& c : go->components()) components.push_back({c.get(), c->GetInstanceID()});
        for (size_t k = 0; k < components.size(); ++k) {
            // Resolved again for each component, because the call before may have destroyed the
            // object.
            GameObject* owner = objects[j].Get();
            if (!owner) break;
            auto [component, id] = components[k];
            // The id is compared along with the pointer because a new component may have been
            // allocated at the address of a deleted one.
            if (owner->componentsVersion() != version &&
                std::none_of(owner->components().begin(), owner->components().end(),
                             [&](const auto& c) { return c.get() == component && c->GetInstanceID() == id; }))
                continue;
            Guarded("OnDidApplyAnimationProperties", [&] { component->OnDidApplyAnimationProperties(); });
        }
    }
}

// ---------------------------------------------------------------- property access

namespace {
// The lowest rank wins, and between equal ranks the component that comes first on the object.
IAnimatedAlpha* AlphaOf(GameObject* go) {
    IAnimatedAlpha* best = nullptr;
    for (auto& comp : go->components())
        if (auto* a = dynamic_cast<IAnimatedAlpha*>(comp.get()); a && (!best || a->AnimatedAlphaRank() < best->AnimatedAlphaRank()))
            best = a;
    return best;
}
IAnimatedFill* FillOf(GameObject* go) {
    for (auto& comp : go->components())
        if (auto* f = dynamic_cast<IAnimatedFill*>(comp.get())) return f;
    return nullptr;
}
// Only ever clears ok; ReadProperty has set it to true beforehand. The flag is needed because 0 is
// also a real alpha value.
float ReadAlpha(GameObject* go, bool* ok) {
    if (IAnimatedAlpha* a = AlphaOf(go)) return a->AnimatedAlpha();
    *ok = false;
    return 0;
}
void WriteAlpha(GameObject* go, float v) {
    if (IAnimatedAlpha* a = AlphaOf(go)) a->SetAnimatedAlpha(v);
}
float ReadFill(GameObject* go, bool* ok) {
    if (IAnimatedFill* f = FillOf(go)) return f->AnimatedFill();
    *ok = false;
    return 0;
}
void WriteFill(GameObject* go, float v) {
    if (IAnimatedFill* f = FillOf(go)) f->SetAnimatedFill(v);
}
}  // namespace

float Animator::ReadProperty(GameObject* go, AnimatedProperty p, bool* ok) {
    *ok = true;
    // LocalScale is read as x alone, which is why Target saves the full vector beside this value.
    Transform* tr = go->transform();
    switch (p) {
        case AnimatedProperty::LocalPositionX: return tr->localPosition().x;
        case AnimatedProperty::LocalPositionY: return tr->localPosition().y;
        case AnimatedProperty::LocalPositionZ: return tr->localPosition().z;
        case AnimatedProperty::LocalScaleX: return tr->localScale().x;
        case AnimatedProperty::LocalScaleY: return tr->localScale().y;
        case AnimatedProperty::LocalScaleZ: return tr->localScale().z;
        case AnimatedProperty::LocalScale: return tr->localScale().x;
        case AnimatedProperty::LocalRotationX: return tr->localEulerAngles().x;
        case AnimatedProperty::LocalRotationY: return tr->localEulerAngles().y;
        case AnimatedProperty::LocalRotationZ: return tr->localEulerAngles().z;
        case AnimatedProperty::Active: return go->activeSelf() ? 1.f : 0.f;
        case AnimatedProperty::Alpha: return ReadAlpha(go, ok);
        case AnimatedProperty::ImageFillAmount: return ReadFill(go, ok);
    }
    *ok = false;
    return 0;
}

void Animator::WriteDefault(BoundTarget& t) {
    if (!t.found) return;
    GameObject* go = t.object.Get();
    if (!go) return;
    // A single float cannot restore a scale whose axes differ, so LocalScale goes back through the
    // saved vector; other properties take the normal way.
    if (t.property == AnimatedProperty::LocalScale)
        go->transform()->SetLocalScale(t.defaultScale);
    else
        WriteTarget(t, go, t.defaultValue);
}

void Animator::WriteTarget(BoundTarget& t, GameObject* go, float v) {
    if (t.property != AnimatedProperty::Alpha) {
        WriteProperty(go, t.property, v);
        return;
    }
    // The alpha component is found by dynamic_cast over the object's components, too much for each
    // write, so it is cached until the components version changes. alphaLooked also lets a search
    // that found nothing be remembered.
    if (!t.alphaLooked || t.alphaVersion != go->componentsVersion()) {
        t.alpha = AlphaOf(go);
        t.alphaVersion = go->componentsVersion();
        t.alphaLooked = true;
    }
    if (t.alpha) t.alpha->SetAnimatedAlpha(v);
}

void Animator::WriteProperty(GameObject* go, AnimatedProperty p, float v) {
    // Single-axis properties read the vector, change one part and write it back, so separate
    // curves for x, y and z add up to one movement.
    Transform* tr = go->transform();
    switch (p) {
        case AnimatedProperty::LocalPositionX: {
            auto q = tr->localPosition();
            q.x = v;
            tr->SetLocalPosition(q);
            return;
        }
        case AnimatedProperty::LocalPositionY: {
            auto q = tr->localPosition();
            q.y = v;
            tr->SetLocalPosition(q);
            return;
        }
        case AnimatedProperty::LocalPositionZ: {
            auto q = tr->localPosition();
            q.z = v;
            tr->SetLocalPosition(q);
            return;
        }
        case AnimatedProperty::LocalScaleX: {
            auto s = tr->localScale();
            s.x = v;
            tr->SetLocalScale(s);
            return;
        }
        case AnimatedProperty::LocalScaleY: {
            auto s = tr->localScale();
            s.y = v;
            tr->SetLocalScale(s);
            return;
        }
        case AnimatedProperty::LocalScaleZ: {
            auto s = tr->localScale();
            s.z = v;
            tr->SetLocalScale(s);
            return;
        }
        case AnimatedProperty::LocalScale: tr->SetLocalScale({v, v, v}); return;
        case AnimatedProperty::LocalRotationX: {
            auto e = tr->localEulerAngles();
            e.x = v;
            tr->SetLocalEulerAngles(e);
            return;
        }
        case AnimatedProperty::LocalRotationY: {
            auto e = tr->localEulerAngles();
            e.y = v;
            tr->SetLocalEulerAngles(e);
            return;
        }
        case AnimatedProperty::LocalRotationZ: {
            auto e = tr->localEulerAngles();
            e.z = v;
            tr->SetLocalEulerAngles(e);
            return;
        }
        case AnimatedProperty::Active: {
            // A curve value becomes a switch above 0.5; exactly 0.5 is off. SetActive is called
            // only on a real change, not again on each frame of the clip.
            bool on = v > 0.5f;
            if (go->activeSelf() != on) go->SetActive(on);
            return;
        }
        case AnimatedProperty::Alpha: WriteAlpha(go, v); return;
        case AnimatedProperty::ImageFillAmount: WriteFill(go, v); return;
    }
}

// ---------------------------------------------------------------- parameters and queries

const Animator::ParamValue* Animator::Param(const std::string& n) const {
    // The lookup for conditions and getters: it logs nothing and checks no type, leaving a null
    // result to the caller.
    auto it = params_.find(n);
    return it == params_.end() ? nullptr : &it->second;
}

Animator::ParamValue* Animator::Param(const std::string& n, AnimatorControllerParameterType expected, const char* op) {
    auto it = params_.find(n);
    if (it == params_.end()) {
        // Once per animator and parameter: a script that sends it every frame does not flood the log.
        if (missingWarned_.insert(n).second)
            Debug::LogWarning(std::string("Animator.") + op + ": parameter '" + n + "' does not exist on '" + name() + "'");
        return nullptr;
    }
    bool boolish = expected == AnimatorControllerParameterType::Bool || expected == AnimatorControllerParameterType::Trigger;
    bool have = it->second.type == AnimatorControllerParameterType::Bool ||
                it->second.type == AnimatorControllerParameterType::Trigger;
    // SetBool may also write a Trigger, but SetTrigger on a Bool is refused, since ConsumeTriggers
    // would never lower it again. Other mismatches return null as well, and the setter then does
    // nothing.
    if (expected != it->second.type && !(boolish && have && expected == AnimatorControllerParameterType::Bool)) {
        Debug::LogWarning(std::string("Animator.") + op + ": parameter '" + n + "' is of another type");
        return nullptr;
    }
    return &it->second;
}

void Animator::SetTrigger(const std::string& n) {
    // Stays raised across steps until a transition uses it, ResetTrigger lowers it or the runtime
    // is reset.
    if (auto* p = Param(n, AnimatorControllerParameterType::Trigger, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(const std::string& n) {
    if (auto* p = Param(n, AnimatorControllerParameterType::Trigger, "ResetTrigger")) p->b = false;
}
void Animator::SetBool(const std::string& n, bool value) {
    if (auto* p = Param(n, AnimatorControllerParameterType::Bool, "SetBool")) p->b = value;
}
void Animator::SetInteger(const std::string& n, int value) {
    if (auto* p = Param(n, AnimatorControllerParameterType::Int, "SetInteger")) p->i = value;
}
void Animator::SetFloat(const std::string& n, float value) {
    if (auto* p = Param(n, AnimatorControllerParameterType::Float, "SetFloat")) p->f = value;
}
// The getters read their own field whatever the parameter's type, and give false or 0 for an
// unknown name. On a Trigger this tells whether it is still waiting to be used.
bool Animator::GetBool(const std::string& n) const {
    auto* p = Param(n);
    return p && p->b;
}
int Animator::GetInteger(const std::string& n) const {
    auto* p = Param(n);
    return p ? p->i : 0;
}
float Animator::GetFloat(const std::string& n) const {
    auto* p = Param(n);
    return p ? p->f : 0.f;
}
bool Animator::HasParameter(const std::string& n) const { return Param(n) != nullptr; }

// Enters the state at once, but its pose appears with the next step. A negative layer searches all
// layers and plays in the first that has the state; the others are left as they are.
void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (!controller_) {
        Debug::LogWarning("Animator.Play: '" + name() + "' has no controller");
        return;
    }
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Animator.Play: '" + name() + "' is not active; '" + stateName + "' is not played");
        return;
    }
    const auto& ls = controller_->layers();
    int from = layer < 0 ? 0 : layer;
    int to = layer < 0 ? static_cast<int>(ls.size()) - 1 : layer;
    if (layer >= static_cast<int>(ls.size())) {
        Debug::LogWarning("Animator.Play: no layer " + std::to_string(layer) + " on '" + name() + "'");
        return;
    }
    for (int l = from; l <= to; ++l) {
        int s = ls[l]->FindStateIndex(stateName);
        if (s < 0) continue;
        // NaN stands for no start time given: a state already playing is left running, where an
        // explicit 0 would restart it. This lets a script call Play on each frame.
        if (std::isnan(normalizedTime) && layers_[l].state == s) return;  // already playing: it goes on
        EnterState(l, s, std::isnan(normalizedTime) ? 0.f : normalizedTime);
        return;
    }
    Debug::LogWarning("Animator.Play: state '" + stateName + "' could not be found on '" + name() + "'");
}

int Animator::layerCount() const { return controller_ ? static_cast<int>(controller_->layers().size()) : 0; }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size()) || layers_[layer].state < 0) return info;
    const auto& L = *controller_->layers()[layer];
    const auto& st = *L.states[layers_[layer].state];
    info.name = st.name;
    info.layerName = L.name;
    info.shortNameHash = StringToHash(st.name);
    info.fullPathHash = static_cast<int>(Fnv1a(Fnv1a(Fnv1a(kFnvStart, L.name), "."), st.name));  // of "Layer.State"
    info.length = st.length();
    info.speed = st.speed;
    info.loop = st.loop();
    // Not wrapped for loops: 2.25 means two full loops and a quarter of the third.
    info.normalizedTime = layers_[layer].time / st.length();
    return info;
}

bool AnimatorStateInfo::IsName(const std::string& stateName) const {
    // An info for a layer with nothing playing has an empty name; without this check it would
    // match an empty string.
    if (name.empty()) return false;
    return stateName == name || stateName == layerName + "." + name;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    std::vector<AnimatorClipInfo> out;
    if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size()) || layers_[layer].state < 0) return out;
    const auto& st = *controller_->layers()[layer]->states[layers_[layer].state];
    // There is at most one entry, with the value 1, since a transition switches state at once and
    // a layer never plays two clips together.
    if (st.motion) out.push_back({st.motion, 1.f});
    return out;
}

bool Animator::HasState(int layer, const std::string& stateName) const {
    // Asks the controller rather than the runtime layers, so the answer does not depend on what is
    // playing.
    if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers().size())) return false;
    return controller_->layers()[layer]->FindStateIndex(stateName) >= 0;
}

// Each state entry and each event adds a record, so a long-running animator that is never cleared
// keeps growing these lists.
void Animator::ClearHistory() {
    stateHistory_.clear();
    eventHistory_.clear();
}

}  // namespace engine
