#pragma once
// Multicast event in the manner of a C# delegate: subscribers are added and removed by identity
// (an object and its member function, or a caller-chosen key for a lambda); an invocation runs
// over a snapshot of the list as it stood when the call began, so adding or removing during a call
// affects the next call only.  A subscriber whose scene object has been destroyed is skipped.
// An exception escaping one subscriber is logged and the others still run.
//
// A listener that holds its subscription as a value connects instead of adding: Connect returns a
// Connection, and the entry ends when the connection is destroyed, reset or assigned over.  An
// entry whose connection has ended is not called again, not even by a call already running, so a
// listener destroyed during a call is never reached.  A connection is move-only and outlives its
// event safely (ending it then does nothing); a copied or moved event carries the entry with it.
//
//   engine::Connection onTick = timer.On200MsTimerAction.Connect(this, &HomeManager::OnTick);
//   onTick.Reset();                     // or let it go with its holder
//
// An event's owner raises it and hands the others a Sink, through which they can only connect:
//
//   engine::Sink<> LevelStarted() { return levelStarted_; }        // public, in the owner
//   engine::Event<> levelStarted_;                                  // private: only the owner raises
//   started = driver->LevelStarted().Connect(this, &BeginnerGuid::OnLevelStarted);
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

// One subscription made by Event::Connect; ends its entry when destroyed or reset.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : link_(std::move(other.link_)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Reset();
            link_ = std::move(other.link_);
        }
        return *this;
    }
    ~Connection() { Reset(); }

    // Ends the entry; a connection already ended, or never made, stays so.
    void Reset() {
        if (link_) link_->alive = false;
        link_.reset();
    }
    // Whether this connection holds an entry (it has not been reset or moved from).
    bool Connected() const { return link_ != nullptr; }
    explicit operator bool() const { return Connected(); }

private:
    template <class...>
    friend class Event;
    explicit Connection(std::shared_ptr<detail::Life> link) : link_(std::move(link)) {}
    std::shared_ptr<detail::Life> link_;
};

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
    // Lambda or free function under a key; the same key removes it (Remove leaves an entry that a
    // Connection holds alone).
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

    // The same subscriptions held by a Connection (see the header comment).
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    [[nodiscard]] Connection Connect(T* obj, M method) {
        Add(obj, method);
        return Link(entries_.back());
    }
    [[nodiscard]] Connection Connect(Fn fn) {
        Entry e;
        e.fn = std::move(fn);
        entries_.push_back(std::move(e));
        return Link(entries_.back());
    }
    // A lambda that is also skipped once the scene object `owner` is destroyed.
    [[nodiscard]] Connection ConnectFor(const Object* owner, Fn fn) {
        AddFor(owner, std::move(fn), nullptr);
        entries_.back().key = {};
        return Link(entries_.back());
    }
    // Whether a subscription with this key is present.
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    bool Contains(T* obj, M method) const {
        return Find(MakeKey(obj, method), true) >= 0;
    }
    bool Contains(const void* key) const { return Find(EventKey{key, {}}, true) >= 0; }

    void Clear() { entries_.clear(); }
    bool Empty() const { return Count() == 0; }
    // The entries present; one whose connection has ended is gone.
    size_t Count() const {
        size_t n = 0;
        for (const auto& e : entries_) n += Ended(e) ? 0 : 1;
        return n;
    }
    explicit operator bool() const { return !Empty(); }

    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (e.life && !e.life->alive) continue;
            if (Ended(e)) continue;
            Guarded("event subscriber", [&] { e.fn(args...); });
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        EventKey key;
        std::shared_ptr<detail::Life> life;
        // Shared with the entry's Connection; null for an entry made by Add.
        std::shared_ptr<detail::Life> link;
        Fn fn;
    };

    static bool Ended(const Entry& e) { return e.link && !e.link->alive; }
    // Entries whose connections have ended are dropped as new ones arrive.
    Connection Link(Entry& e) {
        e.link = std::make_shared<detail::Life>();
        Connection c(e.link);
        std::erase_if(entries_, [](const Entry& x) { return Ended(x); });
        return c;
    }

    template <class T, class M>
    static EventKey MakeKey(T* obj, M method) {
        EventKey k;
        k.owner = obj;
        char bytes[sizeof(method)];
        std::memcpy(bytes, &method, sizeof(method));
        k.tag = std::string(bytes, sizeof(method));
        return k;
    }
    // The last entry under this key; entries held by a connection are left to it unless asked for.
    int Find(const EventKey& k, bool connected = false) const {
        for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i) {
            const Entry& e = entries_[i];
            if (e.key == k && (!e.link || (connected && !Ended(e)))) return i;
        }
        return -1;
    }
    // Like a delegate's removal: the last matching subscription goes.
    void RemoveKey(const EventKey& k) {
        int i = Find(k);
        if (i >= 0) entries_.erase(entries_.begin() + i);
    }

    std::vector<Entry> entries_;
};

// The connect-only face of an event, handed out by its owner (see the header comment).
template <class... Args>
class Sink {
public:
    Sink(Event<Args...>& event) : event_(&event) {}  // implicit: an owner returns its event as its sink
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    [[nodiscard]] Connection Connect(T* obj, M method) const {
        return event_->Connect(obj, method);
    }
    [[nodiscard]] Connection Connect(typename Event<Args...>::Fn fn) const { return event_->Connect(std::move(fn)); }
    [[nodiscard]] Connection ConnectFor(const Object* owner, typename Event<Args...>::Fn fn) const {
        return event_->ConnectFor(owner, std::move(fn));
    }
    size_t Count() const { return event_->Count(); }

private:
    Event<Args...>* event_;
};

}  // namespace engine
