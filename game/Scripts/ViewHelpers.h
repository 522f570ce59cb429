#pragma once
// One-line view writes on references that may be empty or point at a destroyed object: each does
// nothing then.  Screens call these instead of checking every reference by hand.
//
//   view::SetActive(panel, true);
//   view::SetText(coinText, std::to_string(coins));
#include <concepts>
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace view {

inline void SetActive(engine::GameObject* go, bool on) {
    if (go && go->IsAlive()) go->SetActive(on);
}
inline void SetActive(const engine::Ref<engine::GameObject>& go, bool on) { SetActive(go.Get(), on); }
// A component's object: a button, a text, ... shown or hidden with everything on its object.
template <class C>
    requires std::derived_from<C, engine::Component>
inline void SetActive(const engine::Ref<C>& component, bool on) {
    if (component) component->gameObject()->SetActive(on);
}

inline void SetText(const engine::Ref<engine::Text>& text, const std::string& s) {
    if (text) text->SetText(s);
}

inline void SetInteractable(const engine::Ref<engine::Button>& button, bool on) {
    if (button) button->SetInteractable(on);
}

inline bool IsShown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
inline bool IsShownInHierarchy(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

}  // namespace view
