/*
 * Checks the animator by playing small hand-built controllers and reading back the state,
 * normalized time, transforms, colours and logged warnings that result. The fixture makes one
 * object holding an event receiver and an animator that runs the popup controller; many tests swap
 * in their own controller with SetController, which starts that controller afresh. Time moves
 * either through Step, which runs whole frames, or through a direct call to the animator's Update
 * with a delta in seconds. Parameters and receiver switches have to be set before the advance that
 * should see them, since transitions and events are worked out inside it. Expected numbers follow
 * from the times passed so far divided by the clip length.
 */
#include "engine/Animator.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Receives the animation events of the controllers below.
struct PopupReceiver : Component {
    std::vector<std::string> calls;
    int lastInt = 0;
    // When set, the end event calls Play on this animator from inside that animator's own update;
    // null leaves the event as a plain record.
    Animator* playOnOpenEnd = nullptr;
    // Makes the end event destroy the object that holds both this receiver and the animator now
    // updating it.
    bool destroyOnOpenEnd = false;
    PopupReceiver() {
        // Registration in the constructor ties each event name to a method, so the receiver can be
        // found as soon as it is added, before any clip plays.
        RegisterAnimationEvent<PopupReceiver>("OnOpenEnd", &PopupReceiver::OnOpenEnd);
        RegisterAnimationEvent<PopupReceiver>("OnTick", &PopupReceiver::OnTick);
        RegisterAnimationEvent<PopupReceiver>("OnStep", &PopupReceiver::OnStep);
    }
    void OnOpenEnd() {
        calls.push_back("OnOpenEnd");
        if (playOnOpenEnd) playOnOpenEnd->Play("Close");
        if (destroyOnOpenEnd) Destroy(gameObject());
    }
    void OnTick() { calls.push_back("OnTick"); }
    void OnStep(int step) {
        lastInt = step;
        calls.push_back("OnStep" + std::to_string(step));
    }
};

// A base and a derived type that both register the same name: the call happens once.
struct BaseReceiver : Component {
    int baseCalls = 0;
    // This runs before the constructor of a derived type, so a derived registration under the same
    // name comes second and is the one that must win.
    BaseReceiver() { RegisterAnimationEvent<BaseReceiver>("OnShared", &BaseReceiver::OnShared); }
    void OnShared() { baseCalls++; }
};
struct DerivedReceiver : BaseReceiver {
    int derivedCalls = 0;
    // The base constructor has already registered "OnShared" on this same object. This second
    // registration takes the name over, so one event raises derivedCalls and leaves baseCalls at
    // 0.
    DerivedReceiver() { RegisterAnimationEvent<DerivedReceiver>("OnShared", &DerivedReceiver::OnSharedDerived); }
    void OnSharedDerived() { derivedCalls++; }
};

// Open (0.5 s, scale 0 -> 1, event at its end) -> Idle (looping 1 s) -> Close on the trigger.
std::shared_ptr<AnimatorController> PopupController() {
    // The length of 0.5 s matters to the tests below: 0.35 s of play gives a normalized time of
    // 0.7.
    auto open = std::make_shared<AnimationClip>("PopupOpen", 0.5f);
    open->SetCurve("", AnimatedProperty::LocalScale, AnimationCurve::Linear(0, 0, 0.5f, 1));
    // The event lies exactly on the clip's end, the same moment as the exit transition, so it has
    // to fire before the state is left and must not fire again afterwards.
    open->AddEvent(0.5f, "OnOpenEnd");
    auto idle = std::make_shared<AnimationClip>("PopupIdle", 1.f, true);
    idle->AddEvent(0.25f, "OnTick");
    auto close = std::make_shared<AnimationClip>("PopupClose", 0.5f);
    close->SetCurve("", AnimatedProperty::LocalScale, AnimationCurve::Linear(0, 1, 0.5f, 0));

    auto ctrl = std::make_shared<AnimatorController>("Popup");
    ctrl->AddParameter("Close", AnimatorControllerParameterType::Trigger);
    auto& layer = ctrl->AddLayer("Base Layer");
    // Open is added first and is the state the animator starts in. Its exit transition has no
    // condition: reaching the end of the clip is enough.
    layer.AddState("Open", open).AddExitTransition("Idle");
    // This transition has no exit time, so the trigger can take it at whatever point of the loop
    // the state has reached.
    layer.AddState("Idle", idle)
        .AddTransition("Close")
        .AddCondition(AnimatorConditionMode::If, 0, "Close");
    layer.AddState("Close", close);
    return ctrl;
}

class AnimatorTest : public EngineTest {
protected:
    // The base SetUp runs first because the object and its components are created in the engine it
    // prepares. The controller comes last, so each test begins with Open already current and no
    // time played.
    void SetUp() override {
        EngineTest::SetUp();
        go = GameObject::Create("Popup");
        receiver = go->AddComponent<PopupReceiver>();
        animator = go->AddComponent<Animator>();
        animator->SetController(PopupController());
    }
    // Short name of the current state; a layer the controller doesn't have gives an empty string.
    std::string State(int layer = 0) const { return animator->GetCurrentAnimatorStateInfo(layer).name; }

    GameObject* go = nullptr;
    PopupReceiver* receiver = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ExitTimeCarriesOnIntoTheNextStateAndFiresTheEndEventOnce) {
    // No frame has run yet: setting the controller is enough to enter the start state. Both the
    // short name and the name with its layer in front must match.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Open"));
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    Step(1, 0.1);
    Step(1, 0.25);
    EXPECT_EQ(State(), "Open");
    // 0.1 + 0.25 = 0.35 s of a 0.5 s clip is 0.7, and the linear scale curve from 0 to 1 gives the
    // same 0.7.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.7f, 1e-4);
    EXPECT_NEAR(go->transform()->localScale().x, 0.7f, 1e-4);
    EXPECT_TRUE(receiver->calls.empty());

    Step(1, 0.25);  // 0.6 s: past the end by 0.1 s, which the idle state has already played
    EXPECT_EQ(State(), "Idle");
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4);
    // Idle has no scale curve, so the scale is no longer driven by Open; it reads 1, which is also
    // the value the object had before the animator wrote to it.
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.f);
    ASSERT_EQ(receiver->calls, (std::vector<std::string>{"OnOpenEnd"}));

    ASSERT_GE(animator->stateHistory().size(), 2u);
    EXPECT_EQ(animator->stateHistory()[0].state, "Open");
    EXPECT_EQ(animator->stateHistory()[1].state, "Idle");
    // One entry shows that the event on the boundary between the two states was neither lost nor
    // repeated when the frame was split at 0.5 s.
    EXPECT_EQ(animator->eventHistory().size(), 1u);
    EXPECT_TRUE(animator->eventHistory()[0].received);
}

TEST_F(AnimatorTest, TriggerFiresOnceAndIsConsumed) {
    Step(1, 0.02);
    // 0.62 s in total, past the 0.5 s end of Open, so Idle is current at about 0.12 s.
    Step(1, 0.6);
    ASSERT_EQ(State(), "Idle");
    animator->SetTrigger("Close");
    EXPECT_TRUE(animator->GetBool("Close"));
    Step(1, 0.1);
    EXPECT_EQ(State(), "Close");
    EXPECT_FALSE(animator->GetBool("Close"));  // used up by the transition
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.f);  // the close clip starts this frame
    Step(1, 0.1);
    // 0.1 s into Close is 0.2 of its length, so the falling curve gives 1 - 0.2 = 0.8. The frame
    // that took the transition added nothing to the new state's time.
    EXPECT_NEAR(go->transform()->localScale().x, 0.8f, 1e-4);
    // Runs far past the end of Close, which doesn't loop and has no transition out, so the state
    // has to stay.
    animator->Update(1.f);
    EXPECT_EQ(State(), "Close");  // no trigger left to go anywhere else
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventOnEveryLoopEvenWithinOneLongFrame) {
    Step(1, 0.5);  // into Idle at 0
    // Drops the OnOpenEnd call made on the way into Idle, leaving the list to the loop's own
    // events.
    receiver->calls.clear();
    Step(1, 0.3);  // passes 0.25
    Step(1, 2.0);  // passes 1.25, 2.25
    int ticks = 0;
    for (auto& c : receiver->calls) ticks += c == "OnTick";
    EXPECT_EQ(ticks, 3);
    // Normalized time of a looping state keeps its whole loops: 0.3 + 2.0 s on a 1 s clip is 2.3,
    // not 0.3.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.3f, 1e-3);
}

TEST_F(AnimatorTest, ScaledTimeStandsStillAtTimeScaleZeroUnlessTheAnimatorRunsUnscaled) {
    Time::SetTimeScale(0);
    Step(5, 0.1);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f, 1e-6);
    // The time scale is still 0 here. One frame of 0.1 unscaled seconds moves the 0.5 s clip to
    // 0.2, and the five frozen frames before it aren't caught up.
    animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    Step(1, 0.1);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-4);
}

TEST_F(AnimatorTest, PlayRestartsOnlyWhenATimeIsGiven) {
    Step(1, 0.2);
    animator->Play("Open");  // already playing: it goes on
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4);
    // The third argument is a normalized time. Giving one, even 0, forces the restart that the
    // call without it does not make.
    animator->Play("Open", 0, 0.f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f, 1e-6);
    // With layer -1 the layer comes from the qualified name. The 0.5 is half of the clip, not half
    // a second, and it takes effect without an update.
    animator->Play("Base Layer.Close", -1, 0.5f);
    EXPECT_EQ(State(), "Close");
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6);

    // Clears the log so that the warning found below can only come from the failed Play, which
    // must leave the current state alone.
    Debug::ClearCaptured();
    animator->Play("Missing");
    EXPECT_EQ(State(), "Close");
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "Missing"));
}

TEST_F(AnimatorTest, AnEventThatChangesTheStateStopsTheRestOfThatUpdate) {
    // Play is called back from inside the update that fires the event, so the rest of that update
    // has to notice that the state has changed under it.
    receiver->playOnOpenEnd = animator;
    Step(1, 0.02);
    Step(1, 0.6);  // the end event plays Close, so the exit transition to Idle never happens
    EXPECT_EQ(State(), "Close");
    std::vector<std::string> states;
    // The history is what proves the point: a brief visit to Idle would show up here even though
    // the final state is Close either way.
    for (auto& r : animator->stateHistory()) states.push_back(r.state);
    EXPECT_EQ(states, (std::vector<std::string>{"Open", "Close"}));
}

TEST_F(AnimatorTest, AnEventThatDestroysItsObjectEndsQuietly) {
    receiver->destroyOnOpenEnd = true;
    // The reference has to be taken while the object lives. After the event has destroyed it, the
    // fixture's raw pointers dangle, so only this reference may be read.
    Ref<GameObject> ref(go);
    Step(1, 0.02);
    Step(1, 0.6);
    // One more frame after the destruction shows that the engine no longer updates the dead
    // animator.
    Step(1, 0.1);
    EXPECT_FALSE(ref);
}

TEST_F(AnimatorTest, RebindPutsValuesStateAndParametersBack) {
    // Set before the first frame, because the values that Rebind later restores are taken when the
    // animator binds. An uneven scale shows that each axis is restored.
    go->transform()->SetLocalScale({2, 3, 1});
    Step(1, 0.02);  // binds: the value from before is 2
    Step(1, 0.6);
    animator->SetTrigger("Close");
    animator->Rebind();
    // Rebind acts at once: state, trigger and transform are checked before any further update.
    EXPECT_EQ(State(), "Open");
    EXPECT_FALSE(animator->GetBool("Close"));
    EXPECT_EQ(go->transform()->localScale(), Vector3(2, 3, 1));
    animator->Update(0.f);  // writes the pose at time 0
    // The restored scale lasts only until the next pose. Open's curve starts at 0, so even an
    // update of zero seconds overwrites it.
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.f);
}

TEST_F(AnimatorTest, SwitchingTheObjectOffAndOnStartsOverFromTheDefaultState) {
    Step(1, 0.02);
    Step(1, 0.6);
    ASSERT_EQ(State(), "Idle");
    go->SetActive(false);
    // Switching off puts the driven property back to its value from before binding.
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.f);  // the value from before the animator
    go->SetActive(true);
    EXPECT_EQ(State(), "Open");

    // With this flag the same off and on keeps Idle. The 0.6 s step before it is needed because
    // the first half of the test ended at the start of Open.
    animator->keepAnimatorStateOnDisable = true;
    Step(1, 0.6);
    ASSERT_EQ(State(), "Idle");
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, PlayOnAnInactiveAnimatorIsIgnoredWithAWarning) {
    go->SetActive(false);
    animator->Play("Close");
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "not active"));
    // The ignored Play isn't stored for later: once active again, the animator is in its start
    // state and not in Close.
    go->SetActive(true);
    EXPECT_EQ(State(), "Open");
}

TEST_F(AnimatorTest, UnknownParametersWarnAndChangeNothing) {
    animator->SetBool("Nope", true);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "Nope"));
    EXPECT_FALSE(animator->GetBool("Nope"));
    EXPECT_FALSE(animator->HasParameter("Nope"));
}

TEST_F(AnimatorTest, AMissingParameterIsReportedOncePerAnimatorAndName) {
    // Counts captured warnings that hold the text. Callers pass the name with its quotes, so a
    // longer name containing the same letters doesn't match.
    auto count = [](std::string_view name) {
        int n = 0;
        for (const auto& e : Debug::Captured())
            if (e.type == LogType::Warning && e.message.find(name) != std::string::npos) ++n;
        return n;
    };
    Debug::ClearCaptured();
    for (int i = 0; i < 5; ++i) animator->SetBool("enable", true);
    animator->SetTrigger("Other");
    // A different setter with the same unknown name adds no second warning: the report is kept per
    // name, not per call or parameter type.
    animator->SetBool("Other", false);
    EXPECT_EQ(count("'enable'"), 1);
    EXPECT_EQ(count("'Other'"), 1);
    // Another animator reports its own.
    auto* second = GameObject::Create("Second")->AddComponent<Animator>();
    second->SetBool("enable", true);
    // The log was not cleared in between, so 2 is one warning from each animator. The second one
    // has no controller at all and still reports the name.
    EXPECT_EQ(count("'enable'"), 2);
}

TEST_F(AnimatorTest, AnEventWithoutAReceiverIsLoggedAndRecorded) {
    auto clip = std::make_shared<AnimationClip>("Lonely", 0.1f);
    clip->AddEvent(0.05f, "NobodyListens");
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddLayer("Base").AddState("Only", clip);
    animator->SetController(ctrl);
    // The update runs from 0 to 0.1 s and so crosses the event at 0.05 s. The event is recorded
    // even though no component takes it.
    animator->Update(0.1f);
    ASSERT_EQ(animator->eventHistory().size(), 1u);
    EXPECT_FALSE(animator->eventHistory()[0].received);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "NobodyListens"));
}

TEST_F(AnimatorTest, EventsReachEveryComponentOnceAndCarryTheirParameter) {
    // Three receivers now sit on one object: the fixture's, which doesn't know "OnShared", and
    // these two, which don't know "OnStep". Each event must pass over those without a matching
    // name.
    auto* derived = go->AddComponent<DerivedReceiver>();
    auto* plain = go->AddComponent<BaseReceiver>();
    auto clip = std::make_shared<AnimationClip>("Shared", 1.f);
    clip->AddEvent(0.f, "OnShared");  // at the very start: fires on the first evaluation
    AnimationEvent step;
    step.time = 0.5f;
    step.functionName = "OnStep";
    step.intParameter = 7;
    clip->AddEvent(step);
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddLayer("Base").AddState("S", clip);
    animator->SetController(ctrl);

    animator->Update(0.1f);
    EXPECT_EQ(derived->derivedCalls, 1);  // the derived type's method hides its base's
    EXPECT_EQ(derived->baseCalls, 0);
    EXPECT_EQ(plain->baseCalls, 1);
    animator->Update(0.5f);
    // 0.1 + 0.5 = 0.6 s crosses the event at 0.5 s, and its integer 7 arrives as the method's
    // argument.
    EXPECT_EQ(receiver->lastInt, 7);
    EXPECT_EQ(derived->derivedCalls, 1);  // a start event fires once
}

// Conditions of every kind on every parameter type.
TEST_F(AnimatorTest, ConditionsCompareEachParameterType) {
    struct Case {
        AnimatorControllerParameterType type;
        AnimatorConditionMode mode;
        float threshold;
        // Sets the parameter through the setter of its own type; it runs after the controller is
        // in place, since "p" belongs to that controller.
        std::function<void(Animator*)> set;
        // True when one update has to take the animator from A to B.
        bool moves;
    };
    using T = AnimatorControllerParameterType;
    using M = AnimatorConditionMode;
    // The rows where value and threshold are equal fix the comparisons as strict: 3 is not Greater
    // than 3, and 0.5 is not Less than 0.5. If and IfNot pass 0 because they only look at the
    // flag. The last row leaves the trigger unset to show that it starts off.
    const std::vector<Case> cases = {
        {T::Bool, M::If, 0, [](Animator* a) { a->SetBool("p", true); }, true},
        {T::Bool, M::If, 0, [](Animator* a) { a->SetBool("p", false); }, false},
        {T::Bool, M::IfNot, 0, [](Animator* a) { a->SetBool("p", false); }, true},
        {T::Int, M::Equals, 3, [](Animator* a) { a->SetInteger("p", 3); }, true},
        {T::Int, M::Equals, 3, [](Animator* a) { a->SetInteger("p", 4); }, false},
        {T::Int, M::NotEqual, 3, [](Animator* a) { a->SetInteger("p", 4); }, true},
        {T::Int, M::Greater, 3, [](Animator* a) { a->SetInteger("p", 3); }, false},
        {T::Int, M::Greater, 3, [](Animator* a) { a->SetInteger("p", 4); }, true},
        {T::Float, M::Less, 0.5f, [](Animator* a) { a->SetFloat("p", 0.25f); }, true},
        {T::Float, M::Less, 0.5f, [](Animator* a) { a->SetFloat("p", 0.5f); }, false},
        {T::Float, M::Greater, 0.5f, [](Animator* a) { a->SetFloat("p", 0.75f); }, true},
        {T::Trigger, M::If, 0, [](Animator* a) { a->SetTrigger("p"); }, true},
        {T::Trigger, M::If, 0, [](Animator*) {}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto ctrl = std::make_shared<AnimatorController>();
        ctrl->AddParameter("p", c.type);
        auto& layer = ctrl->AddLayer("Base");
        // Neither state has a clip, so any move to B comes from the condition alone.
        layer.AddState("A").AddTransition("B").AddCondition(c.mode, c.threshold, "p");
        layer.AddState("B");
        // A fresh controller for each case puts the animator back in A with "p" at its default.
        // Otherwise a case that ended in B would make the next one pass or fail wrongly.
        animator->SetController(ctrl);
        c.set(animator);
        animator->Update(0.01f);
        EXPECT_EQ(State() == "B", c.moves) << "case " << i;
    }
}

TEST_F(AnimatorTest, AnyStateTransitionCanBeKeptFromRestartingItsOwnState) {
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddParameter("Hit", AnimatorControllerParameterType::Bool);
    auto& layer = ctrl->AddLayer("Base");
    layer.AddState("Idle");
    layer.AddState("Hit", std::make_shared<AnimationClip>("HitClip", 1.f));
    auto& any = layer.AddAnyStateTransition("Hit");
    any.AddCondition(AnimatorConditionMode::If, 0, "Hit");
    // "Hit" is a bool and stays true, so the condition holds again on the next update. Without
    // this flag the state would be re-entered then and its time would go back to the start.
    any.canTransitionToSelf = false;
    animator->SetController(ctrl);
    animator->SetBool("Hit", true);
    animator->Update(0.1f);
    EXPECT_EQ(State(), "Hit");
    animator->Update(0.3f);
    // Only the second update counts: the 0.1 s of the first was spent when the transition was
    // taken, so Hit began at 0 and now stands at 0.3.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-4);  // not restarted
}

TEST_F(AnimatorTest, LoopingExitTimeBelowOneWaitsForTheNextLoop) {
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddParameter("Go", AnimatorControllerParameterType::Bool);
    auto& layer = ctrl->AddLayer("Base");
    // On a looping state the exit time of 0.5 comes round once a loop, at 0.5, 1.5, 2.5 and so on.
    // The condition has to hold when one of those points is crossed.
    layer.AddState("Loop", std::make_shared<AnimationClip>("LoopClip", 1.f, true))
        .AddTransition("Next")
        .SetExitTime(0.5f)
        .AddCondition(AnimatorConditionMode::If, 0, "Go");
    layer.AddState("Next");
    animator->SetController(ctrl);
    animator->Update(0.6f);  // past the exit point without the condition
    animator->SetBool("Go", true);
    animator->Update(0.3f);  // 0.9: not at an exit point
    EXPECT_EQ(State(), "Loop");
    animator->Update(0.7f);  // 1.6 passes 1.5
    EXPECT_EQ(State(), "Next");
    // An exit time fixes the moment of leaving, so the remainder 1.6 - 1.5 = 0.1 s is played in
    // Next. That state has no clip and counts its time as if it were one second long.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4);
}

TEST_F(AnimatorTest, CurvesDriveChildrenAndWriteDefaultsWhenAStateLeavesAPropertyAlone) {
    GameObject* child = GameObject::Create("IMG_Cap", go);
    // The x of 5 must survive because no curve drives it; the y of 0 is the value that comes back
    // once Lift is left.
    child->transform()->SetLocalPosition({5, 0, 0});
    auto lift = std::make_shared<AnimationClip>("Lift", 1.f);
    lift->SetCurve("IMG_Cap", AnimatedProperty::LocalPositionY, AnimationCurve::Linear(0, 0, 1, 100));
    lift->SetCurve("IMG_Cap", AnimatedProperty::LocalRotationZ, AnimationCurve::Constant(0, 1, 90));
    // No object lies at this path. The curve has to be passed over without disturbing the others
    // of the clip.
    lift->SetCurve("Missing/Path", AnimatedProperty::LocalScaleX, AnimationCurve::Linear(0, 0, 1, 1));
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddParameter("Drop", AnimatorControllerParameterType::Trigger);
    auto& layer = ctrl->AddLayer("Base");
    layer.AddState("Lift", lift).AddTransition("Rest").AddCondition(AnimatorConditionMode::If, 0, "Drop");
    layer.AddState("Rest");
    animator->SetController(ctrl);

    animator->Update(0.25f);
    EXPECT_FLOAT_EQ(child->transform()->localPosition().y, 25.f);
    EXPECT_FLOAT_EQ(child->transform()->localPosition().x, 5.f);
    EXPECT_FLOAT_EQ(child->transform()->localEulerAngles().z, 90.f);
    animator->SetTrigger("Drop");
    animator->Update(0.1f);
    EXPECT_EQ(State(), "Rest");
    // Rest has no clip, yet the properties Lift had driven go back to their values from before: y
    // from 25 to 0 and the rotation from 90 to 0.
    EXPECT_FLOAT_EQ(child->transform()->localPosition().y, 0.f);
    EXPECT_FLOAT_EQ(child->transform()->localEulerAngles().z, 0.f);
}

TEST_F(AnimatorTest, AlphaGoesToTheCanvasGroupElseTheImageAndFillToTheImage) {
    GameObject* dim = GameObject::Create("IMG_Dim", go);
    auto* dimImage = dim->AddComponent<Image>();
    dimImage->SetColor({0.1f, 0.2f, 0.3f, 1});
    GameObject* content = GameObject::Create("Content", go);
    content->AddComponent<Image>();
    auto* group = content->AddComponent<CanvasGroup>();
    auto fade = std::make_shared<AnimationClip>("Fade", 1.f);
    fade->SetCurve("IMG_Dim", AnimatedProperty::Alpha, AnimationCurve::Linear(0, 0, 1, 0.8f));
    fade->SetCurve("IMG_Dim", AnimatedProperty::ImageFillAmount, AnimationCurve::Linear(0, 0, 1, 1));
    fade->SetCurve("Content", AnimatedProperty::Alpha, AnimationCurve::Linear(0, 1, 1, 0));
    // The constant first key holds 1 right up to 0.9, where the value drops to 0. The object is
    // thus still on at 0.5 and off at 0.95, with no blended values in between.
    fade->SetCurve("Content", AnimatedProperty::Active, AnimationCurve({{0, 1, CurveInterpolation::Constant}, {0.9f, 0}}));
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddLayer("Base").AddState("Fade", fade);
    animator->SetController(ctrl);
    animator->Update(0.5f);
    // Halfway along a curve from 0 to 0.8 is 0.4. This object has no canvas group, so the image's
    // colour takes it.
    EXPECT_NEAR(dimImage->color().a, 0.4f, 1e-5);
    EXPECT_FLOAT_EQ(dimImage->color().r, 0.1f);  // only the alpha is driven
    EXPECT_NEAR(dimImage->fillAmount(), 0.5f, 1e-5);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(content->GetComponent<Image>()->color().a, 1.f);  // the group takes the alpha
    EXPECT_TRUE(content->activeSelf());
    animator->Update(0.45f);
    EXPECT_FALSE(content->activeSelf());
}

// Alpha goes to the component that takes it at each pose: a group added later takes it over, and
// once the group is gone the image has it again.
TEST_F(AnimatorTest, AlphaFollowsTheComponentsTheObjectHasAtEachPose) {
    GameObject* content = GameObject::Create("Content", go);
    auto* image = content->AddComponent<Image>();
    auto fade = std::make_shared<AnimationClip>("Fade", 1.f);
    fade->SetCurve("Content", AnimatedProperty::Alpha, AnimationCurve::Linear(0, 0.2f, 1, 0.6f));
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddLayer("Base").AddState("Fade", fade);
    animator->SetController(ctrl);
    animator->Update(0.5f);
    EXPECT_NEAR(image->color().a, 0.4f, 1e-5);

    auto* group = content->AddComponent<CanvasGroup>();
    // The time is now 0.75, so the curve gives 0.2 + 0.4 * 0.75 = 0.5. That goes to the new group,
    // while the image keeps the 0.4 written by the pose before.
    animator->Update(0.25f);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-5);
    EXPECT_NEAR(image->color().a, 0.4f, 1e-5);

    // Immediate destruction is needed so that the group is already gone at the next pose. At 0.85
    // the curve gives 0.2 + 0.4 * 0.85 = 0.54, and the image gets it again.
    DestroyImmediate(group);
    animator->Update(0.1f);
    EXPECT_NEAR(image->color().a, 0.54f, 1e-5);
}

// A bound clip that gains a curve, changes one, or a state given another clip: the next pose
// drives what the clip now holds.
TEST_F(AnimatorTest, APoseDrivesWhatTheClipHoldsNow) {
    GameObject* cap = GameObject::Create("IMG_Cap", go);
    auto lift = std::make_shared<AnimationClip>("Lift", 1.f);
    lift->SetCurve("IMG_Cap", AnimatedProperty::LocalPositionY, AnimationCurve::Linear(0, 0, 1, 100));
    auto ctrl = std::make_shared<AnimatorController>();
    // The reference to the state inside the controller is kept so that its clip can be swapped
    // later while it plays.
    auto& state = ctrl->AddLayer("Base").AddState("Lift", lift);
    animator->SetController(ctrl);
    animator->Update(0.5f);
    EXPECT_FLOAT_EQ(cap->transform()->localPosition().y, 50.f);

    lift->SetCurve("IMG_Cap", AnimatedProperty::LocalPositionX, AnimationCurve::Constant(0, 1, 7));
    // The same path and property replace the earlier curve. At 0.6 s the old one would have given
    // 60, so a y of 3 shows that the new curve is used.
    lift->SetCurve("IMG_Cap", AnimatedProperty::LocalPositionY, AnimationCurve::Constant(0, 1, 3));
    animator->Update(0.1f);
    EXPECT_FLOAT_EQ(cap->transform()->localPosition().x, 7.f);
    EXPECT_FLOAT_EQ(cap->transform()->localPosition().y, 3.f);

    auto spin = std::make_shared<AnimationClip>("Spin", 1.f);
    spin->SetCurve("IMG_Cap", AnimatedProperty::LocalRotationZ, AnimationCurve::Constant(0, 1, 45));
    spin->SetCurve("", AnimatedProperty::LocalScale, AnimationCurve::Constant(0, 1, 2));
    // The swap takes effect without SetController or Rebind, so the next pose has to find targets
    // the old clip never named, here the root's scale and the child's rotation.
    state.motion = spin;
    animator->Update(0.1f);
    EXPECT_FLOAT_EQ(cap->transform()->localEulerAngles().z, 45.f);
    // LocalScale is a single curve for the whole scale, so y follows it as x does in the popup
    // clips.
    EXPECT_FLOAT_EQ(go->transform()->localScale().y, 2.f);
}

// After each pose every component of a written object hears it once; one removed by an earlier
// one's call hears nothing, one added meanwhile hears the next pose.
TEST_F(AnimatorTest, EachComponentOfAWrittenObjectHearsThePoseOnce) {
    struct PoseListener : Component {
        int poses = 0;
        // Work to do inside the next notification, used to change the component list while it is
        // being walked.
        std::function<void()> once;
        void OnDidApplyAnimationProperties() override {
            ++poses;
            // The callback is moved out before it is called, so it runs a single time and stays
            // alive in the local variable while it changes the object's components.
            if (auto f = std::exchange(once, nullptr)) f();
        }
    };
    GameObject* cap = GameObject::Create("IMG_Cap", go);
    auto* first = cap->AddComponent<PoseListener>();
    auto* second = cap->AddComponent<PoseListener>();
    auto* third = cap->AddComponent<PoseListener>();
    PoseListener* added = nullptr;
    auto lift = std::make_shared<AnimationClip>("Lift", 1.f);
    lift->SetCurve("IMG_Cap", AnimatedProperty::LocalPositionY, AnimationCurve::Linear(0, 0, 1, 100));
    lift->SetCurve("IMG_Cap", AnimatedProperty::LocalPositionX, AnimationCurve::Linear(0, 0, 1, 10));
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddLayer("Base").AddState("Lift", lift);
    animator->SetController(ctrl);
    animator->Update(0.1f);
    EXPECT_EQ(first->poses, 1);  // two properties, one call
    EXPECT_EQ(third->poses, 1);

    // First is notified before the others, so second is destroyed before its turn comes. From then
    // on its pointer must not be used, which is why only first, third and added are checked.
    first->once = [&] {
        DestroyImmediate(second);
        added = cap->AddComponent<PoseListener>();
    };
    animator->Update(0.1f);
    EXPECT_EQ(first->poses, 2);
    EXPECT_EQ(third->poses, 2);
    ASSERT_NE(added, nullptr);
    // The component joined during the round of calls and isn't part of it; its count begins with
    // the following pose.
    EXPECT_EQ(added->poses, 0);
    animator->Update(0.1f);
    EXPECT_EQ(added->poses, 1);
    EXPECT_EQ(third->poses, 3);
}

// The state's hashes are FNV-1a of its short name and of "Layer.State".
TEST_F(AnimatorTest, StateHashesAreThoseOfTheShortAndTheFullName) {
    // A known value pins the algorithm itself, not just agreement between two calls. The top bit
    // is set, so the hash is negative as an int.
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xE40C292Cu));
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Open"));
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Open"));
    // Shows that the dot between layer and state is part of the hashed text.
    EXPECT_NE(info.fullPathHash, Animator::StringToHash("Base LayerOpen"));
}

TEST_F(AnimatorTest, ClipInfoNamesTheClipNowPlaying) {
    Step(1, 0.02);
    auto clips = animator->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clip->name(), "PopupOpen");
    // The controller has one layer, so index 3 is out of range: the queries return an empty list
    // and an info with an empty name.
    EXPECT_TRUE(animator->GetCurrentAnimatorClipInfo(3).empty());
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(3).name.empty());
}

TEST(AnimationCurveTest, InterpolatesBetweenKeysAndHoldsOutside) {
    AnimationCurve c;
    // Added after the key at time 1 on purpose: keys are ordered by time, not by insertion, or the
    // value at 0.5 would not be 5.
    c.AddKey(1, 10);
    c.AddKey(0, 0);
    c.AddKey(2, 10, CurveInterpolation::Constant);
    c.AddKey(3, 0);
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 5);
    // A key's interpolation applies to the stretch that follows it, so the constant key at 2 holds
    // 10 until the key at 3 is reached.
    EXPECT_FLOAT_EQ(c.Evaluate(2.9f), 10);
    EXPECT_FLOAT_EQ(c.Evaluate(4), 0);
    EXPECT_FLOAT_EQ(AnimationCurve::EaseInOut(0, 0, 1, 1).Evaluate(0.5f), 0.5f);
    // The eased curve meets the straight line at the middle but lies below it in the first half,
    // which tells it apart from a linear one.
    EXPECT_LT(AnimationCurve::EaseInOut(0, 0, 1, 1).Evaluate(0.25f), 0.25f);
    // A curve without keys gives 0.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
}

}  // namespace
