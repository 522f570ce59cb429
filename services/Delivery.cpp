#include "services/Delivery.h"

#include <sys/random.h>
#include <unistd.h>

#include <random>

#include "engine/Task.h"

namespace services {

void DeliverLater(int frames, std::function<void()> fn) {
    if (frames <= 1) {
        engine::MainThreadQueue::Post(std::move(fn));
        return;
    }
    engine::MainThreadQueue::Post([frames, fn = std::move(fn)]() mutable { DeliverLater(frames - 1, std::move(fn)); });
}

// An id of `length` letters and digits, drawn apart from the game's own random sequence.  The
// bytes come from the kernel at each call, so a forked child never repeats its parent's ids (or a
// sibling's), as a generator copied by the fork would.
std::string NewLocalId(int length) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned kCount = sizeof kDigits - 1;          // 62
    constexpr unsigned kFair = 256 / kCount * kCount;        // bytes at or above this are drawn again
    std::string id;
    id.reserve(static_cast<size_t>(length > 0 ? length : 0));
    unsigned char bytes[64];
    while (static_cast<int>(id.size()) < length) {
        if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
            // No kernel randomness: a generator of this process, seeded again in every child.
            static pid_t owner = 0;
            static std::mt19937_64 gen;
            if (owner != ::getpid()) {
                owner = ::getpid();
                std::seed_seq seed{static_cast<unsigned>(owner), std::random_device{}(), std::random_device{}()};
                gen.seed(seed);
            }
            for (auto& b : bytes) b = static_cast<unsigned char>(gen());
        }
        for (unsigned char b : bytes)
            if (b < kFair && static_cast<int>(id.size()) < length) id += kDigits[b % kCount];
    }
    return id;
}

}  // namespace services
