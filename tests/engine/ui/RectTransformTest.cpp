// Rectangles of interface objects: anchors, pivots, sizes, corners and point conversions.
#include "support/UiFixture.h"

using namespace engine;

namespace {

// Checks how anchors, pivot, size and position turn into rectangles, and how those follow changes
// to parents, scale and rotation. Each test builds a short chain of objects under a 750 x 1334
// canvas, changes one link and reads the result back as corners, bounds or positions. The expected
// numbers start from the canvas centre at (375, 667), with y growing upward. Several tests read
// right after a change with no canvas update between, so the values must be current on read.
class RectTransformTest : public uitest::UiTest {};

// Compares x and y only; a difference in z goes unnoticed here.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

TEST_F(RectTransformTest, RootCanvasCoversTheReferenceSizeFromTheOrigin) {
    auto* canvas = MakeCanvas();
    auto* rt = dynamic_cast<RectTransform*>(canvas->transform());
    ASSERT_NE(rt, nullptr);
    // The corners run clockwise from the bottom-left one, and the tests below index them in that
    // order.
    auto c = rt->GetWorldCorners();
    ExpectNear(c[0], {0, 0}, "bottom-left");
    ExpectNear(c[1], {0, 1334}, "top-left");
    ExpectNear(c[2], {750, 1334}, "top-right");
    ExpectNear(c[3], {750, 0}, "bottom-right");
    // rect() is measured from the pivot, which is at the centre here, so its origin is minus half
    // the size, unlike the world corners above.
    EXPECT_EQ(rt->rect(), (Rect{-375, -667, 750, 1334}));
}

TEST_F(RectTransformTest, ARootCanvasUnderAPlainObjectStillCoversTheScreen) {
    auto* holder = GameObject::Create("UI");
    // This offset would move an ordinary child by (100, -50); the root canvas must cancel it.
    holder->transform()->SetLocalPosition({100, -50, 0});
    auto* go = GameObject::Create("Canvas", holder);
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>();
    auto c = dynamic_cast<RectTransform*>(go->transform())->GetWorldCorners();
    ExpectNear(c[0], {0, 0}, "bottom-left");
    ExpectNear(c[2], {750, 1334}, "top-right");
    // Moving the holder later is undone by the next canvas update.
    holder->transform()->SetLocalPosition({10, 10, 0});
    Canvas::ForceUpdateCanvases();
    ExpectNear(dynamic_cast<RectTransform*>(go->transform())->GetWorldCorners()[0], {0, 0}, "after the update");
}

TEST_F(RectTransformTest, AddingARectTransformReplacesThePlainTransform) {
    auto* go = GameObject::Create("Thing");
    Transform* before = go->transform();
    // Look at the old transform only before the component is added, since it is replaced then.
    EXPECT_EQ(dynamic_cast<RectTransform*>(before), nullptr);
    auto* rt = go->AddComponent<RectTransform>();
    EXPECT_EQ(go->transform(), rt);
    // A RectTransform counts as a Transform too, so exactly one result means the plain one did not
    // stay beside it.
    EXPECT_EQ(go->GetComponents<Transform>().size(), 1u);
}

// Anchors, pivot and size give the rectangle inside a 400 x 200 parent centred on the canvas.
TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangle) {
    // The parent spans (175, 567) to (575, 767). Where the anchors coincide, size is the size
    // itself; where they are apart, it is added to the span between them, so -20 across 400 gives
    // 380. The pivot is the point of the rectangle that pos places relative to the anchors.
    struct Case {
        const char* what;
        Vector2 amin, amax, pivot, size, pos;
        Rect world;  // expected bounds on the canvas
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {325, 642, 100, 50}},
        {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, -20}, {335, 622, 100, 50}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {100, 50}, {0, 0}, {175, 717, 100, 50}},
        {"bottom-right, pivot at its corner", {1, 0}, {1, 0}, {1, 0}, {100, 50}, {0, 0}, {475, 567, 100, 50}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {175, 567, 400, 200}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {185, 587, 380, 160}},
        {"stretched across, fixed height at the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 30}, {0, 0}, {175, 737, 400, 30}},
    };
    auto* canvas = MakeCanvas();
    auto* parent = MakeRect("Parent", canvas, {0, 0}, {400, 200});
    for (auto& c : cases) {
        auto* go = GameObject::Create("Child", parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(c.amin, c.amax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.size);
        rt->SetAnchoredPosition(c.pos);
        Rect r = rt->worldRect();
        EXPECT_NEAR(r.x, c.world.x, 1e-3f) << c.what;
        EXPECT_NEAR(r.y, c.world.y, 1e-3f) << c.what;
        EXPECT_NEAR(r.width, c.world.width, 1e-3f) << c.what;
        EXPECT_NEAR(r.height, c.world.height, 1e-3f) << c.what;
        // Each case removes its child at once, so the parent is bare again for the next one.
        DestroyImmediate(go);
    }
}

TEST_F(RectTransformTest, StretchedChildrenFollowTheirParentsSize) {
    auto* canvas = MakeCanvas();
    auto* parent = MakeRect("Parent", canvas, {0, 0}, {400, 200});
    auto* child = GameObject::Create("Child", parent)->AddComponent<RectTransform>();
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({-20, -20});
    auto* grandchild = GameObject::Create("Grandchild", child->gameObject())->AddComponent<RectTransform>();
    grandchild->SetAnchors({1, 1}, {1, 1});
    grandchild->SetSizeDelta({10, 10});
    // The parent is resized after its descendants are set up, so sizes fixed at setup time would
    // fail below.
    dynamic_cast<RectTransform*>(parent->transform())->SetSizeDelta({600, 300});
    EXPECT_EQ(child->rect().size(), (Vector2{580, 280}));
    // The plain transform's position follows too (the grandchild sits at the child's corner).
    Vector3 p = grandchild->position();
    // The child is 580 x 280 around the canvas centre, so its upper-right corner lies 290 right of
    // and 140 above it.
    EXPECT_NEAR(p.x, 375 + 290, 1e-3f);
    EXPECT_NEAR(p.y, 667 + 140, 1e-3f);
}

TEST_F(RectTransformTest, OffsetsAndEdgeInsetsAgreeWithSizeAndPosition) {
    auto* canvas = MakeCanvas();
    auto* parent = MakeRect("Parent", canvas, {0, 0}, {400, 200});
    auto* rt = GameObject::Create("Child", parent)->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    // The offsets are distances from the parent's lower-left and upper-right corners: 400 - 10 -
    // 30 = 360 and 200 - 20 - 40 = 140.
    EXPECT_EQ(rt->rect().size(), (Vector2{360, 140}));
    EXPECT_EQ(rt->offsetMin(), (Vector2{10, 20}));
    EXPECT_EQ(rt->offsetMax(), (Vector2{-30, -40}));
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 15, 50);
    // Each call settles one axis. The checks below run after both, so this one must leave the left
    // inset and the width alone.
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5, 40);
    Rect r = rt->worldRect();
    EXPECT_NEAR(r.x, 175 + 15, 1e-3f);
    EXPECT_NEAR(r.yMax(), 767 - 5, 1e-3f);
    EXPECT_NEAR(r.width, 50, 1e-3f);
    EXPECT_NEAR(r.height, 40, 1e-3f);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 80);
    // The value asked for is the final width, not an amount added to the anchors' span.
    EXPECT_NEAR(rt->rect().width, 80, 1e-3f);
}

TEST_F(RectTransformTest, ScaleAndRotationReachTheCornersAndPointConversions) {
    auto* canvas = MakeCanvas();
    auto* parent = MakeRect("Parent", canvas, {100, 0}, {200, 100});
    // The scale sits on the parent, so it doubles the child's offset of 10 as well as its size.
    parent->transform()->SetLocalScale({2, 2, 1});
    auto* child = MakeRect("Child", parent, {10, 0}, {20, 10});
    child->transform()->SetLocalEulerAngles({0, 0, 90});
    auto* rt = dynamic_cast<RectTransform*>(child->transform());
    auto c = rt->GetWorldCorners();
    // Centre at 475 + 2 * 10; the child's 20 x 10 turned a quarter and doubled: 20 wide, 40 high.
    ExpectNear(c[0], {505, 647}, "bottom-left turns to lower right");
    ExpectNear(c[2], {485, 687}, "top-right turns to upper left");
    Rect wr = rt->worldRect();
    // worldRect is the upright box around the turned corners, so width and height have swapped.
    EXPECT_NEAR(wr.width, 20, 1e-3f);
    EXPECT_NEAR(wr.height, 40, 1e-3f);
    Vector2 local;
    // The point is 8 above the centre. Halving undoes the scale, and turning back by 90 degrees
    // makes up the child's own x axis, giving (4, 0).
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {495, 667 + 8}, local));
    EXPECT_NEAR(local.x, 4, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // The turned rectangle reaches 20 up and 10 sideways, so 18 up is inside and 12 to the right
    // is outside. Without the rotation both answers would be reversed.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {495, 667 + 18}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {495 + 12, 667}));
    // World to local and back.
    Vector3 w = rt->TransformPoint({3, 4, 0});
    Vector3 back = rt->InverseTransformPoint(w);
    ExpectNear(back, {3, 4}, "round trip");
}

TEST_F(RectTransformTest, ReparentingKeepsTheAnchoredPlacementOrTheWorldPosition) {
    auto* canvas = MakeCanvas();
    auto* a = MakeRect("A", canvas, {-200, 0}, {100, 100});
    auto* b = MakeRect("B", canvas, {200, 300}, {300, 300});
    auto* child = MakeRect("Child", a, {10, 10}, {20, 20});
    auto* rt = dynamic_cast<RectTransform*>(child->transform());
    // Moved without keeping the world position: the same place relative to the new parent.
    rt->SetParent(b->transform(), false);
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{10, 10}));
    // B's centre is (575, 967); the child's offset of 10 and half its size of 20 cancel out.
    ExpectNear(rt->GetWorldCorners()[0], {375 + 200 + 10 - 10, 667 + 300 + 10 - 10}, "under B");
    // Keeping the world position: the anchored position changes instead.
    Vector3 before = rt->position();
    rt->SetParent(a->transform(), true);
    ExpectNear(rt->position(), before, "world position kept");
    // The child's centre stays at x 585 while A's centre is at 175, which leaves 410. In the same
    // way y becomes 977 - 667 = 310.
    EXPECT_NEAR(rt->anchoredPosition().x, 410, 1e-3f);
    // The object's own game-object level move (no transform involved) is caught up on read.
    child->SetParent(b);
    // This move keeps the anchored position (410, 310) and not the world position, so the child
    // lands that far from B's centre.
    ExpectNear(rt->GetWorldCorners()[0], {375 + 200 + 410 - 10, 667 + 300 + 310 - 10}, "caught up");
}

TEST_F(RectTransformTest, LocalPositionAndAnchoredPositionAreTwoViewsOfOnePlace) {
    auto* canvas = MakeCanvas();
    auto* parent = MakeRect("Parent", canvas, {0, 0}, {400, 200});
    // Moving the pivot leaves the parent's position alone, so its rectangle now extends up and
    // right from the canvas centre.
    dynamic_cast<RectTransform*>(parent->transform())->SetPivot({0, 0});
    auto* rt = GameObject::Create("Child", parent)->AddComponent<RectTransform>();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetAnchoredPosition({5, 6});
    // The parent's pivot at its corner puts the anchor reference at (200, 100).
    EXPECT_EQ(rt->localPosition(), (Vector3{205, 106, 0}));
    rt->SetLocalPosition({0, 0, 3});
    // Local position counts from the parent's pivot and anchored position from the anchor at (200,
    // 100), so the two differ by exactly that amount.
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{-200, -100}));
    EXPECT_EQ(rt->anchoredPosition3D().z, 3);
    // The parent's corner is at the canvas centre: a world point 50 left of it is local x -50.
    rt->SetPosition({375 - 50, 667 + 20, 0});
    EXPECT_NEAR(rt->localPosition().x, -50, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().x, -250, 1e-3f);
    // The point is 20 above the parent's corner, and 20 - 100 = -80.
    EXPECT_NEAR(rt->anchoredPosition().y, -80, 1e-3f);
}

TEST_F(RectTransformTest, WorldPositionFollowsANewParentAtOnce) {
    auto* canvas = MakeCanvas();
    auto* a = MakeRect("A", canvas, {0, 0}, {100, 100});
    auto* b = MakeRect("B", canvas, {200, 300}, {100, 100});
    auto* child = MakeRect("C", a, {10, 0}, {20, 20});
    // Reading the position first matters: a value remembered from under A must not come back after
    // the move.
    engine::Vector3 before = child->transform()->position();
    child->SetParent(b);
    engine::Vector3 after = child->transform()->position();
    // The child keeps its offset of (10, 0), so it moves by the distance between the centres of A
    // and B.
    EXPECT_NEAR(after.x - before.x, 200, 1e-3);
    EXPECT_NEAR(after.y - before.y, 300, 1e-3);
}

}  // namespace
