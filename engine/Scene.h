#pragma once
// Scenes and scene loading.  A scene is built by a registered builder function (what an editor
// would otherwise hold); loading builds every object first and then runs the creation steps.
// Objects marked DontDestroyOnLoad live in a scene of their own and survive loads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class GameObject;

class Scene {
public:
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    bool isLoaded() const { return loaded_; }

private:
    friend class GameObject;
    friend class SceneManager;
    explicit Scene(std::string name);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool loaded_ = true;
};

class SceneManager {
public:
    using Builder = std::function<void()>;
    // The builder creates the scene's objects (GameObject::Create puts roots into the scene being built).
    static void RegisterScene(const std::string& name, Builder builder);
    static bool HasScene(const std::string& name);
    // Replaces every loaded scene (except the keep-alive objects) with the named one.  Outside a
    // frame it loads at once; inside a frame at the end of that frame.
    static void LoadScene(const std::string& name);
    static Scene* GetActiveScene();
    static Scene* KeepAliveScene();
    static std::vector<Scene*> LoadedScenes();
    // Raised after a scene has been loaded and its creation steps have run.
    static void SetOnSceneLoaded(std::function<void(Scene*)> cb);
    static const std::string& FirstSceneName();
    static void SetFirstSceneName(const std::string& n);

private:
    friend class Component;
    friend class GameObject;
    friend class Runtime;
    friend void DontDestroyOnLoad(GameObject* go);

    // The scene being built, else the active one (an empty "Untitled" scene if none is loaded).
    static Scene* SceneForNewRoots();
    // While a builder runs, Awake waits until every object of the scene exists.
    static bool DeferringAwake();
    static void QueueAwake(Component* c);
    static void DoLoadScene(const std::string& name);
    // A load requested during the frame, run once the frame is over.
    static void RunPendingLoad();
    // Destroys every root of the scene at once.
    static void DestroyScene(Scene* scene);
    // Destroys every loaded scene and the keep-alive scene.
    static void DestroyAll();
    static void KeepAlive(GameObject* root);
    static std::unique_ptr<Scene> MakeScene(std::string name);
};

}  // namespace engine
