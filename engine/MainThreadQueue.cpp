/*
 * Collects callbacks under one mutex and runs them in posting order when drained. They run with
 * the mutex released, so a callback may itself post, clear or count items.
 */
#include "engine/MainThreadQueue.h"

#include <mutex>
#include <thread>
#include <vector>

#include "engine/detail/EngineState.h"

namespace engine {

namespace {
struct Queue {
    std::mutex m;
    std::vector<std::function<void()>> items;
};
Queue& Q() {
    static Queue q;
    return q;
}
// Set during static initialisation, which runs on the thread that starts the program.
const std::thread::id kMainThread = std::this_thread::get_id();
}  // namespace

bool MainThreadQueue::IsMainThread() { return std::this_thread::get_id() == kMainThread; }

void MainThreadQueue::RunOrPost(std::function<void()> fn) {
    if (!fn) return;
    if (IsMainThread()) {
        Guarded("main-thread callback", fn);
        return;
    }
    Post(std::move(fn));
}

void MainThreadQueue::Post(std::function<void()> fn) {
    std::lock_guard l(Q().m);
    Q().items.push_back(std::move(fn));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        // Swapping takes the whole batch in one short lock. Running the items under the lock would
        // deadlock a callback that posts; what is posted meanwhile lands in the emptied vector for
        // the next drain.
        std::lock_guard l(Q().m);
        batch.swap(Q().items);
    }
    for (auto& f : batch) Guarded("task continuation", f);
}

void MainThreadQueue::Clear() {
    std::lock_guard l(Q().m);
    Q().items.clear();
}

size_t MainThreadQueue::Pending() {
    std::lock_guard l(Q().m);
    return Q().items.size();
}

}  // namespace engine
