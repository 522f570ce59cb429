// Edge cases of the player loop: objects destroyed from inside their own callbacks, loads
// requested while a load runs, teardown that creates objects, routines and odd destroy targets.
// Several of these only show as a memory error; run them in the sanitizer build too.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class CoreEdgeTest : public EngineTest {};

// ---------------------------------------------------------------- destroy from inside a call

// A popup-like behaviour whose close handler destroys its own object (what a button click does).
struct Closer : Component {
    static inline bool aliveRightAfterDestroy = false;
    void Close() {
        Ref<Closer> self(this);
        Destroy(gameObject());
        // Code after Destroy in the same method is common; the object must still be there.
        aliveRightAfterDestroy = static_cast<bool>(self);
    }
};

TEST_F(CoreEdgeTest, DestroyBetweenFramesKeepsTheObjectUntilTheCallReturns) {
    auto* c = GameObject::Create("Popup")->AddComponent<Closer>();
    Ref<Closer> ref(c);
    Closer::aliveRightAfterDestroy = false;
    c->Close();  // as from a click dispatched between frames
    EXPECT_TRUE(Closer::aliveRightAfterDestroy) << "the object was freed while its own method was running";
    Step(1);
    EXPECT_FALSE(ref);
}

// OnDestroy that takes its object down with it ("when my part goes, the whole thing goes").
enum class DestroyVia { DestroyBetweenFrames, DestroyInFrame, DestroyImmediateFromOnDestroy };
struct Taker : Component {
    static inline int onDestroyCalls = 0;
    static inline DestroyVia via = DestroyVia::DestroyBetweenFrames;
    void OnDestroy() override {
        if (++onDestroyCalls > 1) return;  // keeps a faulty loop from recursing forever
        if (via == DestroyVia::DestroyImmediateFromOnDestroy)
            DestroyImmediate(gameObject());
        else
            Destroy(gameObject());
    }
};
struct DestroysInUpdate : Component {
    Component* target = nullptr;
    void Update() override {
        if (target) Destroy(target);
        target = nullptr;
    }
};

TEST_F(CoreEdgeTest, OnDestroyRunsOnceWhenItDestroysItsOwnObject) {
    for (DestroyVia via :
         {DestroyVia::DestroyBetweenFrames, DestroyVia::DestroyInFrame, DestroyVia::DestroyImmediateFromOnDestroy}) {
        SCOPED_TRACE(static_cast<int>(via));
        Runtime::ResetForTests();
        Taker::onDestroyCalls = 0;
        Taker::via = via;
        auto* go = GameObject::Create("Whole");
        auto* taker = go->AddComponent<Taker>();
        Ref<GameObject> ref(go);
        switch (via) {
            case DestroyVia::DestroyBetweenFrames: Destroy(taker); break;
            case DestroyVia::DestroyInFrame:
                GameObject::Create("Killer")->AddComponent<DestroysInUpdate>()->target = taker;
                Step(2);
                break;
            case DestroyVia::DestroyImmediateFromOnDestroy: DestroyImmediate(go); break;
        }
        Step(1);
        EXPECT_FALSE(ref);
        EXPECT_EQ(Taker::onDestroyCalls, 1);
    }
}

// OnEnable that decides the object is not needed and removes it at once.
struct SelfRemover : Component {
    static inline int childEnables = 0;
    void OnEnable() override { DestroyImmediate(gameObject()); }
};
struct CountsEnable : Component {
    void OnEnable() override { ++SelfRemover::childEnables; }
};
struct RemovesOnDisable : Component {
    void OnDisable() override { DestroyImmediate(gameObject()); }
};

// These free memory that the engine then reads; each runs in a child process so that a crash
// fails the test instead of ending the whole run.  Exit code 0 means it behaved.
TEST_F(CoreEdgeTest, OnEnableMayDestroyItsObjectInsideAddComponent) {
    EXPECT_EXIT(
        {
            auto* go = GameObject::Create("Added");
            Ref<GameObject> ref(go);
            go->AddComponent<SelfRemover>();  // Awake, then OnEnable, which frees the component
            Step(2);
            std::exit(ref ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CoreEdgeTest, OnEnableMayDestroyItsObjectDuringActivation) {
    EXPECT_EXIT(
        {
            SelfRemover::childEnables = 0;
            auto* parent = GameObject::Create("Parent");
            GameObject::Create("Child", parent)->AddComponent<CountsEnable>();
            parent->SetActive(false);
            parent->AddComponent<SelfRemover>();  // asleep while inactive
            int before = SelfRemover::childEnables;
            Ref<GameObject> ref(parent);
            parent->SetActive(true);  // the walk goes on to the children of the freed parent
            Step(2);
            std::exit(ref ? 3 : SelfRemover::childEnables != before ? 4 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CoreEdgeTest, OnDisableMayDestroyItsObjectWhileTheComponentIsDestroyed) {
    EXPECT_EXIT(
        {
            auto* go = GameObject::Create("Disabler");
            auto* c = go->AddComponent<RemovesOnDisable>();
            Ref<GameObject> ref(go);
            DestroyImmediate(c);  // OnDisable frees the object, then OnDestroy is considered
            Step(2);
            std::exit(ref ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- scene loads

struct LoadsNext : Component {
    void Awake() override { SceneManager::LoadScene("CoreEdgeB"); }
};

TEST_F(CoreEdgeTest, LoadRequestedByACreationStepRunsAfterTheCurrentLoad) {
    SceneManager::RegisterScene("CoreEdgeA", [] { GameObject::Create("Boot")->AddComponent<LoadsNext>(); });
    SceneManager::RegisterScene("CoreEdgeB", [] { GameObject::Create("Menu"); });
    std::vector<std::string> loaded;
    SceneManager::SetOnSceneLoaded([&](Scene* s) {
        // Only dereference a scene that is still loaded.
        bool live = false;
        for (Scene* l : SceneManager::LoadedScenes()) live = live || l == s;
        loaded.push_back(live ? s->name() : "<freed scene>");
    });
    SceneManager::LoadScene("CoreEdgeA");
    SceneManager::SetOnSceneLoaded(nullptr);
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "CoreEdgeB");
    EXPECT_EQ(loaded, (std::vector<std::string>{"CoreEdgeA", "CoreEdgeB"}));
}

// A keep-alive service whose OnDestroy reaches for another service that is already gone, which
// creates it anew (what Singleton<T>::Instance() does).
struct Late : Component {};
struct ReachesOutOnDestroy : Component {
    void OnDestroy() override { GameObject::Create("Late")->AddComponent<Late>(); }
};

TEST_F(CoreEdgeTest, ResetLeavesNoObjectEvenWhenTeardownCreatesOne) {
    auto* svc = GameObject::Create("Service");
    svc->AddComponent<ReachesOutOnDestroy>();
    DontDestroyOnLoad(svc);
    Runtime::ResetForTests();
    size_t roots = 0;
    for (Scene* s : SceneManager::LoadedScenes()) roots += s->roots().size();
    EXPECT_EQ(roots, 0u) << "an object created during teardown survives into the next test";
}

// ---------------------------------------------------------------- routines

enum class SwitchOff { DisableComponent, DeactivateObject };
struct AwakeRunner : Component {
    static inline SwitchOff how = SwitchOff::DisableComponent;
    int steps = 0;
    RoutineHandle handle;
    Routine Forever() {
        for (;;) {
            ++steps;
            co_await NextFrame{};
        }
    }
    void Awake() override {
        handle = StartCoroutine(Forever());
        if (how == SwitchOff::DisableComponent)
            SetEnabled(false);
        else
            gameObject()->SetActive(false);
    }
};

TEST_F(CoreEdgeTest, RoutineStartedInAwakeStopsWhenSwitchedOffBeforeOnEnable) {
    for (SwitchOff how : {SwitchOff::DisableComponent, SwitchOff::DeactivateObject}) {
        SCOPED_TRACE(static_cast<int>(how));
        Runtime::ResetForTests();
        AwakeRunner::how = how;
        auto* r = GameObject::Create("Runner")->AddComponent<AwakeRunner>();
        EXPECT_EQ(r->steps, 1);
        Step(3);
        EXPECT_EQ(r->steps, 1) << "a routine of a disabled component kept running";
        EXPECT_FALSE(r->handle.IsRunning());
    }
}

// ---------------------------------------------------------------- destroy targets

TEST_F(CoreEdgeTest, DestroyImmediateOnATransformIsRefused) {
    auto* go = GameObject::Create("Holder");
    Ref<Transform> t(go->transform());
    DestroyImmediate(go->transform());
    EXPECT_TRUE(t) << "the object's transform was freed and transform() now dangles";
    EXPECT_EQ(static_cast<Transform*>(t), go->transform());
    EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "transform"));
}

}  // namespace
