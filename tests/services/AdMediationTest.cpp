/*
 * Drives the local ad mediation client through initialising, loading, showing and closing, and
 * checks exactly which notifications a listener hears. A test subscribes a Recorder for an ad
 * format, scripts how a unit will behave, makes the call, and then advances frames with Step,
 * because results arrive on later frames. The Recorder turns each notification into a string, so
 * one vector comparison checks content, count and order together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/AdMediation.h"
#include "support/EngineFixture.h"

using services::AdFormat;
using services::AdInfo;

namespace {

// Writes down every notification it hears, as "event unit".
class Recorder : public services::IAdListener {
public:
    // Kept in order of arrival. Tests clear it after loading so that the next comparison covers
    // only the show.
    std::vector<std::string> heard;
    // The info from the latest notification that went through Note. The two failure callbacks
    // bypass Note and leave it as it was.
    AdInfo last;
    void OnAdLoaded(const std::string& id, const AdInfo& i) override { Note("loaded " + id, i); }
    void OnAdLoadFailed(const std::string& id, const services::AdErrorInfo& e) override {
        heard.push_back("load_failed " + id + " " + e.message);
    }
    void OnAdDisplayed(const std::string& id, const AdInfo& i) override { Note("displayed " + id, i); }
    void OnAdDisplayFailed(const std::string& id, const services::AdErrorInfo& e, const AdInfo&) override {
        heard.push_back("display_failed " + id + " " + e.message);
    }
    void OnAdClicked(const std::string& id, const AdInfo& i) override { Note("clicked " + id, i); }
    void OnAdRevenuePaid(const std::string& id, const AdInfo& i) override { Note("paid " + id, i); }
    void OnAdHidden(const std::string& id, const AdInfo& i) override { Note("hidden " + id, i); }
    void OnAdReceivedReward(const std::string& id, const services::AdReward&, const AdInfo& i) override {
        Note("reward " + id, i);
    }

private:
    void Note(const std::string& what, const AdInfo& i) {
        heard.push_back(what);
        last = i;
    }
};

class AdMediationTest : public EngineTest {
protected:
    // The first test goes on using this reference after ResetForTests, so a reset has to keep the
    // same object in place.
    services::LocalAdMediation& ads = services::AdMediation::Local();
};

TEST_F(AdMediationTest, InitialisationAnswersLaterOrNever) {
    int answers = 0;
    ads.SetOnSdkInitialized([&] { ++answers; });
    ads.InitializeSdk();
    EXPECT_EQ(answers, 0);  // never inside the call
    Step(1);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(ads.IsInitialized());

    // The second half starts from a fresh client, so the handler is set again. The counter is not
    // reset: it stays at 1 through 50 silent frames, and CompleteInitialization then raises it to
    // 2 inside the call, with no Step.
    services::AdMediation::ResetForTests();
    ads.SetInitializeAnswers(false);
    ads.SetOnSdkInitialized([&] { ++answers; });
    ads.InitializeSdk();
    Step(50);
    EXPECT_EQ(answers, 1);
    ads.CompleteInitialization();
    EXPECT_EQ(answers, 2);
}

TEST_F(AdMediationTest, LoadsAfterTheScriptedDelayAndOnlyListenersOfTheFormatHear) {
    Recorder rewarded, inter;
    ads.Subscribe(AdFormat::Rewarded, &rewarded);
    ads.Subscribe(AdFormat::Interstitial, &inter);
    // With a delay of 4, the three frames stepped first must bring nothing, and the two after them
    // bring the report.
    ads.Script("rv").loadDelayFrames = 4;
    ads.Script("rv").network = "NetA";
    ads.Script("rv").revenue = 0.5;
    ads.Load(AdFormat::Rewarded, "rv");
    Step(3);
    EXPECT_FALSE(ads.IsReady(AdFormat::Rewarded, "rv"));
    EXPECT_TRUE(rewarded.heard.empty());
    Step(2);  // the report is made at the 4th drain and heard at the next
    EXPECT_TRUE(ads.IsReady(AdFormat::Rewarded, "rv"));
    ASSERT_EQ(rewarded.heard, (std::vector<std::string>{"loaded rv"}));
    EXPECT_EQ(rewarded.last.networkName, "NetA");
    EXPECT_DOUBLE_EQ(rewarded.last.revenue, 0.5);
    EXPECT_TRUE(inter.heard.empty());

    // Outcomes are used up one per Load: the first call takes false and reports No Fill, the
    // second takes true and loads. Stepping between the calls lets the first finish before the
    // second starts.
    ads.Script("int").loadOutcomes = {false, true};
    ads.Script("int").loadDelayFrames = 1;
    ads.Load(AdFormat::Interstitial, "int");
    Step(3);
    ads.Load(AdFormat::Interstitial, "int");
    Step(3);
    EXPECT_EQ(inter.heard, (std::vector<std::string>{"load_failed int No Fill", "loaded int"}));
    // One Load for rv and two for int make three; naming a unit narrows the list to that unit.
    ASSERT_EQ(ads.CallsNamed("Load").size(), 3u);
    EXPECT_EQ(ads.CallsNamed("Load", "int").size(), 2u);
}

TEST_F(AdMediationTest, ARewardedShowPaysOutOnScreenAndClosesOnRequest) {
    Recorder r;
    ads.Subscribe(AdFormat::Rewarded, &r);
    ads.Script("rv").loadDelayFrames = 1;
    ads.Script("rv").rewardAfterFrames = 3;
    // A paid value of 0 still produces the "paid rv" notification expected below.
    ads.Script("rv").paidValue = 0;
    ads.Script("rv").clicks = 1;
    ads.Load(AdFormat::Rewarded, "rv");
    Step(3);
    r.heard.clear();
    ads.Show(AdFormat::Rewarded, "rv", "DailyBonus", "");
    EXPECT_EQ(ads.ShowingUnit(), "rv");
    EXPECT_FALSE(ads.IsReady(AdFormat::Rewarded, "rv"));  // spent
    // Six frames go past the reward at 3, yet the ad stays on screen because no close was
    // scripted; it takes the Close call to end it.
    Step(6);
    EXPECT_TRUE(ads.ShowingRewarded());
    ads.Close();
    Step(2);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"displayed rv", "paid rv", "clicked rv", "reward rv", "hidden rv"}));
    EXPECT_EQ(r.last.placement, "DailyBonus");
    EXPECT_EQ(ads.ShowingUnit(), "");

    // Not ready: display failed, nothing goes on screen.
    r.heard.clear();
    // The first show used up the loaded ad and nothing has loaded another, so this one is refused.
    ads.Show(AdFormat::Rewarded, "rv", "x", "");
    Step(2);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"display_failed rv Ad not ready"}));
}

TEST_F(AdMediationTest, AScriptedCloseEndsTheShowBeforeTheReward) {
    Recorder r;
    ads.Subscribe(AdFormat::Rewarded, &r);
    ads.Script("rv").loadDelayFrames = 1;
    // The close comes two frames in, before the reward is due, so the list goes from paid straight
    // to hidden.
    ads.Script("rv").closeAfterFrames = 2;
    ads.Load(AdFormat::Rewarded, "rv");
    Step(3);
    r.heard.clear();
    ads.Show(AdFormat::Rewarded, "rv", "p", "");
    Step(5);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"displayed rv", "paid rv", "hidden rv"}));
}

TEST_F(AdMediationTest, BannerViewLoadsOnCreationAndShowsAtTheBottom) {
    Recorder b;
    ads.Subscribe(AdFormat::Banner, &b);
    ads.Script("ban").loadDelayFrames = 1;
    // Creating the view starts its load without a Load call, so the delay has to be scripted
    // before this line.
    ads.CreateBanner("ban", services::IAdMediation::BannerPosition::BottomCenter);
    ads.SetBannerExtraParameter("ban", "adaptive_banner", "true");
    Step(3);
    EXPECT_EQ(b.heard, (std::vector<std::string>{"loaded ban"}));
    // Loading alone puts nothing on screen; ShowBanner does that.
    EXPECT_EQ(ads.ShownBanner(), "");
    ads.ShowBanner("ban");
    ads.StartBannerAutoRefresh("ban");
    EXPECT_EQ(ads.ShownBanner(), "ban");
    const auto* view = ads.FindBanner("ban");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->autoRefresh);
    EXPECT_EQ(view->extras.at("adaptive_banner"), "true");
    ads.Click("ban");
    // The paid and clicked notifications are still heard after the banner is hidden, and hiding it
    // adds no "hidden ban".
    ads.HideBanner("ban");
    Step(2);
    EXPECT_EQ(b.heard, (std::vector<std::string>{"loaded ban", "paid ban", "clicked ban"}));
    EXPECT_EQ(ads.ShownBanner(), "");
}

TEST_F(AdMediationTest, AnUnsubscribedListenerHearsNothingStillPending) {
    Recorder r;
    ads.Subscribe(AdFormat::Interstitial, &r);
    ads.Script("int").loadDelayFrames = 1;
    ads.Load(AdFormat::Interstitial, "int");
    Step(1);  // the report is queued
    // This falls between queuing and delivery. The client was given a plain pointer to a local
    // object, so a queued report must not reach a listener that has unsubscribed and may already
    // be destroyed.
    ads.Unsubscribe(&r);
    Step(3);
    EXPECT_TRUE(r.heard.empty());
}

}  // namespace
