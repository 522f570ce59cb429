#pragma once
// Keyframe animation driven by state machines authored in code.
//
//   auto clip = std::make_shared<AnimationClip>("PopupOpen", 0.5f);          // 0.5 s, plays once
//   clip->SetCurve("Panel", AnimatedProperty::LocalScale, AnimationCurve::Linear(0, 0.75f, 0.5f, 1));
//   clip->SetCurve("", AnimatedProperty::Alpha, AnimationCurve::Linear(0, 0, 0.25f, 1));
//   clip->AddEvent(0.5f, "OnOpenEnd");                                      // calls a registered method
//   auto ctrl = std::make_shared<AnimatorController>("Popup");
//   ctrl->AddParameter("Close", AnimatorControllerParameterType::Trigger);
//   auto& layer = ctrl->AddLayer("Base Layer");
//   layer.AddState("Open", clip).AddTransition("Close").AddCondition(AnimatorConditionMode::If, 0, "Close");
//   layer.AddState("Close", closeClip);
//   animator->SetController(ctrl);
//
// Animation events call a public method registered by name for a component type:
//   engine::RegisterAnimationEvent<PopupCtrl>("OnOpenEnd", &PopupCtrl::OnOpenEnd);
// Each event is offered to every component on the animator's object; each component whose type
// (or a base of it) registered the name has it called once.
//
// The animator advances once per frame, after Update and the routines (in LateUpdate), by the
// frame's scaled time (unscaled with AnimatorUpdateMode::UnscaledTime, the fixed step with
// AnimatePhysics).  Transitions are immediate (no cross-fade).  Play() changes the state at once;
// the new state's pose is written at the next evaluation.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;

// ---------------------------------------------------------------- clips

// What a curve drives on its target object.
enum class AnimatedProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    LocalScale,  // all three axes
    LocalRotationX,  // Euler angles in degrees
    LocalRotationY,
    LocalRotationZ,
    Alpha,            // the object's CanvasGroup alpha, else its Image colour alpha, else its Text colour alpha
    ImageFillAmount,  // the object's Image fill amount
    Active,           // the object's active switch (value above 0.5 is on)
};

const char* ToString(AnimatedProperty property);

struct AnimationEvent {
    float time = 0;  // seconds into the clip
    std::string functionName;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

struct CurveBinding {
    std::string path;  // child path from the animator's object ("" for the object itself)
    AnimatedProperty property;
    AnimationCurve curve;
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name, float length = 1.f, bool loop = false);

    const std::string& name() const { return name_; }
    // Seconds; at least a tiny positive length so that normalised time is always defined.
    float length() const { return length_; }
    bool isLooping() const { return loop_; }
    void SetLength(float seconds);
    void SetLooping(bool loop) { loop_ = loop; }

    // Adds (or replaces) the curve of a property on a target path.
    AnimationClip& SetCurve(const std::string& path, AnimatedProperty property, AnimationCurve curve);
    AnimationClip& AddEvent(float seconds, std::string functionName);
    AnimationClip& AddEvent(AnimationEvent event);
    // Event at a fraction of the clip's length.
    AnimationClip& AddEventAtNormalized(float normalizedTime, std::string functionName);

    const std::vector<CurveBinding>& curves() const { return curves_; }
    // In time order.
    const std::vector<AnimationEvent>& events() const { return events_; }

private:
    std::string name_;
    float length_;
    bool loop_;
    std::vector<CurveBinding> curves_;
    std::vector<AnimationEvent> events_;
};

// ---------------------------------------------------------------- controllers

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    std::string parameter;
};

struct AnimatorStateTransition {
    std::string destinationState;
    bool hasExitTime = false;
    // Normalised time of the source state at which the transition may fire.
    float exitTime = 1.f;
    // Only immediate transitions are supported; a non-zero duration is treated as 0.
    float duration = 0.f;
    // Normalised time at which the destination starts.
    float offset = 0.f;
    // For any-state transitions: whether it may fire while already in the destination.
    bool canTransitionToSelf = true;
    std::vector<AnimatorCondition> conditions;

    AnimatorStateTransition& AddCondition(AnimatorConditionMode mode, float threshold, std::string parameter);
    AnimatorStateTransition& SetExitTime(float normalizedExitTime);
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> motion;  // may be null: an empty state lasting 1 s
    float speed = 1.f;
    // Properties animated elsewhere in the layer but not by this state return to their values from
    // before the animator took them over.
    bool writeDefaultValues = true;
    std::vector<AnimatorStateTransition> transitions;

    AnimatorStateTransition& AddTransition(std::string destination);
    // A transition that fires at the end of the clip (normalised time `exitTime`) with no condition.
    AnimatorStateTransition& AddExitTransition(std::string destination, float exitTime = 1.f);
    float length() const;
    bool loop() const;
};

struct AnimatorControllerLayer {
    std::string name;
    std::vector<std::unique_ptr<AnimatorState>> states;
    std::string defaultState;  // the first state added unless set
    std::vector<AnimatorStateTransition> anyStateTransitions;

    AnimatorState& AddState(std::string name, std::shared_ptr<AnimationClip> motion = nullptr);
    AnimatorStateTransition& AddAnyStateTransition(std::string destination);
    AnimatorState* FindState(const std::string& name) const;
    int FindStateIndex(const std::string& name) const;
};

// Shared by every animator that uses it; not changed while animators run it.
class AnimatorController {
public:
    explicit AnimatorController(std::string name = {});
    const std::string& name() const { return name_; }

    AnimatorControllerParameter& AddParameter(std::string name, AnimatorControllerParameterType type);
    AnimatorControllerLayer& AddLayer(std::string name);
    const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
    const std::vector<std::unique_ptr<AnimatorControllerLayer>>& layers() const { return layers_; }
    // Every clip used by a state.
    std::vector<std::shared_ptr<AnimationClip>> animationClips() const;

private:
    std::string name_;
    std::vector<AnimatorControllerParameter> parameters_;
    std::vector<std::unique_ptr<AnimatorControllerLayer>> layers_;
};

// ---------------------------------------------------------------- animation-event receivers

namespace detail {
using AnimationEventInvoker = std::function<bool(Component*, const AnimationEvent&)>;
void RegisterAnimationEventInvoker(std::type_index type, const std::string& name, AnimationEventInvoker invoker);
}  // namespace detail

// Registers a public method of T as the receiver of animation events of that name.  Registering
// the same type and name again replaces the earlier entry.
template <class T>
void RegisterAnimationEvent(const std::string& name, void (T::*method)()) {
    detail::RegisterAnimationEventInvoker(typeid(T), name, [method](Component* c, const AnimationEvent&) {
        auto* t = dynamic_cast<T*>(c);
        if (!t) return false;
        (t->*method)();
        return true;
    });
}
template <class T>
void RegisterAnimationEvent(const std::string& name, void (T::*method)(int)) {
    detail::RegisterAnimationEventInvoker(typeid(T), name, [method](Component* c, const AnimationEvent& e) {
        auto* t = dynamic_cast<T*>(c);
        if (!t) return false;
        (t->*method)(e.intParameter);
        return true;
    });
}
template <class T>
void RegisterAnimationEvent(const std::string& name, void (T::*method)(float)) {
    detail::RegisterAnimationEventInvoker(typeid(T), name, [method](Component* c, const AnimationEvent& e) {
        auto* t = dynamic_cast<T*>(c);
        if (!t) return false;
        (t->*method)(e.floatParameter);
        return true;
    });
}
template <class T>
void RegisterAnimationEvent(const std::string& name, void (T::*method)(const std::string&)) {
    detail::RegisterAnimationEventInvoker(typeid(T), name, [method](Component* c, const AnimationEvent& e) {
        auto* t = dynamic_cast<T*>(c);
        if (!t) return false;
        (t->*method)(e.stringParameter);
        return true;
    });
}
template <class T>
void RegisterAnimationEvent(const std::string& name, void (T::*method)(const AnimationEvent&)) {
    detail::RegisterAnimationEventInvoker(typeid(T), name, [method](Component* c, const AnimationEvent& e) {
        auto* t = dynamic_cast<T*>(c);
        if (!t) return false;
        (t->*method)(e);
        return true;
    });
}

// ---------------------------------------------------------------- the component

enum class AnimatorUpdateMode { Normal, AnimatePhysics, UnscaledTime };

struct AnimatorStateInfo {
    std::string name;     // the state's name ("" when the animator has no state)
    std::string layerName;
    int shortNameHash = 0;
    int fullPathHash = 0;  // hash of "Layer.State"
    // Time in the state in units of its length: 0.5 half-way, 1 at the end, 2.5 half-way through the
    // third loop.  Keeps growing past 1 for clips that play once.
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    bool loop = false;
    // True for "State" and for "Layer.State".
    bool IsName(const std::string& stateName) const;
};

struct AnimatorClipInfo {
    std::shared_ptr<AnimationClip> clip;
    float weight = 1;
};

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // A stable hash of a name (state names, parameter names).
    static int StringToHash(const std::string& name);

    void SetController(std::shared_ptr<AnimatorController> controller);
    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }

    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1.f;
    // Keep state, parameters and animated values when switched off (by default they are reset:
    // values go back to what they were before the animator took them over).
    bool keepAnimatorStateOnDisable = false;

    // Goes to the state (by name, or "Layer.State") on the given layer (-1: the first layer that has
    // it).  normalizedTime: where to start; when left out and the state is already current, it goes on.
    void Play(const std::string& stateName, int layer = -1,
              float normalizedTime = std::numeric_limits<float>::quiet_NaN());

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // Puts every animated value back to its value from before the animator took it over, every
    // layer into its default state at time 0 and every parameter to its default.
    void Rebind();
    // Advances by the given seconds at once and writes the pose (0 just writes the pose).
    void Update(float deltaTime);

    int layerCount() const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    bool HasState(int layer, const std::string& stateName) const;
    // Transitions are immediate, so never.
    bool IsInTransition(int /*layer*/) const { return false; }

    // What played, for tests and tools.
    struct StateRecord {
        int layer;
        std::string state;
        int frame;
    };
    struct EventRecord {
        std::string state;
        std::string functionName;
        float clipTime;
        int frame;
        bool received;  // some component took it
    };
    const std::vector<StateRecord>& stateHistory() const { return stateHistory_; }
    const std::vector<EventRecord>& eventHistory() const { return eventHistory_; }
    void ClearHistory();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override {}
    void LateUpdate() override;

private:
    struct ParamValue {
        AnimatorControllerParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerRuntime {
        int state = -1;
        float time = 0;         // seconds in the state (scaled by state speed), unwrapped
        bool fresh = true;      // entered and not yet evaluated: events at the start fire
        uint64_t serial = 0;    // grows on each state change
    };
    struct BoundTarget {
        std::string path;
        AnimatedProperty property;
        Ref<GameObject> object;
        bool found = false;
        float defaultValue = 0;
        Vector3 defaultScale{1, 1, 1};  // LocalScale drives all three axes; each goes back to its own
        // The component that takes an Alpha write, as found at the object's componentsVersion
        // `alphaVersion` (the lookup is redone when the object's components change).
        IAnimatedAlpha* alpha = nullptr;
        uint64_t alphaVersion = 0;
        bool alphaLooked = false;
    };
    // The target of each curve of a clip, in the clip's curve order.
    struct ClipTargets {
        std::shared_ptr<AnimationClip> clip;  // held, so that its address names this clip only
        std::vector<int> targets;
    };

    void EnsureBound();
    void ResetRuntime();
    std::set<std::string> missingWarned_;  // parameters already reported missing
    void EnterState(int layer, int state, float normalizedTime);
    void Advance(float dt);
    void AdvanceLayer(int layer, float dt, const bool& alive);
    bool TryTransitions(int layer, float prevNorm, float curNorm, float& leftover);
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    void ConsumeTriggers(const AnimatorStateTransition& t);
    void FireEvents(int layer, float from, float to, bool inclusiveStart);
    void WritePose(int layer);
    void RestoreDefaults();
    BoundTarget* Target(const std::string& path, AnimatedProperty property);
    ParamValue* Param(const std::string& name, AnimatorControllerParameterType expected, const char* op);
    const ParamValue* Param(const std::string& name) const;
    static float ReadProperty(GameObject* go, AnimatedProperty property, bool* ok);
    static void WriteProperty(GameObject* go, AnimatedProperty property, float value);
    // WriteProperty on a bound target, with its Alpha component remembered.
    static void WriteTarget(BoundTarget& target, GameObject* go, float value);
    static void WriteDefault(BoundTarget& target);
    // The entry of clipTargets_ for the clip: its curves' targets, bound on first use as Target would.
    size_t CurveTargets(const std::shared_ptr<AnimationClip>& clip);

    std::shared_ptr<AnimatorController> controller_;
    std::vector<LayerRuntime> layers_;
    std::map<std::string, ParamValue> params_;
    std::vector<BoundTarget> targets_;
    std::vector<std::vector<int>> layerTargets_;  // per layer: target indices animated in that layer
    std::vector<ClipTargets> clipTargets_;
    bool bound_ = false;
    bool disabledOnce_ = false;
    std::shared_ptr<bool> alive_;
    std::vector<StateRecord> stateHistory_;
    std::vector<EventRecord> eventHistory_;
};

}  // namespace engine
