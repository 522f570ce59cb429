/*
 * Checks how Singleton finds, creates and ends the one object of a type: on lookup, beside a
 * duplicate added by hand, in a scene whose object has not had its creation step, and across a
 * scene load. Small components count or record their creation step, and the tests read this to see
 * that set-up ran once per registered object. Ref handles tell whether a GameObject still exists
 * after a frame or a scene load.
 */
#include <gtest/gtest.h>

#include "Scripts/Singleton.h"
#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
struct Service : Singleton<Service> {
    int setUps = 0;
    void OnSingletonAwake() override { ++setUps; }
};
// `created` is static so that it outlives the objects it counts, and for the same reason the test
// resets it first. keepAlive is cleared in the constructor, before the creation step runs.
struct SceneBound : Singleton<SceneBound> {
    static inline int created = 0;
    SceneBound() { keepAlive = false; }
    void OnSingletonAwake() override { ++created; }
};
// Looks another service up from its own creation step.
struct Looker : Singleton<Looker> {
    Service* seen = nullptr;
    void OnSingletonAwake() override { seen = &Service::Instance(); }
};
class SingletonTest : public EngineTest {};
}  // namespace

TEST_F(SingletonTest, LookupCreatesExactlyOneObjectNamedAfterTheType) {
    EXPECT_FALSE(Service::isInstanceAlive());
    Service& a = Service::Instance();
    Service& b = Service::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.gameObject()->name(), "(anonymous namespace)::Service");
    EXPECT_EQ(a.setUps, 1);
    EXPECT_TRUE(a.gameObject()->IsKeptAlive());
    EXPECT_EQ(FindObjectsByType<Service>().size(), 1u);
}

TEST_F(SingletonTest, LaterDuplicateDestroysItsObjectAndRunsNoSetUp) {
    Service& first = Service::Instance();
    auto* dupGo = GameObject::Create("Dup");
    auto* dup = dupGo->AddComponent<Service>();
    Ref<GameObject> dupRef(dupGo);
    EXPECT_EQ(dup->setUps, 0);
    // The duplicate's object is checked as gone only after a frame; until then `dup` can still be
    // read, as above.
    Runtime::Frame(0.02);
    EXPECT_FALSE(dupRef);
    EXPECT_EQ(&Service::Instance(), &first);
    EXPECT_EQ(first.setUps, 1);
}

TEST_F(SingletonTest, ObjectFoundBeforeItsCreationStepKeepsItself) {
    SceneManager::RegisterScene("Play", [] {
        // The order matters: with Service added first, its creation step would come before the
        // lookup and the case would not arise.
        GameObject::Create("Looker")->AddComponent<Looker>();
        GameObject::Create("ServiceInScene")->AddComponent<Service>();
    });
    SceneManager::LoadScene("Play");
    auto& looker = Looker::Instance();
    ASSERT_NE(looker.seen, nullptr);
    // The lookup found the scene's object (its creation step had not run) instead of creating one.
    EXPECT_EQ(looker.seen->gameObject()->name(), "ServiceInScene");
    Runtime::Frame(0.02);
    EXPECT_TRUE(Service::isInstanceAlive());
    EXPECT_EQ(&Service::Instance(), looker.seen);
    // Both the lookup and the object's own creation step reach this object, yet its set-up runs
    // once.
    EXPECT_EQ(looker.seen->setUps, 1);
    EXPECT_EQ(FindObjectsByType<Service>().size(), 1u);
}

TEST_F(SingletonTest, KeepAliveDecidesWhetherASceneLoadEndsTheService) {
    SceneManager::RegisterScene("Next", [] {});
    SceneBound::created = 0;
    Ref<GameObject> service(Service::Instance().gameObject());
    Ref<GameObject> bound(SceneBound::Instance().gameObject());
    ASSERT_EQ(SceneBound::created, 1);
    SceneManager::LoadScene("Next");
    EXPECT_TRUE(Service::isInstanceAlive());
    EXPECT_TRUE(service);
    EXPECT_FALSE(SceneBound::isInstanceAlive());
    EXPECT_FALSE(bound);
    // A new lookup creates a fresh object, with its own set-up, registered in its place.
    Ref<GameObject> fresh(SceneBound::Instance().gameObject());
    EXPECT_EQ(SceneBound::created, 2);
    EXPECT_TRUE(fresh);
    EXPECT_TRUE(SceneBound::isInstanceAlive());
    EXPECT_EQ(FindObjectsByType<SceneBound>().size(), 1u);
}
