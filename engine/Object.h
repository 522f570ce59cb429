#pragma once
// Base of everything that lives in a scene (game objects and components), and Ref<T>, a reference
// to such an object that reads as null once the object is destroyed.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

namespace detail {
// Shared between an object and every reference to it; cleared when the object is destroyed.
struct Life {
    bool alive = true;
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
    bool IsDestroyPending() const { return destroyPending_; }

    const std::shared_ptr<detail::Life>& LifeToken() const { return life_; }

    // Engine bookkeeping.
    void MarkDestroyPending() { destroyPending_ = true; }
    void MarkDead() { life_->alive = false; }

private:
    uint64_t id_;
    std::shared_ptr<detail::Life> life_;
    bool destroyPending_ = false;
};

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
