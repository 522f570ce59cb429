#pragma once
// Pointer input for tests, through the same event system dispatch the window's pointer uses.
// Paths start with a root object's name in a loaded scene: "Canvas/Panel/Close".
#include <string_view>

#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

struct TestInput {
    // The object at a path (active or not), or null.
    static engine::GameObject* Find(std::string_view path);
    // Centre of an object's rectangle on the canvas.
    static engine::Vector2 CenterOf(const engine::GameObject* go);
    // The top-most raycast target at a canvas point, or null.
    static engine::GameObject* TopObjectAt(engine::Vector2 point);

    // Presses and releases at the centre of the object.  True when the press reached it: the
    // top-most target there is the object or lies inside it (a popup above it blocks the click,
    // which then goes to the popup as a real tap would).  A missing or inactive object is logged
    // and nothing is pressed.
    static bool ClickPath(std::string_view path);
    static bool Click(engine::GameObject* go);
    // Presses and releases at a canvas point; returns the top-most target there (or null).
    static engine::GameObject* ClickAt(engine::Vector2 point);

    static void PointerDown(engine::Vector2 point);
    static void PointerMove(engine::Vector2 point);
    static void PointerUp(engine::Vector2 point);
    // Press at `from`, move in `steps` equal steps to `to`, release there.
    static void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 8);
    // The same from the centre of the object at the path, by `delta`; false when it is missing.
    static bool DragPath(std::string_view path, engine::Vector2 delta, int steps = 8);
};

}  // namespace engine::ui
