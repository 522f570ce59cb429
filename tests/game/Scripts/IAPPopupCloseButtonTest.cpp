#include "Scripts/IAPPopupCloseButton.h"

#include <gtest/gtest.h>

#include "Scenes/SceneKit.h"
#include "engine/GameObject.h"
#include "support/CanvasFixture.h"

namespace {

// A close button with its countdown parts inside a popup of its own.
class IAPPopupCloseButtonTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        popup = SceneKit::MakeRect("Popup", canvas, {0, 0}, {400, 400});
        engine::Button* b = SceneKit::MakeButton("BUT_Exit", popup, {0, 0}, {76, 76}, {1, 0, 0, 1}, "button");
        engine::GameObject* cd = SceneKit::MakeRect(IAPPopupCloseButton::kCountDownPath, b->gameObject(), {0, 0}, {76, 76});
        engine::GameObject* ring = SceneKit::MakeRect(IAPPopupCloseButton::kProgressPath, cd, {0, 0}, {70, 70});
        engine::GameObject* seconds = SceneKit::MakeRect(IAPPopupCloseButton::kSecondsPath, ring, {0, 0}, {60, 60});
        close = b->gameObject()->AddComponent<IAPPopupCloseButton>();
        close->countDownObj = cd;
        close->countDownCircleImage = ring->AddComponent<engine::Image>();
        close->countDownText = seconds->AddComponent<engine::Text>();
        close->Init([this] { ++closes; });
    }
    bool Pressable() const { return close->CloseButton()->interactable(); }
    std::string Seconds() const { return close->countDownText->text(); }

    engine::GameObject* popup = nullptr;
    IAPPopupCloseButton* close = nullptr;
    int closes = 0;
};

// The countdown counts only while the button is on screen: shown on a button whose popup is still
// hidden, or hidden in the middle of its countdown, it goes on with the seconds left once it is
// shown, and the button always ends pressable.
TEST_F(IAPPopupCloseButtonTest, ACountdownShownWhileHiddenRunsOnceTheButtonIsShown) {
    popup->SetActive(false);
    close->Show(2);
    EXPECT_FALSE(Pressable());
    EXPECT_EQ(Seconds(), "2");
    Step(200, 0.02);  // 4 s hidden: nothing counts
    EXPECT_FALSE(Pressable());
    EXPECT_FLOAT_EQ(close->LeftSeconds(), 2.f);

    popup->SetActive(true);
    Step(51, 0.02);  // the frame after showing, then 1 s
    EXPECT_FALSE(Pressable());
    EXPECT_NEAR(close->LeftSeconds(), 1.f, 0.03f);
    EXPECT_EQ(Seconds(), "1");

    popup->SetActive(false);  // hidden mid-countdown: it waits
    Step(100, 0.02);
    EXPECT_NEAR(close->LeftSeconds(), 1.f, 0.03f);
    popup->SetActive(true);
    Step(45, 0.02);
    EXPECT_FALSE(Pressable());
    Step(10, 0.02);
    EXPECT_TRUE(Pressable());
    EXPECT_FALSE(close->countDownObj->activeSelf());
    EXPECT_FALSE(close->IsCountingDown());

    // Shown again, hidden and shown: a finished countdown does not start over by itself.
    popup->SetActive(false);
    popup->SetActive(true);
    Step(2, 0.02);
    EXPECT_TRUE(Pressable());
    EXPECT_FALSE(close->IsCountingDown());
}

// Show(0) makes the button pressable at once, also over a countdown still waiting for its popup.
TEST_F(IAPPopupCloseButtonTest, AZeroCountdownUnlocksAtOnceAndCancelsAWaitingOne) {
    popup->SetActive(false);
    close->Show(5);
    close->Show(0);
    EXPECT_TRUE(Pressable());
    popup->SetActive(true);
    Step(3, 0.02);
    EXPECT_TRUE(Pressable());
    EXPECT_FALSE(close->IsCountingDown());
    EXPECT_FALSE(close->countDownObj->activeSelf());
}

}  // namespace
