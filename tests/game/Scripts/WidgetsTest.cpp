/*
 * Exercises the small UI controls on a test canvas: the button fade, the page scrollers, the
 * progress bars, the reward slot and the drag pass-through. Each test builds its object tree in
 * code, fills in the public references the editor would set, then calls the control or sends
 * pointer input through ui::TestInput. Time moves on only through Step(frames, seconds per frame),
 * so the expected values in a fade or snap can be worked out exactly. Several controls are put on
 * an inactive object and switched on once their references are set, an order that has to be kept.
 * Handling of bad input is checked through the resulting values and the captured warnings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Scenes/SceneKit.h"
#include "Scripts/EventPierce.h"
#include "Scripts/NormalButtonCtrl.h"
#include "Scripts/PrizeCtrl.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/ScrollCtrl.h"
#include "Scripts/TextureProgressBarCtrl.h"
#include "engine/Engine.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "support/CanvasFixture.h"

using namespace engine;

namespace {

class WidgetsTest : public CanvasTest {
protected:
    // Takes the size before the position, the reverse of SceneKit::MakeRect. Both are Vector2, so
    // swapped arguments would compile and only show up as wrong geometry.
    static GameObject* Rect(const std::string& name, GameObject* parent, Vector2 size, Vector2 pos = {}) {
        return SceneKit::MakeRect(name, parent, pos, size);
    }
    // Gives null when the object's transform is not a RectTransform, so use it on objects made
    // with Rect.
    static RectTransform* RT(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }
    // Canvas point of a position given relative to the canvas centre.
    static Vector2 C(float x, float y) { return {375 + x, 667 + y}; }
};

// ================================================================ NormalButtonCtrl

class NormalButtonTest : public WidgetsTest {
protected:
    // The base SetUp runs first because the tree hangs from its canvas. The colours are uneven on
    // purpose for the checks: an opacity of 0.4 on the icon shows whether a fade multiplies the
    // opacity or replaces it.
    void SetUp() override {
        WidgetsTest::SetUp();
        GameObject* go = Rect("BUT_Go", canvas, {200, 80});
        own = go->AddComponent<Image>();
        own->SetColor({0.2f, 0.4f, 0.6f, 1});
        go->AddComponent<Button>();
        icon = Rect("IMG_Icon", go, {40, 40})->AddComponent<Image>();
        icon->SetColor({0.5f, 1.f, 0.25f, 0.4f});
        label = Rect("TEXT_Go", go, {100, 40})->AddComponent<Text>();
        label->SetColor({1, 1, 1, 1});
        // Switched off before the control is added, so that it is already hidden when the control
        // records its contents.
        GameObject* hidden = Rect("IMG_Hidden", go, {10, 10});
        hiddenImage = hidden->AddComponent<Image>();
        hidden->SetActive(false);
        ctrl = go->AddComponent<NormalButtonCtrl>();
        Step(1, 0.05);  // the frame time the fades below run at
    }
    Image* own = nullptr;
    Image* icon = nullptr;
    Text* label = nullptr;
    Image* hiddenImage = nullptr;
    NormalButtonCtrl* ctrl = nullptr;
};

TEST_F(NormalButtonTest, RecordsTheActiveContentsBelowTheButtonOnly) {
    ASSERT_EQ(ctrl->childImageInitColorDict.size(), 1u);  // neither its own image nor a hidden one
    EXPECT_EQ(ctrl->childImageInitColorDict[0].first.Get(), icon);
    EXPECT_EQ(ctrl->childTextInitColorDict.size(), 1u);
    EXPECT_TRUE(ctrl->isEnable);
    ctrl->ChangeState(true);  // already on: nothing at all
    EXPECT_FALSE(ctrl->stateChangeAnimCoroutine.IsRunning());
    EXPECT_FLOAT_EQ(icon->color().a, 0.4f);  // editor colours kept until the first change
}

// A full fade takes 0.5 s and moves the colour factor between 1 and 0.8 and the opacity between 1
// and 0.5. Turning back starts from the values reached, but again takes the full 0.5 s.
TEST_F(NormalButtonTest, FadeOffAndReverseHalfWayOverAFullFade) {
    ctrl->ChangeState(false);
    EXPECT_FALSE(ctrl->button->interactable());  // at once
    // ChangeState does the first part of the fade itself, with the last frame time of 0.05 s. That
    // is a tenth of the fade: 1 - 0.2 * 0.1 = 0.98.
    EXPECT_NEAR(ctrl->currentColorCoeff, 0.98f, 1e-4);
    Step(4, 0.05);  // 0.25 s into the fade
    EXPECT_NEAR(ctrl->currentColorCoeff, 0.9f, 1e-4);
    EXPECT_NEAR(ctrl->currentTransparencyCoeff, 0.75f, 1e-4);
    // The colour channels are scaled from the recorded colour: 0.5 * 0.9 = 0.45.
    EXPECT_NEAR(icon->color().r, 0.45f, 1e-4);
    EXPECT_NEAR(icon->color().a, 0.75f, 1e-4);  // the opacity itself, not times the icon's own 0.4

    ctrl->ChangeState(true);
    EXPECT_TRUE(ctrl->button->interactable());
    // The way back has only 0.9 to 1 to cover, and its first tenth gives 0.9 + 0.1 * 0.1 = 0.91.
    EXPECT_NEAR(ctrl->currentColorCoeff, 0.91f, 1e-4);  // from where it stood
    Step(4, 0.05);
    EXPECT_NEAR(ctrl->currentColorCoeff, 0.95f, 1e-4);  // a full 0.5 s for the way back
    EXPECT_NEAR(ctrl->currentTransparencyCoeff, 0.875f, 1e-4);
    // One part in the call, four frames and these six make 0.55 s, just past the end, so the
    // values must have been held at their targets and the coroutine must be over.
    Step(6, 0.05);
    EXPECT_FLOAT_EQ(ctrl->currentColorCoeff, 1.f);
    EXPECT_FLOAT_EQ(icon->color().a, 1.f);
    EXPECT_FLOAT_EQ(icon->color().g, 1.f);
    EXPECT_FALSE(ctrl->stateChangeAnimCoroutine.IsRunning());
    EXPECT_EQ(own->color(), Color(0.2f, 0.4f, 0.6f, 1));  // the button's own picture is not faded
}

TEST_F(NormalButtonTest, AFullFadeEndsExactlyOnTheDisabledLook) {
    ctrl->ChangeState(false);
    Step(12, 0.05);
    EXPECT_FLOAT_EQ(ctrl->currentColorCoeff, NormalButtonCtrl::DISABLE_COLOR_COEFF);
    EXPECT_FLOAT_EQ(icon->color().a, 0.5f);
    EXPECT_FLOAT_EQ(icon->color().r, 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(label->color().a, 0.5f);
}

// InitState must also end the running fade. A coroutine left alive would go on writing its own
// colours over the state just set.
TEST_F(NormalButtonTest, InitStateIsImmediateAndStopsAFade) {
    ctrl->ChangeState(false);
    Step(2, 0.05);
    ctrl->InitState(true);
    EXPECT_FALSE(ctrl->stateChangeAnimCoroutine.IsRunning());
    EXPECT_FLOAT_EQ(icon->color().a, 1.f);
    ctrl->InitState(false);
    EXPECT_FLOAT_EQ(icon->color().a, 0.5f);
    EXPECT_FALSE(ctrl->button->interactable());
}

// Deactivation ends the coroutine for good: showing the object again does not resume the fade, and
// the factor stays where it was. This differs from the pagers below, whose snap goes on after
// being shown again.
TEST_F(NormalButtonTest, SwitchingTheObjectOffStopsTheFadeWhereItIs) {
    ctrl->ChangeState(false);
    Step(2, 0.05);
    const float c = ctrl->currentColorCoeff;
    ctrl->gameObject()->SetActive(false);
    Step(5, 0.05);
    ctrl->gameObject()->SetActive(true);
    Step(5, 0.05);
    EXPECT_FLOAT_EQ(ctrl->currentColorCoeff, c);
    // A change while hidden takes its look at once.
    ctrl->gameObject()->SetActive(false);
    ctrl->ChangeState(true);
    EXPECT_FLOAT_EQ(ctrl->currentColorCoeff, 1.f);
}

TEST_F(NormalButtonTest, ClicksReachTheCallbacks) {
    int clicks = 0;
    // The callback holds clicks by reference, so the counter has to outlive the clicks sent here.
    ctrl->OnButtonClicked().Add(&clicks, [&] { ++clicks; });
    EXPECT_TRUE(ui::TestInput::Click(ctrl->gameObject()));
    EXPECT_EQ(clicks, 1);
    ctrl->InitState(false);
    ui::TestInput::Click(ctrl->gameObject());
    EXPECT_EQ(clicks, 1);
}

// ================================================================ pagers

// A 600 x 400 scroll view with "Viewport/Content", pages side by side in the content.
class PagerTest : public WidgetsTest {
protected:
    // Builds a pager of the given type with its references in place, but without pages: the caller
    // still has to call Init. The fixture's scroll member then points to the newest pager's view,
    // which is the one ReleaseAt and Pos work on.
    template <class T>
    T* MakePager(int dots = 0) {
        GameObject* go = Rect("ScrollView", canvas, {600, 400});
        go->SetActive(false);  // the editor's references are set before the creation steps run
        go->AddComponent<Image>();
        scroll = go->AddComponent<ScrollRect>();
        scroll->vertical = false;
        // Without inertia no leftover speed moves the content after a release, so a later change
        // of position comes from the pager's snap.
        scroll->inertia = false;
        GameObject* viewport = Rect("Viewport", go, {0, 0});
        // Anchors stretched over the parent with a size of zero make the viewport exactly as large
        // as the view.
        RT(viewport)->SetAnchors({0, 0}, {1, 1});
        GameObject* content = Rect("Content", viewport, {600, 0});
        // Anchored to the left edge with the pivot on the left, the content grows to the right
        // when Init widens it, and page 0 stays at position 0.
        RT(content)->SetAnchors({0, 0}, {0, 1});
        RT(content)->SetPivot({0, 0.5f});
        scroll->SetViewport(RT(viewport));
        scroll->SetContent(RT(content));
        T* ctrl = go->AddComponent<T>();
        // Decided at compile time: a pager type without a dot list drops this block, so the same
        // template serves both kinds and the dots argument then has no effect.
        if constexpr (requires { ctrl->indexImgObj; }) {
            GameObject* bar = Rect("Dots", canvas, {400, 40}, {0, -300});
            for (int i = 0; i < dots; ++i) {
                GameObject* dot = Rect("IMG_Dot" + std::to_string(i), bar, {30, 30});
                dot->AddComponent<Image>();
                ctrl->indexImgObj.emplace_back(dot);
            }
        }
        if constexpr (std::is_same_v<T, ScrollCtrl_TrophyRoom>) {
            GameObject* prev = Rect("BUT_Prev", canvas, {60, 60}, {-300, -300});
            prev->AddComponent<Image>();
            GameObject* next = Rect("BUT_Next", canvas, {60, 60}, {300, -300});
            next->AddComponent<Image>();
            GameObject* page = Rect("TEXT_Page", canvas, {60, 60}, {0, -300});
            ctrl->previousPageButton = prev->AddComponent<Button>();
            ctrl->nextPageButton = next->AddComponent<Button>();
            ctrl->pageText = page->AddComponent<Text>();
        }
        go->SetActive(true);
        return ctrl;
    }
    // Lets go of a drag at a normalized position.
    void ReleaseAt(ScrollCtrl* ctrl, float position) {
        // The event carries no pointer data, as the page is chosen from the scroll position. That
        // position has to be written between the two calls: OnEndDrag reads it to pick the page.
        PointerEventData e;
        ctrl->OnBeginDrag(e);
        scroll->SetHorizontalNormalizedPosition(position);
        ctrl->OnEndDrag(e);
    }
    float Pos() const { return scroll->horizontalNormalizedPosition(); }

    ScrollRect* scroll = nullptr;
};

// Positions run from 0 to 1 over the hidden width, so n pages lie 1 / (n - 1) apart: 0, 1/3, 2/3
// and 1 for four. The content is four views of 600 wide, 2400 in all.
TEST_F(PagerTest, FourPagesHaveCentresAcrossTheRangeAndWideContent) {
    auto* p = MakePager<ScrollCtrl_Adventure>(4);
    p->Init(4);
    ASSERT_EQ(p->centerHorizontals.size(), 4u);
    EXPECT_FLOAT_EQ(p->centerHorizontals[1], 1.f / 3);
    EXPECT_FLOAT_EQ(p->centerHorizontals[3], 1.f);
    EXPECT_FLOAT_EQ(p->GetContentTransform()->rect().width, 2400.f);
    EXPECT_EQ(p->GetRectTrans(), RT(p->gameObject()));
    EXPECT_EQ(p->pageIndex, 0);
    EXPECT_NEAR(Pos(), 0.f, 1e-4);
}

TEST_F(PagerTest, ReleasingTurnsToTheFirstPageWithinSevenTenthsOfTheSpacing) {
    struct Case {
        int from;
        float release;
        int expected;
    };
    const std::vector<Case> cases = {
        {0, 0.09f, 0}, {0, 0.11f, 1}, {0, 0.5f, 1},  {0, 2.f / 3, 2}, {0, 1.f, 3},
        {0, -0.3f, 0}, {2, 0.55f, 1}, {2, 0.6f, 2},  {3, 1.2f, 3},    {3, 0.85f, 2},
    };
    auto* p = MakePager<ScrollCtrl_Adventure>(4);
    for (const auto& c : cases) {
        // Init puts the pager back on page 0, so no case depends on the one before it.
        p->Init(4);
        if (c.from) p->SetPage(c.from);
        ReleaseAt(p, c.release);
        EXPECT_EQ(p->pageIndex, c.expected) << "from " << c.from << " at " << c.release;
        // Set even when the page stays the same, because the content still has to slide back to
        // that page's centre.
        EXPECT_TRUE(p->needAlign);
        EXPECT_FALSE(p->isDraging);
    }
}

// Two frames of 0.05 s are half of the 0.2 s, so the position is half-way between 0.2 and 1/3,
// about 0.267. Three more frames pass the end, and the position must stop on the centre.
TEST_F(PagerTest, TheSnapRunsLinearlyForAFifthOfASecond) {
    auto* p = MakePager<ScrollCtrl_Adventure>(4);
    p->Init(4);
    ReleaseAt(p, 0.2f);
    ASSERT_EQ(p->pageIndex, 1);
    Step(2, 0.05);  // half-way
    EXPECT_NEAR(Pos(), 0.2f + (1.f / 3 - 0.2f) * 0.5f, 1e-3);
    Step(3, 0.05);
    EXPECT_NEAR(Pos(), 1.f / 3, 1e-3);
    EXPECT_FALSE(p->needAlign);

    // A new drag pauses the snap.
    ReleaseAt(p, 0.6f);
    PointerEventData e;
    p->OnBeginDrag(e);
    const float before = Pos();
    Step(3, 0.05);
    EXPECT_NEAR(Pos(), before, 1e-4);
}

// Frames that pass while the pager is hidden do not count towards the snap. It was half done, so
// the first frame after showing brings it to three quarters: 0.2 + 0.133 * 0.75 = 0.3.
TEST_F(PagerTest, ASnapLeftPartWayGoesOnFromThereWhenThePagerIsShownAgain) {
    auto* p = MakePager<ScrollCtrl_Adventure>(4);
    p->Init(4);
    ReleaseAt(p, 0.2f);
    Step(2, 0.05);  // half-way
    const float halfWay = Pos();
    p->gameObject()->SetActive(false);
    Step(10, 0.05);
    p->gameObject()->SetActive(true);
    EXPECT_NEAR(Pos(), halfWay, 1e-4);
    EXPECT_TRUE(p->needAlign);
    Step(1, 0.05);  // the frame it is shown in moves it on
    EXPECT_NEAR(Pos(), 0.2f + (1.f / 3 - 0.2f) * 0.75f, 1e-3);
    Step(2, 0.05);
    EXPECT_NEAR(Pos(), 1.f / 3, 1e-4);
    EXPECT_FALSE(p->needAlign);
}

TEST_F(PagerTest, ASwipeThroughTheEventSystemTurnsThePage) {
    auto* p = MakePager<ScrollCtrl_Adventure>(4);
    p->Init(4);
    Step(1, 0.02);
    ui::TestInput::Drag(C(100, 0), C(-200, 0), 10);  // 300 of 1800 hidden units: past the tenth
    EXPECT_EQ(p->pageIndex, 1);
    Step(15, 0.02);
    EXPECT_NEAR(Pos(), 1.f / 3, 1e-3);
}

// With a single page the spacing 1 / (n - 1) would divide by zero, and an infinite spacing would
// upset the choice of page. Zero and negative counts are therefore treated like one page with its
// centre at 0.
TEST_F(PagerTest, OnePageOrNoneStaysAtTheStart) {
    for (int pages : {1, 0, -2}) {
        auto* p = MakePager<ScrollCtrl_Adventure>(2);
        p->Init(pages);
        EXPECT_EQ(p->pageIndex, 0);
        ASSERT_EQ(p->centerHorizontals.size(), 1u) << pages;
        EXPECT_FLOAT_EQ(p->centerHorizontals[0], 0.f);
        EXPECT_FALSE(std::isinf(p->interHorizontalDis));
        ReleaseAt(p, 0.8f);
        EXPECT_EQ(p->pageIndex, 0);
        Step(15, 0.02);
        EXPECT_NEAR(Pos(), 0.f, 1e-4);
        // Dots, set and move do nothing.
        ui::TestInput::Click(p->indexImgObj[1].Get());
        p->SetPage(1);
        p->MoveToPage(0);
        EXPECT_EQ(p->pageIndex, 0);
        EXPECT_FALSE(p->needAlign);
        // Each round makes its own pager, so the old one is removed and a frame is run before the
        // next is built.
        engine::Destroy(p->gameObject());
        Step(1, 0.02);
    }
}

// Both calls ignore an index outside 0 to 3 and the page already shown. Otherwise they differ in
// how they get there: SetPage jumps at once, while MoveToPage starts the 0.2 s snap and leaves the
// position alone until the next frame.
TEST_F(PagerTest, SetPageAndMoveToPageIgnoreBadIndicesAndTheCurrentPage) {
    auto* p = MakePager<ScrollCtrl_Adventure>(4);
    p->Init(4);
    for (int bad : {-1, 4, 0}) {
        p->SetPage(bad);
        p->MoveToPage(bad);
        EXPECT_EQ(p->pageIndex, 0) << bad;
        EXPECT_FALSE(p->needAlign) << bad;
    }
    p->SetPage(2);
    EXPECT_EQ(p->pageIndex, 2);
    EXPECT_NEAR(Pos(), 2.f / 3, 1e-4);  // at once
    EXPECT_FALSE(p->needAlign);
    p->MoveToPage(3);
    EXPECT_TRUE(p->needAlign);
    EXPECT_NEAR(Pos(), 2.f / 3, 1e-4);
    Step(12, 0.02);
    EXPECT_NEAR(Pos(), 1.f, 1e-4);
}

// Dots stand 60 apart around the middle of their bar, so three of them lie at -60, 0 and 60. Those
// beyond the page count are hidden. The current page's dot is white and the others grey, and the
// colours change with the page index, before the snap has finished.
TEST_F(PagerTest, DotsShowOnePerPageCentredAndTappable) {
    auto* p = MakePager<ScrollCtrl_Theme>(5);
    p->Init(3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p->indexImgObj[i]->activeSelf(), i < 3) << i;
    EXPECT_FLOAT_EQ(p->indexImgObj[0]->transform()->localPosition().x, -60.f);
    EXPECT_FLOAT_EQ(p->indexImgObj[1]->transform()->localPosition().x, 0.f);
    EXPECT_FLOAT_EQ(p->indexImgObj[2]->transform()->localPosition().x, 60.f);
    auto colorOf = [&](int i) { return p->indexImgObj[i]->GetComponent<Image>()->color(); };
    EXPECT_EQ(colorOf(0), Color(1, 1, 1, 1));
    EXPECT_EQ(colorOf(1), Color(0.5f, 0.5f, 0.5f, 1));

    Step(1, 0.02);
    ui::TestInput::Click(p->indexImgObj[0].Get());  // the current page: nothing
    EXPECT_FALSE(p->needAlign);
    EXPECT_TRUE(ui::TestInput::Click(p->indexImgObj[2].Get()));
    EXPECT_EQ(p->pageIndex, 2);
    EXPECT_TRUE(p->needAlign);
    EXPECT_EQ(colorOf(2), Color(1, 1, 1, 1));
    EXPECT_EQ(colorOf(0), Color(0.5f, 0.5f, 0.5f, 1));
    Step(12, 0.02);
    EXPECT_NEAR(Pos(), 1.f, 1e-4);

    p->Init(7);  // more pages than dots: said, and the dots there are shown
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "page dots"));
    EXPECT_TRUE(p->indexImgObj[4]->activeSelf());
}

// The page index moves on with each press, without waiting for the snap, so two presses in a row
// reach the last page. The text counts from 1. The handlers are also called directly, because a
// disabled button alone would not show that they check the ends themselves.
TEST_F(PagerTest, TrophyRoomArrowsStopAtBothEnds) {
    auto* p = MakePager<ScrollCtrl_TrophyRoom>();
    p->Init(3);
    EXPECT_FALSE(p->previousPageButton->interactable());
    EXPECT_TRUE(p->nextPageButton->interactable());
    EXPECT_EQ(p->pageText->text(), "1");
    p->OnPreviousPageButtonClicked();
    EXPECT_EQ(p->pageIndex, 0);

    p->nextPageButton->Press();
    p->nextPageButton->Press();
    EXPECT_EQ(p->pageIndex, 2);
    EXPECT_EQ(p->pageText->text(), "3");
    EXPECT_FALSE(p->nextPageButton->interactable());
    EXPECT_TRUE(p->previousPageButton->interactable());
    p->OnNextPageButtonClicked();  // past the end
    EXPECT_EQ(p->pageIndex, 2);
    Step(12, 0.02);
    EXPECT_NEAR(Pos(), 1.f, 1e-4);

    p->Init(0);  // a room without trophies
    EXPECT_FALSE(p->previousPageButton->interactable());
    EXPECT_FALSE(p->nextPageButton->interactable());
    p->OnNextPageButtonClicked();
    EXPECT_EQ(p->pageIndex, 0);
}

// ================================================================ progress bars

TEST_F(WidgetsTest, FilledBarLimitsItsValueAndTakesABadTargetAsOne) {
    auto* bar = GameObject::Create("Bar", canvas)->AddComponent<ProgressBarCtrl>();
    auto* fill = Rect("IMG_Fill", canvas, {100, 10})->AddComponent<Image>();
    auto* text = Rect("TEXT_Progress", canvas, {100, 10})->AddComponent<Text>();
    bar->fillImage = fill;
    struct Case {
        int value, target;
        float fill;
        std::string text;
    };
    const std::vector<Case> cases = {
        {1, 4, 0.25f, "1/4"}, {5, 4, 1.f, "5/4"}, {-1, 4, 0.f, "-1/4"}, {0, 0, 0.f, "0/1"}, {3, -2, 1.f, "3/1"},
    };
    for (const auto& c : cases) {
        bar->SetProgress(c.value, c.target, true);  // without a text: the text is skipped
        EXPECT_FLOAT_EQ(fill->fillAmount(), c.fill);
        EXPECT_FLOAT_EQ(bar->percentValue(), c.fill);
    }
    bar->progressText = text;
    for (const auto& c : cases) {
        bar->SetProgress(c.value, c.target, true);
        EXPECT_EQ(text->text(), c.text);
        EXPECT_FALSE(std::isnan(fill->fillAmount()));
    }
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "read as 1"));
    bar->SetProgress(2, 8, false);
    // The text still comes from the last case of the loop above, 3 of -2.
    EXPECT_EQ(text->text(), "3/1");  // text off: unchanged
    bar->SetProgress(1.7f, true);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.f);
    EXPECT_EQ(text->text(), "3/1");
    bar->SetProgressBarDirect(-0.5f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.f);
}

// The list holds the number of levels in each stage, with gold last. A medal sits at the running
// sum over the total, on a bar 500 wide with its centre at 0. For 9, 16 and 25, bronze is at 9 /
// 50 * 500 - 250 = -160, silver at 25 / 50, which is the middle, and gold at the right end.
TEST_F(WidgetsTest, MedalsSitWhereTheirStagesEnd) {
    auto* bar = GameObject::Create("Bar", canvas)->AddComponent<ProgressBarCtrl_Adventure>();
    bar->fillAreaRectTrans = RT(Rect("FillArea", canvas, {500, 20}));
    GameObject* gold = Rect("Gold", canvas, {20, 20});
    GameObject* silver = Rect("Silver", canvas, {20, 20});
    GameObject* bronze = Rect("Bronze", canvas, {20, 20});
    bar->goldMedalObj = gold;
    bar->silverMedalObj = silver;
    bar->bronzeMedalObj = bronze;

    bar->SetMedalState({9, 16, 25});  // a whole-number division would put bronze at the start
    EXPECT_FLOAT_EQ(bronze->transform()->localPosition().x, -160.f);
    EXPECT_FLOAT_EQ(silver->transform()->localPosition().x, 0.f);
    EXPECT_FLOAT_EQ(gold->transform()->localPosition().x, 250.f);
    EXPECT_TRUE(bronze->activeSelf() && silver->activeSelf() && gold->activeSelf());

    // With two stages bronze drops out and silver ends the first: 10 / 40 * 500 - 250 = -125.
    bar->SetMedalState({10, 30});
    EXPECT_FLOAT_EQ(silver->transform()->localPosition().x, -125.f);
    EXPECT_FALSE(bronze->activeSelf());

    bar->SetMedalState({7});
    EXPECT_FALSE(silver->activeSelf());
    EXPECT_FALSE(bronze->activeSelf());
    EXPECT_TRUE(gold->activeSelf());

    bar->SetMedalState({5, 5, 5, 5});  // no such event: nothing changes
    EXPECT_FALSE(silver->activeSelf());

    // Gives the medals known places again, so that the next call can be seen to leave them alone.
    bar->SetMedalState({9, 16, 25});
    bar->SetMedalState({0, 0, 0});  // no levels at all: skipped, nothing divided by 0
    EXPECT_FLOAT_EQ(bronze->transform()->localPosition().x, -160.f);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "hold no levels"));
}

// Below 0.05 the width goes to zero and the image turns transparent; 0.05 itself is already shown,
// as 0.05 * 400 = 20.
TEST_F(WidgetsTest, RectangularFillHidesBelowFivePercent) {
    auto* bar = GameObject::Create("Bar", canvas)->AddComponent<ProgressBarCtrl_Rect>();
    bar->fillRootRect = RT(Rect("Frame", canvas, {400, 20}));
    GameObject* fillGo = Rect("Fill", canvas, {400, 20});
    bar->fillImageRect = RT(fillGo);
    bar->fillImage = fillGo->AddComponent<Image>();
    auto width = [&] { return bar->fillImageRect->rect().width; };

    bar->SetProgress(0.04f);
    EXPECT_FLOAT_EQ(width(), 0.f);
    EXPECT_EQ(bar->fillImage->color(), Color(0, 0, 0, 0));
    bar->SetProgress(0.05f);
    EXPECT_FLOAT_EQ(width(), 20.f);
    EXPECT_EQ(bar->fillImage->color(), Color(1, 1, 1, 1));
    bar->SetProgressBarDirect(1.f);
    EXPECT_FLOAT_EQ(width(), 400.f);

    auto* text = Rect("TEXT", canvas, {100, 10})->AddComponent<Text>();
    bar->SetProgress(0, 0, true);  // no text object: skipped
    bar->progressText = text;
    bar->SetProgress(0, 0, true);
    EXPECT_FLOAT_EQ(width(), 0.f);
    EXPECT_EQ(text->text(), "0/1");
    bar->SetProgress(3, 4, true);
    EXPECT_FLOAT_EQ(width(), 300.f);
    EXPECT_EQ(text->text(), "3/4");
    // In this overload the fraction alone sets the width, 0.5 * 400 = 200, and the two whole
    // numbers are used just for the text.
    bar->SetProgress(0.5f, 7, 9, true);
    EXPECT_FLOAT_EQ(width(), 200.f);
    EXPECT_EQ(text->text(), "7/9");
    bar->SetProgressText(1, 2);
    EXPECT_EQ(text->text(), "1/2");
}

TEST_F(WidgetsTest, RainbowFestBarShowsActiveAndSurvivesATargetOfZero) {
    auto* bar = GameObject::Create("Bar", canvas)->AddComponent<ProgressBarCtrl_Rect_RainbowFest>();
    bar->fillRootRect = RT(Rect("Frame", canvas, {300, 20}));
    GameObject* fillGo = Rect("Fill", canvas, {300, 20});
    bar->fillImageRect = RT(fillGo);
    bar->fillImage = fillGo->AddComponent<Image>();
    bar->progressText = Rect("TEXT", canvas, {100, 10})->AddComponent<Text>();
    bar->SetProgress(1, 3, true);
    EXPECT_FLOAT_EQ(bar->fillImageRect->rect().width, 100.f);
    EXPECT_EQ(bar->progressText->text(), "1/3");
    bar->SetProgress(0, 0, true);
    EXPECT_FLOAT_EQ(bar->fillImageRect->rect().width, 0.f);
    EXPECT_EQ(bar->progressText->text(), "0/1");
    // Not the object's own SetActive: this one takes no argument, fills the bar to its full width
    // and replaces the count with a word.
    bar->SetActive();
    EXPECT_FLOAT_EQ(bar->fillImageRect->rect().width, 300.f);
    EXPECT_EQ(bar->fillImage->color(), Color(1, 1, 1, 1));
    EXPECT_EQ(bar->progressText->text(), "Active");
}

// The handle turns by the negative angle, by default -360 times the progress, so 0.2 gives -72. It
// is hidden near the start, as at 0.04, and on a full ring, while the fill is still drawn.
// Progress above 1 is limited first, so 1.5 looks the same as 1.
TEST_F(WidgetsTest, CircularBarTurnsItsHandle) {
    auto* bar = GameObject::Create("Ring", canvas)->AddComponent<ProgressBarCtrl_Circle_RaibowFest>();
    GameObject* root = Rect("HandleRoot", canvas, {10, 10});
    bar->handleRootTrans = root->transform();
    bar->fillImage = Rect("Fill", canvas, {10, 10})->AddComponent<Image>();
    bar->handlerImage = Rect("Handle", root, {10, 10})->AddComponent<Image>();
    struct Case {
        float p;
        float angle;
        float fill;
        bool handleShown;
    };
    for (const Case& c : std::vector<Case>{{0.5f, -180, 0.5f, true}, {1.f, -360, 1.f, false}, {0.04f, -14.4f, 0.04f, false},
                                           {1.5f, -360, 1.f, false}, {0.2f, -72, 0.2f, true}}) {
        bar->SetProgress(c.p);
        EXPECT_NEAR(root->transform()->localEulerAngles().z, c.angle, 1e-3) << c.p;
        EXPECT_NEAR(bar->fillImage->fillAmount(), c.fill, 1e-5) << c.p;
        EXPECT_EQ(bar->handlerImage->color().a, c.handleShown ? 1.f : 0.f) << c.p;
    }
    // Other limits change the range of the turn: half of the way from 90 to 270 is 180, again
    // applied as a negative angle.
    bar->startAngle = 90;
    bar->endAngle = 270;
    bar->SetProgress(0.5f);
    EXPECT_NEAR(root->transform()->localEulerAngles().z, -180, 1e-3);
}

// The bar keeps its width and is shifted left by the part still to go: x = (progress - 1) * 300.
// So 0.25 gives -225, 3 of 4 gives -75 and a full bar lies at 0.
TEST_F(WidgetsTest, SlidingBarMovesWithinItsMask) {
    GameObject* go = Rect("Card", canvas, {300, 40});
    go->SetActive(false);
    auto* bar = go->AddComponent<TextureProgressBarCtrl>();
    GameObject* mask = Rect("IMG_BarMask", go, {300, 40});
    bar->progressBarRect = Rect("IMG_Bar", mask, {300, 40})->GetComponent<RectTransform>();
    go->SetActive(true);
    EXPECT_FLOAT_EQ(bar->progressWidth, 300.f);
    bar->SetProgressBar(0.25f);
    EXPECT_FLOAT_EQ(bar->progressBarRect->localPosition().x, -225.f);
    bar->SetProgressBarDirect(-1.f);
    EXPECT_FLOAT_EQ(bar->progressBarRect->localPosition().x, -300.f);
    bar->SetProgressBar(3, 4);
    EXPECT_FLOAT_EQ(bar->progressBarRect->localPosition().x, -75.f);
    bar->SetProgressBar(2, 0);  // a target of 0 reads as 1
    EXPECT_FLOAT_EQ(bar->percentValue, 1.f);
    EXPECT_FLOAT_EQ(bar->progressBarRect->localPosition().x, 0.f);

    // Added to an active object that has no such children, so the control finds no bar and warns
    // with the path it expected. The progress value is still kept.
    auto* bare = Rect("Bare", canvas, {10, 10})->AddComponent<TextureProgressBarCtrl>();
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "IMG_BarMask/IMG_Bar"));
    bare->SetProgressBar(0.5f);  // nothing to move, no crash
    EXPECT_FLOAT_EQ(bare->percentValue, 0.5f);
}

// ================================================================ reward slot

TEST_F(WidgetsTest, PrizeSlotShowsKindAmountAndMark) {
    GameObject* go = Rect("Prize", canvas, {100, 100});
    go->SetActive(false);
    auto* prize = go->AddComponent<PrizeCtrl>();
    // COIN is listed twice to show that the first match is used.
    prize->prizeSprites = {{PrizeCtrl::PrizeType::COIN, "coin"},
                           {PrizeCtrl::PrizeType::COIN, "coin_second"},
                           {PrizeCtrl::PrizeType::ADD, "tube"}};
    auto* num = Rect("NumText", go, {50, 20})->AddComponent<Text>();
    auto* img = Rect("PrizeImg", go, {50, 50})->AddComponent<Image>();
    img->SetSprite("editor");
    GameObject* got = Rect("GetImg", go, {20, 20});
    prize->numText = num;
    prize->prizeImg = img;
    prize->getImg = got;
    go->SetActive(true);

    prize->InitPrize(PrizeCtrl::PrizeType::COIN, 250, true);
    EXPECT_EQ(prize->GetSprite(), "coin");
    EXPECT_EQ(num->text(), "250");
    EXPECT_TRUE(got->activeSelf());
    EXPECT_EQ(prize->Prize(), PrizeCtrl::PrizeType::COIN);
    EXPECT_EQ(prize->PrizeNum(), 250);
    EXPECT_TRUE(prize->PrizeGet());

    // The kind is recorded even when no sprite matches it, so Prize() and the picture can differ
    // after this call.
    prize->SetPrize(PrizeCtrl::PrizeType::THEME);  // no picture for it: the picture stays
    EXPECT_EQ(prize->GetSprite(), "coin");
    EXPECT_EQ(prize->Prize(), PrizeCtrl::PrizeType::THEME);
    prize->SetPrizeGet(false);
    EXPECT_FALSE(got->activeSelf());
    prize->SetPrizeNum(-3);
    EXPECT_EQ(num->text(), "-3");
}

// ================================================================ drag pass-through

struct DragRecorder : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    int begins = 0, drags = 0, ends = 0;
    void OnBeginDrag(PointerEventData&) override { begins++; }
    void OnDrag(PointerEventData&) override { drags++; }
    void OnEndDrag(PointerEventData&) override { ends++; }
};

// The card lies over Under, and its own label is what the pointer hits first. The event therefore
// has to skip the card and its child to find the object beneath. Holder is Under's parent and
// would count too if the passed event went on up the tree.
TEST_F(WidgetsTest, EventPiercePassesTheDragsStartAndEndToTheObjectBeneath) {
    GameObject* holder = Rect("Holder", canvas, {400, 400});
    auto* holderRec = holder->AddComponent<DragRecorder>();
    GameObject* under = Rect("Under", holder, {400, 400});
    under->AddComponent<Image>();
    auto* underRec = under->AddComponent<DragRecorder>();
    GameObject* top = Rect("BUT_Card", canvas, {100, 100});
    top->AddComponent<Image>();
    top->AddComponent<EventPierce>();
    Rect("TEXT_Label", top, {80, 40})->AddComponent<Image>();  // the pointer rests on a child

    ui::TestInput::Drag(C(0, 0), C(30, 0), 6);  // ends on the card
    EXPECT_EQ(underRec->begins, 1);
    EXPECT_EQ(underRec->ends, 1);
    EXPECT_EQ(underRec->drags, 0);  // the movement is not passed on
    EXPECT_EQ(holderRec->begins + holderRec->ends, 0);  // no bubbling

    // Ending beyond the card: the object beneath still gets the end of the drag it started.
    ui::TestInput::Drag(C(0, 0), C(150, 0), 6);
    // The card reaches only 50 units from the centre, so a release at 150 is outside it but still
    // over Under, which is 400 wide. The counters add up over the drags, hence 2.
    EXPECT_EQ(underRec->begins, 2);
    EXPECT_EQ(underRec->ends, 2);

    // Nothing else beneath: nothing happens.
    under->SetActive(false);
    ui::TestInput::Drag(C(0, 0), C(30, 0), 6);
    EXPECT_EQ(underRec->begins, 2);
    EXPECT_EQ(holderRec->begins, 0);
}

}  // namespace
