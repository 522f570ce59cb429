/*
 * Checks the life of objects and components under the frame loop: creation, activation, updates,
 * destruction, scene loads, pausing, shutdown and reset. Small components record their callbacks
 * in a shared log or in counters, and the tests drive frames and compare the order and the number
 * of calls. Objects and time belong to the runtime as a whole, so a test that needs a fresh start
 * within itself resets it. The last part works at compile time and pins down which members game
 * code can reach.
 */
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Shared by all recorders, so that the order of callbacks across different objects can be compared
// too.
std::vector<std::string> g_log;

struct Recorder : Component {
    // Read at the moment of each callback. Awake and OnEnable run inside AddComponent, so on an
    // active object they log the default "r" even if a test sets another tag right afterwards.
    std::string tag = "r";
    int updates = 0, fixed = 0, late = 0;
    void Awake() override { g_log.push_back(tag + ".Awake"); }
    void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
    void Start() override { g_log.push_back(tag + ".Start"); }
    void Update() override {
        // Logs the first call alone and counts the rest, which keeps the expected logs short
        // however many frames run.
        if (updates++ == 0) g_log.push_back(tag + ".Update");
    }
    void FixedUpdate() override {
        if (fixed++ == 0) g_log.push_back(tag + ".FixedUpdate");
    }
    void LateUpdate() override { ++late; }
    void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
};

struct Spawner : Component {
    Recorder* spawned = nullptr;
    void Update() override {
        // Adds one recorder in the first update; later updates find the pointer set and do
        // nothing.
        if (!spawned) {
            spawned = gameObject()->AddComponent<Recorder>();
        }
    }
};

class RuntimeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The log outlives a test. Clearing it after the base set-up also drops anything written
        // during that.
        g_log.clear();
    }
};
}  // namespace

TEST_F(RuntimeTest, AwakeAndOnEnableRunInsideAddComponentStartBeforeFirstUpdate) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    // The frame is exactly one fixed step long, so FixedUpdate has its place in the order: after
    // Start and before Update.
    Step(1, 0.02);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update"}));
}

TEST_F(RuntimeTest, InactiveObjectDefersAwakeUntilActivated) {
    auto* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    Step(3);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(r->updates, 0);
    // Awake and OnEnable run inside this call; no frame is needed to bring them about.
    go->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    go->SetActive(false);
    EXPECT_EQ(g_log.back(), "r.OnDisable");
}

TEST_F(RuntimeTest, ParentDeactivationReachesChildren) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", parent);
    auto* r = child->AddComponent<Recorder>();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The object's own switch stays on. It is inactive in the hierarchy just because its parent
    // is.
    EXPECT_TRUE(child->activeSelf());
    Step(2);
    EXPECT_EQ(r->updates, 0);
    parent->SetActive(true);
    Step(1);
    // The two frames spent inactive are not made up for later.
    EXPECT_EQ(r->updates, 1);
}

TEST_F(RuntimeTest, ComponentAddedDuringUpdateStartsNextFrame) {
    auto* go = GameObject::Create("A");
    auto* s = go->AddComponent<Spawner>();
    Step(1);
    ASSERT_NE(s->spawned, nullptr);
    // The new component gets no Update in the frame that added it; Start and the first Update
    // follow in the next one.
    EXPECT_EQ(s->spawned->updates, 0);
    Step(1);
    EXPECT_EQ(s->spawned->updates, 1);
    // Entries 0 and 1 are Awake and OnEnable, written during AddComponent. The spawner itself logs
    // nothing.
    EXPECT_EQ(g_log[2], "r.Start");
}

TEST_F(RuntimeTest, FixedStepsFollowAccumulatedScaledTime) {
    // The expected count is frame * frames * scale / 0.02. Time left over is carried on: four
    // frames of 0.05 s hold 2.5 steps each, yet give 10 together, not 8.
    struct Case {
        double frame;
        int frames;
        float scale;
        int fixedSteps;
    } cases[] = {
        {0.02, 10, 1.f, 10},  {0.01, 10, 1.f, 5}, {0.05, 4, 1.f, 10},
        {1.0 / 60, 60, 1.f, 50}, {0.02, 10, 0.f, 0}, {0.02, 10, 0.5f, 5},
    };
    for (auto& c : cases) {
        // Drops the previous case's objects and leftover time. It must come before SetTimeScale,
        // since a reset puts the scale back to 1.
        Runtime::ResetForTests();
        Time::SetTimeScale(c.scale);
        auto* r = GameObject::Create("A")->AddComponent<Recorder>();
        Step(c.frames, c.frame);
        EXPECT_EQ(r->fixed, c.fixedSteps) << c.frame << " x" << c.frames << " scale " << c.scale;
        // Update runs once per frame whatever the scale, even at 0, where no fixed step happens.
        EXPECT_EQ(r->updates, c.frames);
    }
}

TEST_F(RuntimeTest, DestroyIsDeferredToEndOfFrameAndNullsRefs) {
    struct Killer : Component {
        GameObject* victim = nullptr;
        bool stillThereAfterDestroy = false;
        void Update() override {
            if (victim) {
                Destroy(victim);
                // Reads the object after Destroy, which is valid because it lives on until the end
                // of the frame.
                stillThereAfterDestroy = victim->name() == "V";
                // Cleared so that a later update would not touch an object that is gone by then.
                victim = nullptr;
            }
        }
    };
    auto* v = GameObject::Create("V");
    auto* rec = v->AddComponent<Recorder>();
    Ref<Recorder> ref(rec);
    Ref<GameObject> goRef(v);
    auto* k = GameObject::Create("K")->AddComponent<Killer>();
    k->victim = v;
    Runtime::Frame(0.02);
    EXPECT_TRUE(k->stillThereAfterDestroy);
    // Both references turn false once the object is gone. The raw pointers v and rec do not, and
    // must not be used from here on.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    EXPECT_EQ(g_log.back(), "r.OnDestroy");
    EXPECT_EQ(g_log[g_log.size() - 2], "r.OnDisable");
}

TEST_F(RuntimeTest, DestroyedComponentGetsNoMoreUpdatesInItsFrame) {
    struct SelfKiller : Component {
        Recorder* other = nullptr;
        // Uses its pointer in each update, so the test may run just one frame: after that the
        // target no longer exists.
        void Update() override { Destroy(other->gameObject()); }
    };
    auto* k = GameObject::Create("K")->AddComponent<SelfKiller>();
    auto* r = GameObject::Create("R")->AddComponent<Recorder>();
    k->other = r;
    Runtime::Frame(0.02);
    // R was created after K, so its Update would have come after K's Destroy call.
    EXPECT_EQ(FindFirstObjectByType<Recorder>(), nullptr);
}

// A step takes each component as the earlier ones left it: one switched off by an earlier one in
// the same step is passed over, one switched back on (it started before) runs in that very step.
// Enough components to span several words of the engine's step set, the switch in the middle.
TEST_F(RuntimeTest, AStepTakesEachComponentAsTheEarlierOnesLeftIt) {
    struct Counter : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    struct Switcher : Component {
        std::vector<Counter*> off, on;
        void Update() override {
            for (Counter* c : off) c->SetEnabled(false);
            for (Counter* c : on) c->SetEnabled(true);
        }
    };
    // With the switcher this makes 201 components, which takes four 64-bit words at one bit each.
    constexpr int kBefore = 70, kAfter = 130;
    GameObject* go = GameObject::Create("Many");
    std::vector<Counter*> before, after;
    for (int i = 0; i < kBefore; ++i) before.push_back(go->AddComponent<Counter>());
    auto* switcher = go->AddComponent<Switcher>();
    for (int i = 0; i < kAfter; ++i) after.push_back(go->AddComponent<Counter>());
    Step(1);  // everything has started
    for (int i = 0; i < kAfter; ++i) {
        // Odd ones are off when the step begins and get switched on during it; even ones begin it
        // on and get switched off before their turn.
        if (i % 2) {
            after[i]->SetEnabled(false);
            switcher->on.push_back(after[i]);
        } else {
            switcher->off.push_back(after[i]);
        }
    }
    Step(1);
    // These come before the switcher and are never switched, so they run in both frames.
    for (int i = 0; i < kBefore; ++i) EXPECT_EQ(before[i]->updates, 2) << "before " << i;
    // The first frame gave each of them one update. Odd ones add a second in this frame, even ones
    // stay at 1.
    for (int i = 0; i < kAfter; ++i) EXPECT_EQ(after[i]->updates, 2 - (i % 2 ? 0 : 1)) << "after " << i;
    // The next step takes the new states from the start.
    switcher->off.clear();
    // With both lists empty the switcher changes nothing, so this frame runs purely on the states
    // left behind.
    switcher->on.clear();
    Step(1);
    for (int i = 0; i < kAfter; ++i) EXPECT_EQ(after[i]->updates, i % 2 ? 3 : 1) << "after " << i;
}

TEST_F(RuntimeTest, FindByPathAndFirstObjectOfType) {
    auto* root = GameObject::Create("Canvas");
    auto* panel = GameObject::Create("IMG_Panel", root);
    auto* exit = GameObject::Create("BUT_Exit", panel);
    // The path is relative to the object and goes down one child per part; a part that is not
    // found gives null.
    EXPECT_EQ(root->Find("IMG_Panel/BUT_Exit"), exit);
    EXPECT_EQ(root->Find("IMG_Panel/Missing"), nullptr);
    EXPECT_EQ(root->transform()->Find("IMG_Panel")->gameObject(), panel);

    auto* a = panel->AddComponent<Recorder>();
    auto* b = exit->AddComponent<Recorder>();
    // Here a comes before b on both counts: it was added earlier and sits higher in the tree.
    EXPECT_EQ(FindFirstObjectByType<Recorder>(), a);
    panel->SetActive(false);
    EXPECT_EQ(FindFirstObjectByType<Recorder>(), nullptr);  // b is inactive in the hierarchy too
    // Moving the object out of the inactive panel to the active root makes b active again, and so
    // found.
    exit->SetParent(root);
    EXPECT_EQ(FindFirstObjectByType<Recorder>(), b);
}

TEST_F(RuntimeTest, SceneLoadBuildsEverythingBeforeCreationStepsAndKeepsKeepAlive) {
    struct Peer : Component {
        int seenOthers = 0;
        // Counts the peers that exist when its own Awake runs. If objects were awoken while the
        // scene was still being built, the first would see 1 and the second 2.
        void Awake() override { seenOthers = static_cast<int>(FindObjectsByType<Peer>().size()); }
    };
    // The function is the scene's content: it runs when the scene is loaded and creates the
    // objects.
    SceneManager::RegisterScene("One", [] {
        for (const char* n : {"P0", "P1", "P2"}) GameObject::Create(n)->AddComponent<Peer>();
    });
    SceneManager::RegisterScene("Two", [] { GameObject::Create("Only"); });
    auto* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> kept(keeper);
    SceneManager::LoadScene("One");
    // The load is complete when LoadScene returns, so no frame is needed before looking.
    for (auto* p : FindObjectsByType<Peer>()) EXPECT_EQ(p->seenOthers, 3);
    SceneManager::LoadScene("Two");
    EXPECT_TRUE(FindObjectsByType<Peer>().empty());
    EXPECT_TRUE(kept);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two");
}

TEST_F(RuntimeTest, ExceptionInUpdateIsLoggedAndLoopGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // Created first, so it throws before the recorder's turn in each frame; the recorder must
    // still get both updates.
    GameObject::Create("T")->AddComponent<Thrower>();
    auto* r = GameObject::Create("R")->AddComponent<Recorder>();
    Step(2);
    EXPECT_EQ(r->updates, 2);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Exception, "boom"));
}

TEST_F(RuntimeTest, PauseAndQuitReachComponentsAndListeners) {
    struct Pausable : Component {
        std::vector<bool> pauses;
        bool quit = false;
        void OnApplicationPause(bool p) override { pauses.push_back(p); }
        void OnApplicationQuit() override { quit = true; }
    };
    auto* p = GameObject::Create("P")->AddComponent<Pausable>();
    int heard = 0;
    int key = 0;
    // The address of key serves as the listener's identity, for adding and for removing. The
    // function captures a local by reference, so it has to be removed before the test returns.
    Application::onPause().Add(&key, [&](bool) { ++heard; });
    Runtime::SetPaused(true);
    // Repeats the current state and so notifies nobody. Three calls make two changes, for the
    // component and the listener alike.
    Runtime::SetPaused(true);
    Runtime::SetPaused(false);
    Runtime::Quit();
    Application::onPause().Remove(&key);
    EXPECT_EQ(p->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(heard, 2);
    EXPECT_TRUE(p->quit);
}

TEST_F(RuntimeTest, WorldPositionFollowsParentScaleAndRotation) {
    auto* parent = GameObject::Create("P");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 1});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    auto* child = GameObject::Create("C", parent);
    child->transform()->SetLocalPosition({1, 0, 0});
    // The child's (1, 0, 0) is scaled to (2, 0, 0), turned by 90 degrees to (0, 2, 0) and then
    // moved by the parent to (10, 2, 0).
    Vector3 w = child->transform()->position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    // Setting a world position has to undo the parent: (0, 0, 0) becomes (-10, 0, 0) after the
    // move, (0, 10, 0) after the turn and (0, 5, 0) after the scale.
    child->transform()->SetPosition({0, 0, 0});
    w = child->transform()->position();
    EXPECT_NEAR(w.x, 0, 1e-4);
    EXPECT_NEAR(w.y, 0, 1e-4);
}

// ---------------------------------------------------------------- shutdown, reset and reset hooks

namespace {
struct QuitRecorder : Recorder {
    void OnApplicationQuit() override { g_log.push_back(tag + ".OnApplicationQuit"); }
};

// Registers a hook that notes its name in g_log; removed again when the test ends.
class ResetHookTest : public RuntimeTest {
protected:
    void AddHook(const std::string& name) {
        // The name is captured by value because the runtime keeps the hook long after this call
        // has returned.
        Runtime::AddResetHook(name, [name] { g_log.push_back("hook " + name); });
        added_.push_back(name);
    }
    void TearDown() override {
        // Hooks are held by the runtime, not by the fixture. Left in place, they would write to
        // the logs of later tests.
        for (auto& n : added_) Runtime::RemoveResetHook(n);
        RuntimeTest::TearDown();
    }
    std::vector<std::string> added_;
};
}  // namespace

TEST_F(ResetHookTest, ShutdownNotifiesQuitThenDestroysEveryObjectThenRunsHooks) {
    auto* scene = GameObject::Create("S")->AddComponent<QuitRecorder>();
    scene->tag = "scene";
    auto* kept = GameObject::Create("K");
    kept->AddComponent<QuitRecorder>()->tag = "kept";
    DontDestroyOnLoad(kept);
    Ref<GameObject> keptRef(kept);
    AddHook("h");
    Step();
    // Drops the creation and update entries, so that the comparison below covers the shutdown
    // alone.
    g_log.clear();

    Runtime::Shutdown();

    // All quit calls come before the first object is destroyed. Objects of the scene go before
    // kept ones, each is disabled before it is destroyed, and hooks run when none is left.
    EXPECT_EQ(g_log, (std::vector<std::string>{"scene.OnApplicationQuit", "kept.OnApplicationQuit", "scene.OnDisable",
                                               "scene.OnDestroy", "kept.OnDisable", "kept.OnDestroy", "hook h"}));
    EXPECT_FALSE(keptRef);
    EXPECT_TRUE(SceneManager::LoadedScenes().empty());
    EXPECT_TRUE(Application::isQuitting());
}

TEST_F(ResetHookTest, ShutdownAfterQuitDoesNotNotifyTwice) {
    GameObject::Create("S")->AddComponent<QuitRecorder>();
    Runtime::Quit();
    // Removes the notice that Quit itself caused, so any quit entry found below would be a second
    // one.
    g_log.clear();
    Runtime::Shutdown();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r.OnApplicationQuit"), 0);
    // The object survived Quit; its destruction happens in Shutdown.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r.OnDestroy"), 1);
}

TEST_F(ResetHookTest, TestResetDestroysAndRunsHooksWithoutQuitAndRestartsTime) {
    GameObject::Create("S")->AddComponent<QuitRecorder>();
    AddHook("h");
    // Moves the scale and the clock away from their starting values, so that the checks below can
    // tell that the reset restored them.
    Time::SetTimeScale(0.5f);
    Step(3);
    g_log.clear();

    Runtime::ResetForTests();

    EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy", "hook h"}));
    EXPECT_FALSE(Application::isQuitting());
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.f);
    EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(ResetHookTest, HooksRunInOrderOfFirstRegistrationAndANameReplacesOrRemoves) {
    AddHook("a");
    AddHook("b");
    AddHook("c");
    // Registers under a name already in use: the function is replaced but keeps its place, so it
    // still runs before "c". The name is already listed for removal at tear-down.
    Runtime::AddResetHook("a", [] { g_log.push_back("hook a, second version"); });
    // Tear-down will remove "b" again, so removing a name that is not registered has to be
    // accepted.
    Runtime::RemoveResetHook("b");
    g_log.clear();
    Runtime::ResetForTests();
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook a, second version", "hook c"}));
}

TEST_F(ResetHookTest, AFailingHookIsLoggedAndTheOthersStillRun) {
    Runtime::AddResetHook("broken", [] { throw std::runtime_error("hook failed"); });
    // This hook was registered directly because it must throw, so its name is listed by hand for
    // removal.
    added_.push_back("broken");
    AddHook("after");
    // Earlier messages must not be able to satisfy the check for the exception below.
    Debug::ClearCaptured();
    g_log.clear();
    Runtime::ResetForTests();
    EXPECT_TRUE(Debug::CapturedContains(LogType::Exception, "hook failed"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook after"}));
}

TEST_F(ResetHookTest, SubsystemsClearTheirStateThroughTheirOwnHooks) {
    // 42 differs from the value of 10 expected after the reset, so a threshold left untouched
    // would show.
    EventSystem::current().SetPixelDragThreshold(42);
    EventSystem::current().SetSelectedGameObject(GameObject::Create("Field"));
    AudioLog::Add(AudioRecord{});
    Runtime::ResetForTests();
    EXPECT_EQ(EventSystem::current().pixelDragThreshold(), 10.f);
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), nullptr);
    EXPECT_TRUE(AudioLog::Entries().empty());
}

// ---------------------------------------------------------------- what game code can reach

namespace {
// Each concept holds when game code could call or touch the named engine bookkeeping.
template <class T> concept ObjectMarksReachable = requires(T& t) { t.MarkDestroyPending(); } || requires(T& t) { t.MarkDead(); };
// For a private or absent member the requirement is simply not met and the concept is false, with
// no compile error.
template <class T> concept LifeTokenReachable = requires(const T& t) { t.LifeToken(); };
// One requires per member, joined by ||, makes a single reachable member enough. Put into one
// requires, they would all have to be reachable for the concept to hold, and a lone leak would go
// unnoticed.
template <class T> concept ComponentFlagsReachable = requires(T& t) { t.awoken_; } || requires(T& t) { t.started_; } ||
                                                    requires(T& t) { t.enabledCalled_; } || requires(T& t) { t.gameObject_; } ||
                                                    requires(T& t) { t.registryIndex_; };
template <class T> concept ComponentCallsReachable = requires(T& t) { t.Awaken(); } || requires(T& t) { t.CallOnEnable(); } ||
                                                    requires(T& t) { t.CallOnDisable(); } || requires(T& t) { t.Register(); };
template <class T> concept GameObjectTreeReachable = requires(T& t, std::unique_ptr<Component> c) { t.Attach(std::move(c)); } ||
                                                     requires(T& t) { t.DetachFromParent(); } ||
                                                     requires(T& t) { t.MarkDestroyPendingTree(); } ||
                                                     requires(T& t) { t.UpdateActiveInHierarchy(true); };
// The last alternative tries to construct a scene from a name, so it also covers a public
// constructor.
template <class T> concept SceneInternalsReachable = requires(T& t) { t.roots_; } || requires(T& t) { t.loaded_; } ||
                                                     requires { T(std::string("made by hand")); };
// The class is a template parameter although just Runtime is passed. Named directly, an
// inaccessible call would be a compile error and not a false result.
template <class R> concept RuntimeBookkeepingReachable = requires(Component* c, GameObject* g) { R::RegisterComponent(c); } ||
                                                         requires(Component* c) { R::QueueAwake(c); } ||
                                                         requires(GameObject* g) { R::DestroyNow(g); };
template <class T> concept HasUpdateOptOut = requires(const T& t) { t.WantsUpdate(); };
}  // namespace

TEST(EngineSurfaceTest, LifecycleBookkeepingIsPrivateToTheEngine) {
    static_assert(!ObjectMarksReachable<GameObject> && !ObjectMarksReachable<Component>);
    static_assert(!LifeTokenReachable<GameObject> && !LifeTokenReachable<Component>);
    // Recorder is checked too, as a derived class is what game code actually writes.
    static_assert(!ComponentFlagsReachable<Component> && !ComponentFlagsReachable<Recorder>);
    static_assert(!ComponentCallsReachable<Component>);
    static_assert(!GameObjectTreeReachable<GameObject>);
    static_assert(!SceneInternalsReachable<Scene>);
    static_assert(!RuntimeBookkeepingReachable<Runtime>);
    static_assert(!HasUpdateOptOut<Component> && !HasUpdateOptOut<Transform>);
    // What a game programmer calls stays in reach.
    static_assert(requires(GameObject& g) {
        g.AddComponent<Recorder>();
        g.GetComponent<Recorder>();
        g.SetActive(false);
        g.Find("a/b");
    });
    // Outside a template a missing member is itself a compile error, so the build stops either
    // way. None of these calls is ever run.
    static_assert(requires(Component& c) {
        c.IsDestroyPending();
        c.CancelInvoke();
        c.StopAllCoroutines();
    });
    // All checks are made while compiling; at run time the test has nothing left to do.
    SUCCEED();
}
