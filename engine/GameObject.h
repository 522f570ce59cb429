#pragma once
// A scene object: a name, an activity switch, a parent and children, and components.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
public:
    // A new object under `parent`, or at the root of the active scene (or of the scene being loaded).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    Transform* transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Grows whenever a component is added, swapped or removed: a lookup over components() made
    // at one value holds while the value stays.
    uint64_t componentsVersion() const { return componentsVersion_; }
    Scene* scene() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Moves this object under another parent (null: to the root of its scene).
    void SetParent(GameObject* parent, int siblingIndex = -1);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    // Direct child by name, or a path of child names separated by '/'.
    GameObject* Find(std::string_view path) const;
    GameObject* FindChild(std::string_view name) const;

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        if constexpr (std::is_base_of_v<Transform, T>) {
            auto c = std::make_unique<T>();
            T* raw = c.get();
            ReplaceTransform(std::move(c));
            return raw;
        } else {
            auto c = std::make_unique<T>();
            T* raw = c.get();
            Attach(std::move(c));
            return raw;
        }
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
        return out;
    }
    // Depth-first, this object first; inactive objects only when includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    // Whether the object lives in the keep-alive scene (see DontDestroyOnLoad).
    bool IsKeptAlive() const;

private:
    friend class Component;
    friend class Runtime;
    friend class SceneManager;
    explicit GameObject(std::string name);

    // Puts a new component on the object; Awake runs now when the object is active.
    void Attach(std::unique_ptr<Component> c);
    // Swaps the transform for a derived kind (a RectTransform), keeping position, scale and rotation.
    void ReplaceTransform(std::unique_ptr<Transform> t);
    void UpdateActiveInHierarchy(bool parentActive);
    // Tells every component in this tree that its parent chain changed.
    void NotifyParentChanged();
    std::unique_ptr<GameObject> DetachFromParent();
    void MarkDestroyPendingTree();
    // Every component of the tree, children's first.
    void CollectTree(std::vector<detail::Tracked<Component>>& out);
    void RequestDestroy() override;
    void DestroyNow() override;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }
    std::string name_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // for roots; children ask their root
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    uint64_t componentsVersion_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

// Marks a root object (or the root of the given object) to survive scene loads.
void DontDestroyOnLoad(GameObject* go);
// An object template: a builder that makes a fresh copy of the tree under a parent.  Because every
// copy is built anew, references inside it point into the copy itself.
struct Prefab {
    std::string name;
    std::function<GameObject*(GameObject* parent)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};
// Makes a copy of the template under `parent` (null: the active scene's root) and returns its root.
GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
// Typed form: the component T on the copy's root.
template <class T>
T* Instantiate(const Prefab& prefab, GameObject* parent = nullptr) {
    GameObject* go = Instantiate(prefab, parent);
    return go ? go->GetComponent<T>() : nullptr;
}

namespace detail {
// Every live component, in creation order (entries of destroyed ones are null until compacted).
const std::vector<Component*>& AllComponents();
}  // namespace detail

// The first component of type T on an active object in any loaded scene, in creation order.
template <class T>
T* FindFirstObjectByType() {
    for (Component* c : detail::AllComponents()) {
        if (!c || c->IsDestroyPending()) continue;
        auto* t = dynamic_cast<T*>(c);
        if (t && c->gameObject() && c->gameObject()->activeInHierarchy()) return t;
    }
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsByType() {
    std::vector<T*> out;
    for (Component* c : detail::AllComponents()) {
        if (!c || c->IsDestroyPending()) continue;
        auto* t = dynamic_cast<T*>(c);
        if (t && c->gameObject() && c->gameObject()->activeInHierarchy()) out.push_back(t);
    }
    return out;
}

}  // namespace engine
