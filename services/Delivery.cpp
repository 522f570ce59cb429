#include "services/Delivery.h"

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

// An id of `length` letters and digits, drawn apart from the game's own random sequence.
std::string NewLocalId(int length) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 gen{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 61);
    std::string id;
    for (int i = 0; i < length; ++i) id += digits[pick(gen)];
    return id;
}

}  // namespace services
