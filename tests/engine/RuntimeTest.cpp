#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
std::vector<std::string> g_log;

struct Recorder : Component {
    std::string tag = "r";
    int updates = 0, fixed = 0, late = 0;
    void Awake() override { g_log.push_back(tag + ".Awake"); }
    void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
    void Start() override { g_log.push_back(tag + ".Start"); }
    void Update() override {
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
        if (!spawned) {
            spawned = gameObject()->AddComponent<Recorder>();
        }
    }
};

class RuntimeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_log.clear();
    }
};
}  // namespace

TEST_F(RuntimeTest, AwakeAndOnEnableRunInsideAddComponentStartBeforeFirstUpdate) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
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
    EXPECT_TRUE(child->activeSelf());
    Step(2);
    EXPECT_EQ(r->updates, 0);
    parent->SetActive(true);
    Step(1);
    EXPECT_EQ(r->updates, 1);
}

TEST_F(RuntimeTest, ComponentAddedDuringUpdateStartsNextFrame) {
    auto* go = GameObject::Create("A");
    auto* s = go->AddComponent<Spawner>();
    Step(1);
    ASSERT_NE(s->spawned, nullptr);
    EXPECT_EQ(s->spawned->updates, 0);
    Step(1);
    EXPECT_EQ(s->spawned->updates, 1);
    EXPECT_EQ(g_log[2], "r.Start");
}

TEST_F(RuntimeTest, FixedStepsFollowAccumulatedScaledTime) {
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
        Runtime::ResetForTests();
        Time::SetTimeScale(c.scale);
        auto* r = GameObject::Create("A")->AddComponent<Recorder>();
        Step(c.frames, c.frame);
        EXPECT_EQ(r->fixed, c.fixedSteps) << c.frame << " x" << c.frames << " scale " << c.scale;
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
                stillThereAfterDestroy = victim->name() == "V";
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
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    EXPECT_EQ(g_log.back(), "r.OnDestroy");
    EXPECT_EQ(g_log[g_log.size() - 2], "r.OnDisable");
}

TEST_F(RuntimeTest, DestroyedComponentGetsNoMoreUpdatesInItsFrame) {
    struct SelfKiller : Component {
        Recorder* other = nullptr;
        void Update() override { Destroy(other->gameObject()); }
    };
    auto* k = GameObject::Create("K")->AddComponent<SelfKiller>();
    auto* r = GameObject::Create("R")->AddComponent<Recorder>();
    k->other = r;
    Runtime::Frame(0.02);
    // R was created after K, so its Update would have come after K's Destroy call.
    EXPECT_EQ(FindFirstObjectByType<Recorder>(), nullptr);
}

TEST_F(RuntimeTest, FindByPathAndFirstObjectOfType) {
    auto* root = GameObject::Create("Canvas");
    auto* panel = GameObject::Create("IMG_Panel", root);
    auto* exit = GameObject::Create("BUT_Exit", panel);
    EXPECT_EQ(root->Find("IMG_Panel/BUT_Exit"), exit);
    EXPECT_EQ(root->Find("IMG_Panel/Missing"), nullptr);
    EXPECT_EQ(root->transform()->Find("IMG_Panel")->gameObject(), panel);

    auto* a = panel->AddComponent<Recorder>();
    auto* b = exit->AddComponent<Recorder>();
    EXPECT_EQ(FindFirstObjectByType<Recorder>(), a);
    panel->SetActive(false);
    EXPECT_EQ(FindFirstObjectByType<Recorder>(), nullptr);  // b is inactive in the hierarchy too
    exit->SetParent(root);
    EXPECT_EQ(FindFirstObjectByType<Recorder>(), b);
}

TEST_F(RuntimeTest, SceneLoadBuildsEverythingBeforeCreationStepsAndKeepsKeepAlive) {
    struct Peer : Component {
        int seenOthers = 0;
        void Awake() override { seenOthers = static_cast<int>(FindObjectsByType<Peer>().size()); }
    };
    SceneManager::RegisterScene("One", [] {
        for (const char* n : {"P0", "P1", "P2"}) GameObject::Create(n)->AddComponent<Peer>();
    });
    SceneManager::RegisterScene("Two", [] { GameObject::Create("Only"); });
    auto* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> kept(keeper);
    SceneManager::LoadScene("One");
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
    Application::onPause().Add(&key, [&](bool) { ++heard; });
    Runtime::SetPaused(true);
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
    Vector3 w = child->transform()->position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    child->transform()->SetPosition({0, 0, 0});
    w = child->transform()->position();
    EXPECT_NEAR(w.x, 0, 1e-4);
    EXPECT_NEAR(w.y, 0, 1e-4);
}
