// Game objects: the object tree, activation, and attaching components.
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Scene.h"
#include "engine/detail/EngineState.h"

namespace engine {

namespace {
using engine::Guarded;
using detail::Tracked;
detail::EngineState& E() { return detail::State(); }
}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    MarkDead();
    children_.clear();
    // Components go in reverse order; the transform (first) last.
    while (!components_.empty()) {
        // The version goes up with each change to the component list, here as in Attach and
        // ReplaceTransform.
        ++componentsVersion_;
        components_.pop_back();
    }
}

// The object joins its parent or scene before the transform is attached, because Attach may awaken
// the component, which can then already reach the tree. The transform is the first component,
// which is why front() yields it below.
GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    if (parent) {
        go->parent_ = parent;
        go->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(owned));
    } else {
        Scene* s = SceneManager::SceneForNewRoots();
        go->scene_ = s;
        s->roots_.push_back(std::move(owned));
    }
    go->Attach(std::make_unique<Transform>());
    go->transform_ = static_cast<Transform*>(go->components_.front().get());
    return go;
}

// Only a root stores its scene, so a child's is found by walking up.
Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

// The first test matters when both sides are null: an object in no scene would otherwise equal an
// absent keep-alive scene.
bool GameObject::IsKeptAlive() const { return scene() && scene() == E().keepAlive.get(); }

// The owner pointer and list entry are set before Register and Awaken run, so both find the
// component in place. On an inactive object awakening is put off until UpdateActiveInHierarchy
// first turns it on.
void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    ++componentsVersion_;
    components_.push_back(std::move(c));
    raw->Register();
    if (!activeInHierarchy_ || IsDestroyPending()) return;
    raw->Awaken();
}

// Carries the local position, scale and angles over and takes the old transform's slot, so the
// transform stays first and is destroyed last.
void GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    Transform* old = transform_;
    Transform* raw = t.get();
    if (old) {
        raw->SetLocalPosition(old->localPosition());
        raw->SetLocalScale(old->localScale());
        raw->SetLocalEulerAngles(old->localEulerAngles());
    }
    raw->gameObject_ = this;
    std::unique_ptr<Component> replaced;
    ++componentsVersion_;
    auto it = std::find_if(components_.begin(), components_.end(), [old](auto& p) { return p.get() == old; });
    if (old && it != components_.end()) {
        // Held until the new transform is in place and registered; only then is the old one
        // destroyed.
        replaced = std::move(*it);
        *it = std::unique_ptr<Component>(t.release());
    } else {
        components_.insert(components_.begin(), std::unique_ptr<Component>(t.release()));
    }
    transform_ = raw;
    raw->Register();
    replaced.reset();
    if (activeInHierarchy_) raw->Awaken();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// Recomputes the effective state and passes it down, stopping where nothing changes: when a parent
// turns on, a child with activeSelf_ false gets true && false = false, as before, and its subtree
// is left alone.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    auto life = LifeToken();
    // Callbacks may add or destroy components, so the loop runs over a copy with life tokens
    // instead of the live list.
    std::vector<Tracked<Component>> comps;
    for (auto& c : components_) comps.push_back({c.get(), c->LifeToken()});
    for (auto& t : comps) {
        if (!t.alive() || !life->alive) continue;
        // The nested call that switched the state has already dealt with the components and
        // children for the new state.
        if (activeInHierarchy_ != now) return;  // a callback switched it back
        Component* c = t.ptr;
        if (now) {
            if (c->IsDestroyPending()) continue;
            if (!c->awoken_)
                c->Awaken();
            else if (c->enabled())
                c->CallOnEnable();
        } else {
            c->CallOnDisable();
        }
    }
    if (!life->alive) return;
    std::vector<Tracked<GameObject>> kids;
    for (auto& ch : children_) kids.push_back({ch.get(), ch->LifeToken()});
    // Passes the current state, not `now`, since a child's callback may have switched this object
    // meanwhile.
    for (auto& k : kids)
        if (k.alive() && life->alive) k.ptr->UpdateActiveInHierarchy(activeInHierarchy_);
}

// Hands ownership to the caller, who must store it again or the object is destroyed. Null when no
// list holds the object.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (parent_)
        list = &parent_->children_;
    else if (scene_)
        list = &scene_->roots_;
    std::unique_ptr<GameObject> out;
    if (list) {
        auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
        if (it != list->end()) {
            out = std::move(*it);
            list->erase(it);
        }
    }
    parent_ = nullptr;
    scene_ = nullptr;
    return out;
}

void GameObject::SetParent(GameObject* parent, int siblingIndex) {
    if (parent == parent_ && siblingIndex < 0) return;
    // A cycle would make the walk up in scene() endless.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) {
            Debug::LogError("Cannot make an object a child of itself or of its own children");
            return;
        }
    // Read before detaching, which clears both parent_ and scene_; an object losing its parent
    // thus stays in its scene as a root.
    Scene* targetScene = parent ? nullptr : scene();
    auto owned = DetachFromParent();
    if (!owned) return;
    if (parent) {
        parent_ = parent;
        auto& list = parent->children_;
        // A negative or too large index means the end; SetSiblingIndex instead clamps a negative
        // one to the front.
        if (siblingIndex < 0 || siblingIndex > static_cast<int>(list.size())) siblingIndex = static_cast<int>(list.size());
        list.insert(list.begin() + siblingIndex, std::move(owned));
    } else {
        if (!targetScene) targetScene = SceneManager::SceneForNewRoots();
        scene_ = targetScene;
        auto& list = targetScene->roots_;
        if (siblingIndex < 0 || siblingIndex > static_cast<int>(list.size())) siblingIndex = static_cast<int>(list.size());
        list.insert(list.begin() + siblingIndex, std::move(owned));
    }
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    NotifyParentChanged();
}

void GameObject::NotifyParentChanged() {
    auto life = LifeToken();
    // Parents first: a child's layout depends on its parent's.
    std::vector<Tracked<Component>> comps;
    // The whole subtree is gathered before any callback runs, so changes to the tree cannot
    // disturb the walk. Children are pushed in reverse so they come off in order: for A and B, B
    // is pushed first and A popped first.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        for (auto& c : g->components_) comps.push_back({c.get(), c->LifeToken()});
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
    for (auto& t : comps)
        if (t.alive() && life->alive) Guarded("OnTransformParentChanged", [&] { t.ptr->OnTransformParentChanged(); });
}

int GameObject::GetSiblingIndex() const {
    const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    int cur = GetSiblingIndex();
    auto owned = std::move((*list)[cur]);
    list->erase(list->begin() + cur);
    // The index counts positions after removal: moving A to 2 in [A, B, C] leaves [B, C] and gives
    // [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(owned));
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (auto& ch : children_)
        if (ch->name_ == name && !ch->IsDestroyPending()) return ch.get();
    return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // Empty parts are skipped, so "/a//b" finds the same as "a/b". An empty path or "/" never
        // leaves this object and yields null.
        if (!part.empty()) cur = cur->FindChild(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

void GameObject::MarkDestroyPendingTree() {
    MarkDestroyPending();
    for (auto& c : components_) c->MarkDestroyPending();
    for (auto& ch : children_) ch->MarkDestroyPendingTree();
}

void GameObject::CollectTree(std::vector<detail::Tracked<Component>>& out) {
    // Children go in first, so a child's components are torn down before its parent's.
    for (auto& ch : children_) ch->CollectTree(out);
    for (auto& c : components_) out.push_back({c.get(), c->LifeToken()});
}

// Marks the tree now and queues the object for later. Descendants are marked too, so a repeated
// request, or one for a child, queues nothing more. The token tells whether the object still
// exists when the queue is handled.
void GameObject::RequestDestroy() {
    if (IsDestroyPending() || !LifeToken()->alive) return;
    MarkDestroyPendingTree();
    E().destroyObjects.push_back({this, LifeToken()});
}

void GameObject::DestroyNow() {
    GameObject* go = this;
    if (!LifeToken()->alive) return;
    auto& e = E();
    // A callback below may ask to destroy this same object again; that inner call stops here.
    if (std::find(e.destroying.begin(), e.destroying.end(), go) != e.destroying.end()) return;
    go->MarkDestroyPendingTree();
    auto life = go->LifeToken();
    e.destroying.push_back(go);
    // Takes the entry off on every way out. It only compares the address, so it may run after the
    // object has been freed.
    struct Done { std::vector<const Object*>& v; const Object* o; ~Done() { std::erase(v, o); } } done{e.destroying, go};
    // Disable then destroy every component in the tree, children first.
    std::vector<Tracked<Component>> comps;
    go->CollectTree(comps);
    for (auto& t : comps)
        if (t.alive()) t.ptr->CallOnDisable();
    // Starts once the disabling pass is over. A component that never awoke gets no OnDestroy, nor
    // does one already listed as being destroyed.
    for (auto& t : comps)
        if (t.alive() && t.ptr->awoken_ &&
            std::find(e.destroying.begin(), e.destroying.end(), t.ptr) == e.destroying.end())
            Guarded("OnDestroy", [&] { t.ptr->OnDestroy(); });
    if (!life->alive) return;
    // Taking ownership out of the tree first means the destructor runs on an object no list holds.
    // No member may be used after the reset.
    auto owned = go->DetachFromParent();
    owned.reset();
}

GameObject* Instantiate(const Prefab& prefab, GameObject* parent) {
    if (!prefab.build) {
        Debug::LogError("Instantiate: the template '" + prefab.name + "' is missing");
        return nullptr;
    }
    // Stays null if the build function throws.
    GameObject* go = nullptr;
    Guarded("Instantiate", [&] { go = prefab.build(parent); });
    return go;
}

}  // namespace engine
