#pragma once
// Work posted from any thread to run on the main thread.  Runtime::Frame drains the queue once per
// frame, after routines and delayed calls and before LateUpdate; each item runs guarded (an
// exception is logged and the rest still run).
//
//   engine::MainThreadQueue::Post([] { label->SetText("Loaded"); });   // from a worker thread
//
// A callback of an outside client that may arrive on any thread goes through RunOrPost: on the
// main thread (the thread that started the program) it runs at once, so a client that already
// answers there costs no frame; on any other thread it is posted and runs at the next drain.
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
    // Whether the caller is the main thread.
    static bool IsMainThread();
    // Runs fn now when called on the main thread, else posts it.
    static void RunOrPost(std::function<void()> fn);
};

}  // namespace engine
