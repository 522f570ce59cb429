// The mega-rewards sample of tests/fixtures/mega, as `./play` serves it from the data folder: the
// play scene's manager fetches the adventure placement's offers from the local backend's file,
// the gift popup shows, a tap opens the offer popup with the sample's texts; the daily challenge
// placement gets the file's "*" offer.  Pictures of both go to the build folder's "screenshots".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Scripts/MegaRewardsManager.h"
#include "engine/Application.h"
#include "engine/FakeWebClient.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/Text.h"
#include "services/CloudFunctions.h"
#include "support/PlayFixture.h"

namespace {

using Placement = MegaRewardsManager::Placement;
using engine::ui::TestInput;

class MegaRewardsSampleTest : public PlayTest {
protected:
    void BeforeScene() override {
        web.Install();  // the sample's pictures and impression links stay unanswered, as in ./play
        std::filesystem::copy_file(std::string(BALLSORT_TEST_FIXTURES) + "/mega/" + services::LocalCloudFunctions::kMegaRewardsFileName,
                                   engine::Application::persistentDataPath() + "/" + services::LocalCloudFunctions::kMegaRewardsFileName);
    }
    static std::string TextAt(const std::string& path) {
        engine::GameObject* go = TestInput::Find(path);
        engine::Text* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
    static bool Shown(const char* path) {
        engine::GameObject* go = TestInput::Find(path);
        return go && go->activeInHierarchy();
    }
    static void Picture(const std::string& name) {
        engine::SoftwareRenderer renderer;
        engine::PixelBuffer image(450, 800);
        renderer.Render(image);
        std::filesystem::create_directories("screenshots");
        std::string error;
        EXPECT_TRUE(engine::png::Write("screenshots/" + name, image, &error)) << error;
    }
    // Asks for the placement's offers and waits for the backend's answer.
    MegaRewardsManager::Offer Fetch(Placement placement) {
        MegaRewardsManager& mega = MegaRewardsManager::Instance();
        mega.RequestOffer(placement);
        MegaRewardsManager::Offer offer;
        for (int i = 0; i < 60 && !mega.TryGetReadyOffer(placement, offer); ++i) Step(1, 0.02);
        return offer;
    }
    engine::FakeWebClient web{false};
};

TEST_F(MegaRewardsSampleTest, TheGiftOpensTheSampleOfferAndTheDailyPlacementGetsItsOwn) {
    UntilPlay();
    MegaRewardsManager::Offer gift = Fetch(Placement::ADVENTURE_EVENT);
    ASSERT_NE(gift, nullptr) << "the sample file answers the adventure placement";
    EXPECT_EQ(gift->reward.creative.title, "Treasure Trail");
    int finished = 0;
    MegaRewardsManager::Instance().ShowMegaRewardsGiftPopup(Placement::ADVENTURE_EVENT, gift, [&finished] { ++finished; });
    Step(30, 0.02);
    EXPECT_TRUE(Shown("Canvas/IMG_MegaRewardsGift"));
    Picture("mega_sample_gift.png");
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_MegaRewardsGift/IMG_Gift/IMG_Hit"));
    Step(80, 0.02);
    EXPECT_FALSE(Shown("Canvas/IMG_MegaRewardsGift"));
    ASSERT_TRUE(Shown("Canvas/IMG_MegaRewards"));
    EXPECT_EQ(TextAt("Canvas/IMG_MegaRewards/IMG_Panel/TEXT_Title"), "Treasure Trail");
    Picture("mega_sample_offer.png");
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_MegaRewards/IMG_Panel/BUT_Exit"));
    EXPECT_EQ(finished, 1);

    ASSERT_NE(Fetch(Placement::DAILY_CHALLENGE), nullptr) << "the file's \"*\" answers the other placements";
    Step(5, 0.02);
    ASSERT_TRUE(MegaRewardsManager::Instance().TryPopupMegaRewards(Placement::DAILY_CHALLENGE, nullptr, {}));
    Step(20, 0.02);
    EXPECT_EQ(TextAt("Canvas/IMG_MegaRewards/IMG_Panel/TEXT_Title"), "Daily Bonus Quest");
}

}  // namespace
