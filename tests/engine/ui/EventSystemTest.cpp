// Raycasts and pointer dispatch of the event system, and clicks by path.
#include <functional>
#include <string>
#include <vector>

#include "support/UiFixture.h"
#include "engine/ui/TestInput.h"

using namespace engine;
using engine::ui::TestInput;

namespace {

std::vector<std::string> g_log;

// Writes every pointer event it gets to the log as "<object>:<event>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    void Put(const char* what) { g_log.push_back(gameObject()->name() + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Put("down"); }
    void OnPointerUp(PointerEventData&) override { Put("up"); }
    void OnPointerClick(PointerEventData&) override { Put("click"); }
    void OnInitializePotentialDrag(PointerEventData&) override { Put("init"); }
    void OnBeginDrag(PointerEventData&) override { Put("begin"); }
    void OnDrag(PointerEventData&) override { Put("drag"); }
    void OnEndDrag(PointerEventData&) override { Put("end"); }
    void OnPointerEnter(PointerEventData&) override { Put("enter"); }
    void OnPointerExit(PointerEventData&) override { Put("exit"); }
};

class ClickOnly : public Component, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { g_log.push_back(gameObject()->name() + ":click"); }
};

class EventSystemTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_log.clear();
    }
    static std::string TopAt(Vector2 p) {
        GameObject* go = TestInput::TopObjectAt(p);
        return go ? go->name() : "-";
    }
};

TEST_F(EventSystemTest, RaycastTakesTheTopMostTargetInDrawingOrder) {
    auto* canvas = MakeCanvas();
    auto* parent = MakeImage("Parent", canvas, {0, 0}, {400, 400});
    MakeImage("Child", parent->gameObject(), {-100, 0}, {100, 100});
    MakeImage("Later", canvas, {-100, 0}, {50, 50});
    EXPECT_EQ(TopAt(C(150, 0)), "Parent");
    EXPECT_EQ(TopAt(C(-70, 0)), "Child");   // children over their parent
    EXPECT_EQ(TopAt(C(-100, 0)), "Later");  // later siblings over earlier subtrees
    EXPECT_EQ(TopAt(C(300, 0)), "-");
    auto hits = EventSystem::current().RaycastAll(C(-100, 0));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject->name(), "Later");
    EXPECT_EQ(hits[1].gameObject->name(), "Child");
    EXPECT_EQ(hits[2].gameObject->name(), "Parent");
    EXPECT_EQ(hits[2].index, 2);
}

TEST_F(EventSystemTest, CanvasSortingOrderDecidesBetweenCanvases) {
    auto* popup = MakeCanvas("PopupCanvas", 10);
    auto* main = MakeCanvas("MainCanvas", 0);
    MakeImage("Behind", main, {0, 0}, {300, 300});
    MakeImage("Front", popup, {0, 0}, {100, 100});
    EXPECT_EQ(TopAt(C(0, 0)), "Front");
    EXPECT_EQ(TopAt(C(120, 0)), "Behind");
    popup->GetComponent<Canvas>()->SetSortingOrder(-1);
    EXPECT_EQ(TopAt(C(0, 0)), "Behind");
    popup->GetComponent<Canvas>()->SetEnabled(false);
    popup->GetComponent<Canvas>()->SetSortingOrder(20);
    EXPECT_EQ(TopAt(C(0, 0)), "Behind");
}

TEST_F(EventSystemTest, WhatARaycastLooksThrough) {
    struct Case {
        const char* what;
        std::function<void(Image* cover, GameObject* holder)> change;
        const char* top;
    } cases[] = {
        {"a raycast target", [](Image*, GameObject*) {}, "Cover"},
        {"not a raycast target", [](Image* c, GameObject*) { c->SetRaycastTarget(false); }, "Base"},
        {"inactive", [](Image* c, GameObject*) { c->gameObject()->SetActive(false); }, "Base"},
        {"disabled graphic", [](Image* c, GameObject*) { c->SetEnabled(false); }, "Base"},
        {"fully transparent still blocks", [](Image* c, GameObject*) { c->SetColor(Color::clear()); }, "Cover"},
        {"group not blocking", [](Image*, GameObject* h) { h->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, "Base"},
        {"group not interactable still blocks", [](Image*, GameObject* h) { h->AddComponent<CanvasGroup>()->SetInteractable(false); }, "Cover"},
        {"inner group ignoring a non-blocking outer one",
         [](Image* c, GameObject* h) {
             h->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
             c->gameObject()->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
         },
         "Cover"},
        {"masked away",
         [](Image*, GameObject* h) {
             h->AddComponent<RectMask2D>();
             dynamic_cast<RectTransform*>(h->transform())->SetSizeDelta({10, 10});
         },
         "Base"},
    };
    for (auto& c : cases) {
        Runtime::ResetForTests();
        auto* canvas = MakeCanvas();
        MakeImage("Base", canvas, {0, 0}, {400, 400});
        auto* holder = MakeRect("Holder", canvas, {0, 0}, {400, 400});
        auto* cover = MakeImage("Cover", holder, {0, 0}, {200, 200});
        c.change(cover, holder);
        EXPECT_EQ(TopAt(C(50, 50)), c.top) << c.what;
    }
}

TEST_F(EventSystemTest, PopupBackgroundBlocksTheButtonBeneath) {
    auto* canvas = MakeCanvas();
    auto* panel = MakeImage("IMG_Panel", canvas, {0, 0}, {600, 800});
    int exits = 0, closes = 0;
    MakeButton("BUT_Exit", panel->gameObject(), {0, -300}, {200, 80}, &exits);
    auto* popup = MakeImage("Popup", canvas, {0, 0}, {750, 1334}, {0, 0, 0, 0.8f});
    MakeButton("BUT_Close", popup->gameObject(), {0, 200}, {100, 100}, &closes);

    EXPECT_FALSE(TestInput::ClickPath("Canvas/IMG_Panel/BUT_Exit"));
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(TestInput::ClickPath("Canvas/Popup/BUT_Close"));
    EXPECT_EQ(closes, 1);
    popup->gameObject()->SetActive(false);
    EXPECT_TRUE(TestInput::ClickPath("Canvas/IMG_Panel/BUT_Exit"));
    EXPECT_EQ(exits, 1);
}

TEST_F(EventSystemTest, ClickPathReachesTheButtonThroughItsLabelAndReportsMissingObjects) {
    auto* canvas = MakeCanvas();
    int clicks = 0;
    auto* button = MakeButton("BUT_Play", canvas, {0, 0}, {300, 100}, &clicks);
    auto* label = MakeRect("TEXT_Label", button->gameObject(), {0, 0}, {300, 100});
    label->AddComponent<Text>()->SetText("Play");
    EXPECT_TRUE(TestInput::ClickPath("Canvas/BUT_Play"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TopAt(C(0, 0)), "TEXT_Label");

    EXPECT_FALSE(TestInput::ClickPath("Canvas/BUT_Nothing"));
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "Canvas/BUT_Nothing"));
    button->gameObject()->SetActive(false);
    EXPECT_FALSE(TestInput::ClickPath("Canvas/BUT_Play"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ButtonsIgnoreClicksWhileNotInteractable) {
    auto* canvas = MakeCanvas();
    int clicks = 0;
    auto* b = MakeButton("BUT", canvas, {0, 0}, {100, 100}, &clicks);
    b->SetInteractable(false);
    EXPECT_TRUE(TestInput::ClickPath("Canvas/BUT"));  // reached, but switched off
    EXPECT_EQ(clicks, 0);
    b->SetInteractable(true);
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    EXPECT_FALSE(b->IsInteractable());
    TestInput::ClickPath("Canvas/BUT");
    EXPECT_EQ(clicks, 0);
    group->SetInteractable(true);
    TestInput::ClickPath("Canvas/BUT");
    EXPECT_EQ(clicks, 1);
}

// The groups on a button's object and above it, up to one that ignores its parents, decide whether
// it answers; and the alphas of the same groups multiply into what it draws with.
TEST_F(EventSystemTest, CanvasGroupsOnTheChainDecideInteractionAndAlpha) {
    struct Case {
        const char* what;
        std::function<void(GameObject* outer, GameObject* inner, GameObject* button)> setUp;
        bool interactable;
        float alpha;
    } cases[] = {
        {"no group", [](GameObject*, GameObject*, GameObject*) {}, true, 1},
        {"outer group switched off", [](GameObject* o, GameObject*, GameObject*) { o->AddComponent<CanvasGroup>()->SetInteractable(false); }, false, 1},
        {"group on the button itself", [](GameObject*, GameObject*, GameObject* b) { b->AddComponent<CanvasGroup>()->SetInteractable(false); }, false, 1},
        {"disabled group counts for nothing",
         [](GameObject* o, GameObject*, GameObject*) {
             auto* g = o->AddComponent<CanvasGroup>();
             g->SetInteractable(false);
             g->SetAlpha(0.5f);
             g->SetEnabled(false);
         },
         true, 1},
        {"second group of one object switched off",
         [](GameObject* o, GameObject*, GameObject*) {
             o->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
             o->AddComponent<CanvasGroup>()->SetInteractable(false);
         },
         false, 0.5f},
        {"inner group ignoring a switched-off outer one",
         [](GameObject* o, GameObject* i, GameObject*) {
             auto* outer = o->AddComponent<CanvasGroup>();
             outer->SetInteractable(false);
             outer->SetAlpha(0.25f);
             auto* inner = i->AddComponent<CanvasGroup>();
             inner->SetIgnoreParentGroups(true);
             inner->SetAlpha(0.5f);
         },
         true, 0.5f},
        {"alphas multiply down the chain",
         [](GameObject* o, GameObject* i, GameObject*) {
             o->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
             i->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
         },
         true, 0.25f},
        {"a group being destroyed counts for nothing",
         [](GameObject* o, GameObject*, GameObject*) {
             auto* g = o->AddComponent<CanvasGroup>();
             g->SetInteractable(false);
             Destroy(g);
         },
         true, 1},
    };
    for (auto& c : cases) {
        Runtime::ResetForTests();
        auto* canvas = MakeCanvas();
        int clicks = 0;
        GameObject* outer = MakeRect("Outer", canvas, {0, 0}, {400, 400});
        GameObject* inner = MakeRect("Inner", outer, {0, 0}, {300, 300});
        auto* b = MakeButton("BUT", inner, {0, 0}, {100, 100}, &clicks);
        c.setUp(outer, inner, b->gameObject());
        EXPECT_EQ(b->IsInteractable(), c.interactable) << c.what;
        EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(b->gameObject()), c.alpha) << c.what;
        TestInput::ClickPath("Canvas/Outer/Inner/BUT");
        EXPECT_EQ(clicks, c.interactable ? 1 : 0) << c.what;
    }
}

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameHandler) {
    auto* canvas = MakeCanvas();
    MakeImage("A", canvas, {-200, 0}, {100, 100})->gameObject()->AddComponent<ClickOnly>();
    MakeImage("B", canvas, {200, 0}, {100, 100})->gameObject()->AddComponent<ClickOnly>();
    EventSystem& es = EventSystem::current();
    es.SetPixelDragThreshold(10000);  // no drag handler anyway; keep moves plain
    TestInput::PointerDown(C(-200, 0));
    TestInput::PointerUp(C(200, 0));
    EXPECT_TRUE(g_log.empty());
    TestInput::PointerDown(C(-200, 0));
    TestInput::PointerMove(C(-180, 10));  // moved, but still over A
    TestInput::PointerUp(C(-180, 10));
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:click"}));
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlerUpTheChain) {
    auto* canvas = MakeCanvas();
    auto* outer = MakeImage("Outer", canvas, {0, 0}, {400, 400});
    outer->gameObject()->AddComponent<Recorder>();
    auto* middle = MakeRect("Middle", outer->gameObject(), {0, 0}, {300, 300});
    MakeImage("Leaf", middle, {0, 0}, {100, 100});
    TestInput::ClickAt(C(0, 0));
    EXPECT_EQ(g_log, (std::vector<std::string>{"Outer:enter", "Outer:down", "Outer:init", "Outer:up", "Outer:click"}));
    g_log.clear();
    middle->AddComponent<ClickOnly>();
    TestInput::ClickAt(C(0, 0));
    // The down still goes to Outer; the click to the nearer click handler.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Outer:down", "Outer:init", "Outer:up", "Middle:click"}));
}

TEST_F(EventSystemTest, DragStartsPastTheThresholdAndCancelsTheClick) {
    auto* canvas = MakeCanvas();
    auto* list = MakeImage("List", canvas, {0, 0}, {600, 600});
    list->gameObject()->AddComponent<Recorder>();
    int clicks = 0;
    auto* b = MakeButton("Item", list->gameObject(), {0, 0}, {200, 100}, &clicks);
    (void)b;
    TestInput::PointerDown(C(0, 0));
    TestInput::PointerMove(C(0, 5));  // under the 10-unit threshold: no drag yet
    EXPECT_EQ(g_log, (std::vector<std::string>{"List:enter", "List:init"}));
    TestInput::PointerMove(C(0, 40));
    TestInput::PointerMove(C(0, 80));
    TestInput::PointerUp(C(0, 80));
    EXPECT_EQ(g_log, (std::vector<std::string>{"List:enter", "List:init", "List:begin", "List:drag", "List:drag", "List:end"}));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->isPointerDown());  // the button was released when the drag began
    // A tap without moving clicks the button, and the list gets no drag.
    g_log.clear();
    TestInput::ClickPath("Canvas/List/Item");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"List:init"}));
}

TEST_F(EventSystemTest, EventTriggerEntriesRunForTheirEvents) {
    auto* canvas = MakeCanvas();
    auto* img = MakeImage("Dot", canvas, {0, 0}, {100, 100});
    auto* trigger = img->gameObject()->AddComponent<EventTrigger>();
    std::vector<std::string> seen;
    const std::pair<EventTriggerType, const char*> kinds[] = {{EventTriggerType::PointerDown, "down"},
                                                              {EventTriggerType::PointerUp, "up"},
                                                              {EventTriggerType::PointerClick, "click"},
                                                              {EventTriggerType::BeginDrag, "begin"},
                                                              {EventTriggerType::EndDrag, "end"}};
    for (auto& [kind, name] : kinds) {
        std::string n = name;
        trigger->GetOrAddEntry(kind).callback.Add(&seen, [&seen, n](BaseEventData& e) {
            ASSERT_NE(dynamic_cast<PointerEventData*>(&e), nullptr);
            seen.push_back(n);
        });
    }
    TestInput::ClickPath("Canvas/Dot");
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
    seen.clear();
    // One object handling both: the release over it still clicks, with the drag flag up, and the
    // drag ends after the click.
    bool draggingAtClick = false;
    trigger->GetOrAddEntry(EventTriggerType::PointerClick).callback.Add(&draggingAtClick, [&draggingAtClick](BaseEventData& e) {
        draggingAtClick = static_cast<PointerEventData&>(e).dragging;
    });
    TestInput::Drag(C(0, 0), C(30, 0));
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "begin", "up", "click", "end"}));
    EXPECT_TRUE(draggingAtClick);
}

TEST_F(EventSystemTest, EnterAndExitFollowThePointerAcrossNestedObjects) {
    auto* canvas = MakeCanvas();
    auto* outer = MakeImage("Outer", canvas, {0, 0}, {400, 400});
    outer->gameObject()->AddComponent<Recorder>();
    auto* inner = MakeImage("Inner", outer->gameObject(), {100, 0}, {100, 100});
    inner->gameObject()->AddComponent<Recorder>();
    TestInput::PointerMove(C(-100, 0));
    TestInput::PointerMove(C(100, 0));
    TestInput::PointerMove(C(-100, 0));
    TestInput::PointerMove(C(300, 300));
    EXPECT_EQ(g_log, (std::vector<std::string>{"Outer:enter", "Inner:enter", "Inner:exit", "Outer:exit"}));
}

// A click handler that destroys its own object: later input must not touch the dead object.
class SelfDestroyer : public Component, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { DestroyImmediate(gameObject()); }
};

TEST_F(EventSystemTest, HandlersMayDestroyTheirObjectAndExceptionsAreLogged) {
    auto* canvas = MakeCanvas();
    MakeImage("Gone", canvas, {0, 0}, {100, 100})->gameObject()->AddComponent<SelfDestroyer>();
    TestInput::ClickAt(C(0, 0));
    EXPECT_EQ(canvas->Find("Gone"), nullptr);
    TestInput::Drag(C(0, 0), C(50, 50));
    TestInput::ClickAt(C(0, 0));

    int clicks = 0;
    auto* b = MakeButton("Thrower", canvas, {0, 0}, {100, 100}, nullptr);
    b->onClick.Add(&clicks, [] { throw std::runtime_error("boom"); });
    b->onClick.Add(&b, [&clicks] { ++clicks; });
    TestInput::ClickPath("Canvas/Thrower");
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Debug::CapturedContains("boom"));
}

TEST_F(EventSystemTest, CurrentRaycastAndHitListServeHandsOnOfEvents) {
    auto* canvas = MakeCanvas();
    MakeImage("Under", canvas, {0, 0}, {300, 300});
    auto* over = MakeImage("Over", canvas, {0, 0}, {100, 100});
    struct Catcher : Component, IPointerDownHandler {
        std::string current;
        std::vector<std::string> all;
        void OnPointerDown(PointerEventData& e) override {
            current = e.pointerCurrentRaycast.gameObject ? e.pointerCurrentRaycast.gameObject->name() : "";
            std::vector<RaycastResult> hits;
            EventSystem::current().RaycastAll(e, hits);
            for (auto& h : hits) all.push_back(h.gameObject->name());
        }
    };
    auto* catcher = over->gameObject()->AddComponent<Catcher>();
    TestInput::ClickAt(C(0, 0));
    EXPECT_EQ(catcher->current, "Over");
    EXPECT_EQ(catcher->all, (std::vector<std::string>{"Over", "Under"}));
}

}  // namespace
