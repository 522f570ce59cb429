// Scenes, scene loading and the keep-alive scene.
#include "engine/Scene.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/detail/EngineState.h"

namespace engine {

namespace {
using detail::Guarded;
detail::EngineState& E() { return detail::State(); }
}  // namespace

Scene* detail::SceneForNewRoots() {
    auto& e = E();
    if (e.building) return e.building;
    if (e.scenes.empty()) e.scenes.push_back(std::make_unique<Scene>("Untitled"));
    return e.scenes.front().get();
}

void DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    while (go->parent()) go = go->parent();
    auto& e = E();
    if (!e.keepAlive) e.keepAlive = std::make_unique<Scene>("DontDestroyOnLoad");
    if (go->scene() == e.keepAlive.get()) return;
    auto owned = go->DetachFromParent();
    if (!owned) return;
    go->SetSceneInternal(e.keepAlive.get());
    e.keepAlive->roots_.push_back(std::move(owned));
}

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // Roots are destroyed by their unique_ptrs.
}

namespace detail {

void DestroyScene(Scene* scene) {
    while (!scene->roots_.empty()) {
        GameObject* root = scene->roots_.back().get();
        size_t before = scene->roots_.size();
        Runtime::DestroyNow(root);
        if (scene->roots_.size() == before) scene->roots_.pop_back();  // defensive: never loop forever
    }
    scene->loaded_ = false;
}

void DoLoadScene(const std::string& name) {
    auto& e = E();
    auto it = e.builders.find(name);
    if (it == e.builders.end()) {
        Debug::LogError("Scene '" + name + "' is not registered");
        return;
    }
    e.loading = true;
    for (auto& s : e.scenes) DestroyScene(s.get());
    e.scenes.clear();
    e.scenes.push_back(std::make_unique<Scene>(name));
    Scene* scene = e.scenes.back().get();
    e.building = scene;
    e.deferDepth++;
    Guarded("scene build", [&] { it->second(); });
    e.deferDepth--;
    e.building = nullptr;
    // Every object exists now: run the creation steps.
    while (!e.awakeQueue.empty()) {
        auto batch = std::move(e.awakeQueue);
        e.awakeQueue.clear();
        for (auto& t : batch) {
            if (!t.alive()) continue;
            Component* c = t.ptr;
            if (c->gameObject() && c->gameObject()->activeInHierarchy() && !c->IsDestroyPending()) Awaken(c);
        }
    }
    if (e.onSceneLoaded) Guarded("scene loaded", [&] { e.onSceneLoaded(scene); });
    e.loading = false;
    if (!e.inFrame && !e.pendingLoad.empty()) {
        auto next = std::move(e.pendingLoad);
        e.pendingLoad.clear();
        DoLoadScene(next);
    }
}
void RunPendingSceneLoad() {
    auto& e = State();
    if (e.pendingLoad.empty()) return;
    auto name = std::move(e.pendingLoad);
    e.pendingLoad.clear();
    DoLoadScene(name);
}

}  // namespace detail

void SceneManager::RegisterScene(const std::string& name, Builder builder) { E().builders[name] = std::move(builder); }
bool SceneManager::HasScene(const std::string& name) { return E().builders.count(name) > 0; }
void SceneManager::LoadScene(const std::string& name) {
    if (E().inFrame || E().loading)
        E().pendingLoad = name;
    else
        detail::DoLoadScene(name);
}
Scene* SceneManager::GetActiveScene() { return E().scenes.empty() ? nullptr : E().scenes.front().get(); }
Scene* SceneManager::KeepAliveScene() { return E().keepAlive.get(); }
std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    for (auto& s : E().scenes) out.push_back(s.get());
    if (E().keepAlive) out.push_back(E().keepAlive.get());
    return out;
}
void SceneManager::SetOnSceneLoaded(std::function<void(Scene*)> cb) { E().onSceneLoaded = std::move(cb); }
const std::string& SceneManager::FirstSceneName() { return E().firstScene; }
void SceneManager::SetFirstSceneName(const std::string& n) { E().firstScene = n; }

}  // namespace engine
