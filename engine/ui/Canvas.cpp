/*
 * Sizes and places root canvases, lists canvases in drawing order, and answers questions about an
 * object by walking up its parents: enabled canvases, group alpha, group flags and mask clipping.
 * SetScreenSize only stores the new size; ForceUpdateCanvases later applies it to the root
 * canvases it finds, then syncs their rectangles and rebuilds changed layouts. The parent walks
 * read the tree as it stands and cache nothing.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"

namespace engine {

namespace {
// A component whose destruction is pending stops counting here even while it is still enabled.
bool Live(const Component* c) { return c->enabled() && !c->IsDestroyPending(); }

Vector2 gCanvasSize{Canvas::kReferenceWidth, Canvas::kReferenceHeight};
// The size is a file-level variable and belongs to no canvas, so without this hook an earlier
// screen size would outlive a reset.
const ResetHook kReset("canvas size", [] { gCanvasSize = {Canvas::kReferenceWidth, Canvas::kReferenceHeight}; });
}  // namespace

Vector2 Canvas::SizeForScreen(int width, int height) {
    if (width <= 0 || height <= 0) return {kReferenceWidth, kReferenceHeight};
    // A 500 x 1000 screen gives 1500, which is kept; a 1000 x 1000 screen gives 750, so the height
    // stays at 1334.
    const float tall = kReferenceWidth * static_cast<float>(height) / static_cast<float>(width);
    return {kReferenceWidth, std::max(kReferenceHeight, tall)};
}

void Canvas::SetScreenSize(int width, int height) { gCanvasSize = SizeForScreen(width, height); }

Vector2 Canvas::Size() { return gCanvasSize; }

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const {
    // Starts at the parent, because the object's own canvas would match. Enabled state is not
    // asked: a disabled canvas above still makes this one nested.
    for (GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Awake() {
    // Has to come before PlaceRoot, which does nothing without a RectTransform.
    if (!rectTransform() && gameObject()) gameObject()->AddComponent<RectTransform>();
    PlaceRoot();
}

void Canvas::PlaceRoot() {
    auto* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(gCanvasSize);
    // A root canvas covers the screen wherever its object hangs.
    rt->SetLocalScale({1, 1, 1});
    rt->SetLocalEulerAngles({0, 0, 0});
    // With the pivot in the middle, half the size puts the lower-left corner at the world origin:
    // 750 x 1334 goes to (375, 667).
    rt->SetPosition({gCanvasSize.x / 2, gCanvasSize.y / 2, 0});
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
        // Placed first, so that the sync and the layout rebuild work from the current canvas size.
        c->PlaceRoot();
        if (auto* rt = c->rectTransform()) {
            rt->SyncLocalPosition(true);
            LayoutRebuilder::RebuildChanged(rt);
        }
    }
}

bool IsInEnabledCanvas(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    // Stays false when the chain holds no canvas, so an object outside an interface tree counts as
    // not shown.
    bool any = false;
    for (const GameObject* g = go; g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) {
            any = true;
            if (!c->enabled()) return false;
        }
    return any;
}

// ---------------------------------------------------------------- CanvasGroup

namespace {
// Calls `each` for every enabled canvas group on the object, in component order, until it returns
// false; false when it was stopped.  Buttons ask this up their parent chain every frame: the class
// is final, so an exact type check finds the groups without casting through each component's bases.
template <class F>
bool ForEachLiveGroup(const GameObject* g, F&& each) {
    for (const auto& c : g->components()) {
        // The null test must come first, since typeid reads the object behind the pointer.
        if (!c || typeid(*c) != typeid(CanvasGroup)) continue;
        const auto* cg = static_cast<const CanvasGroup*>(c.get());
        if (Live(cg) && !each(*cg)) return false;
    }
    return true;
}

// False when an enabled group on the object or above it (up to one that ignores its parents) has
// `flag` off.
bool GroupsAllow(const GameObject* go, bool (CanvasGroup::*flag)() const) {
    for (const GameObject* g = go; g; g = g->parent()) {
        // Acted on only after the object's groups have been asked, so a second group beside one
        // that ignores its parents still counts.
        bool stop = false;
        const bool allowed = ForEachLiveGroup(g, [&](const CanvasGroup& cg) {
            if (!(cg.*flag)()) return false;
            if (cg.ignoreParentGroups()) stop = true;
            return true;
        });
        if (!allowed) return false;
        if (stop) break;
    }
    return true;
}
}  // namespace

float CanvasGroup::GroupAlpha(const GameObject* go) {
    // Alpha 0.5 under a parent group of 0.8 gives 0.4; with no groups the result stays 1.
    float a = 1;
    for (const GameObject* g = go; g; g = g->parent()) {
        bool stop = false;
        ForEachLiveGroup(g, [&](const CanvasGroup& cg) {
            a *= cg.alpha();
            if (cg.ignoreParentGroups()) stop = true;
            return true;
        });
        if (stop) break;
    }
    return a;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject* go) { return GroupsAllow(go, &CanvasGroup::interactable); }

bool CanvasGroup::GroupsAllowRaycast(const GameObject* go) { return GroupsAllow(go, &CanvasGroup::blocksRaycasts); }

// ---------------------------------------------------------------- masks

bool IsClippedByMasks(const GameObject* go, Vector2 p) {
    // The object's own masks count too. The point must lie inside the rectangle of every masked
    // level, edges included; a Mask is tested by its rectangle, not by the shape of its picture.
    for (const GameObject* g = go; g; g = g->parent()) {
        bool masks = false;
        for (auto& c : g->components())
            if ((dynamic_cast<RectMask2D*>(c.get()) || dynamic_cast<Mask*>(c.get())) && Live(c.get())) masks = true;
        if (!masks) continue;
        auto* rt = dynamic_cast<RectTransform*>(g->transform());
        // A mask without a RectTransform has no area to test and clips nothing.
        if (!rt) continue;
        Rect r = rt->worldRect();
        if (p.x < r.xMin() || p.x > r.xMax() || p.y < r.yMin() || p.y > r.yMax()) return true;
    }
    return false;
}

}  // namespace engine
