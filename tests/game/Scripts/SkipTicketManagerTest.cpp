// The chooser, driven by clicks through the event system on the play scene, with the rewarded
// advertisement scripted: the test decides when it pays out and when it closes.
#include <gtest/gtest.h>

#include "Scenes/RewardPanels.h"

#include <algorithm>

#include "Scripts/RewardedAdPort.h"
#include "Scripts/SkipTicketManager.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "support/PlayFixture.h"

namespace {

using engine::ui::TestInput;
using Type = SkipTicketManager::SkipTicketRewardType;

// Replaces the advertisement port with lambdas. Showing an advertisement only records the
// placement and keeps both callbacks, so nothing pays out or closes until a test calls `paidOut`
// or `closed`. A second advertisement overwrites both, and a test that needs an older callback has
// to copy it first.
class SkipTicketManagerTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Reads the member at each call, so a test can clear `adLoaded` after SetUp.
        RewardedAdPort::script.isLoaded = [this] { return adLoaded; };
        RewardedAdPort::script.show = [this](const std::string& placement, RewardedAdPort::Action ok, RewardedAdPort::Action fail) {
            placements.push_back(placement);
            paidOut = std::move(ok);
            closed = std::move(fail);
        };
        chooser = SkipTicketManager::Instance();
        ASSERT_NE(chooser, nullptr);
    }
    void Open(Type type = Type::BOOSTER_HINT, int num = 1) {
        // Counts instead of setting a flag, so that a double payout shows up as 2.
        chooser->OpenSkipTicketChoose(type, num, [this] { ++rewards; });
    }
    static bool Click(const std::string& button) { return TestInput::ClickPath("Canvas/IMG_SkipTicketChoose/IMG_Panel/" + button); }
    bool Shown() const { return chooser->IsChooseOpen(); }
    int Count(const std::string& name) const {
        const auto names = EventNames();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    static void Tickets(int bought, int free) {
        DataManager::Instance().SetSkipTicket(bought);
        DataManager::Instance().SetFreeSkipTicket(free);
    }

    SkipTicketManager* chooser = nullptr;
    bool adLoaded = true;
    std::vector<std::string> placements;
    RewardedAdPort::Action paidOut, closed;
    int rewards = 0;
};

}  // namespace

TEST_F(SkipTicketManagerTest, ShowsTheCardOfTheRewardTypeWithItsAmount) {
    Open(Type::LEVEL_WIN_MULTI_COIN, 200);
    for (const auto& [type, card] : chooser->skipTicketRewardDict) EXPECT_EQ(card.RootObj->activeSelf(), type == Type::LEVEL_WIN_MULTI_COIN);
    EXPECT_EQ(chooser->skipTicketRewardDict[Type::LEVEL_WIN_MULTI_COIN].NumText->text(), "x200");
    // Opened over the chooser that is still open: the new request replaces the old one without an
    // exit in between.
    Open(Type::ADVENTURE_TICKET_LEFT_TIME_BOOST, 0);
    EXPECT_EQ(chooser->skipTicketRewardDict[Type::ADVENTURE_TICKET_LEFT_TIME_BOOST].NumText->text(), RewardPanels::kTicketBoostText)
        << "amount 0 keeps the scene's text";
}

TEST_F(SkipTicketManagerTest, AdvertisementPaysOutOnceEvenWhenPayoutAndCloseBothArrive) {
    Open();
    ASSERT_TRUE(Click("BUT_Continue"));
    ASSERT_EQ(placements, std::vector<std::string>{"Remind"});
    EXPECT_FALSE(chooser->skipTicketChooseExitButton->interactable()) << "locked during the advertisement";
    paidOut();
    closed();
    paidOut();
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(Shown());
    // Gives any delayed step the time to pay a second reward before the count is read again.
    Step(60);
    EXPECT_EQ(rewards, 1);
}

TEST_F(SkipTicketManagerTest, UnpaidAdvertisementUnlocksAfterASecondAndASecondTryPaysOnce) {
    Open();
    ASSERT_TRUE(Click("BUT_Continue"));
    closed();  // closed before the reward
    // Still locked after 45 frames and unlocked after 55: the two steps bracket the delay of a
    // second.
    Step(45);
    EXPECT_FALSE(chooser->skipTicketChooseRewardedAdButton->interactable());
    Step(10);
    EXPECT_TRUE(chooser->skipTicketChooseRewardedAdButton->interactable());
    EXPECT_TRUE(Shown());
    ASSERT_TRUE(Click("BUT_Continue"));
    // By now `closed` belongs to the second advertisement, as the click above overwrote the first
    // one's callback.
    auto firstClose = closed;
    paidOut();
    firstClose();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(placements.size(), 2u);
}

TEST_F(SkipTicketManagerTest, LeavingDropsTheRewardAndLatePayoutsRunNothing) {
    Open();
    ASSERT_TRUE(Click("BUT_Continue"));
    auto late = paidOut;
    // The running advertisement has locked the buttons; unlocking them by hand lets the exit click
    // through while the payout is still outstanding.
    chooser->SetSkipTicketChooseButtonLockState(false);
    ASSERT_TRUE(Click("BUT_Exit"));
    late();
    EXPECT_EQ(rewards, 0);

    // A payout of an earlier request never runs the request that replaced it.
    Open();
    ASSERT_TRUE(Click("BUT_Continue"));
    late = paidOut;
    int second = 0;
    // No advertisement is shown for this request, so `late` still belongs to the one before it.
    chooser->OpenSkipTicketChoose(Type::BOOSTER_UNDO, 1, [&] { ++second; });
    late();
    // Neither count can go below 0, so a sum of 0 means that neither request was rewarded.
    EXPECT_EQ(rewards + second, 0);
    EXPECT_TRUE(Shown());
}

TEST_F(SkipTicketManagerTest, NoAdvertisementReadyShowsTheReminderAndKeepsTheChooser) {
    adLoaded = false;
    Open();
    ASSERT_TRUE(Click("BUT_Continue"));
    // No placement was recorded, so the port was never asked to show anything.
    EXPECT_TRUE(placements.empty());
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(chooser->skipTicketChooseTicketButton->interactable());
}

TEST_F(SkipTicketManagerTest, TicketOrderAndItsLogs) {
    // Bought tickets go first: 2 bought and 1 free become 1 and 1. A free one is spent only when
    // no bought one is there, so 0 and 3 become 0 and 2. `zeroLog` goes with a bought count of 0
    // after the press, even if free tickets remain. `satisfied` is expected only where the last
    // ticket of all was a free one: 0 and 1 sets it, 1 and 0 does not.
    struct Case {
        int bought, free;
        int boughtAfter, freeAfter;
        bool freeLog, zeroLog, satisfied;
    } cases[] = {
        {2, 1, 1, 1, false, false, false},
        {0, 1, 0, 0, true, true, true},
        {1, 0, 0, 0, false, true, false},
        {0, 3, 0, 2, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bought) + " bought, " + std::to_string(c.free) + " free");
        // The cases share one chooser and one set of saved data, so events, flag, tickets and
        // rewards are reset or a case would see the previous one's results.
        ClearEvents();
        DataManager::Instance().SetIsSkipTicketIapSatisfied(false);
        Tickets(c.bought, c.free);
        rewards = 0;
        Open(Type::LEVEL_WIN_MULTI_COIN, 150);
        ASSERT_TRUE(Click("BUT_SkipTicket"));
        // The ticket is spent on the click itself, while the reward waits for the animation.
        EXPECT_EQ(DataManager::Instance().SkipTicket(), c.boughtAfter);
        EXPECT_EQ(DataManager::Instance().FreeSkipTicket(), c.freeAfter);
        EXPECT_EQ(Count("skip_tapped_from_popup"), 1);
        EXPECT_EQ(Count("free_skipi_used"), c.freeLog ? 1 : 0);
        EXPECT_EQ(Count("skipi_used"), 1);
        EXPECT_EQ(Count("skipi_currency_zero"), c.zeroLog ? 1 : 0);
        EXPECT_EQ(DataManager::Instance().IsSkipTicketIapSatisfied(), c.satisfied);
        EXPECT_EQ(rewards, 0) << "not before the ticket's animation ends";
        // 45 frames end short of the animation and 55 lie past it.
        Step(45);
        EXPECT_EQ(rewards, 0);
        EXPECT_TRUE(Shown());
        Step(10);
        EXPECT_EQ(rewards, 1);
        EXPECT_FALSE(Shown());
        // The chooser shows bought and free tickets as one number: 1 and 1 left in the first case
        // read "2".
        EXPECT_EQ(chooser->skipTicketChooseNumText->text(), std::to_string(c.boughtAfter + c.freeAfter));
    }
}

TEST_F(SkipTicketManagerTest, TicketPressesDuringTheAnimationSpendNothingMore) {
    Tickets(3, 0);
    Open();
    ASSERT_TRUE(Click("BUT_SkipTicket"));
    // Calls the handler directly, past the button and its lock, so the second press has to be
    // refused by the handler itself: 3 tickets become 2, not 1.
    chooser->OnSkipTicketChooseTicketButtonClicked();
    Step(60);
    EXPECT_EQ(DataManager::Instance().SkipTicket(), 2);
    EXPECT_EQ(rewards, 1);
}

TEST_F(SkipTicketManagerTest, NoTicketOpensTheReminderAndItsShopClosesBothWithoutReward) {
    Tickets(0, 0);
    Open();
    ASSERT_TRUE(Click("BUT_SkipTicket"));
    EXPECT_TRUE(TestInput::Find("Canvas/IMG_SkipTicketRemind")->activeSelf());
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SkipTicketRemind/IMG_Panel/BUT_Exit"));
    EXPECT_TRUE(Shown()) << "the reminder's exit leaves the chooser open";

    ASSERT_TRUE(Click("BUT_Continue"));  // an advertisement under way, then the reminder over it
    auto late = paidOut;
    // Called directly and not by a click, so the reminder opens whatever state the chooser's
    // buttons are in.
    chooser->OnSkipTicketAddButtonClicked();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SkipTicketRemind/IMG_Panel/IMG_Card/BUT_Purchase"));
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_SkipTicketRemind")->activeSelf());
    // The purchase button closed the chooser and dropped its request, so the payout that arrives
    // now has nothing to run.
    late();
    Step(60);
    EXPECT_EQ(rewards, 0);
}

TEST_F(SkipTicketManagerTest, TutorialGrantsItsFreeTicketsOnce) {
    // Set before the guide opens, because both its text "x3" and the number of tickets granted
    // come from this value.
    DataManager::Instance().RemoteConfigData().skip_ticket_init_num = 3;
    Tickets(1, 0);
    chooser->OpenSkipTicketGuide();
    EXPECT_FALSE(chooser->skipTicketGuideExitButton->interactable()) << "the player has to claim";
    EXPECT_EQ(chooser->skipTicketGuideFreeNumText->text(), "x3");
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SkipTicketGuide/IMG_Panel/IMG_Card/BUT_Purchase"));
    // A second claim, again past the button: the count has to stay at 3 and not reach 6.
    chooser->OnSkipTicketGuideClaimButtonClicked();
    EXPECT_EQ(DataManager::Instance().FreeSkipTicket(), 3);
    EXPECT_TRUE(DataManager::Instance().IsFreeSkipTicketClaimed());
    // The guide stays up for a while after the claim: still there after 40 frames, gone after 65.
    Step(40);
    EXPECT_TRUE(TestInput::Find("Canvas/IMG_SkipTicketGuide")->activeSelf());
    Step(25);
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_SkipTicketGuide")->activeSelf());
    // 1 bought and 3 granted tickets make 4.
    EXPECT_EQ(chooser->skipTicketGuideNumText->text(), "4");
}
