#pragma once
// OffersEvent: the offers package's multicast callback, in the manner of a C# event.  Subscribers
// are added under a key (adding twice delivers twice) and removed by key (the last one added goes
// first).  The list is replaced whole on every change, under a lock, so adding and removing are
// safe from any thread; raising happens on the main thread over a snapshot of the list, so a
// change during a raise affects the next raise only.  Raising with its guard (a throwing
// subscriber is logged and stops that raise) is the facade's job (ZantuExternalOffers::SafeInvoke).
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Zantu::ExternalOffers {

template <class... Args>
class OffersEvent {
public:
    using Fn = std::function<void(Args...)>;
    struct Entry {
        const void* key;
        Fn fn;
    };
    using List = std::vector<Entry>;

    void Add(const void* key, Fn fn) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(list_ ? *list_ : List{});
        next->push_back({key, std::move(fn)});
        list_ = std::move(next);
    }
    void Remove(const void* key) {
        std::lock_guard lock(mutex_);
        if (!list_) return;
        auto next = std::make_shared<List>(*list_);
        for (auto it = next->rbegin(); it != next->rend(); ++it) {
            if (it->key == key) {
                next->erase(std::next(it).base());
                break;
            }
        }
        list_ = std::move(next);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        list_.reset();
    }
    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard lock(mutex_);
        return list_;
    }
    // Calls every subscriber of the snapshot in order, unguarded.
    void Raise(Args... args) const {
        auto list = Snapshot();
        if (!list) return;
        for (const auto& e : *list) e.fn(args...);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_;
};

}  // namespace Zantu::ExternalOffers
