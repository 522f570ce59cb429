/*
 * Checks coroutines that components host, along with delayed method calls. StartCoroutine runs a
 * body up to its first wait, and the frames driven by Step resume it once that wait is over.
 * Bodies leave their progress in a log or a counter, which the tests compare after an exact number
 * of frames. Waits are measured in frames, scaled time, real time, fixed steps or a polled
 * condition, and a routine ends early when it is stopped, throws, or loses its host.
 */
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Its routines write to the log on either side of a wait, so the last entry tells where a body is
// suspended.
struct Host : Component {
    std::vector<std::string> log;
    Routine Steps() {
        log.push_back("first");
        co_await NextFrame{};
        log.push_back("second");
        co_await NextFrame{};
        log.push_back("third");
    }
    Routine Wait(float s) {
        co_await WaitForSeconds{s};
        log.push_back("scaled");
    }
    Routine WaitReal(float s) {
        co_await WaitForSecondsRealtime{s};
        log.push_back("real");
    }
    Routine Child() {
        log.push_back("child-start");
        co_await NextFrame{};
        log.push_back("child-end");
    }
    Routine Parent() {
        log.push_back("parent-start");
        co_await Child();
        log.push_back("parent-end");
    }
    Routine Throwing() {
        // The wait comes first so that the exception is thrown while a frame runs, not inside
        // StartCoroutine.
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
    // Counts before it waits, so after the start and n frames the counter holds n + 1. The counter
    // must outlive the last resume.
    Routine Forever(int* counter) {
        for (;;) {
            ++*counter;
            co_await NextFrame{};
        }
    }
};
class RoutineTest : public EngineTest {};
}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
    auto* h = GameObject::Create("H")->AddComponent<Host>();
    auto handle = h->StartCoroutine(h->Steps());
    EXPECT_EQ(h->log, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(handle.IsRunning());
    Step(1);
    EXPECT_EQ(h->log.size(), 2u);
    Step(1);
    EXPECT_EQ(h->log.back(), "third");
    // The frame that ends the last wait also runs the body to its end, so no further frame is
    // needed to finish.
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, ScaledWaitsStandStillAtZeroTimeScaleRealtimeDoesNot) {
    auto* h = GameObject::Create("H")->AddComponent<Host>();
    h->StartCoroutine(h->Wait(0.2f));
    h->StartCoroutine(h->WaitReal(0.2f));
    Time::SetTimeScale(0);
    // 20 frames of 0.02 s give 0.4 s of real time, twice the wait, while scaled time gains
    // nothing.
    Step(20, 0.02);
    EXPECT_EQ(h->log, (std::vector<std::string>{"real"}));
    Time::SetTimeScale(1);
    // Nine frames give 0.18 s of scaled time, short of 0.2; the tenth reaches it. The frames spent
    // at scale 0 have not counted.
    Step(9, 0.02);
    EXPECT_EQ(h->log.size(), 1u);
    Step(1, 0.02);
    EXPECT_EQ(h->log.back(), "scaled");
}

TEST_F(RoutineTest, TimeScaleStretchesScaledWait) {
    auto* h = GameObject::Create("H")->AddComponent<Host>();
    Time::SetTimeScale(0.5f);
    h->StartCoroutine(h->Wait(1.f));
    // At half scale a frame adds 0.01 s, so 99 frames give 0.99 s and the hundredth completes the
    // second.
    Step(99, 0.02);
    EXPECT_TRUE(h->log.empty());
    Step(1, 0.02);
    EXPECT_EQ(h->log.size(), 1u);
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndParentResumesWhenItEnds) {
    auto* h = GameObject::Create("H")->AddComponent<Host>();
    h->StartCoroutine(h->Parent());
    EXPECT_EQ(h->log, (std::vector<std::string>{"parent-start", "child-start"}));
    Step(1);
    // The parent goes on in the same frame in which the child ends, not one frame later.
    EXPECT_EQ(h->log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end"}));
}

TEST_F(RoutineTest, StopByHandleDisableAndDestroyEndRoutines) {
    int a = 0, b = 0, c = 0;
    auto* ha = GameObject::Create("A")->AddComponent<Host>();
    auto* hb = GameObject::Create("B")->AddComponent<Host>();
    auto* hc = GameObject::Create("C")->AddComponent<Host>();
    auto handle = ha->StartCoroutine(ha->Forever(&a));
    hb->StartCoroutine(hb->Forever(&b));
    hc->StartCoroutine(hc->Forever(&c));
    Step(2);
    ha->StopCoroutine(handle);
    hb->SetEnabled(false);
    Destroy(hc->gameObject());
    Step(3);
    // One count from the start plus two frames makes 3. None of the three ways of ending a routine
    // lets it resume once more in the steps that follow.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(c, 3);
    hb->SetEnabled(true);  // re-enabling does not revive a stopped routine
    Step(2);
    EXPECT_EQ(b, 3);
}

TEST_F(RoutineTest, StoppingNestedParentDestroysChildToo) {
    auto* h = GameObject::Create("H")->AddComponent<Host>();
    auto handle = h->StartCoroutine(h->Parent());
    // The parent is suspended on the child here, so stopping it must keep both end entries from
    // being written.
    h->StopCoroutine(handle);
    Step(3);
    EXPECT_EQ(h->log, (std::vector<std::string>{"parent-start", "child-start"}));
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsOnlyThatRoutine) {
    auto* h = GameObject::Create("H")->AddComponent<Host>();
    int n = 0;
    auto bad = h->StartCoroutine(h->Throwing());
    h->StartCoroutine(h->Forever(&n));
    Step(3);
    EXPECT_FALSE(bad.IsRunning());
    // One count at the start and one in each of the three frames: the other routine's exception
    // cost this one no resume.
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Exception, "routine failed"));
}

TEST_F(RoutineTest, WaitUntilAndFixedUpdate) {
    struct W : Component {
        bool flag = false;
        int fixedResumes = 0;
        bool done = false;
        Routine Until() {
            co_await WaitUntil{[this] { return flag; }};
            done = true;
        }
        Routine Fixed() {
            for (;;) {
                co_await WaitForFixedUpdate{};
                ++fixedResumes;
            }
        }
    };
    auto* w = GameObject::Create("W")->AddComponent<W>();
    w->StartCoroutine(w->Until());
    w->StartCoroutine(w->Fixed());
    Step(3, 0.04);
    EXPECT_FALSE(w->done);
    // Each 0.04 s frame holds two fixed steps of 0.02 s, so three frames resume the loop six
    // times.
    EXPECT_EQ(w->fixedResumes, 6);
    w->flag = true;
    // A frame of zero length is enough, since the condition depends on the flag and not on elapsed
    // time.
    Step(1, 0.0);
    EXPECT_TRUE(w->done);
}

TEST_F(RoutineTest, InvokeAndCancelInvokeInScaledTime) {
    struct Inv : Component {
        int fired = 0, other = 0;
        void Fire() { ++fired; }
        void Other() { ++other; }
    };
    auto* inv = GameObject::Create("I")->AddComponent<Inv>();
    inv->Invoke(&Inv::Fire, 0.5f);
    inv->Invoke(&Inv::Other, 0.5f);
    EXPECT_TRUE(inv->IsInvoking(&Inv::Fire));
    inv->CancelInvoke(&Inv::Other);
    // 24 frames reach 0.48 s, just short of the 0.5 s delay; the 25th reaches it.
    Step(24, 0.02);
    EXPECT_EQ(inv->fired, 0);
    Step(1, 0.02);
    EXPECT_EQ(inv->fired, 1);
    EXPECT_EQ(inv->other, 0);
    EXPECT_FALSE(inv->IsInvoking());
}

TEST_F(RoutineTest, StartOnInactiveComponentIsRefused) {
    auto* h = GameObject::Create("H")->AddComponent<Host>();
    h->gameObject()->SetActive(false);
    auto handle = h->StartCoroutine(h->Steps());
    EXPECT_FALSE(handle.IsRunning());
    // Calling Steps() merely creates the routine. The empty log shows that its body had not begun
    // when the start was refused.
    EXPECT_TRUE(h->log.empty());
}
