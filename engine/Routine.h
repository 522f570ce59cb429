#pragma once
// Routines: C++20 coroutines run on the main thread by the player loop, started on a component.
//
//   engine::Routine Blink(Image* img) {
//       for (int i = 0; i < 3; ++i) { img->SetAlpha(0); co_await engine::WaitForSeconds{0.1f}; img->SetAlpha(1); }
//       co_await OtherRoutine();        // runs nested, resumes here when it ends
//   }
//   handle = component->StartCoroutine(Blink(img));   // the first step runs inside this call
//
// A routine is stopped by StopCoroutine(handle), and when its component is disabled or destroyed;
// a stopped routine runs nothing more.  An exception escaping a routine is logged and ends it.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Component;

namespace detail {

enum class WaitKind { None, NextFrame, Seconds, Realtime, FixedUpdate, Until, Ended };

// Scheduler entry of one started (top-level) routine.
struct RoutineState {
    std::coroutine_handle<> top;   // the outermost coroutine frame, owned here
    std::coroutine_handle<> leaf;  // the innermost coroutine, resumed next
    WaitKind wait = WaitKind::None;
    double until = 0;
    int frameSet = 0;
    int fixedSet = 0;
    std::function<bool()> predicate;
    bool predicateWhile = false;
    Component* owner = nullptr;
    bool running = false;
    bool stopped = false;
    bool done = false;
    void Destroy();
    ~RoutineState() { Destroy(); }
};

}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            auto cont = h.promise().continuation;
            if (cont) return cont;
            if (h.promise().root) h.promise().root->wait = detail::WaitKind::Ended;
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineState* root = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine from another routine runs it nested: it starts at once and the awaiting
    // routine resumes, in the same frame, when it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
        static_assert(std::is_same_v<P, promise_type>, "routines can only be awaited inside routines");
        h_.promise().root = parent.promise().root;
        h_.promise().continuation = parent;
        if (auto* r = parent.promise().root) r->leaf = h_;
        return h_;
    }
    void await_resume() {
        if (h_ && h_.promise().error) {
            auto e = h_.promise().error;
            h_.promise().error = nullptr;
            std::rethrow_exception(e);
        }
    }

    Handle release() {
        auto h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_;
};

// Handle of a started routine; empty handles are fine to stop.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    // True while the routine has neither finished nor been stopped.
    bool IsRunning() const {
        auto s = state_.lock();
        return s && !s->done && !s->stopped;
    }
    bool IsDone() const { return !IsRunning(); }
    explicit operator bool() const { return IsRunning(); }
    std::shared_ptr<detail::RoutineState> lock() const { return state_.lock(); }
    void Reset() { state_.reset(); }

private:
    std::weak_ptr<detail::RoutineState> state_;
};

namespace detail {
template <class P>
RoutineState* RootOf(std::coroutine_handle<P> h) {
    static_assert(std::is_same_v<P, Routine::promise_type>, "this wait can only be awaited inside a routine");
    auto* r = h.promise().root;
    if (r) r->leaf = h;
    return r;
}
int CurrentFrame();
int CurrentFixedStep();
void ResumeRoutine(RoutineState& st);
double CurrentScaledTime();
double CurrentRealtime();
}  // namespace detail

// Resumes in the next frame, after Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto* r = detail::RootOf(h);
        r->wait = detail::WaitKind::NextFrame;
        r->frameSet = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

// Waits the given seconds of scaled game time (stands still while the time scale is 0).
struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto* r = detail::RootOf(h);
        r->wait = detail::WaitKind::Seconds;
        r->until = detail::CurrentScaledTime() + seconds;
        r->frameSet = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

// Waits the given seconds of real (unscaled) time.
struct WaitForSecondsRealtime {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto* r = detail::RootOf(h);
        r->wait = detail::WaitKind::Realtime;
        r->until = detail::CurrentRealtime() + seconds;
        r->frameSet = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

// Resumes after the next fixed step.
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto* r = detail::RootOf(h);
        r->wait = detail::WaitKind::FixedUpdate;
        r->fixedSet = detail::CurrentFixedStep();
    }
    void await_resume() const noexcept {}
};

// Resumes once the predicate holds; checked now and then once per frame.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto* r = detail::RootOf(h);
        r->wait = detail::WaitKind::Until;
        r->predicate = predicate;
        r->predicateWhile = false;
        r->frameSet = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

// Resumes once the predicate stops holding.
struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto* r = detail::RootOf(h);
        r->wait = detail::WaitKind::Until;
        r->predicate = predicate;
        r->predicateWhile = true;
        r->frameSet = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
