// The scene-building kit: the child names and layout the game's code relies on, and the popup
// frame's pointer blocking.
#include "Scenes/SceneKit.h"

#include <gtest/gtest.h>

#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "support/CanvasFixture.h"

using namespace engine;
using engine::ui::TestInput;

namespace {

class SceneKitTest : public CanvasTest {};

TEST_F(SceneKitTest, ButtonsCarryTheirLabelAndTextsLetThePointerThrough) {
    int clicks = 0;
    Button* play = SceneKit::MakeButton("BUT_Play", canvas, {0, -330}, {320, 120}, SceneKit::Rgb(86, 204, 120), "button", "Play", 56);
    play->onClick.Add(&clicks, [&clicks] { ++clicks; });
    GameObject* label = TestInput::Find("Canvas/BUT_Play/TEXT_Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<Text>()->text(), "Play");
    EXPECT_EQ(label->GetComponent<Text>()->fontSize(), 56);
    // The label covers the button's centre, yet the click reaches the button.
    EXPECT_TRUE(TestInput::ClickPath("Canvas/BUT_Play"));
    EXPECT_EQ(clicks, 1);
    // No label asked for, no label child.
    SceneKit::MakeButton("BUT_Icon", canvas, {0, 0}, {80, 80}, Color::white());
    EXPECT_EQ(TestInput::Find("Canvas/BUT_Icon/TEXT_Label"), nullptr);
}

// The labelled form hands back the very label child the plain form makes, so a builder never
// looks it up by name; no label asked for, none handed back.
TEST_F(SceneKitTest, LabelledButtonHandsBackItsOwnLabelChild) {
    const SceneKit::LabelledButton go =
        SceneKit::MakeLabelledButton("BUT_Go", canvas, {0, 200}, {300, 100}, Color::white(), "button", "Go", 42);
    ASSERT_NE(go.button, nullptr);
    ASSERT_NE(go.label, nullptr);
    EXPECT_EQ(go.label->gameObject(), TestInput::Find("Canvas/BUT_Go/TEXT_Label"));
    EXPECT_EQ(go.label->gameObject()->parent(), go.button->gameObject());
    EXPECT_EQ(go.label->text(), "Go");
    const SceneKit::LabelledButton bare =
        SceneKit::MakeLabelledButton("BUT_Bare", canvas, {0, 0}, {80, 80}, Color::white(), "button", "");
    EXPECT_NE(bare.button, nullptr);
    EXPECT_EQ(bare.label, nullptr);
}

TEST_F(SceneKitTest, ImagesAndRectanglesSitWhereTheyAreAskedOnTheCanvas) {
    Image* img = SceneKit::MakeImage("IMG_Ball", canvas, {100, -200}, {84, 84}, SceneKit::Rgb(235, 87, 87), "ball");
    EXPECT_EQ(img->sprite(), "ball");
    const Vector2 c = TestInput::CenterOf(img->gameObject());
    EXPECT_FLOAT_EQ(c.x, 375 + 100);
    EXPECT_FLOAT_EQ(c.y, 667 - 200);  // canvas points have y upwards
    GameObject* fill = SceneKit::MakeStretched("Fill", img->gameObject());
    const Vector2 fc = TestInput::CenterOf(fill);
    EXPECT_FLOAT_EQ(fc.x, c.x);
    EXPECT_FLOAT_EQ(fc.y, c.y);
    EXPECT_FLOAT_EQ(static_cast<RectTransform*>(fill->transform())->rect().width, 84);
}

TEST_F(SceneKitTest, APopupFrameHasTheLookedUpChildrenAndBlocksWhatLiesBeneath) {
    int beneath = 0, closed = 0;
    SceneKit::MakeButton("BUT_Beneath", canvas, {300, 600}, {100, 100}, Color::white())->onClick.Add(&beneath, [&beneath] { ++beneath; });
    SceneKit::Popup popup = SceneKit::MakePopupFrame("Popup_Settings", canvas, {600, 800}, "Settings");
    ASSERT_NE(popup.root, nullptr);
    EXPECT_EQ(TestInput::Find("Canvas/Popup_Settings/IMG_Panel"), popup.panel);
    EXPECT_EQ(TestInput::Find("Canvas/Popup_Settings/IMG_Panel/TEXT_Title"), popup.title->gameObject());
    EXPECT_EQ(TestInput::Find("Canvas/Popup_Settings/IMG_Panel/BUT_Exit"), popup.exit->gameObject());
    EXPECT_EQ(popup.title->text(), "Settings");
    popup.exit->onClick.Add(&closed, [&closed] { ++closed; });

    // The button beneath sits outside the card, under the dimmed background: the tap goes to the popup.
    EXPECT_FALSE(TestInput::ClickPath("Canvas/BUT_Beneath"));
    EXPECT_EQ(beneath, 0);
    // The close button lies in the card's top-right corner and takes its clicks.
    const Vector2 exit = TestInput::CenterOf(popup.exit->gameObject()), card = TestInput::CenterOf(popup.panel);
    EXPECT_GT(exit.x, card.x + 200);
    EXPECT_GT(exit.y, card.y + 300);  // canvas points have y upwards
    EXPECT_TRUE(TestInput::ClickPath("Canvas/Popup_Settings/IMG_Panel/BUT_Exit"));
    EXPECT_EQ(closed, 1);
    // Once the popup is gone the button beneath is reachable again.
    popup.root->SetActive(false);
    EXPECT_TRUE(TestInput::ClickPath("Canvas/BUT_Beneath"));
    EXPECT_EQ(beneath, 1);
}

// A counter pill hands back the children the scripts look up, laid out by its look; the number
// starts at "0" and shrinks from the look's size down to the floor, and a tap on the pill reaches
// what lies beneath (it is decoration).
TEST_F(SceneKitTest, CounterPillHandsBackItsChildrenLaidOutByItsLook) {
    int beneath = 0;
    SceneKit::MakeButton("BUT_Beneath", canvas, {0, 0}, {400, 200}, Color::white())->onClick.Add(&beneath, [&beneath] { ++beneath; });
    const SceneKit::CounterLook look{
        .size = {200, 64}, .plateAlpha = 128, .iconX = -60, .iconSide = 40, .numX = 20, .numSize = {110, 50}, .fontSize = 30};
    const Color gold = SceneKit::Rgb(250, 200, 60);
    const SceneKit::CounterPill made = SceneKit::MakeCounterPill("IMG_Coins", canvas, {0, 0}, look, "coin", gold);
    ASSERT_NE(made.pill, nullptr);
    EXPECT_EQ(TestInput::Find("Canvas/IMG_Coins"), made.pill);
    EXPECT_EQ(TestInput::Find("Canvas/IMG_Coins/IMG_Icon"), made.icon);
    ASSERT_NE(made.num, nullptr);
    EXPECT_EQ(TestInput::Find("Canvas/IMG_Coins/TEXT_Num"), made.num->gameObject());

    Image* plate = made.pill->GetComponent<Image>();
    EXPECT_EQ(plate->sprite(), "bar");
    EXPECT_NEAR(plate->color().a, 128 / 255.f, 1e-6);
    EXPECT_FLOAT_EQ(static_cast<RectTransform*>(made.pill->transform())->rect().width, 200);
    Image* icon = made.icon->GetComponent<Image>();
    EXPECT_EQ(icon->sprite(), "coin");
    EXPECT_EQ(icon->color(), gold);
    EXPECT_FLOAT_EQ(static_cast<RectTransform*>(made.icon->transform())->rect().height, 40);
    EXPECT_FLOAT_EQ(TestInput::CenterOf(made.icon).x, 375 - 60);
    EXPECT_FLOAT_EQ(TestInput::CenterOf(made.num->gameObject()).x, 375 + 20);

    EXPECT_EQ(made.num->text(), "0");
    EXPECT_EQ(made.num->fontSize(), 30);
    EXPECT_TRUE(made.num->resizeTextForBestFit());
    EXPECT_EQ(made.num->resizeTextMaxSize(), 30);
    EXPECT_EQ(made.num->resizeTextMinSize(), SceneKit::kCounterMinFont);
    EXPECT_EQ(made.num->horizontalOverflow(), HorizontalWrapMode::Overflow);

    EXPECT_EQ(TestInput::ClickAt(TestInput::CenterOf(made.pill)), TestInput::Find("Canvas/BUT_Beneath"));
    EXPECT_EQ(beneath, 1);
}

}  // namespace
