#pragma once
// Where an object hangs in the tree, for the screen checks' messages and their "is it part of"
// questions.
//
//   ObjectPath::PathOf(button)            // "Canvas/IMG_Popup/IMG_Panel/BUT_Exit"
//   ObjectPath::IsInside(button, popup)    // true: the popup or one of its descendants
#include <string>

#include "engine/GameObject.h"

namespace ObjectPath {

// The names from the root down to the object, joined by "/".
inline std::string PathOf(const engine::GameObject* go) {
    std::string path;
    for (const engine::GameObject* g = go; g; g = g->parent()) path = g->name() + (path.empty() ? "" : "/" + path);
    return path;
}

// Whether `go` is `root` or lies under it.
inline bool IsInside(const engine::GameObject* go, const engine::GameObject* root) {
    for (const engine::GameObject* g = go; g; g = g->parent())
        if (g == root) return true;
    return false;
}

}  // namespace ObjectPath
