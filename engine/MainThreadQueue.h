#pragma once
// Work posted from any thread to run on the main thread.  Runtime::Frame drains the queue once per
// frame, after routines and delayed calls and before LateUpdate; each item runs guarded (an
// exception is logged and the rest still run).
//
//   engine::MainThreadQueue::Post([] { label->SetText("Loaded"); });   // from a worker thread
#include <cstddef>
#include <functional>

namespace engine {

class MainThreadQueue {
public:
    static void Post(std::function<void()> fn);
    // Runs everything posted so far (and not what those calls post in turn).
    static void Drain();
    static void Clear();
    static size_t Pending();
};

}  // namespace engine
