/*
 * Checks that Settle turns the end of a task, be it a value, a fault or a cancellation, into a
 * result object that the awaiting coroutine inspects instead of catching. The tests hold a task
 * open with a TaskCompletionSource, start a coroutine that awaits it through Settle, finish the
 * source and then run a frame, because finishing alone does not resume the coroutine. Rethrow and
 * awaiting inside a component's routine are covered the same way.
 */
#include "engine/Settle.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class SettleTest : public EngineTest {};

// What a coroutine saw of a settled task.
struct Seen {
    // done tells a coroutine that has not resumed yet from one that settled with an error, as ok
    // is false in both.
    bool done = false, ok = false;
    int value = 0;
    std::string error, text;
};

// start is taken by value so the coroutine keeps its own copy while suspended; seen is a reference
// and must outlive the task.
Task<> Record(std::function<Task<int>()> start, Seen& seen) {
    auto r = co_await Settle(start);
    seen = {true, r.ok(), r ? r.Value() : 0, r.Error(), r.ErrorText()};
}

// Has no co_await or co_return, so it is a plain function that throws at the call, before any task
// exists.
Task<int> Throws() {
    throw std::runtime_error("never started");
}

TEST_F(SettleTest, EachOutcomeSettlesIntoTheValueOrTheErrorTheAwaitWouldHaveRaised) {
    const std::string canceled = TaskCanceledError().what();
    const struct {
        const char* name;
        std::function<void(TaskCompletionSource<int>&)> finish;  // null: start() throws
        Seen expected;
    } cases[] = {
        {"completed", [](auto& s) { s.SetResult(7); }, {true, true, 7, "", ""}},
        {"faulted", [](auto& s) { s.TrySetException("remote said no", "Backend: remote said no (503)"); },
         {true, false, 0, "remote said no", "Backend: remote said no (503)"}},
        {"faulted_without_full_text", [](auto& s) { s.TrySetException("gone"); }, {true, false, 0, "gone", "gone"}},
        {"canceled", [](auto& s) { s.TrySetCanceled(); },
         {true, false, 0, canceled, std::string(typeid(TaskCanceledError).name()) + ": " + canceled}},
        {"start_throws", nullptr,
         {true, false, 0, "never started", std::string(typeid(std::runtime_error).name()) + ": never started"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TaskCompletionSource<int> source;
        Seen seen;
        // With no finish function there is nothing to wait for: Record settles within this call,
        // so no frame is run for that row.
        Task<> t = c.finish ? Record([&] { return source.GetTask(); }, seen) : Record(Throws, seen);
        if (c.finish) {
            EXPECT_FALSE(seen.done) << "settled before the task finished";
            c.finish(source);
            EXPECT_FALSE(seen.done) << "resumed outside the main-thread queue";
            Runtime::Frame(0.02);
        }
        EXPECT_TRUE(t.IsCompletedSuccessfully()) << "the error escaped into the awaiting task";
        EXPECT_EQ(seen.done, c.expected.done);
        EXPECT_EQ(seen.ok, c.expected.ok);
        EXPECT_EQ(seen.value, c.expected.value);
        EXPECT_EQ(seen.error, c.expected.error);
        EXPECT_EQ(seen.text, c.expected.text);
    }
}

// Rethrow hands the error on as awaiting the task itself would have: a fault keeps its message and
// full text, a cancellation cancels.
Task<> Passes(Task<> inner, bool& cleaned) {
    auto r = co_await Settle(std::move(inner));
    // Reached after a failure too, since Settle does not throw it here: cleanup runs first, then
    // Rethrow lets the error leave the coroutine.
    cleaned = true;
    r.Rethrow();
}

TEST_F(SettleTest, RethrowPassesTheFaultOrTheCancellationOn) {
    bool cleaned = false;
    TaskCompletionSource<> faulted;
    Task<> f = Passes(faulted.GetTask(), cleaned);
    faulted.TrySetException("disk full", "IOError: disk full");
    Runtime::Frame(0.02);
    EXPECT_TRUE(cleaned);
    ASSERT_TRUE(f.IsFaulted());
    EXPECT_EQ(f.ErrorMessage(), "disk full");
    EXPECT_EQ(f.ErrorText(), "IOError: disk full");

    cleaned = false;
    TaskCompletionSource<> canceled;
    Task<> c = Passes(canceled.GetTask(), cleaned);
    canceled.TrySetCanceled();
    Runtime::Frame(0.02);
    EXPECT_TRUE(cleaned);
    EXPECT_TRUE(c.IsCanceled());

    cleaned = false;
    Task<> done = Passes(Task<>::FromResult({}), cleaned);  // a finished task settles at once
    EXPECT_TRUE(cleaned);
    EXPECT_TRUE(done.IsCompletedSuccessfully());
}

TEST_F(SettleTest, OnlyStandardExceptionsSettle) {
    // Nothing is awaited here: the int leaves the call to Settle itself, since it does not derive
    // from std::exception.
    EXPECT_THROW(Settle([]() -> Task<int> { throw 42; }), int);
}

TEST_F(SettleTest, InsideARoutineTheSchedulerResumesAndAStoppedRoutineStaysStopped) {
    struct H : Component {
        std::string got = "none";
        Routine Await(Task<int> t) {
            auto r = co_await Settle(std::move(t));
            got = r ? std::to_string(r.Value()) : r.Error();
        }
    };
    auto* h = GameObject::Create("H")->AddComponent<H>();
    auto* stoppedOne = GameObject::Create("S")->AddComponent<H>();
    TaskCompletionSource<int> a, b;
    h->StartCoroutine(h->Await(a.GetTask()));
    auto stopped = stoppedOne->StartCoroutine(stoppedOne->Await(b.GetTask()));
    // Stopped while still waiting on b, so the 9 set below must not reach got.
    stoppedOne->StopCoroutine(stopped);
    a.TrySetException("late");
    b.SetResult(9);
    Runtime::Frames(2, 0.02);
    EXPECT_EQ(h->got, "late");
    EXPECT_EQ(stoppedOne->got, "none");
}

}  // namespace
