/*
 * Turns reported pointer and key input into handler calls on the interface trees. A press
 * raycasts, picks the objects that will get the up, click and drag, and stores them in the
 * pointer's record; later moves and the release act on that record, so a drag or click needs the
 * press first. Hover is kept in the same record as a chain of entered objects. Selection is shared
 * by all pointers, may be cleared by a press, and decides where typed text goes. Handlers can
 * destroy objects during dispatch, which is why targets are kept as references and read again
 * between calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace engine {

namespace {

struct Candidate {
    Graphic* graphic;
    int depth;
};

// Looks only at the component itself; Collect checks the activity of its object before it gets
// here.
bool Live(const Component* c) { return c->enabled() && !c->IsDestroyPending(); }

// Walks depth first in drawing order: an object's own graphics, then its children from first to
// last. A panel with two images gets depths 0, 1 and 2, so the caller reads the list backwards to
// meet the top-most first. `depth` is shared by the whole walk, while `blocks` is passed by value
// so that a group affects only its own subtree.
void Collect(GameObject* go, bool isRootOfPass, bool blocks, std::vector<Candidate>& out, int& depth) {
    if (!go->activeInHierarchy() || go->IsDestroyPending()) return;
    if (auto* c = go->GetComponent<Canvas>()) {
        // A nested canvas with its own sorting is not part of this pass. The root is exempt, or
        // such a canvas could not be collected as the start of a pass either.
        if (!isRootOfPass && c->overrideSorting()) return;
        if (!c->enabled()) return;
    }
    for (auto* g : go->GetComponents<CanvasGroup>()) {
        if (!Live(g)) continue;
        // One non-blocking group turns off everything below it, until a group that ignores its
        // parents starts again from its own setting alone.
        blocks = g->ignoreParentGroups() ? g->blocksRaycasts() : (blocks && g->blocksRaycasts());
    }
    for (auto& comp : go->components()) {
        auto* g = dynamic_cast<Graphic*>(comp.get());
        if (!g || !Live(g)) continue;
        // Counted before the target test, so a graphic that takes no raycasts still uses up a
        // number and depth stays the drawing position.
        int d = depth++;
        if (blocks && g->raycastTarget()) out.push_back({g, d});
    }
    for (auto& ch : go->children()) Collect(ch.get(), false, blocks, out, depth);
}

void CallSelect(GameObject* go, BaseEventData& data, bool select) {
    if (select) ExecuteEvents::Execute(go, data, &ISelectHandler::OnSelect);
    else ExecuteEvents::Execute(go, data, &IDeselectHandler::OnDeselect);
}

}  // namespace

EventSystem& EventSystem::current() {
    static EventSystem system;
    // Pointer and selection state go with the objects they point at.
    static const bool hooked = (Runtime::AddResetHook("event system", [] { system.Reset(); }), true);
    (void)hooked;
    return system;
}

// The reference stays good while other pointers are added, since std::map does not move its nodes;
// Reset() ends it.
PointerEventData& EventSystem::PointerData(int pointerId) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) {
        it = pointers_.emplace(pointerId, PointerEventData{}).first;
        it->second.pointerId = pointerId;
    }
    return it->second;
}

void EventSystem::Reset() {
    pointers_.clear();
    down_.clear();
    selected_ = nullptr;
    selecting_ = false;
    enabled_ = true;
    dragThreshold_ = 10;
}

// Both loops run backwards over drawing order, last canvas first and last graphic first, so hits
// come out nearest first and `index` 0 is the top-most.
std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 p) {
    std::vector<RaycastResult> hits;
    auto canvases = Canvas::CanvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        std::vector<Candidate> cands;
        int depth = 0;
        // Groups above the canvas lie outside this walk, so their combined answer is passed in as
        // the starting value.
        Collect(canvas->gameObject(), true, CanvasGroup::GroupsAllowRaycast(canvas->gameObject()->parent()), cands, depth);
        for (auto c = cands.rbegin(); c != cands.rend(); ++c) {
            if (!c->graphic->Raycast(p)) continue;
            if (IsClippedByMasks(c->graphic->gameObject(), p)) continue;
            RaycastResult r;
            r.gameObject = c->graphic->gameObject();
            r.graphic = c->graphic;
            r.depth = c->depth;
            r.sortingLayer = canvas->sortingLayer();
            r.sortingOrder = canvas->sortingOrder();
            r.index = static_cast<int>(hits.size());
            r.screenPosition = p;
            hits.push_back(r);
        }
    }
    return hits;
}

RaycastResult EventSystem::Raycast(Vector2 p) {
    auto hits = RaycastAll(p);
    // With no hit the result holds a null object, which the callers pass on as "over nothing".
    return hits.empty() ? RaycastResult{} : hits.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pointerEnter.Get() != nullptr;
}

// The old object gets OnDeselect while it is still the current selection; the new one is stored
// before its OnSelect runs. A handler that tries to change the selection during either call is
// refused, which prevents endless recursion.
void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (selecting_) {
        Debug::LogError("Attempting to select an interface object while already selecting one");
        return;
    }
    if (go == selected_.Get()) return;
    selecting_ = true;
    BaseEventData data;
    if (GameObject* old = selected_.Get()) CallSelect(old, data, false);
    selected_ = go;
    if (go) CallSelect(go, data, true);
    selecting_ = false;
}

// Compares the nearest select handler, not the object hit, so pressing a label inside the selected
// field keeps the selection. A press over nothing finds no handler and clears it. Nothing new is
// selected here; that is left to the handlers.
void EventSystem::DeselectIfSelectionChanged(GameObject* over, BaseEventData&) {
    GameObject* handler = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    if (handler != selected_.Get()) SetSelectedGameObject(nullptr);
}

// Sends exits from the old object upwards, then enters from the new object upwards, stopping below
// their shared ancestor. Moving from A/B to A/C exits B and enters C, and A hears nothing.
void EventSystem::HandleEnterExit(PointerEventData& d, GameObject* newEnter) {
    // Handlers may destroy objects on the way: chains are taken first, as references.
    Ref<GameObject> target(newEnter);
    // Without a live object on both sides there is no shared ancestor to look for, so everything
    // still hovered is exited. The loop runs over a copy because handlers can reach `d.hovered`
    // through the event.
    if (!newEnter || !d.pointerEnter.Get()) {
        auto hovered = d.hovered;
        for (auto& h : hovered)
            if (GameObject* g = h.Get()) ExecuteEvents::Execute(g, d, &IPointerExitHandler::OnPointerExit);
        d.hovered.clear();
        if (!target.Get()) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (d.pointerEnter.Get() == target.Get()) return;
    // The nearest object both chains share stays entered.
    GameObject* common = nullptr;
    for (GameObject* a = d.pointerEnter.Get(); a && !common; a = a->parent())
        for (GameObject* b = target.Get(); b; b = b->parent())
            if (a == b) {
                common = a;
                break;
            }
    std::vector<Ref<GameObject>> leaving, entering;
    for (GameObject* t = d.pointerEnter.Get(); t && t != common; t = t->parent()) leaving.emplace_back(t);
    for (GameObject* t = target.Get(); t && t != common; t = t->parent()) entering.emplace_back(t);
    for (auto& r : leaving) {
        GameObject* t = r.Get();
        if (t) ExecuteEvents::Execute(t, d, &IPointerExitHandler::OnPointerExit);
        d.hovered.erase(std::remove_if(d.hovered.begin(), d.hovered.end(),
                                       [&r](const Ref<GameObject>& h) { return !h.Get() || h.Get() == r.Get(); }),
                        d.hovered.end());
    }
    // Stored before the enter calls, so their handlers already see the new object in the event;
    // null if an exit handler destroyed it.
    d.pointerEnter = target.Get();
    for (auto& r : entering) {
        if (GameObject* t = r.Get()) {
            ExecuteEvents::Execute(t, d, &IPointerEnterHandler::OnPointerEnter);
            // An object destroyed by its own enter handler is not recorded and gets no exit later.
            if (r.Get()) d.hovered.push_back(r);
        }
    }
}

void EventSystem::PointerDown(Vector2 p, int pointerId) {
    if (!enabled_) return;
    Canvas::ForceUpdateCanvases();
    PointerEventData& d = PointerData(pointerId);
    d.Reset();
    d.delta = {0, 0};
    d.position = p;
    RaycastResult hit = Raycast(p);
    d.pointerCurrentRaycast = hit;
    // The object under the pointer, as a reference: a handler may destroy it.
    const Ref<GameObject> overRef = hit.gameObject;
    GameObject* over = overRef.Get();
    d.eligibleForClick = true;
    d.dragging = false;
    // Set again on each press, because a drag handler may switch it off for one press in
    // OnInitializePotentialDrag below.
    d.useDragThreshold = true;
    d.pressPosition = p;
    d.pointerPressRaycast = hit;
    // Runs before the down handlers, so an object that selects itself in OnPointerDown is not
    // deselected by the same press.
    DeselectIfSelectionChanged(overRef.Get(), d);
    // A pointer that was never moved here, such as a new touch, gets its enter before its down.
    if (d.pointerEnter.Get() != overRef.Get()) HandleEnterExit(d, overRef.Get());

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy(overRef.Get(), d, &IPointerDownHandler::OnPointerDown);
    over = overRef.Get();
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // An object that handles only clicks still counts as pressed, so click counting works for it.
    if (!pressed) pressed = clickHandler;
    const float now = Time::unscaledTime();
    if (pressed && pressed == d.lastPress.Get()) {
        // The gap is measured from the previous press on the same object: presses at 0, 0.2 and
        // 0.4 seconds count 1, 2, 3, and one at 1.0 starts again at 1.
        d.clickCount = (now - d.clickTime < 0.3f) ? d.clickCount + 1 : 1;
    } else {
        d.clickCount = 1;
    }
    d.clickTime = now;
    d.pointerPress = pressed;
    d.rawPointerPress = over;
    d.pointerClick = clickHandler;
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (GameObject* drag = d.pointerDrag.Get()) ExecuteEvents::Execute(drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    down_[pointerId] = true;
}

// Updates hover first, then the drag. The movement is the difference from the last stored
// position, so a repeated report of the same point does not begin or continue a drag.
void EventSystem::PointerMove(Vector2 p, int pointerId) {
    if (!enabled_) return;
    PointerEventData& d = PointerData(pointerId);
    d.Reset();
    d.delta = p - d.position;
    d.position = p;
    const bool isDown = down_[pointerId];
    if (!isDown && !d.IsPointerMoving()) return;
    RaycastResult hit = Raycast(p);
    d.pointerCurrentRaycast = hit;
    HandleEnterExit(d, hit.gameObject.Get());
    if (!isDown || !d.IsPointerMoving()) return;
    GameObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    if (!d.dragging) {
        Vector2 moved = d.pressPosition - p;
        // Compares squares to avoid a root, measured from the press point so that slow movement
        // adds up. With a threshold of 10, a move of (6, 8) gives 36 + 64 = 100 and starts the
        // drag.
        if (!d.useDragThreshold || moved.x * moved.x + moved.y * moved.y >= dragThreshold_ * dragThreshold_) {
            ExecuteEvents::Execute(drag, d, &IBeginDragHandler::OnBeginDrag);
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // When the drag belongs to another object, the pressed one gets its up now and is forgotten,
    // so Release sends it neither a second up nor a click. `lastPress` is saved here because
    // Release skips a null press.
    if (d.pointerPress.Get() != d.pointerDrag.Get()) {
        if (GameObject* press = d.pointerPress.Get()) ExecuteEvents::Execute(press, d, &IPointerUpHandler::OnPointerUp);
        d.eligibleForClick = false;
        d.lastPress = d.pointerPress;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    // Read again, since the begin-drag or up handler may have destroyed it. The first OnDrag
    // follows OnBeginDrag within the same move.
    if (GameObject* g = d.pointerDrag.Get()) ExecuteEvents::Execute(g, d, &IDragHandler::OnDrag);
}

// Ends a press in a fixed order: up, then click or drop, then end of drag, then hover.
void EventSystem::Release(PointerEventData& d, GameObject* overObject) {
    // Handlers may destroy what lies under the pointer: read it again after each of them.
    const Ref<GameObject> over(overObject);
    if (GameObject* press = d.pointerPress.Get()) ExecuteEvents::Execute(press, d, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.Get());
    GameObject* click = d.pointerClick.Get();
    // Press and release need the same click handler, not the same graphic: pressing a button's
    // label and releasing on its icon still clicks. A drop instead goes to what lies under the
    // pointer, not to the dragged object.
    if (click && click == clickHandler && d.eligibleForClick) {
        ExecuteEvents::Execute(click, d, &IPointerClickHandler::OnPointerClick);
    } else if (d.pointerDrag.Get() && d.dragging) {
        ExecuteEvents::ExecuteHierarchy(over.Get(), d, &IDropHandler::OnDrop);
    }
    d.eligibleForClick = false;
    if (d.pointerPress.Get()) d.lastPress = d.pointerPress;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerClick = nullptr;
    // `dragging` is still true while OnEndDrag runs, but the press and click fields are already
    // cleared.
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging) ExecuteEvents::Execute(drag, d, &IEndDragHandler::OnEndDrag);
    d.dragging = false;
    d.pointerDrag = nullptr;
    // Refresh enter and exit now that nothing is held.
    if (over.Get() != d.pointerEnter.Get()) {
        // Two steps on purpose: leaving to nothing first means shared parents also get an exit and
        // a fresh enter.
        HandleEnterExit(d, nullptr);
        HandleEnterExit(d, over.Get());
    }
}

void EventSystem::PointerUp(Vector2 p, int pointerId) {
    if (!enabled_) return;
    PointerEventData& d = PointerData(pointerId);
    if (!down_[pointerId]) return;
    // Reports the last stretch of movement first, so a drag reaches the release point before it
    // ends.
    if (p.x != d.position.x || p.y != d.position.y) PointerMove(p, pointerId);
    Canvas::ForceUpdateCanvases();
    d.Reset();
    d.delta = {0, 0};
    RaycastResult hit = Raycast(p);
    d.pointerCurrentRaycast = hit;
    down_[pointerId] = false;
    Release(d, hit.gameObject.Get());
}

// Does not test `enabled_`, so a held press can be ended while input is off. Release may enter the
// object at the last position; the final call exits it again.
void EventSystem::PointerLeave(int pointerId) {
    PointerEventData& d = PointerData(pointerId);
    if (down_[pointerId]) {
        down_[pointerId] = false;
        RaycastResult hit = Raycast(d.position);
        d.pointerCurrentRaycast = hit;
        Release(d, hit.gameObject.Get());
    }
    HandleEnterExit(d, nullptr);
}

void EventSystem::Scroll(Vector2 p, Vector2 delta, int pointerId) {
    if (!enabled_) return;
    Canvas::ForceUpdateCanvases();
    PointerEventData& d = PointerData(pointerId);
    d.Reset();
    d.position = p;
    d.scrollDelta = delta;
    RaycastResult hit = Raycast(p);
    d.pointerCurrentRaycast = hit;
    ExecuteEvents::ExecuteHierarchy(hit.gameObject.Get(), d, &IScrollHandler::OnScroll);
    // Cleared after dispatch, so later events of this pointer do not carry an old scroll amount.
    d.scrollDelta = {0, 0};
}

// Does nothing without a selection or while input is disabled. A target destroyed by an earlier
// one reads as null and is skipped.
void EventSystem::SendToTextInputHandlers(const std::function<void(ITextInputHandler&)>& send) {
    GameObject* go = selected_.Get();
    if (!go || !enabled_) return;
    std::vector<Ref<Component>> targets;
    for (auto& c : go->components())
        if (dynamic_cast<ITextInputHandler*>(c.get()) && c->isActiveAndEnabled()) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.Get()) send(*dynamic_cast<ITextInputHandler*>(c));
}

void EventSystem::TextInput(std::string_view utf8) {
    SendToTextInputHandlers([utf8](ITextInputHandler& h) { h.OnTextInput(utf8); });
}

void EventSystem::KeyDown(KeyCode key) {
    SendToTextInputHandlers([key](ITextInputHandler& h) { h.OnKey(key); });
}

}  // namespace engine
