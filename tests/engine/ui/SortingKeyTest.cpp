// The sorting key of canvases (layer, then order) decides both what is drawn on top and what takes
// the tap, for root canvases and for nested ones that override the sorting wherever they hang.
#include "support/UiFixture.h"
#include "engine/ui/SoftwareRenderer.h"

using namespace engine;

namespace {

class SortingKeyTest : public uitest::UiTest {};

struct Key {
    bool own = false;  // a canvas of its own that overrides the sorting
    int layer = 0, order = 0;
};

// Two squares over the same point: "Early", built first inside the root canvas, and "Late",
// built after it; each may carry a canvas of its own with a key.
TEST_F(SortingKeyTest, TheDrawnTopAndTheTappedTopAgree) {
    struct Case {
        const char* what;
        Key root, early, late;
        const char* top;
    } cases[] = {
        {"tree order alone: the later sibling", {}, {}, {}, "Late"},
        {"an earlier sibling with a canvas of a higher order", {}, {true, 0, 1}, {}, "Early"},
        {"an earlier sibling with a canvas of a higher layer", {}, {true, 1, 0}, {}, "Early"},
        {"the layer decides before the order", {}, {true, 1, 0}, {true, 0, 50}, "Early"},
        {"same layer, the higher order", {}, {true, 1, 7}, {true, 1, 3}, "Early"},
        {"equal keys: the canvas made first draws first", {}, {true, 1, 2}, {true, 1, 2}, "Late"},
        {"a nested canvas beneath its own root canvas", {true, 2, 0}, {true, 1, 0}, {}, "Late"},
        {"an own canvas that does not override draws with its tree", {}, {false, 5, 5}, {}, "Late"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime::ResetForTests();
        EventSystem::current().Reset();
        GameObject* canvas = MakeCanvas("Root");
        canvas->GetComponent<Canvas>()->SetSortingLayer(c.root.layer);
        auto keyed = [](GameObject* go, const Key& k) {
            if (!k.own && k.layer == 0 && k.order == 0) return;
            auto* own = go->AddComponent<Canvas>();
            own->SetOverrideSorting(k.own);
            own->SetSortingLayer(k.layer);
            own->SetSortingOrder(k.order);
        };
        GameObject* early = MakeImage("Early", canvas, {0, 0}, {200, 200}, {1, 0, 0, 1})->gameObject();
        GameObject* late = MakeImage("Late", canvas, {0, 0}, {200, 200}, {0, 0, 1, 1})->gameObject();
        keyed(early, c.early);
        keyed(late, c.late);
        SoftwareRenderer r;
        PixelBuffer f(750, 1334);
        r.Render(f);
        const Rgba8 drawn = f.Get(375, 667);
        const char* drawnTop = drawn == Rgba8{255, 0, 0, 255} ? "Early" : drawn == Rgba8{0, 0, 255, 255} ? "Late" : "-";
        GameObject* hit = EventSystem::current().Raycast(C(0, 0)).gameObject.Get();
        EXPECT_STREQ(drawnTop, c.top);
        EXPECT_EQ(hit ? hit->name() : "-", c.top);
    }
}

}  // namespace
