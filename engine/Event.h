#pragma once
// Multicast event in the manner of a C# delegate: subscribers are added and removed by identity
// (an object and its member function, or a caller-chosen key for a lambda); an invocation runs
// over a snapshot of the list as it stood when the call began, so adding or removing during a call
// affects the next call only.  A subscriber whose scene object has been destroyed is skipped.
// An exception escaping one subscriber is logged and the others still run.
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Guarded.h"
#include "engine/Object.h"

namespace engine {

// Identity of a subscription: the owner's address plus, for member functions, the member's bytes.
struct EventKey {
    const void* owner = nullptr;
    std::string tag;
    bool operator==(const EventKey&) const = default;
};

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    // Member function of any object; scene objects are skipped once destroyed.
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void Add(T* obj, M method) {
        Entry e;
        e.key = MakeKey(obj, method);
        if constexpr (std::is_base_of_v<Object, T>) e.life = obj->LifeToken();
        e.fn = [obj, method](Args... a) { (obj->*method)(a...); };
        entries_.push_back(std::move(e));
    }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void Remove(T* obj, M method) {
        RemoveKey(MakeKey(obj, method));
    }
    // Lambda or free function under a key; the same key removes it.
    void Add(const void* key, Fn fn) {
        Entry e;
        e.key = EventKey{key, {}};
        e.fn = std::move(fn);
        entries_.push_back(std::move(e));
    }
    // Lambda bound to a scene object's life (skipped once the object is destroyed), keyed by it.
    void AddFor(const Object* owner, Fn fn, const void* key = nullptr) {
        Entry e;
        e.key = EventKey{key ? key : owner, {}};
        e.life = owner->LifeToken();
        e.fn = std::move(fn);
        entries_.push_back(std::move(e));
    }
    void Remove(const void* key) { RemoveKey(EventKey{key, {}}); }
    // Whether a subscription with this key is present.
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    bool Contains(T* obj, M method) const {
        return Find(MakeKey(obj, method)) >= 0;
    }
    bool Contains(const void* key) const { return Find(EventKey{key, {}}) >= 0; }

    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    size_t Count() const { return entries_.size(); }
    explicit operator bool() const { return !entries_.empty(); }

    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (e.life && !e.life->alive) continue;
            Guarded("event subscriber", [&] { e.fn(args...); });
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        EventKey key;
        std::shared_ptr<detail::Life> life;
        Fn fn;
    };

    template <class T, class M>
    static EventKey MakeKey(T* obj, M method) {
        EventKey k;
        k.owner = obj;
        char bytes[sizeof(method)];
        std::memcpy(bytes, &method, sizeof(method));
        k.tag = std::string(bytes, sizeof(method));
        return k;
    }
    int Find(const EventKey& k) const {
        for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i)
            if (entries_[i].key == k) return i;
        return -1;
    }
    // Like a delegate's removal: the last matching subscription goes.
    void RemoveKey(const EventKey& k) {
        int i = Find(k);
        if (i >= 0) entries_.erase(entries_.begin() + i);
    }

    std::vector<Entry> entries_;
};

}  // namespace engine
