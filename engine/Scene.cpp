// Scenes, scene loading and the keep-alive scene.
#include "engine/Scene.h"

#include "engine/GameObject.h"
#include "engine/detail/EngineState.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

// Defined here rather than in the header because deleting the roots needs the full GameObject
// type, which Scene.h only forward-declares.
Scene::~Scene() {
    // Roots are destroyed by their unique_ptrs.
}

namespace {
using engine::Guarded;
detail::EngineState& E() { return detail::State(); }
}  // namespace

std::unique_ptr<Scene> SceneManager::MakeScene(std::string name) {
    return std::unique_ptr<Scene>(new Scene(std::move(name)));
}

// ---------------------------------------------------------------- registration and loading

void SceneManager::RegisterScene(const std::string& name, Builder builder) { E().builders[name] = std::move(builder); }
bool SceneManager::HasScene(const std::string& name) { return E().builders.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name) {
    // A request made during a load (from the builder, an Awake or the loaded callback) is only
    // noted, so the scene list is never replaced underneath the load in progress. There is one
    // slot: asking for "A" and then "B" loads just "B".
    if (E().inFrame || E().loading)
        E().pendingLoad = name;
    else
        DoLoadScene(name);
}

void SceneManager::DoLoadScene(const std::string& name) {
    auto& e = E();
    auto it = e.builders.find(name);
    // Checked before anything is torn down, so an unknown name leaves the current scenes in place.
    if (it == e.builders.end()) {
        Debug::LogError("Scene '" + name + "' is not registered");
        return;
    }
    // Set before the old scenes go, so a LoadScene call made during their destruction is queued
    // too.
    e.loading = true;
    for (auto& s : e.scenes) DestroyScene(s.get());
    e.scenes.clear();
    e.scenes.push_back(MakeScene(name));
    Scene* scene = e.scenes.back().get();
    e.building = scene;
    e.deferDepth++;
    Guarded("scene build", [&] { it->second(); });
    e.deferDepth--;
    e.building = nullptr;
    // Every object exists now: run the creation steps.
    while (!e.awakeQueue.empty()) {
        // The queue is moved out because an Awake may append to it, which would invalidate the
        // iteration; the outer loop picks up what was added.
        auto batch = std::move(e.awakeQueue);
        e.awakeQueue.clear();
        for (auto& t : batch) {
            // An earlier Awake in this batch may have destroyed this component, so the token is
            // checked before the pointer is used.
            if (!t.alive()) continue;
            Component* c = t.ptr;
            if (c->gameObject() && c->gameObject()->activeInHierarchy() && !c->IsDestroyPending()) c->Awaken();
        }
    }
    if (e.onSceneLoaded) Guarded("scene loaded", [&] { e.onSceneLoaded(scene); });
    e.loading = false;
    // Inside a frame the request waits for the end of the frame.
    if (!e.inFrame) RunPendingLoad();
}

void SceneManager::RunPendingLoad() {
    auto& e = E();
    if (e.pendingLoad.empty()) return;
    // The slot is emptied before loading, so a request made during this load is kept and not
    // erased afterwards.
    auto name = std::move(e.pendingLoad);
    e.pendingLoad.clear();
    DoLoadScene(name);
}

bool SceneManager::DeferringAwake() { return E().deferDepth > 0; }
void SceneManager::QueueAwake(Component* c) { E().awakeQueue.push_back({c, c->LifeToken()}); }

Scene* SceneManager::SceneForNewRoots() {
    auto& e = E();
    if (e.building) return e.building;
    if (e.scenes.empty()) e.scenes.push_back(MakeScene("Untitled"));
    return e.scenes.front().get();
}

// ---------------------------------------------------------------- destruction

void SceneManager::DestroyScene(Scene* scene) {
    // The list is read afresh each turn, since destroying one root may remove others or add new
    // ones.
    while (!scene->roots_.empty()) {
        GameObject* root = scene->roots_.back().get();
        size_t before = scene->roots_.size();
        DestroyImmediate(root);
        if (scene->roots_.size() == before) scene->roots_.pop_back();  // defensive: never loop forever
    }
    scene->loaded_ = false;
}

void SceneManager::DestroyAll() {
    auto& e = E();
    // Teardown may create objects (an OnDestroy reaching for a service): repeat until empty.
    constexpr int kMaxRounds = 16;
    for (int round = 0; round < kMaxRounds && (!e.scenes.empty() || e.keepAlive); ++round) {
        // Ordinary scenes go before the keep-alive one, so their teardown can still reach the
        // objects kept there.
        for (auto& s : e.scenes) DestroyScene(s.get());
        e.scenes.clear();
        if (e.keepAlive) DestroyScene(e.keepAlive.get());
        e.keepAlive.reset();
        // Objects created here, with no scene left, land in a new "Untitled" scene, which the next
        // round destroys.
        detail::RunDestruction();
    }
    if (!e.scenes.empty() || e.keepAlive)
        Debug::LogError("Teardown: objects were still being created after " + std::to_string(kMaxRounds) +
                        " rounds of destruction; the rest are dropped");
    e.scenes.clear();
    e.keepAlive.reset();
}

// ---------------------------------------------------------------- keep-alive objects

void DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    while (go->parent()) go = go->parent();
    // By now go is the topmost ancestor: marking a grandchild keeps the whole hierarchy.
    SceneManager::KeepAlive(go);
}

void SceneManager::KeepAlive(GameObject* root) {
    auto& e = E();
    if (!e.keepAlive) e.keepAlive = MakeScene("DontDestroyOnLoad");
    if (root->scene() == e.keepAlive.get()) return;
    // Ownership passes through this pointer; without it the root stays where it was.
    auto owned = root->DetachFromParent();
    if (!owned) return;
    root->scene_ = e.keepAlive.get();
    e.keepAlive->roots_.push_back(std::move(owned));
}

// ---------------------------------------------------------------- queries

Scene* SceneManager::GetActiveScene() { return E().scenes.empty() ? nullptr : E().scenes.front().get(); }
// Null until an object is first kept alive, and again after DestroyAll.
Scene* SceneManager::KeepAliveScene() { return E().keepAlive.get(); }
std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    for (auto& s : E().scenes) out.push_back(s.get());
    if (E().keepAlive) out.push_back(E().keepAlive.get());
    return out;
}
// Holds a single callback; a later call replaces the earlier one.
void SceneManager::SetOnSceneLoaded(std::function<void(Scene*)> cb) { E().onSceneLoaded = std::move(cb); }
const std::string& SceneManager::FirstSceneName() { return E().firstScene; }
void SceneManager::SetFirstSceneName(const std::string& n) { E().firstScene = n; }

}  // namespace engine
