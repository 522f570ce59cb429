#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"

namespace engine {

namespace {
bool Live(const Component* c) { return c->enabled() && !c->IsDestroyPending(); }
}  // namespace

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const {
    for (GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Awake() {
    if (!rectTransform() && gameObject()) gameObject()->AddComponent<RectTransform>();
    PlaceRoot();
}

void Canvas::PlaceRoot() {
    auto* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({kReferenceWidth, kReferenceHeight});
    // A root canvas covers the screen wherever its object hangs.
    rt->SetLocalScale({1, 1, 1});
    rt->SetLocalEulerAngles({0, 0, 0});
    rt->SetPosition({kReferenceWidth / 2, kReferenceHeight / 2, 0});
}

std::vector<Canvas*> Canvas::CanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (Canvas* c : FindObjectsByType<Canvas>())
        if (c->enabled() && c->drawsSeparately() && IsInEnabledCanvas(c->gameObject())) out.push_back(c);
    // Stable: creation order breaks ties.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->SortsBefore(*b); });
    return out;
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* c : FindObjectsByType<Canvas>()) {
        if (!c->isRootCanvas()) continue;
        c->PlaceRoot();
        if (auto* rt = c->rectTransform()) {
            rt->SyncLocalPosition(true);
            LayoutRebuilder::RebuildChanged(rt);
        }
    }
}

bool IsInEnabledCanvas(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    bool any = false;
    for (const GameObject* g = go; g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) {
            any = true;
            if (!c->enabled()) return false;
        }
    return any;
}

// ---------------------------------------------------------------- CanvasGroup

float CanvasGroup::GroupAlpha(const GameObject* go) {
    float a = 1;
    for (const GameObject* g = go; g; g = g->parent()) {
        bool stop = false;
        for (auto* cg : g->GetComponents<CanvasGroup>()) {
            if (!Live(cg)) continue;
            a *= cg->alpha();
            if (cg->ignoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return a;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->parent()) {
        bool stop = false;
        for (auto* cg : g->GetComponents<CanvasGroup>()) {
            if (!Live(cg)) continue;
            if (!cg->interactable()) return false;
            if (cg->ignoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return true;
}

bool CanvasGroup::GroupsAllowRaycast(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->parent()) {
        bool stop = false;
        for (auto* cg : g->GetComponents<CanvasGroup>()) {
            if (!Live(cg)) continue;
            if (!cg->blocksRaycasts()) return false;
            if (cg->ignoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return true;
}

// ---------------------------------------------------------------- masks

bool IsClippedByMasks(const GameObject* go, Vector2 p) {
    for (const GameObject* g = go; g; g = g->parent()) {
        bool masks = false;
        for (auto& c : g->components())
            if ((dynamic_cast<RectMask2D*>(c.get()) || dynamic_cast<Mask*>(c.get())) && Live(c.get())) masks = true;
        if (!masks) continue;
        auto* rt = dynamic_cast<RectTransform*>(g->transform());
        if (!rt) continue;
        Rect r = rt->worldRect();
        if (p.x < r.xMin() || p.x > r.xMax() || p.y < r.yMin() || p.y > r.yMax()) return true;
    }
    return false;
}

}  // namespace engine
