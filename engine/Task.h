#pragma once
// Asynchronous results resumed on the main thread.
//
//   engine::Task<int> Fetch() { int v = co_await service.Get(); co_return v + 1; }
//
// A task starts eagerly; its states are pending, completed, faulted (message and full text) and
// cancelled.  Continuations and awaiting coroutines resume through the main-thread queue, which
// Runtime::Frame drains once per frame.  A fault nobody observed is logged when the task is
// dropped; it never terminates the program.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"
#include "engine/Routine.h"

namespace engine {

enum class TaskStatus { Pending, Completed, Faulted, Canceled };

// Raised by awaiting a faulted or cancelled task.
class TaskFaultedError : public std::runtime_error {
public:
    TaskFaultedError(const std::string& message, std::string full)
        : std::runtime_error(message), fullText(std::move(full)) {}
    std::string fullText;
};
class TaskCanceledError : public std::runtime_error {
public:
    TaskCanceledError() : std::runtime_error("A task was canceled.") {}
};

namespace detail {
struct Unit {};
template <class T>
struct TaskState {
    using Value = std::conditional_t<std::is_void_v<T>, Unit, T>;
    TaskStatus status = TaskStatus::Pending;
    std::optional<Value> value;
    std::string message;
    std::string fullText;
    bool observed = false;
    std::vector<std::function<void()>> continuations;

    ~TaskState() {
        if (status == TaskStatus::Faulted && !observed)
            Debug::LogException("unobserved task fault", fullText.empty() ? message : fullText);
    }
    void Finish() {
        auto conts = std::move(continuations);
        continuations.clear();
        for (auto& c : conts) MainThreadQueue::Post(std::move(c));
    }
    bool SetValue(Value v) {
        if (status != TaskStatus::Pending) return false;
        value = std::move(v);
        status = TaskStatus::Completed;
        Finish();
        return true;
    }
    bool SetFault(std::string msg, std::string full) {
        if (status != TaskStatus::Pending) return false;
        message = std::move(msg);
        fullText = full.empty() ? message : std::move(full);
        status = TaskStatus::Faulted;
        Finish();
        return true;
    }
    bool SetCanceled() {
        if (status != TaskStatus::Pending) return false;
        status = TaskStatus::Canceled;
        Finish();
        return true;
    }
};
inline std::pair<std::string, std::string> DescribeException(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const TaskFaultedError& ex) {
        return {ex.what(), ex.fullText};
    } catch (const std::exception& ex) {
        return {ex.what(), std::string(typeid(ex).name()) + ": " + ex.what()};
    } catch (...) {
        return {"unknown exception", "unknown exception"};
    }
}
}  // namespace detail

template <class T = void>
class Task {
public:
    using State = detail::TaskState<T>;
    Task() : st_(std::make_shared<State>()) {}
    explicit Task(std::shared_ptr<State> s) : st_(std::move(s)) {}

    TaskStatus Status() const { return st_->status; }
    bool IsCompleted() const { return st_->status != TaskStatus::Pending; }
    bool IsCompletedSuccessfully() const { return st_->status == TaskStatus::Completed; }
    bool IsFaulted() const { return st_->status == TaskStatus::Faulted; }
    bool IsCanceled() const { return st_->status == TaskStatus::Canceled; }
    // Message of the fault (empty otherwise); reading it counts as observing the fault.
    const std::string& ErrorMessage() const {
        st_->observed = true;
        return st_->message;
    }
    const std::string& ErrorText() const {
        st_->observed = true;
        return st_->fullText;
    }
    // The value of a completed task; throws for any other state.
    template <class U = T>
        requires(!std::is_void_v<U>)
    const U& Result() const {
        ThrowIfNotCompleted();
        return *st_->value;
    }
    // Runs fn(task) on the main thread once the task has finished (next drain if already finished).
    void ContinueWith(std::function<void(Task)> fn) const {
        st_->observed = true;
        auto self = *this;
        auto cont = [self, fn = std::move(fn)] { fn(self); };
        if (IsCompleted())
            MainThreadQueue::Post(std::move(cont));
        else
            st_->continuations.push_back(std::move(cont));
    }

    static Task FromResult(typename State::Value v) {
        Task t;
        t.st_->SetValue(std::move(v));
        return t;
    }
    static Task FromException(std::string message) {
        Task t;
        t.st_->SetFault(std::move(message), {});
        return t;
    }
    static Task FromCanceled() {
        Task t;
        t.st_->SetCanceled();
        return t;
    }

    // Awaiting: a finished task continues at once; otherwise through the main-thread queue.
    bool await_ready() const noexcept { return IsCompleted(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        st_->observed = true;
        if constexpr (std::is_same_v<P, Routine::promise_type>) {
            // Inside a routine the scheduler resumes it (so a stopped routine is never resumed).
            auto* r = detail::RootOf(h);
            auto st = st_;
            r->wait = detail::WaitKind::Until;
            r->predicate = [st] { return st->status != TaskStatus::Pending; };
            r->predicateWhile = false;
            r->frameSet = detail::CurrentFrame();
        } else {
            st_->continuations.push_back([h] { h.resume(); });
        }
    }
    decltype(auto) await_resume() const {
        ThrowIfNotCompleted();
        if constexpr (!std::is_void_v<T>) return T(*st_->value);
    }

    const std::shared_ptr<State>& state() const { return st_; }

    struct promise_type;

private:
    void ThrowIfNotCompleted() const {
        st_->observed = true;
        if (st_->status == TaskStatus::Faulted) throw TaskFaultedError(st_->message, st_->fullText);
        if (st_->status == TaskStatus::Canceled) throw TaskCanceledError();
        if (st_->status == TaskStatus::Pending) throw std::logic_error("task is still pending");
    }
    std::shared_ptr<State> st_;
};

namespace detail {
template <class T>
struct TaskPromiseBase {
    std::shared_ptr<TaskState<T>> st = std::make_shared<TaskState<T>>();
    void return_value(T v) { st->SetValue(std::move(v)); }
};
template <>
struct TaskPromiseBase<void> {
    std::shared_ptr<TaskState<void>> st = std::make_shared<TaskState<void>>();
    void return_void() { st->SetValue(Unit{}); }
};
}  // namespace detail

template <class T>
struct Task<T>::promise_type : detail::TaskPromiseBase<T> {
    Task get_return_object() { return Task(this->st); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() {
        auto e = std::current_exception();
        try {
            std::rethrow_exception(e);
        } catch (const TaskCanceledError&) {
            this->st->SetCanceled();
            return;
        } catch (...) {
        }
        auto [m, f] = detail::DescribeException(e);
        this->st->SetFault(m, f);
    }
};

// The producer's side of a task (what a service completes when its answer arrives).
template <class T = void>
class TaskCompletionSource {
public:
    using Value = typename detail::TaskState<T>::Value;
    Task<T> GetTask() const { return task_; }
    bool TrySetResult(Value v = Value{}) { return task_.state()->SetValue(std::move(v)); }
    bool TrySetException(std::string message, std::string full = {}) {
        return task_.state()->SetFault(std::move(message), std::move(full));
    }
    bool TrySetCanceled() { return task_.state()->SetCanceled(); }
    void SetResult(Value v = Value{}) {
        if (!TrySetResult(std::move(v))) throw std::logic_error("task already finished");
    }

private:
    Task<T> task_;
};

}  // namespace engine
