#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
struct Listener : Component {
    int hits = 0;
    void OnHit(int v) { hits += v; }
};
class EventTaskTest : public EngineTest {};
}  // namespace

TEST_F(EventTaskTest, RemovalAndAdditionDuringCallAffectNextCallOnly) {
    Event<> ev;
    std::vector<std::string> calls;
    int keyA = 0, keyB = 0, keyC = 0;
    ev.Add(&keyA, [&] {
        calls.push_back("A");
        ev.Remove(&keyB);
        ev.Add(&keyC, [&] { calls.push_back("C"); });
    });
    ev.Add(&keyB, [&] { calls.push_back("B"); });
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
    calls.clear();
    ev.Remove(&keyA);
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"C"}));
}

TEST_F(EventTaskTest, MemberSubscriptionsByIdentityAndDestroyedOwnersSkipped) {
    Event<int> ev;
    auto* a = GameObject::Create("A")->AddComponent<Listener>();
    auto* b = GameObject::Create("B")->AddComponent<Listener>();
    ev.Add(a, &Listener::OnHit);
    ev.Add(a, &Listener::OnHit);
    ev.Add(b, &Listener::OnHit);
    ev.Remove(a, &Listener::OnHit);  // one of the two goes
    ev.Invoke(2);
    EXPECT_EQ(a->hits, 2);
    EXPECT_EQ(b->hits, 2);
    DestroyImmediate(b->gameObject());
    ev.Invoke(1);  // would touch freed memory if b were not skipped
    EXPECT_EQ(a->hits, 3);
    EXPECT_EQ(ev.Count(), 2u);
}

TEST_F(EventTaskTest, ThrowingSubscriberDoesNotStopOthers) {
    Event<> ev;
    int k1 = 0, k2 = 0, n = 0;
    ev.Add(&k1, [] { throw std::runtime_error("bad subscriber"); });
    ev.Add(&k2, [&] { ++n; });
    ev.Invoke();
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(Debug::CapturedContains("bad subscriber"));
}

// A connection ends its entry however it goes: destroyed, reset, assigned over; a moved one keeps
// it, and the moved-from one ends nothing.
TEST_F(EventTaskTest, ConnectionEndsItsEntryWithItsHolder) {
    Event<int> ev;
    int a = 0, b = 0, c = 0;
    Connection keepA = ev.Connect([&](int v) { a += v; });
    {
        Connection scopedB = ev.Connect([&](int v) { b += v; });
        ev.Invoke(1);
    }
    ev.Invoke(1);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1) << "a destroyed connection is not called";
    Connection moved = std::move(keepA);
    EXPECT_FALSE(keepA.Connected());
    keepA.Reset();  // ends nothing: the entry is the moved one's
    ev.Invoke(1);
    EXPECT_EQ(a, 3);
    moved = ev.Connect([&](int v) { c += v; });  // assigned over: the old entry ends
    ev.Invoke(1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(ev.Count(), 1u);
    moved.Reset();
    EXPECT_FALSE(moved.Connected());
    EXPECT_TRUE(ev.Empty());
    ev.Invoke(1);
    EXPECT_EQ(c, 1);
}

// Unlike a removal, a connection ended during a call is not reached later in that call (its holder
// may be gone); one made during a call is called from the next call on.
TEST_F(EventTaskTest, ConnectionEndedDuringACallIsNotReachedInIt) {
    Event<> ev;
    std::vector<std::string> calls;
    Connection b, c;
    Connection a = ev.Connect([&] {
        calls.push_back("A");
        b.Reset();
        c = ev.Connect([&] { calls.push_back("C"); });
    });
    b = ev.Connect([&] { calls.push_back("B"); });
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
    calls.clear();
    a.Reset();
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"C"}));
}

// A connection outlives its event safely; a moved event carries its connected entries, which their
// connections still end.
TEST_F(EventTaskTest, ConnectionSurvivesItsEventAndFollowsAMovedOne) {
    int n = 0;
    Connection outlives;
    {
        Event<> ev;
        outlives = ev.Connect([&] { ++n; });
    }
    outlives.Reset();  // the event is gone: nothing to end, nothing touched
    Event<> first;
    Connection conn = first.Connect([&] { ++n; });
    Event<> second = std::move(first);
    second.Invoke();
    EXPECT_EQ(n, 1);
    conn.Reset();
    second.Invoke();
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(second.Empty());
}

// Member connections follow the object's life like Add does, are seen by Contains and left alone by
// a removal of the same identity; a Sink connects and nothing more.
TEST_F(EventTaskTest, MemberConnectionsAndSinks) {
    Event<int> ev;
    auto* a = GameObject::Create("A")->AddComponent<Listener>();
    auto* b = GameObject::Create("B")->AddComponent<Listener>();
    Sink<int> sink(ev);
    Connection ca = sink.Connect(a, &Listener::OnHit);
    Connection cb = sink.ConnectFor(b, [b](int v) { b->hits += 10 * v; });
    EXPECT_TRUE(ev.Contains(a, &Listener::OnHit));
    ev.Remove(a, &Listener::OnHit);  // the connection's entry is its own to end
    ev.Invoke(1);
    EXPECT_EQ(a->hits, 1);
    EXPECT_EQ(b->hits, 10);
    DestroyImmediate(b->gameObject());
    ev.Invoke(1);  // would touch freed memory if b were not skipped
    EXPECT_EQ(a->hits, 2);
    ca.Reset();
    EXPECT_FALSE(ev.Contains(a, &Listener::OnHit));
    EXPECT_EQ(sink.Count(), 1u) << "the destroyed object's entry stays until its connection ends";
    cb.Reset();
    EXPECT_EQ(sink.Count(), 0u);
    static_assert(!std::is_copy_constructible_v<Connection>);
    static_assert(std::is_nothrow_move_constructible_v<Connection>);
}

namespace {
Task<int> AddOne(Task<int> in) {
    int v = co_await in;
    co_return v + 1;
}
Task<> Fails() {
    throw std::runtime_error("task broke");
    co_return;
}
}  // namespace

TEST_F(EventTaskTest, TaskContinuationsResumeThroughMainThreadQueue) {
    TaskCompletionSource<int> src;
    auto t = AddOne(src.GetTask());
    EXPECT_EQ(t.Status(), TaskStatus::Pending);
    src.SetResult(41);
    EXPECT_EQ(t.Status(), TaskStatus::Pending);  // resumes at the next drain
    Runtime::Frame(0.02);
    ASSERT_TRUE(t.IsCompletedSuccessfully());
    EXPECT_EQ(t.Result(), 42);
}

// A callback handed over on the main thread runs at once; one from another thread waits for the
// next drain of the queue, on the main thread.
TEST_F(EventTaskTest, RunOrPostRunsAtOnceOnTheMainThreadAndPostsFromAnyOther) {
    ASSERT_TRUE(MainThreadQueue::IsMainThread());
    std::vector<std::thread::id> ran;
    MainThreadQueue::RunOrPost([&ran] { ran.push_back(std::this_thread::get_id()); });
    ASSERT_EQ(ran.size(), 1u);
    bool workerIsMain = true;
    std::thread worker([&] {
        workerIsMain = MainThreadQueue::IsMainThread();
        MainThreadQueue::RunOrPost([&ran] { ran.push_back(std::this_thread::get_id()); });
    });
    worker.join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_EQ(ran.size(), 1u) << "not before the queue is drained";
    Runtime::Frame(0.02);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1], std::this_thread::get_id());
}

TEST_F(EventTaskTest, TaskFaultCancelAndUnobservedFaultLogged) {
    TaskCompletionSource<int> src;
    auto t = AddOne(src.GetTask());
    src.TrySetException("remote said no");
    Runtime::Frame(0.02);
    EXPECT_TRUE(t.IsFaulted());
    EXPECT_EQ(t.ErrorMessage(), "remote said no");
    EXPECT_FALSE(src.TrySetResult(1));

    TaskCompletionSource<int> c;
    auto tc = AddOne(c.GetTask());
    c.TrySetCanceled();
    Runtime::Frame(0.02);
    EXPECT_TRUE(tc.IsCanceled());

    Debug::ClearCaptured();
    { auto f = Fails(); }
    EXPECT_TRUE(Debug::CapturedContains(LogType::Exception, "task broke"));
}

TEST_F(EventTaskTest, RoutineAwaitsTaskAndIsNotResumedAfterStop) {
    struct H : Component {
        int got = -1;
        Routine Await(Task<int> t) {
            got = co_await t;
        }
    };
    auto* h = GameObject::Create("H")->AddComponent<H>();
    TaskCompletionSource<int> a, b;
    h->StartCoroutine(h->Await(a.GetTask()));
    auto stopped = h->StartCoroutine(h->Await(b.GetTask()));
    h->StopCoroutine(stopped);
    a.SetResult(7);
    b.SetResult(9);
    Runtime::Frames(2, 0.02);
    EXPECT_EQ(h->got, 7);
}
