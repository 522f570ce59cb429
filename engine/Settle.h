#pragma once
// Awaiting a task without a try block: the awaited task settles into its value or its error.
//
//   auto loaded = co_await engine::Settle([&] { return assets.LoadAsync(address); });
//   if (!loaded) { Debug::LogWarning("no asset: " + loaded.Error()); co_return; }
//   Use(loaded.Value());
//
// Settle(task) waits exactly as `co_await task` does (inside a routine too).  Settle(start) first
// calls start(), which returns the task; a std::exception that start() throws before it has a task
// settles as that error.  A faulted task settles with its message and full text, a cancelled one
// with "A task was canceled."; Rethrow() raises the error again as awaiting the task would have.
// Only std::exception is settled: anything else passes through as it did.
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/Task.h"

namespace engine {

template <class T>
class Settled {
public:
    using Stored = typename detail::TaskState<T>::Value;

    static Settled Success(Stored v) { return Settled(std::move(v)); }
    static Settled Failure(std::exception_ptr e) { return Settled(std::move(e)); }

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    // The value of a task that completed (only then).
    template <class U = T>
        requires(!std::is_void_v<U>)
    U& Value() { return *value_; }
    template <class U = T>
        requires(!std::is_void_v<U>)
    const U& Value() const { return *value_; }

    // The error's message (what() of the exception); empty when the task completed.
    std::string Error() const { return error_ ? detail::DescribeException(error_).first : std::string(); }
    // The error's full text: a task fault's own, else the exception's kind and message.
    std::string ErrorText() const { return error_ ? detail::DescribeException(error_).second : std::string(); }
    // Raises the error again (nothing when the task completed).
    void Rethrow() const {
        if (error_) std::rethrow_exception(error_);
    }

private:
    explicit Settled(Stored v) : value_(std::move(v)) {}
    explicit Settled(std::exception_ptr e) : error_(std::move(e)) {}
    std::optional<Stored> value_;
    std::exception_ptr error_;
};

template <class T>
class SettleAwaiter {
public:
    explicit SettleAwaiter(Task<T> task) : task_(std::move(task)) {}
    explicit SettleAwaiter(std::exception_ptr early) : early_(std::move(early)) {}

    bool await_ready() const noexcept { return early_ || task_.await_ready(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        task_.await_suspend(h);
    }
    Settled<T> await_resume() const {
        if (early_) return Settled<T>::Failure(early_);
        try {
            if constexpr (std::is_void_v<T>) {
                task_.await_resume();
                return Settled<T>::Success(detail::Unit{});
            } else {
                return Settled<T>::Success(task_.await_resume());
            }
        } catch (const std::exception&) {
            return Settled<T>::Failure(std::current_exception());
        }
    }

private:
    Task<T> task_;
    std::exception_ptr early_;
};

template <class T>
SettleAwaiter<T> Settle(Task<T> task) {
    return SettleAwaiter<T>(std::move(task));
}

template <class Start>
    requires std::is_invocable_v<Start&>
auto Settle(Start&& start) {
    using TaskType = std::invoke_result_t<Start&>;
    using Awaiter = decltype(Settle(std::declval<TaskType>()));
    try {
        return Awaiter(start());
    } catch (const std::exception&) {
        return Awaiter(std::current_exception());
    }
}

}  // namespace engine
