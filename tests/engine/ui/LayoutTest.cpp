// Layout groups, layout elements, content size fitters and when layout runs.
#include "support/UiFixture.h"

using namespace engine;

namespace {

// Builds small trees of interface objects, runs a layout pass over them and compares the resulting
// rectangles with numbers worked out by hand. Expected positions are world coordinates with y
// growing upward, so the 600 x 400 box spans x 75 to 675 and y 467 to 867, and rows stack downward
// from 867. Changing the canvas size or the box size therefore shifts the expected values
// throughout. The tests force a rebuild on one rectangle, except the last, which goes through the
// canvas update to show when layout is skipped.
class LayoutTest : public uitest::UiTest {
protected:
    // A 600 x 400 container centred on the canvas: its lower-left corner is at (75, 467).
    GameObject* Container() {
        auto* canvas = MakeCanvas();
        return MakeRect("Box", canvas, {0, 0}, {600, 400});
    }
    // The cast gives null for an object that still has a plain transform, and W dereferences the
    // result unchecked, so pass only objects that carry a RectTransform.
    static RectTransform* R(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }
    static Rect W(GameObject* go) { return R(go)->worldRect(); }
};

// The tolerance absorbs float rounding from the divisions in alignment and sharing. EXPECT rather
// than ASSERT lets one failure report all four numbers.
void ExpectRect(Rect got, Rect want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

TEST_F(LayoutTest, HorizontalGroupPlacesChildrenInARowWithPaddingSpacingAndAlignment) {
    // The active children need 100 + 50 + 50 plus two gaps of 15, which is 230. Centred, the free
    // width is 600 - 20 - 230 = 350, so A starts at 75 + 10 + 175 = 260.
    struct Case {
        const char* what;
        TextAnchor alignment;
        float firstX, y;  // world lower-left of the first child
    } cases[] = {
        {"upper left", TextAnchor::UpperLeft, 75 + 10, 867 - 20 - 50},
        {"middle center", TextAnchor::MiddleCenter, 75 + 10 + (600 - 20 - 230) / 2.f, 467 + 20 + (400 - 40 - 50) / 2.f},
        {"lower right", TextAnchor::LowerRight, 75 + 600 - 10 - 230, 467 + 20},
    };
    for (auto& c : cases) {
        Runtime::ResetForTests();
        auto* box = Container();
        auto* g = box->AddComponent<HorizontalLayoutGroup>();
        g->padding = {10, 10, 20, 20};
        g->spacing = 15;
        g->childAlignment = c.alignment;
        // With control and expansion both off, the children keep their own sizes and only their
        // positions come from the group.
        g->childControlWidth = g->childControlHeight = false;
        g->childForceExpandWidth = g->childForceExpandHeight = false;
        auto* a = MakeRect("A", box, {0, 0}, {100, 50});
        auto* b = MakeRect("B", box, {0, 0}, {50, 50});
        auto* hidden = MakeRect("Hidden", box, {0, 0}, {70, 50});
        hidden->SetActive(false);
        auto* d = MakeRect("D", box, {0, 0}, {50, 50});
        LayoutRebuilder::ForceRebuildLayoutImmediate(R(box));
        ExpectRect(W(a), {c.firstX, c.y, 100, 50}, std::string(c.what) + " A");
        // B starts after A's width and one gap: 100 + 15 = 115.
        ExpectRect(W(b), {c.firstX + 115, c.y, 50, 50}, std::string(c.what) + " B");
        // D comes at 115 + 50 + 15 = 180. Had the hidden child kept its slot, D would be another
        // 70 + 15 further right.
        ExpectRect(W(d), {c.firstX + 180, c.y, 50, 50}, std::string(c.what) + " D (inactive one skipped)");
    }
}

TEST_F(LayoutTest, VerticalGroupSharesSpaceByPreferredAndFlexibleSizes) {
    auto* box = Container();
    auto* g = box->AddComponent<VerticalLayoutGroup>();
    g->childForceExpandHeight = false;
    // Every laid-out child is made 10 wide but expected 600 wide, so the width must come from the
    // group.
    g->childForceExpandWidth = true;
    g->spacing = 10;
    auto* fixed = MakeRect("Fixed", box, {0, 0}, {10, 10});
    auto* le = fixed->AddComponent<LayoutElement>();
    le->SetPreferredHeight(80);
    auto* flexOne = MakeRect("FlexOne", box, {0, 0}, {10, 10});
    flexOne->AddComponent<LayoutElement>()->SetFlexibleHeight(1);
    auto* flexThree = MakeRect("FlexThree", box, {0, 0}, {10, 10});
    flexThree->AddComponent<LayoutElement>()->SetFlexibleHeight(3);
    auto* ignored = MakeRect("Ignored", box, {123, 45}, {10, 10});
    ignored->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    LayoutRebuilder::ForceRebuildLayoutImmediate(R(box));
    // 400 - 80 - 2 x 10 = 300 left over, shared 1 : 3.
    ExpectRect(W(fixed), {75, 867 - 80, 600, 80}, "fixed");
    // The top edge is 867 less Fixed's 80 and one gap of 10; a quarter of the 300 left over gives
    // the height of 75.
    ExpectRect(W(flexOne), {75, 867 - 90 - 75, 600, 75}, "one share");
    ExpectRect(W(flexThree), {75, 467, 600, 225}, "three shares");
    // An ignored child keeps its hand-set position. It must also stay out of the sums below, or a
    // third gap would raise the preferred height to 110.
    EXPECT_EQ(R(ignored)->anchoredPosition(), (Vector2{123, 45}));
    EXPECT_NEAR(g->preferredHeight(), 100, 0.01f);  // 80 + 0 + 0 + spacing
    // The flexible weights add up, 1 + 3, and Fixed contributes none.
    EXPECT_NEAR(g->flexibleHeight(), 4, 0.01f);
}

TEST_F(LayoutTest, GridFillsCellsFromItsStartCorner) {
    auto* box = Container();
    auto* g = box->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 20};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    std::vector<GameObject*> cells;
    // The cells start at 1 x 1, so the 100 x 50 expected below can only come from cellSize.
    for (int i = 0; i < 5; ++i) cells.push_back(MakeRect("Cell" + std::to_string(i), box, {0, 0}, {1, 1}));
    LayoutRebuilder::ForceRebuildLayoutImmediate(R(box));
    const float top = 867;
    ExpectRect(W(cells[0]), {75, top - 50, 100, 50}, "cell 0");
    ExpectRect(W(cells[1]), {185, top - 50, 100, 50}, "cell 1");
    // Index 4 with two columns is row 2, column 0. Each row takes 50 + 20 = 70, so two full rows
    // lie above it.
    ExpectRect(W(cells[4]), {75, top - 2 * 70 - 50, 100, 50}, "cell 4");
    // Five cells in two columns need three rows, the last one half filled, with two gaps between
    // them.
    EXPECT_NEAR(g->preferredHeight(), 3 * 50 + 2 * 20, 0.01f);
    g->startCorner = GridLayoutGroup::Corner::UpperRight;
    LayoutRebuilder::ForceRebuildLayoutImmediate(R(box));
    // Mirrored columns; the block of two columns stays at the left (upper-left alignment).
    ExpectRect(W(cells[0]), {185, top - 50, 100, 50}, "mirrored cell 0");
    ExpectRect(W(cells[1]), {75, top - 50, 100, 50}, "mirrored cell 1");
}

TEST_F(LayoutTest, ContentSizeFitterSizesATextToItsMeasuredWidth) {
    auto* canvas = MakeCanvas();
    auto* label = MakeRect("Label", canvas, {0, 0}, {10, 10});
    auto* t = label->AddComponent<Text>();
    t->SetFontSize(40);
    t->SetText("Level 12");
    auto* fit = label->AddComponent<ContentSizeFitter>();
    fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    LayoutRebuilder::ForceRebuildLayoutImmediate(R(label));
    float expected = 0;
    // Advances are per unit of font size, hence the factor 40; false asks for the regular weight.
    for (char32_t ch : std::u32string(U"Level 12")) expected += FontMetrics::Advance(ch, false) * 40;
    EXPECT_NEAR(R(label)->rect().width, expected, 0.01f);
    EXPECT_NEAR(R(label)->rect().height, FontMetrics::LineHeight() * 40, 0.01f);
    // Bold measures wider.
    t->SetFontStyle(FontStyle::Bold);
    LayoutRebuilder::ForceRebuildLayoutImmediate(R(label));
    // The margin of 1 keeps rounding noise from passing as a wider bold text.
    EXPECT_GT(R(label)->rect().width, expected + 1);
}

TEST_F(LayoutTest, NestedGroupsMeasureBottomUp) {
    auto* canvas = MakeCanvas();
    auto* column = MakeRect("Column", canvas, {0, 0}, {10, 10});
    auto* v = column->AddComponent<VerticalLayoutGroup>();
    v->childControlWidth = v->childControlHeight = true;
    v->childForceExpandWidth = v->childForceExpandHeight = false;
    auto* fitter = column->AddComponent<ContentSizeFitter>();
    // The column starts at 10 x 10, and the fitter on the same object resizes it to what its own
    // group prefers.
    fitter->horizontalFit = fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int r = 0; r < 3; ++r) {
        auto* row = MakeRect("Row" + std::to_string(r), column, {0, 0}, {10, 10});
        auto* h = row->AddComponent<HorizontalLayoutGroup>();
        h->spacing = 5;
        h->childControlWidth = h->childControlHeight = true;
        h->childForceExpandWidth = h->childForceExpandHeight = false;
        // Row r gets r + 1 cells, so the rows prefer widths of 40, 85 and 130. The column can only
        // know its width once the rows have been measured.
        for (int i = 0; i <= r; ++i) {
            auto* cell = MakeRect("Cell", row, {0, 0}, {10, 10});
            auto* le = cell->AddComponent<LayoutElement>();
            le->SetPreferredWidth(40);
            le->SetPreferredHeight(30);
        }
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(R(column));
    // The widest row holds three cells: 3 x 40 + 2 x 5.
    EXPECT_NEAR(R(column)->rect().width, 130, 0.01f);
    // Three rows of 30, with no spacing set on the column.
    EXPECT_NEAR(R(column)->rect().height, 90, 0.01f);
    // The row was made 10 wide, so this shows the sizes also being handed back down after
    // measuring.
    EXPECT_NEAR(R(column->Find("Row2"))->rect().width, 130, 0.01f);
}

TEST_F(LayoutTest, CanvasUpdateRelaysOutOnlyWhenTheInputChanged) {
    auto* box = Container();
    auto* g = box->AddComponent<HorizontalLayoutGroup>();
    // Control is off, so the children's own sizes are input to the layout; the size change at the
    // end relies on that.
    g->childControlWidth = g->childControlHeight = false;
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    auto* a = MakeRect("A", box, {0, 0}, {100, 50});
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(W(a).x, 75, 0.01f);
    // A second child joins: laid out at the next update.
    auto* b = MakeRect("B", box, {0, 0}, {100, 50});
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(W(b).x, 175, 0.01f);
    // Moved by hand (an animation, say): left alone while nothing of the layout's input changes.
    R(b)->SetAnchoredPosition(R(b)->anchoredPosition() + Vector2{0, 30});
    Canvas::ForceUpdateCanvases();
    // The 30 added by hand survives the update. A needless relayout would put B back at 817.
    EXPECT_NEAR(W(b).y, 867 - 50 + 30, 0.01f);
    // Switching the first child off is a change: B moves to the front.
    a->SetActive(false);
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(W(b).x, 75, 0.01f);
    // The relayout places B on both axes, so the hand-made offset of 30 is gone as well.
    EXPECT_NEAR(W(b).y, 867 - 50, 0.01f);
    // So is a size change of a child.
    a->SetActive(true);
    R(a)->SetSizeDelta({200, 50});
    Canvas::ForceUpdateCanvases();
    // A is back in front with its new width: 75 + 200.
    EXPECT_NEAR(W(b).x, 275, 0.01f);
}

}  // namespace
