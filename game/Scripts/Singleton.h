#pragma once
// Base of the long-lived services: exactly one registered instance per type, found or created on
// demand, surviving scene loads unless the type clears keepAlive (in its constructor).
//
//   class TimerManager : public Singleton<TimerManager> {
//       void OnSingletonAwake() override;   // the service's own set-up; skipped for duplicates
//   };
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/GameObject.h"

namespace singleton_detail {
// The readable name of a type, as the object created for it is named.
template <class T>
std::string TypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> dem(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && dem ? std::string(dem.get()) : std::string(typeid(T).name());
}
}  // namespace singleton_detail

template <class T>
class Singleton : public engine::Component {
public:
    // Mark the registered object to survive scene loads.
    static inline bool keepAlive = true;

    // The registered instance; else the first active object of type T in the loaded scenes, which is
    // registered; else a new object named after T carrying the component.  Never null.
    static T& Instance() {
        if (T* t = _instance.Get()) return *t;
        if (T* found = engine::FindFirstObjectByType<T>()) {
            _instance = found;
            return *found;
        }
        engine::GameObject* go = engine::GameObject::Create(singleton_detail::TypeName<T>());
        T* added = go->AddComponent<T>();
        _instance = added;
        return *added;
    }
    // True while a registered instance exists and has not been destroyed; never finds or creates one.
    static bool isInstanceAlive() { return _instance.Get() != nullptr && !_instance.Get()->IsDestroyPending(); }

    // The creation step: a later object of the same type whose creation finds another live instance
    // registered destroys its own object and runs none of its own set-up.
    void Awake() final {
        T* self = static_cast<T*>(this);
        T* registered = _instance.Get();
        if (registered && registered != self && !registered->IsDestroyPending()) {
            duplicate_ = true;
            engine::Destroy(gameObject());
            return;
        }
        _instance = self;
        if (keepAlive) engine::DontDestroyOnLoad(gameObject());
        OnSingletonAwake();
    }

protected:
    // The derived service's own creation step.
    virtual void OnSingletonAwake() {}
    // True for a duplicate that is destroying itself (its other steps should do nothing either).
    bool isDuplicate() const { return duplicate_; }

private:
    static inline engine::Ref<T> _instance;
    bool duplicate_ = false;
};
