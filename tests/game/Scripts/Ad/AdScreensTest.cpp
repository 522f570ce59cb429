// The advertisement placeholders on the play scene: the banner strip along the bottom and the
// full-screen placeholder of the level-win panel's advertisement route, clicked through.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/ContainerCtrl.h"
#include "Scripts/SkipTicketManager.h"
#include "engine/ui/Png.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "support/PlayFixture.h"
#include "services/AdMediation.h"

namespace {

using engine::ui::TestInput;

// The comparisons are strict, so boxes that only touch do not overlap: a strip whose top is at 100
// and a button whose bottom is at 100 pass.
struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};
// Takes the smallest and largest coordinates over the corners, so the result does not depend on
// their order or on a rotated or mirrored transform. Starting from the first corner avoids made-up
// limits. The object must have a RectTransform.
Box BoxOf(const engine::GameObject* go) {
    const auto c = go->GetComponent<engine::RectTransform>()->GetWorldCorners();
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    return b;
}

class AdScreensTest : public PlayTest {
protected:
    // Runs ahead of the scene so that the service already answers when the game initialises it. No
    // automatic close is scripted here, so an advertisement stays up until its close button is
    // clicked.
    void BeforeScene() override {
        auto& ads = services::AdMediation::Local();
        ads.SetInitializeAnswers(true);
        ads.DefaultScript().loadDelayFrames = 1;
        ads.DefaultScript().rewardAfterFrames = 10;
    }
    // Saves a picture for looking at and compares it with nothing. The ASSERT leaves only this
    // method when writing fails; the calling test is marked as failed but runs on.
    void Shot(const std::string& name) {
        engine::SoftwareRenderer renderer;
        engine::PixelBuffer image(375, 667);
        std::string error;
        renderer.Render(image);
        ASSERT_TRUE(engine::png::Write(std::string(::testing::TempDir()) + name, image, &error)) << error;
    }
    services::LocalAdMediation& ads = services::AdMediation::Local();
};

TEST_F(AdScreensTest, TheBannerStripSitsBelowTheBoosterBarAndTheBoard) {
    StartBoard({{4, {1, 1, 2}}, {4, {2, 2, 1}}, {4, {}}});
    UntilPlay();
    // Gives the banner unit time to load, since the strip appears only after that.
    Step(20);
    ASSERT_NE(ads.ShownBanner(), "");
    engine::GameObject* banner = TestInput::Find("Canvas/BUT_AdBanner");
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->activeInHierarchy());
    const Box strip = BoxOf(banner);
    for (const char* path : {"Canvas/IMG_PlayUI/IMG_Boosters/BUT_Undo", "Canvas/IMG_PlayUI/IMG_Boosters/BUT_AddTube",
                             "Canvas/IMG_PlayUI/IMG_Boosters/BUT_Hint"}) {
        engine::GameObject* button = TestInput::Find(path);
        ASSERT_NE(button, nullptr) << path;
        EXPECT_FALSE(strip.Overlaps(BoxOf(button))) << path;
    }
    // The tubes depend on the board that was dealt, so they are taken from the driver and not from
    // fixed paths.
    for (const auto& tube : driver->Containers()) EXPECT_FALSE(strip.Overlaps(BoxOf(tube->gameObject())));
    Shot("ad_banner_play.png");
    // A tap on the strip is a banner click: the next app-open is masked.
    ASSERT_TRUE(TestInput::ClickPath("Canvas/BUT_AdBanner"));
    Step(3);
    EXPECT_TRUE(AdMgr::Instance().IsAdMasked(Model_Ad::AdType::APP_OPEN));
}

TEST_F(AdScreensTest, TheLevelWinAdvertisementRouteShowsThePlaceholderAndPaysOutAfterItsReward) {
    PayFortyCoinsPerWinFromAThousand();
    DataManager& data = DataManager::Instance();
    StartBoard({{4, {1, 1, 1}}, {4, {1}}});
    UntilPlay();
    Step(80);  // every unit has loaded by now, rewarded ones included
    // Pours the single 1 from the second tube onto the three in the first, which fills it and wins
    // the level.
    Tap(1);
    Tap(0);
    // Polls because the panel opens some frames after the win. After 300 steps it gives up, and
    // the click below then fails the test. Find must also return the panel while it is inactive,
    // since its result is used directly.
    for (int i = 0; i < 300 && !TestInput::Find("Canvas/IMG_LevelWin")->activeSelf(); ++i) Step();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim"));
    Step(40);
    ASSERT_TRUE(SkipTicketManager::Instance()->IsChooseOpen());
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_Continue"));
    Step(2);
    engine::GameObject* placeholder = TestInput::Find("Canvas/IMG_AdPlaceholder");
    ASSERT_TRUE(placeholder && placeholder->activeInHierarchy());
    EXPECT_FALSE(TestInput::Find("Canvas/BUT_AdBanner")->activeInHierarchy()) << "the banner hides under it";
    EXPECT_EQ(ads.ShowingPlacement(), "LevelTribleCoin");
    EXPECT_FALSE(TestInput::ClickPath("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_SkipTicket"))
        << "the placeholder blocks what lies beneath";
    Shot("ad_placeholder_rewarded.png");
    // Read while the advertisement is still up, so coins paid before it cannot pass for the
    // reward.
    const int before = data.Diamond();
    // Together with the 2 steps above this makes 14, beyond the 10 frames scripted for the reward.
    // Closing earlier would test the route without a payout.
    Step(12);
    EXPECT_TRUE(ads.ShowingRewarded());
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdPlaceholder/BUT_Close"));
    Step(60);
    EXPECT_FALSE(placeholder->activeInHierarchy());
    EXPECT_GT(data.Diamond(), before) << "the multiplied reward was paid";
}

}  // namespace
