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
