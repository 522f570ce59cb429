#pragma once
// Base of every behaviour attached to a GameObject.  The player loop calls the virtual steps:
//   Awake       inside AddComponent (or after the whole scene is built, during a scene load),
//               or at the first activation when added to an inactive object
//   OnEnable    when it becomes enabled and active in the hierarchy
//   Start       once, before its first FixedUpdate / Update
//   FixedUpdate every 0.02 s of accumulated game time
//   Update / LateUpdate once per frame
//   OnDisable   when it stops being enabled and active
//   OnDestroy   when destroyed (at the end of the frame of the Destroy call)
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    // The component's own switch (the object's activity is gameObject()->activeInHierarchy()).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an active object, and not being destroyed: what receives updates.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Routines.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Delayed calls of a member function, in scaled time; cancelled with the component.
    template <class T>
    void Invoke(void (T::*method)(), float seconds) {
        AddInvoke(MethodKey(method), [this, method] { (static_cast<T*>(this)->*method)(); }, seconds, -1);
    }
    template <class T>
    void InvokeRepeating(void (T::*method)(), float seconds, float repeatRate) {
        AddInvoke(MethodKey(method), [this, method] { (static_cast<T*>(this)->*method)(); }, seconds, repeatRate);
    }
    template <class T>
    void CancelInvoke(void (T::*method)()) {
        CancelInvokeKey(MethodKey(method));
    }
    void CancelInvoke();
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        return IsInvokingKey(MethodKey(method));
    }
    bool IsInvoking() const;

    // Lifecycle steps, overridden by behaviours.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // The object or one of its ancestors moved under another parent.
    virtual void OnTransformParentChanged() {}
    // An animator has just written animated values to this object (once per pose it writes).
    virtual void OnDidApplyAnimationProperties() {}

private:
    friend class Animator;
    friend class GameObject;
    friend class Runtime;
    friend class SceneManager;

    template <class M>
    static std::string MethodKey(M m) {
        std::string k(reinterpret_cast<const char*>(&m), sizeof(m));
        return k;
    }
    void AddInvoke(std::string key, std::function<void()> fn, float delay, float repeat);
    void CancelInvokeKey(const std::string& key);
    bool IsInvokingKey(const std::string& key) const;

    // Lifecycle calls, each made at most once per change of state.  Awake waits while a scene is
    // being built (it runs once every object of the scene exists), then OnEnable follows if the
    // component is enabled on an active object.
    void Awaken();
    // OnEnable, and Start queued for the next start pass if it has not run yet.
    void CallOnEnable();
    // Stops its routines, then OnDisable if OnEnable ran.
    void CallOnDisable();
    // The registry of live components the player loop walks, in creation order.
    void Register();
    void Unregister();
    static void CompactRegistry();
    // Keeps the registry's step flag in line with started_ and enabledCalled_.
    void SyncStepReady();
    void RequestDestroy() override;
    void DestroyNow() override;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
    int registryIndex_ = -1;
};

}  // namespace engine
