#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "Scripts/Ad/MaxAppOpenCtrl.h"
#include "Scripts/Ad/MaxBannerCtrl.h"
#include "Scripts/Ad/MaxInterstitialCtrl.h"
#include "engine/MainThreadQueue.h"
#include "support/AdFixture.h"

namespace {

using AdType = Model_Ad::AdType;

class AdCtrlTest : public AdTest {};

// A banner that notes, each time the dispatcher takes it off the screen, whether it already reads
// as failed.
class WatchedBanner : public MaxBannerCtrl {
public:
    std::vector<bool> failedWhenHidden;
    void Hide() override {
        failedWhenHidden.push_back(IsLoadFailed);
        MaxBannerCtrl::Hide();
    }
};

TEST_F(AdCtrlTest, AUnitKeepsOnlyItsOwnCallbacksAndReportsBeforeItsStateChanges) {
    Keep({"Inter_android_1", "Inter_android_2", "Banner_android_1"});
    ads.Script("Inter_android_2").loadSucceeds = false;
    ads.Script("Inter_android_2").loadError = "No Fill";
    ads.Script("Inter_android_1").network = "NetA";
    ads.Script("Inter_android_1").revenue = 0.3;
    Boot();
    Frames(5);
    auto first = Unit("Inter_android_1");
    auto second = Unit("Inter_android_2");
    EXPECT_EQ(first->network, "NetA");
    EXPECT_DOUBLE_EQ(first->Revenue, 0.3);
    EXPECT_TRUE(first->ErrorMessage.empty());
    EXPECT_FALSE(first->IsLoadFailed);
    EXPECT_TRUE(second->IsLoadFailed);
    EXPECT_EQ(second->ErrorMessage, "No Fill");
    EXPECT_EQ(second->Revenue, 0);
    EXPECT_EQ(second->network, AdCtrl::NONE);

    // The order: the load failure of the banner on screen reaches the dispatcher, which takes the
    // banner down, while the unit still reads as not failed; the unit is marked failed afterwards.
    auto watched = std::make_shared<WatchedBanner>();
    watched->InitBaseInfo({Model_Ad::AdPlatform::MAX, AdType::BANNER, "Watched"});
    watched->SetIsDisplay(true);
    Model_Ad::AdCtrlGroup* banners = Model_Ad::Instance().FindGroup(AdType::BANNER);
    ASSERT_NE(banners, nullptr);
    banners->AdCtrls.insert(banners->AdCtrls.begin(), watched);
    static_cast<AdCtrl&>(*watched).HandleOnAdFailedToLoad();
    EXPECT_EQ(watched->failedWhenHidden, std::vector<bool>{false});
    EXPECT_TRUE(watched->IsLoadFailed);
    std::erase(banners->AdCtrls, std::static_pointer_cast<AdCtrl>(watched));
}

TEST_F(AdCtrlTest, BaseInfoNeedsAnIdAndAPlatform) {
    MaxInterstitialCtrl c;
    c.InitBaseInfo({Model_Ad::AdPlatform::MAX, AdType::INTERSTITIAL, ""});
    EXPECT_FALSE(c.IsAdBaseInfoValid());
    c.InitBaseInfo({Model_Ad::AdPlatform::NONE, AdType::INTERSTITIAL, "x"});
    EXPECT_FALSE(c.IsAdBaseInfoValid());
    EXPECT_EQ(c.AdType(), AdType::NONE);
    c.InitBaseInfo({Model_Ad::AdPlatform::MAX, AdType::INTERSTITIAL, "x"});
    EXPECT_TRUE(c.IsAdUnitIDMatch("x"));
    EXPECT_FALSE(c.IsAdUnitIDMatch("X"));
    c.Request();  // a valid unit loads
    c.ClearBaseInfo();
    c.Request();  // without a unit: nothing asked
    EXPECT_EQ(ads.CallsNamed("Load").size(), 1u);
    EXPECT_FALSE(c.CanShow());
}

TEST_F(AdCtrlTest, OnlyInterstitialAndRewardedClosesStampTheDisplayTime) {
    DataManager::Instance().SetIsLoadFinished(true);
    Keep({"App_open_1", "Inter_android_1"});
    ads.DefaultScript().closeAfterFrames = 1;
    Boot();
    Frames(6);
    AdMgr::Instance().ShowAd(AdType::APP_OPEN, "HotBoot", {}, {}, {});
    Frames(5);
    EXPECT_EQ(LoadFrames("App_open_1").size(), 2u) << "reloaded after its close";
    EXPECT_EQ(DataManager::Instance().InterstitialAdDisplayTime(), engine::DateTime::MinValue());
    OpenCooldown();
    AdMgr::Instance().ShowAd(AdType::INTERSTITIAL, "Next", {}, {}, {});
    Frames(5);
    EXPECT_GT(DataManager::Instance().InterstitialAdDisplayTime(), engine::DateTime::MinValue());
}

TEST_F(AdCtrlTest, ABannerIsCreatedOnceAndReloadedAfterwards) {
    Keep({"Banner_android_1"});
    Boot();
    Frames(5);
    auto banner = std::static_pointer_cast<MaxBannerCtrl>(Unit("Banner_android_1"));
    ASSERT_TRUE(banner->IsDisplay());
    banner->Pause();
    EXPECT_EQ(ads.ShownBanner(), "");
    EXPECT_FALSE(ads.FindBanner("Banner_android_1")->autoRefresh);
    banner->Resume();
    EXPECT_EQ(ads.ShownBanner(), "Banner_android_1");
    banner->Remove();
    EXPECT_FALSE(banner->IsLoadReady());
    EXPECT_EQ(ads.ShownBanner(), "");
    banner->Request();
    Frames(3);
    EXPECT_EQ(ads.CallsNamed("CreateBanner").size(), 1u);
    EXPECT_EQ(ads.CallsNamed("LoadBanner").size(), 1u);
    EXPECT_EQ(ads.ShownBanner(), "Banner_android_1") << "shown again once loaded";
}

}  // namespace

namespace {

// A mediation client that reports from a thread of its own: the unit hears it only when the
// main-thread queue is drained, on the main thread, and not at all once the unit is gone.
TEST_F(AdCtrlTest, ANotificationFromAnotherThreadIsHandledAtTheNextDrain) {
    Keep({"Inter_android_1"});
    Boot();
    Frames(5);
    std::shared_ptr<AdCtrl> unit = Unit("Inter_android_1");
    auto* listener = dynamic_cast<services::IAdListener*>(unit.get());
    ASSERT_NE(listener, nullptr);
    ASSERT_FALSE(unit->IsLoadFailed);
    services::AdErrorInfo error;
    error.message = "Timeout";
    std::thread client([&] { listener->OnAdLoadFailed(unit->SlotId(), error); });
    client.join();
    EXPECT_FALSE(unit->IsLoadFailed) << "not on the client's thread";
    EXPECT_TRUE(unit->ErrorMessage.empty());
    engine::MainThreadQueue::Drain();
    EXPECT_TRUE(unit->IsLoadFailed);
    EXPECT_EQ(unit->ErrorMessage, "Timeout");

    // Gone before the drain: the posted report is dropped.
    MaxInterstitialCtrl* gone = new MaxInterstitialCtrl();
    services::IAdListener* goneListener = gone;
    std::thread late([&] { goneListener->OnAdLoadFailed(unit->SlotId(), error); });
    late.join();
    delete gone;
    engine::MainThreadQueue::Drain();  // nothing runs on the deleted controller (the sanitizer build checks)
}

}  // namespace
