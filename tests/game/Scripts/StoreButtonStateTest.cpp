/*
 * Presses the hint, undo and extra-tube boosters in a running play scene and checks how their
 * buttons look, what pays for them and what they do to the board. A test sets stock, coins and the
 * rewarded flag, lets frames run so that the buttons refresh, then calls the driver's click
 * handler and reads stock, coins and the level's use counts back from DataManager. Payment is
 * tried in a fixed order: stock, then coins, then the chooser (advertisement or ticket), and a
 * reminder when none of them can pay. A reward taken through the chooser arrives some frames
 * later, so several tests change the board or pay again in between.
 */
#include "Scripts/StoreButtonState.h"

#include <gtest/gtest.h>

#include "Scripts/AudioManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/StoreManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "support/PlayFixture.h"

namespace {

using Booster = IAPManager::BoosterType;

class BoosterTest : public PlayTest {
protected:
    // A still clock on a whole second: the saved free-undo expiry keeps whole seconds.
    void BeforeScene() override { engine::Clock::SetManual(engine::DateTime(2026, 3, 1, 12, 0, 0, engine::DateTimeKind::Utc)); }
    // The base SetUp has to come first, as it provides the driver that StartBoard works on. The
    // board has two tubes of three balls and an empty one, each with room for four, so a tap on
    // tube 0 and then on tube 2 is a legal move that pours a single 1.
    void SetUp() override {
        PlayTest::SetUp();
        StartBoard({{4, {1, 2, 1}}, {4, {2, 1, 2}}, {4, {}}});
        UntilPlay();
        buttons = StoreButtonState::Instance();
        ASSERT_NE(buttons, nullptr);
    }
    // The flag is held twice, by the buttons and by the driver. Setting one alone could let a
    // button's look and the result of its click disagree.
    void SetRewarded(bool on) {
        buttons->isRewardedNonEmpty = on;
        ScenePlayManagerTestAccess::SetRewardedNonEmpty(*driver, on);
    }
    // A copy of what a button shows at one moment, so that a test can go on stepping without its
    // readings changing. The label is compared as exact text: the price " 200" has a leading
    // space, the stock "x2" has none.
    struct Look {
        bool interactable, priceShown, adShown;
        std::string label;
    };
    static Look LookOf(const StoreButton& b) {
        return {b.button->interactable(), b.image->activeSelf(), b.imageAd->activeSelf(), b.numString->text()};
    }
    // The chooser's pending reward paid with a ticket given for it (nothing runs once it is closed).
    void PayWithTicket() {
        // Adding one ticket to the present count means the payment cannot fail for want of
        // tickets. A step is 0.02 s by default, so the 70 steps below give the chooser 1.4 s to
        // close and hand out its reward.
        DataManager::Instance().SetSkipTicket(DataManager::Instance().SkipTicket() + 1);
        SkipTicketManager::Instance()->OnSkipTicketChooseTicketButtonClicked();
        Step(70);
    }
    bool InsufficientShown() const { return driver->g_insufficientBoosterOrCoinRemind->activeSelf(); }

    StoreButtonState* buttons = nullptr;
};

// The rows go down the order of payment. Stock wins even with 5000 coins at hand; 200 coins are
// just enough and 199 just too few; with neither stock nor coins the advertisement decides between
// an active button and a greyed one that still shows its price.
TEST_F(BoosterTest, ButtonLookFollowsStockCoinsAndAdvertisements) {
    DataManager& data = DataManager::Instance();
    struct Case {
        const char* name;
        int stock, coins;
        bool rewarded;
        bool interactable, priceShown, adShown;
        std::string label;
        engine::Color labelColor;
    } cases[] = {
        {"stock first", 2, 5000, true, true, false, false, "x2", {1, 1, 1, 1}},
        {"coins at the price", 0, 200, true, true, true, false, " 200", {1, 1, 1, 1}},
        {"advertisement when short", 0, 199, true, true, false, true, "", {1, 1, 1, 1}},
        {"greyed without advertisements", 0, 199, false, false, true, false, " 200", {0.8f, 0.8f, 0.8f, 0.5f}},
    };
    for (const Case& c : cases) {
        data.SetBoosterHintNum(c.stock);
        data.SetDiamond(c.coins);
        SetRewarded(c.rewarded);
        // The look is refreshed by a frame, so without this step the checks would read the
        // previous row's button.
        Step();
        const Look look = LookOf(*buttons->remindButton);
        EXPECT_EQ(look.interactable, c.interactable) << c.name;
        EXPECT_EQ(look.priceShown, c.priceShown) << c.name;
        EXPECT_EQ(look.adShown, c.adShown) << c.name;
        EXPECT_EQ(look.label, c.label) << c.name;
        EXPECT_EQ(buttons->remindButton->numString->color(), c.labelColor) << c.name;
    }
}

TEST_F(BoosterTest, DisabledButtonShowsNothing) {
    // Stock is given on purpose: the empty look must come from there being no move to undo, not
    // from an empty stock.
    DataManager::Instance().SetBoosterUndoNum(3);
    Step();
    const Look undo = LookOf(*buttons->backButton);  // no move yet
    EXPECT_FALSE(undo.interactable);
    EXPECT_FALSE(undo.priceShown);
    EXPECT_FALSE(undo.adShown);
    EXPECT_EQ(undo.label, "");
}

TEST_F(BoosterTest, HintStockCountsDownAndTheButtonWaitsForTheNextMove) {
    DataManager::Instance().SetBoosterHintNum(2);
    DataManager::Instance().SetDiamond(1000);
    Step();
    EXPECT_EQ(buttons->remindButton->numString->text(), "x2");
    driver->OnRemindButtonClicked();
    Step();
    EXPECT_EQ(DataManager::Instance().BoosterHintNum(), 1);
    EXPECT_EQ(DataManager::Instance().Diamond(), 1000) << "the stock pays before the coins";
    EXPECT_FALSE(buttons->remindButton->button->interactable()) << "disabled until the next move";
    // A hint marks two tubes, the one to pour from and the one to pour into, hence a count of 2.
    int arrows = 0;
    for (auto& t : driver->Containers()) arrows += t->IsRemindShown();
    EXPECT_EQ(arrows, 2);
    // These two taps make a real move, which both clears the arrows and releases the button. The
    // label then shows the one hint left.
    Tap(0);
    Tap(2);
    Step();
    EXPECT_EQ(buttons->remindButton->numString->text(), "x1");
    EXPECT_TRUE(buttons->remindButton->button->interactable());
    for (auto& t : driver->Containers()) EXPECT_FALSE(t->IsRemindShown());
}

TEST_F(BoosterTest, ExtraTubePaidWithCoinsStillRunsTheOutOfStockCheck) {
    DataManager& data = DataManager::Instance();
    // With no stock the 1000 coins must pay, and the price is taken once. ExternalContainer()
    // turns false when the waiting tube has joined the board, so the second click finds nothing to
    // sell and leaves the coins alone.
    data.SetBoosterTubeNum(0);
    data.SetDiamond(1000);
    driver->OnAddContainerButtonClicked();
    EXPECT_EQ(data.Diamond(), 1000 - StoreManager::TubePrice());
    EXPECT_FALSE(driver->ExternalContainer());
    EXPECT_EQ(data.LevelUsedBoosterDict[Booster::BOOSTER_TUBE], 1);
    EXPECT_EQ(data.IAPConsumableBoosterTubeAutoPopupCount(), 1) << "the out-of-stock check ran";
    driver->OnAddContainerButtonClicked();  // nothing waits any more
    EXPECT_EQ(data.Diamond(), 1000 - StoreManager::TubePrice());
}

TEST_F(BoosterTest, UnaffordableWithoutAdvertisementsShowsTheReminderForTwoSeconds) {
    DataManager& data = DataManager::Instance();
    data.SetBoosterTubeNum(0);
    data.SetDiamond(10);
    SetRewarded(false);
    // Emptied first so that the count of 1 belongs to this click and not to sounds from the
    // scene's start.
    engine::AudioLog::Clear();
    driver->OnAddContainerButtonClicked();
    EXPECT_EQ(engine::AudioLog::Count(AudioManager::Instance().ReminderAudio->name()), 1);
    // 1 + 95 steps of 0.02 s make 1.92 s, still inside the two seconds; 10 more make 2.12 s, just
    // past them.
    Step(1);
    EXPECT_TRUE(InsufficientShown());
    Step(95);
    EXPECT_TRUE(InsufficientShown()) << "1.9 s";
    Step(10);
    EXPECT_FALSE(InsufficientShown());
    EXPECT_EQ(data.Diamond(), 10);
    EXPECT_TRUE(driver->ExternalContainer());
}

TEST_F(BoosterTest, UnaffordableWithAdvertisementsOpensTheChooserAndItsRewardRunsOnce) {
    DataManager& data = DataManager::Instance();
    data.SetBoosterTubeNum(0);
    data.SetDiamond(10);
    SetRewarded(true);
    Step();
    // Index -1 stands for the locked extra tube, which is not yet among the numbered ones.
    EXPECT_TRUE(Tube(-1)->isAdIconShow) << "the locked tube shows the advertisement icon";
    driver->OnAddContainerButtonClicked();
    SkipTicketManager* chooser = SkipTicketManager::Instance();
    ASSERT_TRUE(chooser->HasPendingRequest());
    EXPECT_EQ(chooser->skipTicketRewardType, SkipTicketManager::SkipTicketRewardType::BOOSTER_TUBE);
    PayWithTicket();
    EXPECT_FALSE(driver->ExternalContainer());
    EXPECT_EQ(data.Diamond(), 10);
    // The request was used up by the first payment, so a second ticket must not add another tube:
    // the use count stays at 1.
    PayWithTicket();
    EXPECT_EQ(data.LevelUsedBoosterDict[Booster::BOOSTER_TUBE], 1);
}

TEST_F(BoosterTest, LateChooserActionsDoNothing) {
    DataManager& data = DataManager::Instance();
    data.SetDiamond(0);
    SetRewarded(true);
    Tap(0);
    Tap(2);
    SettleBalls();
    // The click leaves an undo waiting in the chooser, and the direct call then takes the move
    // back first. When the ticket is paid there is no move left, so the use count must stay at the
    // 1 of the direct undo.
    driver->OnPrestepButtonClicked();  // undo through the chooser
    driver->PrestepTakeEffect();       // meanwhile undone another way
    PayWithTicket();
    EXPECT_FALSE(driver->HasMoved());
    EXPECT_EQ(data.LevelUsedBoosterDict[Booster::BOOSTER_UNDO], 1);

}

// A hint paid through the chooser is never lost: when the board changed since the hint was found,
// the move is found again on the board as it is.
TEST_F(BoosterTest, PaidHintShowsALegalMoveOnTheBoardAsItIsNow) {
    using engine::ui::TestInput;
    DataManager& data = DataManager::Instance();
    data.SetDiamond(0);
    data.SetBoosterHintNum(0);
    SetRewarded(true);
    for (bool changeBoard : {false, true}) {
        // The board is built anew on both passes, which also starts the level's use counts again:
        // the last check expects 1 each time.
        StartBoard({{4, {1, 2, 1}}, {4, {2, 1, 2}}, {4, {}}});
        UntilPlay();
        ASSERT_TRUE(TestInput::Click(driver->propRemindButton->gameObject()));
        ASSERT_TRUE(SkipTicketManager::Instance()->HasPendingRequest());
        if (changeBoard) {
            // The pour lands under the chooser (a tap already on its way): both first hints
            // (into the empty tube) are no longer legal.
            Tap(0);
            Tap(2);
            ASSERT_EQ(Colors(2), std::vector<int>{1});
        }
        data.SetSkipTicket(data.SkipTicket() + 1);
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_SkipTicket"));
        Step(70);
        // The two arrows are told apart by their rotation: above 90 degrees marks the tube to pour
        // into, otherwise the one to pour from. If either is missing its pointer stays null and
        // the asserts below stop the test before it is used.
        ContainerCtrl *from = nullptr, *to = nullptr;
        for (auto& t : driver->Containers()) {
            if (!t->IsRemindShown()) continue;
            (t->remindTrans->localEulerAngles().z > 90 ? to : from) = t.Get();
        }
        ASSERT_NE(from, nullptr) << changeBoard;
        ASSERT_NE(to, nullptr) << changeBoard;
        EXPECT_FALSE(from->IsEmpty());
        EXPECT_FALSE(to->IsFull());
        EXPECT_TRUE(to->IsEmpty() || to->GetTopBallColor() == from->GetTopBallColor()) << "a legal pour, board changed: " << changeBoard;
        EXPECT_EQ(data.LevelUsedBoosterDict[Booster::BOOSTER_HINT], 1) << changeBoard;
    }
}

TEST_F(BoosterTest, UndoIsFreeDuringTheWindowAndShowsTheTimeLeft) {
    // The window is read on trusted time only.
    TimerManager::Instance().StartSyncWithServer("Test");
    Step(3);
    ASSERT_TRUE(TimerManager::Instance().IsSyncSuccess());
    DataManager& data = DataManager::Instance();
    data.SetBoosterUndoNum(1);
    data.SetDiamond(1000);
    // Minutes are cut down to whole ones and used only above 60 seconds: 90 s reads "1m" and 185 s
    // "3m", while exactly 60 s still reads "60s".
    struct Case {
        double seconds;
        std::string text;
    } cases[] = {{90, "1m"}, {60, "60s"}, {185, "3m"}, {1, "1s"}};
    for (const Case& c : cases) {
        // Trusted time put on a whole second, as the expiry is saved to the whole second.
        const int64_t fraction = TimerManager::Instance().CurrentTime().Ticks() % engine::TimeSpan::TicksPerSecond;
        // Moves the clock back by the part of a second, for example from 5.4 s to 5.0 s. Without
        // this the saved expiry would lose that part and the 60 s row could read less than 60.
        engine::Clock::SetManual(engine::Clock::UtcNow() - engine::TimeSpan::FromTicks(fraction));
        data.SetAdventureRewardFreeUndoExpireTime(TimerManager::Instance().CurrentTime() + engine::TimeSpan::FromSeconds(c.seconds));
        buttons->Update();  // this frame's refresh, with the clock where it stands
        EXPECT_TRUE(buttons->backButton->freeTag->activeSelf()) << c.text;
        EXPECT_EQ(buttons->backButton->leftTimeText->text(), c.text);
    }
    // The window set by the last row is still in force here, and it must be used before the stock
    // of 1 and the 1000 coins.
    Tap(0);
    Tap(2);
    driver->OnPrestepButtonClicked();
    EXPECT_FALSE(driver->HasMoved());
    EXPECT_EQ(data.BoosterUndoNum(), 1) << "neither the stock";
    EXPECT_EQ(data.Diamond(), 1000) << "nor the coins pay for a free undo";
}

TEST_F(BoosterTest, HintWithoutASolutionShowsItsReminderAndSpendsNothing) {
    // A move is left (a 2 into the one-slot tube), but no solution: the reminder comes from the hint.
    StartBoard({{4, {1, 2, 1, 2}}, {4, {2, 1, 2, 1}}, {1, {}}});
    UntilPlay();
    Step(2);
    // Both conditions are checked beforehand, so that the reminders seen later can come from
    // nothing but the hint click.
    ASSERT_TRUE(driver->HasNextStep());
    ASSERT_FALSE(driver->restartRemindObj->activeSelf());
    DataManager::Instance().SetBoosterHintNum(1);
    driver->OnRemindButtonClicked();
    EXPECT_EQ(DataManager::Instance().BoosterHintNum(), 1);
    EXPECT_TRUE(driver->noNextStepRemindObj->activeSelf());
    EXPECT_TRUE(driver->restartRemindObj->activeSelf());
    // 99 steps of 0.02 s are 1.98 s and 3 more make 2.04 s, on either side of the two seconds the
    // reminder stays.
    Step(99);
    EXPECT_TRUE(driver->noNextStepRemindObj->activeSelf());
    Step(3);
    EXPECT_FALSE(driver->noNextStepRemindObj->activeSelf());
}

TEST_F(BoosterTest, NegativePricesAreSpentAsZero) {
    DataManager& data = DataManager::Instance();
    // Subtracting -300 as it stands would raise the 5 coins to 305. Taken as zero, the price
    // leaves them at 5 and the tube is still handed over.
    data.GameStartConfigs().BoosterTubePrice = -300;
    data.SetBoosterTubeNum(0);
    data.SetDiamond(5);
    driver->OnAddContainerButtonClicked();
    EXPECT_EQ(data.Diamond(), 5);
    EXPECT_FALSE(driver->ExternalContainer());
}

}  // namespace
