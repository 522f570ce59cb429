// The lives popups on the play scene, driven by clicks through the event system, with lives on and
// trusted time synchronised to the still device clock.
#include <gtest/gtest.h>

#include "Scripts/IAPStoreManager.h"

#include "Scripts/LifeSystemDataManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/NormalButtonCtrl.h"
#include "Scripts/RewardedAdPort.h"
#include "Scripts/TimerManager.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "support/PlayFixture.h"

namespace {

using engine::ui::TestInput;

// Popups are opened through play or through `lives`, clicked by their path under Canvas, and
// judged by what they leave in the data store and the driver. Both coin prices are 900, so 899 and
// 900 are the two sides of the limit.
class LifeSystemManagerTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        DataManager& data = DataManager::Instance();
        data.RemoteConfigData().life_system_enable = true;
        data.RemoteConfigData().revive_coin_cost = 900;
        data.RemoteConfigData().life_refill_coin_cost = 900;
        TimerManager::Instance().OnSyncSuccess(TimerManager::LocalTimeToUnixTimeMilliseconds());
        lives = LifeSystemManager::Instance();
        ASSERT_NE(lives, nullptr);
    }
    // No move from the start: a run of three on one colour with nowhere to go.
    void StuckBoard() {
        // Both tubes have all three places filled with the colours alternating, so there is no
        // free place to pour into; the frames after UntilPlay give the popup time to open.
        StartBoard({{3, {1, 2, 1}}, {3, {2, 1, 2}}});
        UntilPlay();
        Step(5);
    }
    static bool Shown(const std::string& popup) { return TestInput::Find("Canvas/" + popup)->activeSelf(); }
    // Tells whether the click reached its target; several tests use a false result to show that a
    // mask lies over the button.
    static bool Click(const std::string& path) { return TestInput::ClickPath("Canvas/" + path); }
    static int Lives() { return DataManager::Instance().LiveHeartNum(); }
    // n lives, the next one due in 20 minutes.
    static void HoldLives(int n) {
        DataManager::Instance().SetLiveHeartNum(n);
        // Twenty minutes ahead, so no life falls due by itself while a test is counting them.
        DataManager::Instance().SetLiveHeartNextFreeTime(TimerManager::Instance().CurrentTime() + engine::TimeSpan::FromMinutes(20));
    }
    // Four lives and a level in play with an empty third tube.
    void OpenBoard() {
        HoldLives(4);
        StartBoard({{4, {1, 2, 1}}, {4, {2, 1, 2}}, {4, {}}});
        UntilPlay();
    }
    // One ball into the empty tube, settled: the level has a move to lose.
    void MoveOnce() {
        Tap(0);
        Tap(2);
        SettleBalls();
    }
    // The restart button pressed after a move, which asks for a life first.
    void RestartAfterAMove() {
        OpenBoard();
        MoveOnce();
        driver->OnRestartButtonClicked();
    }
    LifeSystemManager* lives = nullptr;
};

}  // namespace

TEST_F(LifeSystemManagerTest, ReviveByCoinsAtExactlyThePriceAndOneCoinShort) {
    DataManager& data = DataManager::Instance();
    data.SetDiamond(899);
    StuckBoard();
    ASSERT_TRUE(Shown("IMG_LifeNoMoves"));
    // At 899 coins the purchase is one short: nothing is taken, the popup stays and the extra tube
    // stays out of play.
    ASSERT_TRUE(Click("IMG_LifeNoMoves/IMG_Panel/BUT_Continue"));
    EXPECT_EQ(data.Diamond(), 899);
    EXPECT_TRUE(Shown("IMG_LifeNoMoves")) << "the store opens over it";
    EXPECT_TRUE(driver->ExternalContainer());
    ASSERT_TRUE(IAPStoreManager::instance());
    EXPECT_TRUE(IAPStoreManager::instance()->HandedParts().iapStorePanel->activeSelf()) << "the store opened at the coin packs";
    IAPStoreManager::instance()->OnIapStorePanelCloseButtonClicked();
    data.SetDiamond(900);
    ASSERT_TRUE(Click("IMG_LifeNoMoves/IMG_Panel/BUT_Continue"));
    EXPECT_EQ(data.Diamond(), 0);
    EXPECT_FALSE(driver->ExternalContainer()) << "the extra tube is in play";
    EXPECT_FALSE(Shown("IMG_LifeNoMoves"));
}

// The no-moves popup's coin counter follows the balance while the popup is up, however often it
// was opened, and stops once the popup has closed.
TEST_F(LifeSystemManagerTest, TheNoMovesCounterRefreshesOnlyWhileItsPopupIsUp) {
    DataManager& data = DataManager::Instance();
    data.SetDiamond(1000);
    StuckBoard();
    ASSERT_TRUE(Shown("IMG_LifeNoMoves"));
    lives->OpenLevelNoMovesPopup();  // the no-move test ran again while it was up
    data.SetDiamond(950);
    Step(20);
    EXPECT_EQ(lives->noMovesCoin->text(), "950");
    ASSERT_TRUE(Click("IMG_LifeNoMoves/IMG_Panel/BUT_Continue"));
    EXPECT_FALSE(Shown("IMG_LifeNoMoves"));
    // A text no balance could give: if a refresh were still running, it would replace the word
    // with 700 within the 20 frames.
    lives->noMovesCoin->SetText("closed");
    data.SetDiamond(700);
    Step(20);
    EXPECT_EQ(lives->noMovesCoin->text(), "closed") << "a closed popup is not refreshed";
}

TEST_F(LifeSystemManagerTest, LoseThenRetryDownToTheRefillPopup) {
    HoldLives(2);
    StuckBoard();
    ASSERT_TRUE(Click("IMG_LifeNoMoves/IMG_Panel/BUT_Exit"));
    ASSERT_TRUE(Shown("IMG_LifeLevelLose"));
    EXPECT_EQ(Lives(), 1) << "one life spent as it opens";
    EXPECT_EQ(lives->LosePopup().box.num->text(), "1");
    EXPECT_FALSE(Click("IMG_LifeLevelLose/IMG_Panel/BUT_Retry")) << "masked while the spent life shows";
    // 40 frames of 0.02 s are 0.8 s, past the 0.76 s by which the mask over the popup is down.
    Step(40);
    ASSERT_TRUE(Click("IMG_LifeLevelLose/IMG_Panel/BUT_Retry"));
    EXPECT_FALSE(Shown("IMG_LifeLevelLose"));
    EXPECT_EQ(driver->State(), ScenePlayManager::GameState::INIT_GAME) << "the level restarts";
    UntilPlay();
    Step(5);
    ScenePlayManagerTestAccess::ForgetExtraTube(*driver);  // the extra tube used up: straight to the lose popup
    // Calls the no-move reaction directly. With the extra tube forgotten there is nothing left to
    // offer, so the lose popup opens without the no-moves popup and takes the last life.
    driver->RemindNoMoreMove(false, 0);
    Step(2);
    ASSERT_TRUE(Shown("IMG_LifeLevelLose"));
    EXPECT_EQ(Lives(), 0);
    Step(40);
    ASSERT_TRUE(Click("IMG_LifeLevelLose/IMG_Panel/BUT_Retry"));
    // With no life left Retry cannot restart: the refill popup opens over the lose popup, which
    // stays up to be answered afterwards.
    EXPECT_TRUE(Shown("IMG_LifeRefill"));
    EXPECT_TRUE(Shown("IMG_LifeLevelLose"));
}

TEST_F(LifeSystemManagerTest, RefillAllAndRefillByAdvertisement) {
    DataManager& data = DataManager::Instance();
    data.SetLiveHeartNum(2);
    data.SetDiamond(899);
    lives->OpenHeartRefillPopup(false);
    ASSERT_TRUE(Click("IMG_LifeRefill/IMG_Panel/BUT_Refill"));
    EXPECT_EQ(data.Diamond(), 899) << "one coin short: the store opens instead";
    EXPECT_EQ(Lives(), 2);
    ASSERT_TRUE(IAPStoreManager::instance());
    EXPECT_TRUE(IAPStoreManager::instance()->HandedParts().iapStorePanel->activeSelf());
    IAPStoreManager::instance()->OnIapStorePanelCloseButtonClicked();
    data.SetDiamond(900);
    ASSERT_TRUE(Click("IMG_LifeRefill/IMG_Panel/BUT_Refill"));
    EXPECT_EQ(data.Diamond(), 0) << "exactly the price";
    EXPECT_EQ(Lives(), 5);
    // One second into the claim the popup is still up, two seconds in it has closed; the animation
    // tests below time the end to 1.9 s.
    Step(50);
    EXPECT_TRUE(Shown("IMG_LifeRefill")) << "until the claim animation ends";
    Step(50);
    EXPECT_FALSE(Shown("IMG_LifeRefill"));

    RewardedAdPort::Action paid;
    RewardedAdPort::script.isLoaded = [] { return true; };
    // Keeps the success callback instead of running it, so the test decides when, and how often,
    // the advertisement pays.
    RewardedAdPort::script.show = [&](const std::string& placement, RewardedAdPort::Action ok, RewardedAdPort::Action) {
        EXPECT_EQ(placement, "add_life");
        paid = std::move(ok);
    };
    data.SetLiveHeartNum(3);
    data.SetLiveHeartNextFreeTime(TimerManager::Instance().CurrentTime() + engine::TimeSpan::FromMinutes(10));
    lives->OpenHeartRefillPopup(true);
    ASSERT_TRUE(Click("IMG_LifeRefill/IMG_Panel/BUT_RewardedAd"));
    ASSERT_TRUE(paid);
    paid();
    paid();
    EXPECT_EQ(Lives(), 4) << "one life for one advertisement, paid once";
    Step(70);
    // Once lives are full there is nothing to earn, so the popup must switch the button off by
    // itself within the 30 frames.
    data.SetLiveHeartNum(5);
    lives->OpenHeartRefillPopup(false);
    Step(30);
    EXPECT_FALSE(lives->refillAdButton->isEnable) << "disabled once full";
}

// The confirmation popup's close button answers as Cancel: the popup closes, no life goes and the
// level stays as it is.
// Every popup's lives counter: the count, "Full" or the countdown, and a plus button only while not full.
TEST_F(LifeSystemManagerTest, LivesCounterLocksItsPlusButtonOnlyWhenFull) {
    const auto& box = lives->ConfirmPopup().box;
    struct Case {
        int lives;
        const char* num;
        bool full;
    } cases[] = {{5, "5", true}, {4, "4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lives);
        HoldLives(c.lives);
        LifeSystemManager::RefreshLiveHeartBox(box.num.Get(), box.time.Get(), box.add.Get());
        EXPECT_EQ(box.num->text(), c.num);
        // Below full the text is a countdown, so only its not being "Full" is checked. At five the
        // due time set by HoldLives is ignored.
        EXPECT_EQ(box.time->text() == "Full", c.full) << box.time->text();
        EXPECT_EQ(box.add->interactable(), !c.full);
    }
}

TEST_F(LifeSystemManagerTest, ConfirmCloseButtonWorksAsCancel) {
    RestartAfterAMove();
    ASSERT_TRUE(Shown("IMG_LifeConfirm"));
    Step(2);
    ASSERT_TRUE(Click("IMG_LifeConfirm/IMG_Panel/BUT_Exit"));
    // Long enough for a confirmed restart to have run, so a move still standing afterwards proves
    // that the close button started none.
    Step(40);
    EXPECT_FALSE(Shown("IMG_LifeConfirm"));
    EXPECT_EQ(Lives(), 4);
    EXPECT_TRUE(driver->HasMoved()) << "no restart";
}

TEST_F(LifeSystemManagerTest, ConfirmSpendsOneLifeAndRunsOnceWhateverThePresses) {
    RestartAfterAMove();
    ASSERT_TRUE(Shown("IMG_LifeConfirm"));
    EXPECT_EQ(lives->ConfirmPopup().title->text(), "Restart");
    ASSERT_TRUE(Click("IMG_LifeConfirm/IMG_Panel/BUT_Confirm"));
    // Invoking onClick directly skips the hit test, so the second press reaches the handler even
    // with something covering the button. It must not spend a second life or restart twice.
    lives->levelLoseConfirmPopup->Find("IMG_Panel/BUT_Confirm")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(Lives(), 3);
    // The life goes at the press, the restart only after the animation, so between the two the old
    // board with its move is still there.
    EXPECT_TRUE(driver->HasMoved()) << "not before the spent life is shown";
    Step(40);
    EXPECT_FALSE(Shown("IMG_LifeConfirm"));
    EXPECT_EQ(Lives(), 3);
    EXPECT_FALSE(driver->HasMoved()) << "restarted once";
}

TEST_F(LifeSystemManagerTest, ScenarioLoseByRunningOutOfMovesSpendsOneLife) {
    DataManager::Instance().SetLiveHeartNum(5);
    StuckBoard();
    ASSERT_TRUE(Click("IMG_LifeNoMoves/IMG_Panel/BUT_Exit"));
    EXPECT_EQ(Lives(), 4);
    const std::string label = LifeSystemDataManager::LiveHeartNextFreeTimeStr();
    // Spending from five starts a fresh 30-minute wait; a label one second lower is accepted too.
    EXPECT_TRUE(label == "30:00" || label == "29:59") << label;
    Step(40);
    ASSERT_TRUE(Click("IMG_LifeLevelLose/IMG_Panel/BUT_Exit"));
    EXPECT_EQ(driver->State(), ScenePlayManager::GameState::STOP_GAME);
    // Leaving after the loss costs nothing more; the life was taken when the popup opened.
    EXPECT_EQ(Lives(), 4);
}

// During an active streak in classic mode both popups show their streak variant, which tells the
// player what the loss costs; outside it (or in another mode) the plain popup opens.
class LifeSystemStreakTest : public LifeSystemManagerTest {
protected:
    void SetUp() override {
        LifeSystemManagerTest::SetUp();
        DataManager& data = DataManager::Instance();
        // A progression above zero, the active flag and classic mode are each needed for the
        // streak popups; PlainPopupsWhenTheStreakDoesNotApply takes them away one at a time.
        // Progress stands at the target, 10 of 10.
        data.RemoteConfigData().rainbowfest_level_progression = 10;
        data.SetIsRainbowFestUnlocked(true);
        data.SetIsRainbowFestActive(true);
        data.SetRainbowFestProgress(10);
    }
    static void ExpectStreakTexts(const LifeSystemManager::StakePopup& p) {
        EXPECT_EQ(p.festInfo->text(), "Win 10 levels again to reactivate");
        EXPECT_EQ(p.progressBefore->text(), "10/10");
        EXPECT_EQ(p.progressAfter->text(), "0/10");
    }
};

TEST_F(LifeSystemStreakTest, RestartConfirmedDuringTheStreakClearsItAndRestarts) {
    RestartAfterAMove();
    ASSERT_TRUE(Shown("IMG_LifeConfirmFest"));
    EXPECT_FALSE(Shown("IMG_LifeConfirm"));
    EXPECT_TRUE(lives->isConfirmRainbowFest);
    EXPECT_EQ(lives->ConfirmPopup().title->text(), "Restart");
    EXPECT_EQ(lives->ConfirmPopup().tip->text(), "Restarting will\r\nconsume 1 Life");
    ExpectStreakTexts(lives->ConfirmPopup());
    EXPECT_EQ(lives->ConfirmPopup().box.num->text(), "4") << "no life spent on opening";
    EXPECT_TRUE(DataManager::Instance().IsRainbowFestActive()) << "nothing cleared before the confirmation";
    ASSERT_TRUE(Click("IMG_LifeConfirmFest/IMG_Panel/BUT_Confirm"));
    EXPECT_EQ(Lives(), 3);
    // The streak and the life go at the press itself; only the restart waits for the animation.
    EXPECT_FALSE(DataManager::Instance().IsRainbowFestActive());
    EXPECT_EQ(DataManager::Instance().RainbowFestProgress(), 0);
    Step(40);
    EXPECT_FALSE(Shown("IMG_LifeConfirmFest"));
    EXPECT_FALSE(driver->HasMoved()) << "the level restarted";
    EXPECT_EQ(Lives(), 3);
}

TEST_F(LifeSystemStreakTest, LevelLoseDuringTheStreakShowsWhatIsLost) {
    HoldLives(2);
    StuckBoard();
    ASSERT_TRUE(Click("IMG_LifeNoMoves/IMG_Panel/BUT_Exit"));
    ASSERT_TRUE(Shown("IMG_LifeLevelLoseFest"));
    EXPECT_FALSE(Shown("IMG_LifeLevelLose"));
    // The text still says 10/10 although the streak is no longer active at this point, so the old
    // progress has to be put on the popup before it is cleared.
    ExpectStreakTexts(lives->LosePopup());
    EXPECT_EQ(lives->LosePopup().box.num->text(), "1");
    EXPECT_FALSE(DataManager::Instance().IsRainbowFestActive());
    Step(40);
    ASSERT_TRUE(Click("IMG_LifeLevelLoseFest/IMG_Panel/BUT_Exit"));
    EXPECT_FALSE(Shown("IMG_LifeLevelLoseFest"));
    EXPECT_EQ(driver->State(), ScenePlayManager::GameState::STOP_GAME);
}

TEST_F(LifeSystemStreakTest, PlainPopupsWhenTheStreakDoesNotApply) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"streak not active", [] { DataManager::Instance().SetIsRainbowFestActive(false); }},
        {"event switched off", [] { DataManager::Instance().RemoteConfigData().rainbowfest_level_progression = 0; }},
        {"not classic mode", [] { DataManager::Instance().GameMode = MapManager::GameMode::CHALLENGE; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the conditions back before one is taken away: the case before has switched one off,
        // and opening the lose popup costs a life.
        DataManager::Instance().GameMode = MapManager::GameMode::CLASSIC;
        DataManager::Instance().SetIsRainbowFestActive(true);
        DataManager::Instance().RemoteConfigData().rainbowfest_level_progression = 10;
        HoldLives(3);
        c.arrange();
        lives->OpenLevelLoseConfirmPopup(LifeSystemManager::ConfirmSource::RETURN_HOME);
        EXPECT_TRUE(Shown("IMG_LifeConfirm"));
        EXPECT_FALSE(Shown("IMG_LifeConfirmFest"));
        EXPECT_EQ(lives->ConfirmPopup().title->text(), "Return Home");
        // The confirmation is closed by Cancel, which spends nothing, so that the lose popup then
        // opens from three lives and Retry still finds two.
        ASSERT_TRUE(Click("IMG_LifeConfirm/IMG_Panel/BUT_Cancel"));
        lives->OpenLevelLosePopup();
        EXPECT_TRUE(Shown("IMG_LifeLevelLose"));
        EXPECT_FALSE(Shown("IMG_LifeLevelLoseFest"));
        Step(40);
        ASSERT_TRUE(Click("IMG_LifeLevelLose/IMG_Panel/BUT_Retry"));
        EXPECT_FALSE(Shown("IMG_LifeLevelLose"));
    }
}

// The popups' animations at 50 frames a second, read at the times their stages begin and end.
class LifeSystemAnimationTest : public LifeSystemManagerTest {
protected:
    // Tolerance on values between 0 and 1; for the 40-unit drop it is scaled to 40 * 0.01 = 0.4
    // units.
    static constexpr float kFrameTol = 0.01f;
    // Runs frames until `seconds` have passed since the last mark.
    void Until(float seconds) {
        // Rounds because the float quotient can fall just below a whole number, which truncation
        // would turn into one frame too few: 0.24 s is 12 frames.
        const int target = static_cast<int>(std::lround(seconds / 0.02f));
        // Steps only the difference, so times are counted from the first frame of the test and
        // must not go backwards: Until(0.1f) runs 5 frames, a following Until(0.24f) runs 7.
        Step(target - frames);
        frames = target;
    }
    int frames = 0;
};

// The readings fit this course: 0.2 s of fading in while dropping 40 units, full until 0.5 s, then
// 0.2 s of fading out, with the mask down by 0.76 s. Halfway through each fade alpha is 0.5.
TEST_F(LifeSystemAnimationTest, SpentLifeDropsFadesInHoldsAndFadesOut) {
    HoldLives(3);
    lives->OpenLevelLosePopup();
    const LifeSystemManager::LiveHeartBox& box = lives->LosePopup().box;
    const float countY = box.num->transform()->localPosition().y;
    engine::Text* dec = box.dec.Get();
    EXPECT_TRUE(box.mask->activeSelf());
    EXPECT_EQ(dec->text(), "-1");
    Until(0.1f);
    EXPECT_NEAR(dec->color().a, 0.5f, kFrameTol);
    EXPECT_NEAR(dec->transform()->localPosition().y, countY - 20, 40 * kFrameTol);
    Until(0.24f);
    EXPECT_FLOAT_EQ(dec->color().a, 1.f);
    EXPECT_FLOAT_EQ(dec->transform()->localPosition().y, countY - 40);
    EXPECT_FLOAT_EQ(dec->transform()->localPosition().x, box.num->transform()->localPosition().x);
    Until(0.48f);
    EXPECT_FLOAT_EQ(dec->color().a, 1.f) << "held";
    EXPECT_TRUE(box.mask->activeSelf());
    Until(0.6f);
    EXPECT_NEAR(dec->color().a, 0.5f, kFrameTol);
    Until(0.76f);
    EXPECT_FLOAT_EQ(dec->color().a, 0.f);
    EXPECT_FALSE(box.mask->activeSelf());
    EXPECT_TRUE(Click("IMG_LifeLevelLose/IMG_Panel/BUT_Exit")) << "the popup answers once the mask is down";
}

TEST_F(LifeSystemAnimationTest, ASecondSpentLifeStartsAgainFromTransparent) {
    HoldLives(3);
    lives->OpenLevelLosePopup();
    const LifeSystemManager::LiveHeartBox& box = lives->LosePopup().box;
    Until(0.3f);
    ASSERT_FLOAT_EQ(box.dec->color().a, 1.f);
    lives->OpenHeartRefillPopup(false);
    lives->OpenLevelLosePopup();  // a second start begins again from transparent
    EXPECT_FLOAT_EQ(box.dec->color().a, 0.f);
    // The mask must be up again too, or the popup could be answered while the second spent life is
    // showing.
    EXPECT_TRUE(box.mask->activeSelf());
}

// The parts overlap on one timeline. Heart and background appear by 0.3 s and the +3 by 0.5 s; the
// coins count from 0.2 to 0.7 s; the heart flies until 1.0 s, has shrunk away by 1.2 s, and the
// popup closes at 1.9 s.
TEST_F(LifeSystemAnimationTest, RefillAllFliesTheHeartAndCountsTheCoinsDown) {
    DataManager& data = DataManager::Instance();
    HoldLives(2);
    data.SetDiamond(1000);
    lives->OpenHeartRefillPopup(false);
    engine::Text* coins = lives->refillCoinText.Get();
    engine::GameObject* heart = lives->refillClaimHeart.Get();
    auto heartAlpha = [&] { return heart->GetComponent<engine::Image>()->color().a; };
    auto bgAlpha = [&] { return lives->refillClaimBackground->GetComponent<engine::Image>()->color().a; };
    auto scale = [&] { return heart->transform()->localScale().x; };
    ASSERT_TRUE(Click("IMG_LifeRefill/IMG_Panel/BUT_Refill"));
    // The balance drops by the whole price at the press; only the text counts down. The claim
    // gives 5 - 2 = 3 lives.
    EXPECT_EQ(data.Diamond(), 100);
    EXPECT_EQ(lives->refillClaimNum->text(), "+3");
    EXPECT_TRUE(lives->refillClaimBackground->activeSelf());
    Until(0.16f);
    EXPECT_EQ(coins->text(), "1000") << "the count waits 0.2 s";
    // The background fades in evenly over 0.3 s, so at 0.16 s its alpha is about 0.53.
    EXPECT_NEAR(bgAlpha(), 0.16f / 0.3f, kFrameTol);
    Until(0.3f);
    EXPECT_FLOAT_EQ(scale(), 1.5f);
    EXPECT_FLOAT_EQ(heartAlpha(), 1.f);
    EXPECT_FLOAT_EQ(lives->refillClaimNum->color().a, 0.f) << "the count shows after the heart";
    Until(0.4f);
    EXPECT_EQ(coins->text(), "640") << "1000 - 900 * 0.2 / 0.5";
    EXPECT_NEAR(lives->refillClaimNum->color().a, 0.5f, kFrameTol);
    Until(0.5f);
    EXPECT_FLOAT_EQ(lives->refillClaimNum->color().a, 1.f);
    Until(0.7f);
    EXPECT_EQ(coins->text(), "100");
    EXPECT_GT(heartAlpha(), 0.9f) << "the heart fades late (ease-in)";
    // The background fades out evenly from 0.5 to 1.0 s: 1 - 0.2 / 0.5 = 0.6. Over the same time
    // the heart's scale goes from 1.5 to 0.5, which gives 1.5 - 0.4 = 1.1.
    EXPECT_NEAR(bgAlpha(), 0.6f, kFrameTol);
    EXPECT_FLOAT_EQ(scale(), 1.1f);
    EXPECT_EQ(lives->refillHeartNum->text(), "2") << "the count changes when the heart lands";
    Until(1.f);
    const engine::Vector3 at = heart->transform()->position(), end = lives->refillHeart->transform()->position();
    EXPECT_NEAR(at.x, end.x, 0.01f);
    EXPECT_NEAR(at.y, end.y, 0.01f);
    EXPECT_FLOAT_EQ(scale(), 0.5f);
    EXPECT_FLOAT_EQ(heartAlpha(), 0.f);
    EXPECT_FLOAT_EQ(bgAlpha(), 0.f);
    Until(1.1f);
    // The last shrinking takes 0.2 s from 0.5, so 0.25 is its middle; the new count may appear
    // only when it ends.
    EXPECT_FLOAT_EQ(scale(), 0.25f);
    EXPECT_EQ(lives->refillHeartNum->text(), "2");
    Until(1.2f);
    EXPECT_FLOAT_EQ(scale(), 0.f);
    EXPECT_EQ(lives->refillHeartNum->text(), "5");
    // Two neighbouring frames, 94 and 95, fix the closing to the exact frame.
    Until(1.88f);
    EXPECT_TRUE(Shown("IMG_LifeRefill"));
    Until(1.9f);
    EXPECT_FALSE(Shown("IMG_LifeRefill"));
    EXPECT_FALSE(lives->refillClaimBackground->activeSelf());
    data.SetDiamond(777);
    lives->OpenHeartRefillPopup(false);
    EXPECT_EQ(coins->text(), "777") << "the coin text follows the balance again";
}

TEST_F(LifeSystemAnimationTest, OpeningAgainMidClaimStopsTheCountAndShowsTheBalance) {
    DataManager& data = DataManager::Instance();
    HoldLives(2);
    data.SetDiamond(1000);
    lives->OpenHeartRefillPopup(true);
    ASSERT_TRUE(Click("IMG_LifeRefill/IMG_Panel/BUT_Refill"));
    // At 0.4 s the text stands at 640 on its way from 1000 to 100, so showing 100 right after
    // reopening means the count was stopped.
    Until(0.4f);
    EXPECT_FALSE(Click("IMG_LifeRefill/IMG_Panel/BUT_Exit")) << "the claim's screen covers the popup";
    lives->OpenHeartRefillPopup(true);  // a lives gate opens it again mid-way
    EXPECT_EQ(lives->refillCoinText->text(), "100");
    EXPECT_FALSE(lives->refillClaimBackground->activeSelf());
    // Runs past 1.9 s, when the first claim would have closed the popup.
    Until(2.f);
    EXPECT_TRUE(Shown("IMG_LifeRefill")) << "the stopped claim does not close the new showing";
    EXPECT_EQ(lives->refillCoinText->text(), "100");
}


// Pictures to look at: the streak variant of the restart confirmation, and a refill's heart in flight.
TEST_F(LifeSystemStreakTest, ScreenshotsOfTheStreakConfirmationAndTheClaim) {
    DataManager::Instance().GameMode = MapManager::GameMode::CLASSIC;
    HoldLives(4);
    lives->OpenLevelLoseConfirmPopup(LifeSystemManager::ConfirmSource::LEVEL_RESTART);
    Step(2);
    engine::SoftwareRenderer renderer;
    engine::PixelBuffer image(375, 667);
    std::string error;
    renderer.Render(image);
    // No pixel is compared; what can fail here is the writing of the file.
    ASSERT_TRUE(engine::png::Write(std::string(::testing::TempDir()) + "lives_streak_confirm.png", image, &error)) << error;
    ASSERT_TRUE(Click("IMG_LifeConfirmFest/IMG_Panel/BUT_Cancel"));
    DataManager::Instance().SetDiamond(1000);
    lives->OpenHeartRefillPopup(false);
    ASSERT_TRUE(Click("IMG_LifeRefill/IMG_Panel/BUT_Refill"));
    // 35 frames are 0.7 s, when the heart is on its way; the last check makes sure the claim was
    // still running when the picture was taken.
    Step(35);
    renderer.Render(image);
    ASSERT_TRUE(engine::png::Write(std::string(::testing::TempDir()) + "lives_refill_claim.png", image, &error)) << error;
    EXPECT_TRUE(lives->refillClaimBackground->activeSelf());
}

// A restart through the lives popups (the confirmation after a move, the lose popup's Retry)
// starts the level again with the extra tube in play when it was used, and locked when it was not.
TEST_F(LifeSystemManagerTest, LevelRestartCarriesTheExtraTube) {
    struct Case {
        const char* name;
        bool extraUsed;
        bool throughLose;
    } cases[] = {
        {"confirmed restart, extra tube used", true, false},
        {"lose popup retry, extra tube used", true, true},
        {"confirmed restart, extra tube unused", false, false},
    };
    for (const Case& c : cases) {
        // OpenBoard sets four lives again, so the life each case spends does not bring a later one
        // to the refill popup.
        OpenBoard();
        // Done before the move and the restart, so the extra tube belongs to the level that is
        // left, and must come back in the new one.
        if (c.extraUsed) driver->AddContainerTakeEffect(false);
        MoveOnce();
        if (c.throughLose) {
            lives->OpenLevelLosePopup();
            Step(40);
            ASSERT_TRUE(Click("IMG_LifeLevelLose/IMG_Panel/BUT_Retry")) << c.name;
        } else {
            driver->OnRestartButtonClicked();
            ASSERT_TRUE(Click("IMG_LifeConfirm/IMG_Panel/BUT_Confirm")) << c.name;
        }
        Step(40);
        ASSERT_EQ(driver->State(), ScenePlayManager::GameState::INIT_GAME) << c.name;
        EXPECT_FALSE(driver->HasMoved()) << c.name;
        // Three tubes of the board plus the extra one when used; unused, it stays apart as the
        // external container. Used, it is tube 3.
        EXPECT_EQ(driver->Containers().size(), c.extraUsed ? 4u : 3u) << c.name;
        EXPECT_EQ(static_cast<bool>(driver->ExternalContainer()), !c.extraUsed) << c.name;
        UntilPlay();
        if (c.extraUsed) {
            EXPECT_FALSE(Tube(3)->isLocked) << c.name;
        } else {
            ASSERT_TRUE(driver->ExternalContainer()) << c.name;
            EXPECT_TRUE(driver->ExternalContainer()->isLocked) << c.name;
        }
    }
}

// The window reports follow the popup shown: the confirmation under its source's window (a second
// source while it is up closes the first), the level-lose popup once its life is spent.
TEST_F(LifeSystemManagerTest, ReportsFollowTheSourceAndTheSpentLife) {
    HoldLives(3);
    // Turns the events since the last call into lines. An event without an action is the popup
    // being shown and reads "name shown, lives N"; others read "name action". Events without a
    // popup name are skipped.
    auto reports = [] {
        std::vector<std::string> out;
        for (const auto& e : Events()) {
            const auto name = Param(e, "pop_up_name");
            if (name.is_null()) continue;
            std::string line = name.get<std::string>();
            const auto action = Param(e, "pop_up_action");
            line += action.is_null() ? " shown, lives " + Param(e, "life_balance").get<std::string>() : " " + action.get<std::string>();
            out.push_back(line);
        }
        ClearEvents();
        return out;
    };
    ClearEvents();
    lives->OpenLevelLoseConfirmPopup(LifeSystemManager::ConfirmSource::LEVEL_RESTART);
    lives->OpenLevelLoseConfirmPopup(LifeSystemManager::ConfirmSource::LEVEL_RESTART);
    lives->OpenLevelLoseConfirmPopup(LifeSystemManager::ConfirmSource::RETURN_HOME);
    // The second opening from the same source adds no line; the change of source first closes the
    // restart window, then shows the other.
    EXPECT_EQ(reports(), (std::vector<std::string>{"life_system_restart_confirm shown, lives 3", "life_system_restart_confirm closed",
                                                   "life_system_back_home_confirm shown, lives 3"}));
    EXPECT_TRUE(Shown("IMG_LifeConfirm"));
    EXPECT_EQ(lives->ConfirmPopup().title->text(), "Return Home");
    lives->confirm.cancelButton->onClick.Invoke();
    EXPECT_EQ(reports(), (std::vector<std::string>{"life_system_back_home_confirm cancel", "life_system_back_home_confirm closed"}));

    lives->OpenLevelLosePopup();
    // The report says 2 although three lives were held: it has to be sent after the life is spent.
    EXPECT_EQ(reports(), (std::vector<std::string>{"life_system_level_lose shown, lives 2"}));
    Step(40);
    lives->lose.retryButton->onClick.Invoke();
    EXPECT_FALSE(Shown("IMG_LifeLevelLose"));
    EXPECT_EQ(reports(), (std::vector<std::string>{"life_system_level_lose retry", "life_system_level_lose closed"}));
}
