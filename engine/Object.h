#pragma once
// Base of everything that lives in a scene (game objects and components), and Ref<T>, a reference
// to such an object that reads as null once the object is destroyed.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Component;
class GameObject;
class Runtime;
class SceneManager;
template <class T>
class Ref;
template <class... Args>
class Event;

namespace detail {
// Shared between an object and every reference to it; cleared when the object is destroyed.
struct Life {
    bool alive = true;
};
// A pointer with its object's life token, for engine lists that must survive the object's
// destruction: alive() turns false once the object is gone.
template <class T>
struct Tracked {
    T* ptr;
    std::shared_ptr<Life> life;
    bool alive() const { return life && life->alive; }
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique per object for the whole run.
    uint64_t GetInstanceID() const { return id_; }
    // False once the object has been destroyed (or its destruction is pending at the end of the frame).
    bool IsAlive() const { return life_->alive && !destroyPending_; }
    // True from the Destroy call until the object is gone at the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

private:
    // The engine's bookkeeping; game code destroys through Destroy and DestroyImmediate.
    friend class Component;
    friend class GameObject;
    friend class Runtime;
    friend class SceneManager;
    template <class T>
    friend class Ref;
    template <class... Args>
    friend class Event;
    friend void Destroy(Object* obj);
    friend void DestroyImmediate(Object* obj);

    const std::shared_ptr<detail::Life>& LifeToken() const { return life_; }
    void MarkDestroyPending() { destroyPending_ = true; }
    void MarkDead() { life_->alive = false; }
    // Queues destruction for the end of the frame / destroys at once (with OnDisable and OnDestroy).
    virtual void RequestDestroy() {}
    virtual void DestroyNow() {}

    uint64_t id_;
    std::shared_ptr<detail::Life> life_;
    bool destroyPending_ = false;
};

// Destroys an object (with its children and components) or a single component at the end of the
// frame; references read null from then on.
void Destroy(Object* obj);
// Destroys at once; for the engine's own use and tests.
void DestroyImmediate(Object* obj);

// A reference to a scene object; null once the object is destroyed (at the end of the frame of
// its Destroy call) or when never set.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
    Ref(const Ref<U>& o) : ptr_(o.ptr_), life_(o.life_) {}

    Ref& operator=(T* p) {
        Reset(p);
        return *this;
    }
    void Reset(T* p = nullptr) {
        ptr_ = p;
        life_ = p ? static_cast<const Object*>(p)->LifeToken() : nullptr;
    }

    T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::shared_ptr<detail::Life> life_;
};

}  // namespace engine
