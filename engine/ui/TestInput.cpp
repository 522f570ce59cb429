/*
 * Finds objects by path and plays pointer presses, moves and releases on them through the current
 * EventSystem. Path calls resolve an object with Find, take its centre with CenterOf, and pass
 * that point to the same PointerDown, PointerMove and PointerUp that point-based calls use.
 * Canvases are updated before a raycast or a centre is taken for a press, so that positions match
 * the current layout.
 */
#include "engine/ui/TestInput.h"

#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

// Roots may share a name, so a root whose subtree lacks the rest of the path, or holds only an
// inactive match when an active one is wanted, does not end the search.
GameObject* FindInRoots(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view first, std::string_view rest,
                        bool wantActive) {
    for (auto& r : roots) {
        if (r->name() != first || r->IsDestroyPending()) continue;
        GameObject* go = rest.empty() ? r.get() : r->Find(rest);
        if (go && (!wantActive || go->activeInHierarchy())) return go;
    }
    return nullptr;
}

}  // namespace

GameObject* TestInput::Find(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "Canvas/Panel/Close" splits into "Canvas" and "Panel/Close"; without a slash, the whole path
    // is the root's name.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    std::vector<Scene*> scenes = SceneManager::LoadedScenes();
    if (Scene* keep = SceneManager::KeepAliveScene()) scenes.push_back(keep);
    // An active match wins over an inactive one of the same path.
    for (bool wantActive : {true, false})
        for (Scene* s : scenes)
            if (s)
                if (GameObject* go = FindInRoots(s->roots(), first, rest, wantActive)) return go;
    return nullptr;
}

Vector2 TestInput::CenterOf(const GameObject* go) {
    if (!go) return {};
    if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) {
        // Opposite corners are averaged, which gives the centre of a turned rectangle too.
        auto c = rt->GetWorldCorners();
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    Vector3 p = go->transform()->position();
    return {p.x, p.y};
}

GameObject* TestInput::TopObjectAt(Vector2 point) {
    Canvas::ForceUpdateCanvases();
    return EventSystem::current().Raycast(point).gameObject.Get();
}

bool TestInput::Click(GameObject* go) {
    if (!go) return false;
    if (!go->activeInHierarchy()) {
        Debug::LogWarning("TestInput: '" + go->name() + "' is not active; nothing pressed");
        return false;
    }
    Canvas::ForceUpdateCanvases();
    Vector2 p = CenterOf(go);
    // The target is read before the press, because handlers run by the click may change the
    // hierarchy.
    GameObject* top = EventSystem::current().Raycast(p).gameObject.Get();
    bool reached = false;
    for (GameObject* g = top; g; g = g->parent())
        if (g == go) reached = true;
    PointerDown(p);
    PointerUp(p);
    return reached;
}

bool TestInput::ClickPath(std::string_view path) {
    GameObject* go = Find(path);
    if (!go) {
        Debug::LogWarning("TestInput: no object at '" + std::string(path) + "'");
        return false;
    }
    return Click(go);
}

GameObject* TestInput::ClickAt(Vector2 point) {
    GameObject* top = TopObjectAt(point);
    PointerDown(point);
    PointerUp(point);
    return top;
}

void TestInput::PointerDown(Vector2 p) {
    EventSystem::current().PointerMove(p);
    EventSystem::current().PointerDown(p);
}
void TestInput::PointerMove(Vector2 p) { EventSystem::current().PointerMove(p); }
void TestInput::PointerUp(Vector2 p) { EventSystem::current().PointerUp(p); }

void TestInput::Drag(Vector2 from, Vector2 to, int steps) {
    // At least one step avoids dividing by zero and makes sure the pointer gets to the end. Four
    // steps from x = 0 to 100 move to 25, 50, 75 and 100.
    if (steps < 1) steps = 1;
    PointerDown(from);
    for (int i = 1; i <= steps; ++i) PointerMove(Vector2::LerpUnclamped(from, to, static_cast<float>(i) / steps));
    PointerUp(to);
}

// True means that the drag was played, not that the object received it: whatever lies on top at
// its centre takes the press.
bool TestInput::DragPath(std::string_view path, Vector2 delta, int steps) {
    GameObject* go = Find(path);
    if (!go || !go->activeInHierarchy()) {
        Debug::LogWarning("TestInput: no active object at '" + std::string(path) + "'");
        return false;
    }
    Canvas::ForceUpdateCanvases();
    Vector2 from = CenterOf(go);
    Drag(from, from + delta, steps);
    return true;
}

}  // namespace engine::ui
