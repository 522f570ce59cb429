// The popup stack on the play scene: every popup the scene builds goes through it, and what opens
// last is drawn on top and takes the tap, whatever order the builders made the objects in.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Scripts/PopupView.h"
#include "engine/GameObject.h"
#include "engine/ui/UI.h"
#include "support/ScreenStageFixture.h"

namespace {

using engine::GameObject;

std::string PathOf(const GameObject* go) {
    std::string path;
    for (const GameObject* g = go; g; g = g->parent()) path = g->name() + (path.empty() ? "" : "/" + path);
    return path;
}

bool CoversCanvas(const GameObject* go) {
    auto* rt = dynamic_cast<engine::RectTransform*>(go->transform());
    if (!rt) return false;
    const engine::Rect r = rt->worldRect();
    return r.width >= engine::Canvas::kReferenceWidth - 1 && r.height >= engine::Canvas::kReferenceHeight - 1;
}

// Hidden, canvas-covering objects that no tracked root holds: popups shown outside the stack.
void Untracked(GameObject* go, bool underTracked, std::vector<std::string>& out) {
    const bool tracked = underTracked || PopupStack::IsTracked(go);
    if (!tracked && !go->activeSelf() && CoversCanvas(go)) out.push_back(PathOf(go));
    for (auto& ch : go->children()) Untracked(ch.get(), tracked, out);
}

class PopupStackTest : public ScreenStageTest {};

TEST_F(PopupStackTest, EveryPopupTheSceneBuildsGoesThroughTheStack) {
    // The play screen's own interface and its guide's later steps are pages of the screen, not popups.
    const std::set<std::string> pages = {"Canvas/IMG_PlayUI", "Canvas/IMG_Guide/IMG_GuideLv2", "Canvas/IMG_Guide/IMG_GuideLv3"};
    std::vector<std::string> found;
    for (engine::Canvas* c : engine::Canvas::CanvasesInDrawOrder())
        if (c->isRootCanvas()) Untracked(c->gameObject(), false, found);
    for (const std::string& path : found)
        if (!pages.count(path)) ADD_FAILURE() << path << " is a popup that opens outside the popup stack";
}

}  // namespace
