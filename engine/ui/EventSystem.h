#pragma once
// Pointer input for the interface trees.  The front end (or a test) reports pointer presses,
// moves and releases in canvas coordinates; the event system raycasts to the top-most raycast
// target in drawing order (canvases by their sorting layer and order, later siblings on top,
// children over parents; see Canvas.h), so a
// popup's full-screen background blocks what lies beneath it, and dispatches:
//   down   to the nearest object up the parent chain that handles it (else the nearest click handler),
//   up     to the object that got the down,
//   click  to that object when the release happens over the same click handler (and no drag ran),
//   drag   initialize / begin / drag / end to the nearest drag handler of the pressed object, after
//          the pointer moved more than the drag threshold; a drag cancels the click,
//   enter / exit as the pointer moves over objects, and scroll to the nearest scroll handler.
// Raycasts skip inactive objects, disabled graphics and canvases, graphics that are no raycast
// target, points clipped away by masks, and subtrees whose canvas groups do not block raycasts.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Debug.h"
#include "engine/Guarded.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Graphic;

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }

private:
    bool used_ = false;
};

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    int depth = 0;         // drawing order inside its canvas
    int sortingLayer = 0;  // of its canvas
    int sortingOrder = 0;  // of its canvas
    int index = 0;         // place in the hit list, nearest first
    Vector2 screenPosition{};
    bool isValid() const { return gameObject.Get() != nullptr; }
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    int pointerId = -1;
    Vector2 position{};
    Vector2 delta{};
    Vector2 pressPosition{};
    Vector2 scrollDelta{};
    InputButton button = InputButton::Left;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    Ref<GameObject> pointerClick;
    std::vector<Ref<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

// Handler interfaces: a component that derives from one receives that event on its object.
class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(PointerEventData& e) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
public:
    virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect(BaseEventData& e) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect(BaseEventData& e) = 0;
};

enum class KeyCode { None, Backspace, Delete, Return, Escape, Left, Right, Home, End, Tab };

// Typed text and editing keys for the selected object (the focused input field).
class ITextInputHandler : public virtual IEventSystemHandler {
public:
    virtual void OnTextInput(std::string_view utf8) = 0;
    virtual void OnKey(KeyCode key) = 0;
};

// Sends one event to the handlers on one object, or to the nearest object up the parent chain
// that has a handler.  Handlers on inactive objects or disabled components are skipped; an
// exception escaping a handler is logged.
struct ExecuteEvents {
    template <class H, class D>
    static bool Execute(GameObject* target, D& data, void (H::*fn)(D&)) {
        if (!target || !target->IsAlive()) return false;
        std::vector<Ref<Component>> handlers;
        for (auto& c : target->components())
            if (dynamic_cast<H*>(c.get()) && ShouldSend(c.get())) handlers.emplace_back(c.get());
        for (auto& r : handlers) {
            Component* c = r.Get();
            if (!c || !ShouldSend(c)) continue;
            Guarded("interface event handler", [&] { (dynamic_cast<H*>(c)->*fn)(data); });
        }
        return !handlers.empty();
    }
    template <class H, class D>
    static GameObject* ExecuteHierarchy(GameObject* root, D& data, void (H::*fn)(D&)) {
        for (GameObject* g = root; g; g = g->parent())
            if (CanHandle<H>(g)) {
                Ref<GameObject> target(g);
                Execute(g, data, fn);
                return target.Get();  // null when a handler destroyed it
            }
        return nullptr;
    }
    template <class H>
    static bool CanHandle(const GameObject* go) {
        if (!go) return false;
        for (auto& c : go->components())
            if (dynamic_cast<H*>(c.get()) && ShouldSend(c.get())) return true;
        return false;
    }
    template <class H>
    static GameObject* GetEventHandler(GameObject* root) {
        for (GameObject* g = root; g; g = g->parent())
            if (CanHandle<H>(g)) return g;
        return nullptr;
    }
    static bool ShouldSend(const Component* c) { return c->isActiveAndEnabled(); }
};

class EventSystem {
public:
    static constexpr int kMousePointerId = -1;

    static EventSystem& current();

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    // Movement (canvas units) before a press turns into a drag.
    float pixelDragThreshold() const { return dragThreshold_; }
    void SetPixelDragThreshold(float t) { dragThreshold_ = t; }

    // Pointer input, in canvas coordinates.
    void PointerDown(Vector2 position, int pointerId = kMousePointerId);
    void PointerMove(Vector2 position, int pointerId = kMousePointerId);
    void PointerUp(Vector2 position, int pointerId = kMousePointerId);
    // The pointer left the window: exits are sent, a press is released where it was.
    void PointerLeave(int pointerId = kMousePointerId);
    void Scroll(Vector2 position, Vector2 delta, int pointerId = kMousePointerId);
    // Typing for the selected object.
    void TextInput(std::string_view utf8);
    void KeyDown(KeyCode key);

    // Every raycast target under the point, nearest first.
    std::vector<RaycastResult> RaycastAll(Vector2 position);
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) { results = RaycastAll(data.position); }
    // The top-most one, or an invalid result.
    RaycastResult Raycast(Vector2 position);

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* go);
    // Whether the pointer is over an interface object now.
    bool IsPointerOverGameObject(int pointerId = kMousePointerId) const;
    // The state of a pointer (created on first use).
    PointerEventData& PointerData(int pointerId);

    // Drops every pointer's state and the selection, and restores the settings (tests).
    void Reset();

private:
    void HandleEnterExit(PointerEventData& d, GameObject* newEnter);
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data);
    void Release(PointerEventData& d, GameObject* currentOverGo);
    // Calls `send` on every active text-input handler of the selected object, collected first.
    void SendToTextInputHandlers(const std::function<void(ITextInputHandler&)>& send);

    bool enabled_ = true;
    float dragThreshold_ = 10;
    std::map<int, PointerEventData> pointers_;
    std::map<int, bool> down_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

}  // namespace engine
