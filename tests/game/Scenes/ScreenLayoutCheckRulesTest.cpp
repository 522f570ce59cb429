// The layout check itself: a small screen that is fine passes; each kind of fault fails it with a
// message naming the screen and the objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PlayFixture.h"
#include "support/ScreenLayoutCheck.h"
#include "support/CanvasFixture.h"

namespace {

using engine::Color;
using SceneKit::Rgb;

std::string Joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const auto& f : faults) s += f + "\n";
    return s;
}

bool Has(const std::vector<std::string>& faults, const std::vector<std::string>& words) {
    for (const auto& f : faults) {
        bool all = true;
        for (const auto& w : words) all = all && f.find(w) != std::string::npos;
        if (all) return true;
    }
    return false;
}

class ScreenLayoutCheckRules : public CanvasTest {
protected:
    engine::Button* Button(const std::string& name, engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size) {
        engine::Button* b = SceneKit::MakeButton(name, parent, pos, size, Rgb(72, 108, 230), "button", "Go", 30);
        b->onClick.AddFor(b, [this] { ++clicks; });
        return b;
    }
    std::vector<std::string> Check() { return LayoutCheck::Run("fixture", {}); }
    // Gives the object a canvas of its own, sorted above every popup.
    static void AboveEverything(engine::GameObject* go) {
        auto* own = go->AddComponent<engine::Canvas>();
        own->SetOverrideSorting(true);
        own->SetSortingLayer(100);
    }
    int clicks = 0;
};

TEST_F(ScreenLayoutCheckRules, ATidyScreenPasses) {
    SceneKit::MakePlainImage("IMG_Background", canvas, {0, 0}, {750, 1334}, Rgb(36, 48, 92));
    Button("BUT_A", canvas, {-150, 0}, {200, 90});
    Button("BUT_B", canvas, {150, 0}, {200, 90});
    SceneKit::MakeText("TEXT_Title", canvas, {0, 300}, {600, 80}, "Well laid out", 48, Color::white());
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_Popup", canvas, {600, 500}, "Popup");
    p.exit->onClick.AddFor(p.exit, [] {});
    Button("BUT_Ok", p.panel, {0, -120}, {240, 90});
    const auto faults = Check();
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

TEST_F(ScreenLayoutCheckRules, TwoOverlappingButtonsAreNamed) {
    Button("BUT_Left", canvas, {-40, 0}, {200, 90});
    Button("BUT_Right", canvas, {40, 0}, {200, 90});
    const auto faults = Check();
    EXPECT_TRUE(Has(faults, {"[fixture]", "Canvas/BUT_Left", "overlaps", "Canvas/BUT_Right"})) << Joined(faults);
}

TEST_F(ScreenLayoutCheckRules, ButtonsThatOnlyTouchCountAsOverlapping) {
    Button("BUT_Later", canvas, {-101, 0}, {200, 90});
    Button("BUT_Play", canvas, {101, 0}, {200, 90});
    EXPECT_TRUE(Has(Check(), {"BUT_Later", "overlaps", "BUT_Play"}));
}

TEST_F(ScreenLayoutCheckRules, AButtonExactlyOverAnotherHidesIt) {
    Button("BUT_Restart", canvas, {-300, 590}, {96, 96});
    Button("BUT_Theme", canvas, {-300, 590}, {96, 96});
    const auto faults = Check();
    EXPECT_TRUE(Has(faults, {"Canvas/BUT_Restart cannot be tapped", "Canvas/BUT_Theme"})) << Joined(faults);
}

TEST_F(ScreenLayoutCheckRules, ACutTextIsNamedWithItsWords) {
    SceneKit::MakeText("TEXT_Title", canvas, {0, 0}, {300, 60}, "Enjoying the game so far?", 48, Color::white());
    const auto faults = Check();
    EXPECT_TRUE(Has(faults, {"Canvas/TEXT_Title", "Enjoying the game so far?", "is cut"})) << Joined(faults);
}

TEST_F(ScreenLayoutCheckRules, ATextWiderThanItsBoxOrCoveredIsNamed) {
    engine::Text* wide = SceneKit::MakeText("TEXT_Wide", canvas, {0, 200}, {100, 60}, "12345678", 40, Color::white());
    wide->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
    SceneKit::MakeText("TEXT_Label", canvas, {0, -200}, {300, 60}, "Claim", 40, Color::white());
    SceneKit::MakePlainImage("IMG_Icon", canvas, {0, -200}, {60, 60}, Rgb(255, 200, 64), "coin");
    const auto faults = Check();
    EXPECT_TRUE(Has(faults, {"Canvas/TEXT_Wide", "wider than its box"})) << Joined(faults);
    EXPECT_TRUE(Has(faults, {"Canvas/IMG_Icon", "covers the text Canvas/TEXT_Label"})) << Joined(faults);
}

TEST_F(ScreenLayoutCheckRules, APictureLyingPartlyOverAButtonIsNamed) {
    Button("BUT_Claim", canvas, {100, 0}, {150, 80});
    SceneKit::MakePlainImage("IMG_Reward", canvas, {0, 0}, {110, 90}, Rgb(120, 220, 255), "gem");
    SceneKit::MakePlainImage("IMG_Hand", canvas, {100, -50}, {60, 60}, Color::white(), "arrow_up");  // a pointer may
    const auto faults = Check();
    EXPECT_TRUE(Has(faults, {"Canvas/IMG_Reward", "lies partly over Canvas/BUT_Claim"})) << Joined(faults);
    EXPECT_FALSE(Has(faults, {"IMG_Hand"})) << Joined(faults);
}

TEST_F(ScreenLayoutCheckRules, AButtonAboveADimLayerIsNamed) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_Popup", canvas, {600, 500}, "Popup");
    p.exit->onClick.AddFor(p.exit, [] {});
    // In a canvas sorted above the popup's: drawn over its dim layer.
    AboveEverything(Button("BUT_Theme", canvas, {-300, 590}, {96, 96})->gameObject());
    const auto faults = Check();
    EXPECT_TRUE(Has(faults, {"Canvas/BUT_Theme is drawn above the dim layer of the modal Canvas/IMG_Popup"})) << Joined(faults);
    EXPECT_TRUE(Has(faults, {"beneath the modal Canvas/IMG_Popup reaches Canvas/BUT_Theme"})) << Joined(faults);
}

// A banner drawn by another client lies over a modal's dim and takes its own taps beside it, but
// whatever it covers is named.
TEST_F(ScreenLayoutCheckRules, AFloatingBannerMayLieOverADimButNotOverAControlOrText) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_Popup", canvas, {600, 500}, "Popup");
    p.exit->onClick.AddFor(p.exit, [] {});
    Button("BUT_Low", p.panel, {-150, -200}, {200, 90});
    SceneKit::MakeText("TEXT_Low", p.panel, {150, -200}, {200, 60}, "Ready", 30, Rgb(70, 60, 90));
    AboveEverything(Button("BUT_Banner", canvas, {0, -639}, {750, 56})->gameObject());
    LayoutCheck::Options opt;
    opt.floatingNames = {"BUT_Banner"};
    auto faults = LayoutCheck::Run("fixture", opt);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
    EXPECT_TRUE(Has(LayoutCheck::Run("fixture", {}), {"Canvas/BUT_Banner is drawn above the dim layer"})) << "only a floating view may";

    // The popup moved down: its button and text now lie under the banner.
    dynamic_cast<engine::RectTransform*>(p.panel->transform())->SetAnchoredPosition({0, -420});
    faults = LayoutCheck::Run("fixture", opt);
    EXPECT_TRUE(Has(faults, {"BUT_Low", "overlaps Canvas/BUT_Banner"})) << Joined(faults);
    EXPECT_TRUE(Has(faults, {"Canvas/BUT_Banner", "covers the text", "TEXT_Low"})) << Joined(faults);
}

// A popup built as a full-screen holder with its dim first and its panel beside it: the panel is
// part of the popup, what lies outside the holder is not.
TEST_F(ScreenLayoutCheckRules, ADimBesideItsPanelBelongsToItsHolder) {
    engine::GameObject* holder = SceneKit::MakeStretched("PANEL_Offer", canvas);
    SceneKit::MakeImage("IMG_BackGround", holder, {0, 0}, {750, 1334}, Rgb(0, 0, 0, 204));
    engine::GameObject* panel = SceneKit::MakeImage("IMG_Panel", holder, {0, 0}, {600, 500}, Rgb(255, 252, 246), "panel")->gameObject();
    Button("BUT_Buy", panel, {0, -120}, {240, 90});
    Button("BUT_Theme", canvas, {-300, 590}, {96, 96});  // drawn over the popup's dim
    const auto faults = Check();
    EXPECT_FALSE(Has(faults, {"IMG_Panel"})) << Joined(faults);
    EXPECT_FALSE(Has(faults, {"BUT_Buy"})) << Joined(faults);
    EXPECT_TRUE(Has(faults, {"Canvas/BUT_Theme is drawn above the dim layer of the modal Canvas/PANEL_Offer/IMG_BackGround"})) << Joined(faults);
}

// Letters a scrolling list's mask cuts away are not seen, so they cover nothing and run into nothing.
TEST_F(ScreenLayoutCheckRules, TextCutAwayByAMaskIsNotSeen) {
    engine::GameObject* list = SceneKit::MakeRect("SCROLL_List", canvas, {0, 0}, {600, 200});
    list->AddComponent<engine::RectMask2D>();
    SceneKit::MakeText("TEXT_Below", list, {0, -110}, {400, 60}, "Half hidden", 40, Color::white());
    SceneKit::MakeText("TEXT_Caption", canvas, {0, -140}, {400, 50}, "Under the list", 30, Color::white());
    const auto faults = Check();
    EXPECT_FALSE(Has(faults, {"runs into"})) << Joined(faults);
}

TEST_F(ScreenLayoutCheckRules, ADimLayerThatLetsTapsThroughIsNamed) {
    Button("BUT_Restart", canvas, {-300, 590}, {96, 96});
    SceneKit::MakePlainImage("IMG_Dim", canvas, {0, 0}, {750, 1334}, Rgb(0, 0, 0, 150));
    const auto faults = Check();
    EXPECT_TRUE(Has(faults, {"beneath the modal Canvas/IMG_Dim reaches Canvas/BUT_Restart"})) << Joined(faults);
}

TEST_F(ScreenLayoutCheckRules, AnElementOffTheCanvasOrAtItsEdgeIsNamed) {
    SceneKit::MakePlainImage("IMG_Badge", canvas, {360, 0}, {60, 60}, Rgb(255, 200, 64), "circle");
    Button("BUT_Edge", canvas, {-323, -300}, {100, 90});
    const auto faults = Check();
    EXPECT_TRUE(Has(faults, {"Canvas/IMG_Badge", "leaves the canvas"})) << Joined(faults);
    EXPECT_TRUE(Has(faults, {"Canvas/BUT_Edge", "touches the edge"})) << Joined(faults);
}

TEST_F(ScreenLayoutCheckRules, AVisibleButtonWithoutAHandlerIsNamedUnlessShownDisabled) {
    engine::Button* dead = SceneKit::MakeButton("BUT_Dead", canvas, {0, 0}, {200, 90}, Rgb(72, 108, 230), "button", "Share", 30);
    EXPECT_TRUE(Has(Check(), {"button Canvas/BUT_Dead", "nothing answers its click"}));
    dead->SetInteractable(false);
    EXPECT_FALSE(Has(Check(), {"BUT_Dead"}));
}

TEST_F(ScreenLayoutCheckRules, AWindowThatCannotReachAControlIsNamed) {
    Button("BUT_A", canvas, {0, 0}, {200, 90});
    for (auto [w, h] : {std::pair{450, 800}, {390, 844}, {800, 600}, {360, 800}, {1080, 2400}, {768, 1024}}) {
        const auto faults = LayoutCheck::RunAtWindowSize("fixture", {}, w, h);
        EXPECT_TRUE(faults.empty()) << w << "x" << h << "\n" << Joined(faults);
    }
}

// The contrast measure: WCAG's relative luminance and ratio, whichever colour is the lighter.
TEST(ScreenLayoutCheckContrast, RatioOfRelativeLuminances) {
    struct Case {
        Color a, b;
        float ratio;
    } cases[] = {
        {Color::white(), Color::black(), 21.f},
        {Color::black(), Color::white(), 21.f},
        {Rgb(118, 118, 118), Color::white(), 4.54f},  // the lightest grey that passes on white
        {Rgb(119, 119, 119), Color::white(), 4.48f},  // one step lighter fails
        {Rgb(255, 0, 0), Color::white(), 4.00f},
        {Rgb(0, 0, 255), Color::black(), 2.44f},
        {Rgb(86, 204, 120), Rgb(86, 204, 120), 1.f},
    };
    for (const Case& c : cases) EXPECT_NEAR(LayoutCheck::ContrastRatio(c.a, c.b), c.ratio, 0.01f) << c.ratio;
    EXPECT_LT(LayoutCheck::ContrastRatio(Rgb(119, 119, 119), Color::white()), LayoutCheck::kBodyContrast);
    EXPECT_GE(LayoutCheck::ContrastRatio(Rgb(118, 118, 118), Color::white()), LayoutCheck::kBodyContrast);
}

TEST(ScreenLayoutCheckContrast, LargeTextStartsAtItsSizeOrBoldAtALesserOne) {
    EXPECT_TRUE(LayoutCheck::IsLargeText(LayoutCheck::kLargeFont, false));
    EXPECT_FALSE(LayoutCheck::IsLargeText(LayoutCheck::kLargeFont - 0.5f, false));
    EXPECT_TRUE(LayoutCheck::IsLargeText(LayoutCheck::kLargeBoldFont, true));
    EXPECT_FALSE(LayoutCheck::IsLargeText(LayoutCheck::kLargeBoldFont - 0.5f, true));
    EXPECT_FALSE(LayoutCheck::IsLargeText(LayoutCheck::kLargeBoldFont, false));
}

// Texts on a cream card, each against what is drawn beneath it.
TEST_F(ScreenLayoutCheckRules, ATextTooFaintForWhatLiesBeneathIsNamed) {
    SceneKit::MakePlainImage("IMG_Background", canvas, {0, 0}, {750, 1334}, Rgb(36, 48, 92));
    engine::GameObject* card = SceneKit::MakePlainImage("IMG_Card", canvas, {0, 0}, {640, 900}, Rgb(250, 246, 238), "panel")->gameObject();
    SceneKit::MakeText("TEXT_Time", card, {0, 300}, {560, 60}, "Next Ticket in 12:34", 32, Color::white());
    SceneKit::MakeText("TEXT_Hint", card, {0, 200}, {560, 60}, "Wait a bit", 26, Rgb(200, 210, 235));
    SceneKit::MakeText("TEXT_Ink", card, {0, 100}, {560, 60}, "Readable", 26, Rgb(70, 60, 90));
    // Between 3:1 and 4.5:1 on the card: enough for a large title, not for body text.
    SceneKit::MakeText("TEXT_BigOrange", card, {0, -20}, {560, 80}, "Big", 56, Rgb(214, 104, 30));
    SceneKit::MakeText("TEXT_SmallOrange", card, {0, -120}, {560, 60}, "Small", 30, Rgb(214, 104, 30));
    // White on the night backdrop, but faded to a third.
    SceneKit::MakeText("TEXT_Faded", canvas, {0, 560}, {560, 60}, "Faded", 30, Color{1, 1, 1, 0.3f});
    // A quarter of it over the card's bottom edge, the rest over the night backdrop: the light
    // quarter decides.
    SceneKit::MakeText("TEXT_Across", canvas, {0, -457}, {200, 60}, "Across", 30, Color::white());
    // A button shown disabled greys its label out until it can be used: exempt.
    engine::Button* later = SceneKit::MakeButton("BUT_Later", card, {0, -300}, {240, 80}, Rgb(200, 230, 210), "button", "Later", 30);
    later->onClick.AddFor(later, [] {});
    later->SetInteractable(false);
    const auto faults = Check();
    for (const char* name : {"Canvas/IMG_Card/TEXT_Time", "Canvas/IMG_Card/TEXT_Hint", "Canvas/IMG_Card/TEXT_SmallOrange", "Canvas/TEXT_Faded",
                             "Canvas/TEXT_Across"})
        EXPECT_TRUE(Has(faults, {"text " + std::string(name) + " (", "is hard to read"})) << name << "\n" << Joined(faults);
    EXPECT_TRUE(Has(faults, {"TEXT_SmallOrange", "body text needs 4.50:1"})) << Joined(faults);
    EXPECT_FALSE(Has(faults, {"TEXT_Ink"})) << Joined(faults);
    EXPECT_FALSE(Has(faults, {"TEXT_BigOrange"})) << Joined(faults);
    EXPECT_FALSE(Has(faults, {"BUT_Later"})) << Joined(faults);
    later->SetInteractable(true);
    EXPECT_TRUE(Has(Check(), {"text Canvas/IMG_Card/BUT_Later/TEXT_Label", "is hard to read"})) << "once it can be tapped it must be read";
}

// A badge drawn over the first word of a title hides it ("No Ads for a Day" reads "Ads for a Day"):
// the check names it; beside the title, it passes.
TEST_F(ScreenLayoutCheckRules, ABadgeOverPartOfATitleCoversIt) {
    SceneKit::MakePlainImage("IMG_Background", canvas, {0, 0}, {750, 1334}, Rgb(36, 48, 92));
    engine::GameObject* card = SceneKit::MakePlainImage("IMG_Panel", canvas, {0, 0}, {640, 600}, Rgb(255, 252, 246), "panel")->gameObject();
    SceneKit::MakeText("TEXT_Title", card, {0, 240}, {460, 70}, "No Ads for a Day", 44, Rgb(70, 60, 90));
    engine::GameObject* badge = SceneKit::MakePlainImage("IMG_Coupon", card, {-170, 240}, {150, 70}, Rgb(210, 60, 74), "bar")->gameObject();
    SceneKit::MakeText("TEXT_Discount", badge, {0, 0}, {140, 60}, "-40%", 30, Color::white());
    auto faults = Check();
    EXPECT_TRUE(Has(faults, {"Canvas/IMG_Panel/IMG_Coupon", "covers the text Canvas/IMG_Panel/TEXT_Title", "No Ads for a Day"})) << Joined(faults);
    EXPECT_TRUE(Has(faults, {"TEXT_Discount", "runs into text Canvas/IMG_Panel/TEXT_Title"}) ||
                Has(faults, {"TEXT_Title", "runs into text Canvas/IMG_Panel/IMG_Coupon/TEXT_Discount"}))
        << Joined(faults);
    dynamic_cast<engine::RectTransform*>(badge->transform())->SetAnchoredPosition({-200, 150});
    faults = Check();
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// On a taller screen the canvas grows: the rules look at the whole of it.
TEST_F(ScreenLayoutCheckRules, ATallScreenIsCheckedOverItsWholeHeight) {
    engine::GameObject* page = SceneKit::MakeStretched("IMG_Page", canvas);
    SceneKit::Filled(SceneKit::MakePlainImage("IMG_Background", page, {0, 0}, {750, 1334}, Rgb(36, 48, 92)));
    // Placed on the reference canvas above its top edge, kept there: off a 9:20 canvas too.
    SceneKit::MakePlainImage("IMG_Badge", page, {-300, 700}, {60, 60}, Rgb(255, 200, 64), "circle");
    Button("BUT_Top", SceneKit::PinTo(SceneKit::MakeRect("IMG_Bar", page, {0, 600}, {750, 100}), SceneKit::Edge::Top), {0, 0}, {200, 90});
    const auto faults = LayoutCheck::RunAtWindowSizes("fixture", {}, {{450, 800}, {360, 800}, {1080, 2400}});
    EXPECT_TRUE(Has(faults, {"[fixture] [450x800]", "IMG_Badge", "leaves the canvas"})) << Joined(faults);
    EXPECT_FALSE(Has(faults, {"[fixture] [360x800, 1080x2400]", "IMG_Badge"})) << Joined(faults);
    EXPECT_FALSE(Has(faults, {"BUT_Top"})) << Joined(faults);
    EXPECT_EQ(engine::Canvas::Size().y, engine::Canvas::kReferenceHeight) << "the check leaves the canvas as it found it";
}

// On the play scene: a tube that meets the booster bar is named with the bar.
class ScreenLayoutCheckBoardRules : public PlayTest {};

TEST_F(ScreenLayoutCheckBoardRules, ATubeUnderTheBoosterBarIsNamed) {
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    LayoutCheck::Options opt;
    opt.barPaths = {"Canvas/IMG_PlayUI/IMG_Boosters"};
    auto* board = driver->g_gameCanvasTrans.Get();
    ASSERT_NE(board, nullptr);
    auto* rt = dynamic_cast<engine::RectTransform*>(board);
    rt->SetAnchoredPosition({0, -420});
    const auto faults = LayoutCheck::Run("board", opt);
    EXPECT_TRUE(Has(faults, {"[board] tube Canvas/Board/Container", "meets the bar Canvas/IMG_PlayUI/IMG_Boosters"})) << Joined(faults);
}

TEST_F(ScreenLayoutCheckBoardRules, ABallAtRestOutsideItsTubeIsNamed) {
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    SettleBalls();
    ContentCtrl* ball = Tube(0)->GetTopBall();
    ASSERT_NE(ball, nullptr);
    ball->transform()->SetLocalPosition({200, 40, 0});
    const auto faults = LayoutCheck::Run("board", {});
    EXPECT_TRUE(Has(faults, {"ball Canvas/Board/Container/Content", "lies outside its tube"})) << Joined(faults);
}

}  // namespace
