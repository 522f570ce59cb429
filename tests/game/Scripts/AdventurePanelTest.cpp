// The adventure panel, its cards and popups in the play scene, driven through taps and a hand-run
// clock; and the whole road from a classic level start to a won adventure piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "support/PlayFixture.h"
#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePanelCtrl.h"
#include "Scripts/AdventurePlayButtonCtrl.h"
#include "Scripts/AdventurePuzzleMapCtrl.h"
#include "Scripts/AdventurePuzzlePieceCtrl.h"
#include "Scripts/AdventureRewardPanelCtrl.h"
#include "Scripts/AdventureStartPanelCtrl.h"
#include "Scripts/AdventureTicketClaimCtrl.h"
#include "Scripts/BallThemeCtrl.h"
#include "Scripts/EffectColorCtrl.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/MegaRewardsManager.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/ScrollCtrl.h"
#include "Scripts/SettingCtrl.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Application.h"
#include "engine/FakeWebClient.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "services/CloudBackend.h"

using engine::TimeSpan;
using engine::ui::TestInput;
using State = AdventurePuzzlePieceCtrl::State;
using Reward = AdventureDataManager::AdventureReward;

namespace {

// Shared ground for the tests below. SetUp leaves the guide finished, the clock trusted and the
// panel found; a test then writes an event state with Running, opens popups through manager or
// real taps, and lets time pass with Step. The comments in the tests put 25 steps at 0.5 s, so a
// step is about 0.02 s; step counts just below and just above such a time pin down when something
// happens.
class AdventurePanelTest : public PlayTest {
protected:
    // The base set-up has to come first, since the manager and the panel are looked up in the
    // scene it prepares. A fatal failure here, also one inside Sync, keeps GoogleTest from running
    // the test body, so the bodies use manager and panel without checking them again.
    void SetUp() override {
        PlayTest::SetUp();
        DataManager::Instance().SetIsGuideModeFinished(true);
        Sync();
        manager = AdventureManager::Instance();
        ASSERT_NE(manager, nullptr);
        panel = manager->adventurePanel->GetComponent<AdventurePanelCtrl>();
        ASSERT_NE(panel, nullptr);
    }
    // Starts a synchronisation and gives it three steps to be answered. Returning void is required
    // by the ASSERT macro. One test starts a synchronisation without the steps to get the opposite
    // state, a clock that is not trusted yet.
    static void Sync() {
        TimerManager::Instance().StartSyncWithServer("Test");
        Step(3);
        ASSERT_TRUE(AdventureDataManager::IsClockTrusted());
    }
    static AdventureDataManager& Adv() { return AdventureDataManager::Instance(); }
    static DataManager& Data() { return DataManager::Instance(); }
    // A running event of the shipped catalogue at a stage, with these pieces won.
    static void Running(int event, int stage, const std::vector<int>& won, int tickets = 5) {
        // Writes the saved fields directly and opens nothing, so no level is chosen yet: a test
        // that starts or wins a level opens the panel once first, which selects the first piece
        // not won. The won numbers count from 1 within the given stage. The time of the next free
        // ticket is not touched here; tests about the wait set it themselves.
        DataManager& d = Data();
        // Three days leave room for the tests that move the clock on by hours. Tests about expiry
        // overwrite this end time after calling Running.
        d.SetAdventureEndTime(TimerManager::Instance().CurrentTime() + TimeSpan::FromDays(3));
        d.SetAdventureEvent(event);
        d.SetAdventureLevelList(won);
        d.SetAdventureTicketNum(tickets);
        d.SetAdventureStage(stage);
    }
    AdventurePuzzlePieceCtrl* PieceOf(int card, int subLevel) const {
        // Card and piece numbers count from 1 while both lists count from 0, so PieceOf(2, 7)
        // reads card index 1 and piece index 6. A number out of range makes at() throw instead of
        // reading past the list.
        return panel->adventurePuzzleMapCtrlList.at(static_cast<size_t>(card - 1))->puzzlePicecList.at(static_cast<size_t>(subLevel - 1)).Get();
    }
    // Gives the states in piece order, so index 0 belongs to piece 1. Comparing the whole vector
    // also checks the number of pieces: 9, 16 and 25 for the three cards of event 1.
    std::vector<State> States(int card) const {
        std::vector<State> out;
        for (const auto& p : panel->adventurePuzzleMapCtrlList.at(static_cast<size_t>(card - 1))->puzzlePicecList) out.push_back(p->PieceState());
        return out;
    }
    // A null reference counts as not shown. The object's own active flag is read, so an inactive
    // parent makes no difference here; where that matters the tests ask activeInHierarchy instead.
    static bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    // A one-level adventure map whose first level is won by one pour.
    static void EasyAdventureMap() {
        // Tapping tube 1 and then tube 0 brings the single ball onto three of its own colour,
        // which makes four in one tube and ends the level. The text has to be set before the level
        // is started.
        MapManager::Instance().AdventureModeMap.SetText(MapText({{4, {1, 1, 1}}, {4, {1}}, {4, {}}}));
    }

    // Completes the stage through the win and the reveal, up to its reward popup.
    void WinTheStagesLastPiece() {
        // The event must have one piece left in its stage. The first opening selects that piece,
        // the win popup saves it, and the second opening, with true, plays the reveal that ends in
        // the reward popup. Without the first opening no level would be selected for the win.
        manager->OpenAdventurePanel(false);
        manager->CloseAdventurePanel();
        manager->OpenAdventureWinPanel();
        manager->CloseAdventureWinPanel();
        manager->OpenAdventurePanel(true);
        // The loop stops as soon as the popup is up, which takes about 93 steps in the test that
        // follows the reveal in detail. If the popup stays away, the loop just ends after 200
        // steps without failing, so the caller has to check.
        for (int i = 0; i < 200 && !manager->adventureRewardPanel->activeSelf(); ++i) Step(1);
    }

    // Both pointers refer to objects of the scene found in SetUp; the fixture does not own or
    // delete them.
    AdventureManager* manager = nullptr;
    AdventurePanelCtrl* panel = nullptr;
};

TEST_F(AdventurePanelTest, TheAdventureButtonsAnimatorKnowsTheStateItIsSent) {
    Running(1, 1, {});
    // Cleared right before the board starts, so that warnings logged during set-up cannot be
    // mistaken for one about the button's animator.
    engine::Debug::ClearCaptured();
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    EXPECT_FALSE(engine::Debug::CapturedContains(engine::LogType::Warning, "does not exist")) << "no missing animator parameter";
    auto* animator = manager->adventurePlayButtonCtrl->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->HasParameter("enable"));
    // Compares the animator with the controller's own answer instead of a fixed value: the point
    // is that the two agree.
    EXPECT_EQ(animator->GetBool("enable"), manager->adventurePlayButtonCtrl->IsAdventureButtonActive());
}

TEST_F(AdventurePanelTest, FirstOpeningInTheSecondStageShowsEveryCardsState) {
    // Stage 2 of event 1 with pieces 1 and 4 won gives the three kinds of card at once: a finished
    // one of 9 pieces, the current one of 16 and a locked one of 25.
    Running(1, 2, {1, 4});
    manager->OpenAdventurePanel(false);
    ASSERT_EQ(panel->adventurePuzzleMapCtrlList.size(), 3u);
    EXPECT_EQ(States(1), std::vector<State>(9, State::UNLOCKED_ALL));
    // Starts from 16 open pieces and then marks the exceptions. Pieces 1 and 4 sit at indices 0
    // and 3; they are UNLOCKED_PARTIAL because their stage is not finished, while the pieces of
    // the finished first card are UNLOCKED_ALL.
    std::vector<State> second(16, State::LOCKING_UNSELECTED);
    second[0] = second[3] = State::UNLOCKED_PARTIAL;
    second[1] = State::LOCKING_SELECTED;  // the first piece not won is chosen
    EXPECT_EQ(States(2), second);
    EXPECT_EQ(States(3), std::vector<State>(25, State::LOCKED));
    EXPECT_TRUE(panel->adventurePuzzleMapCtrlList[2]->isLocked);
    EXPECT_EQ(panel->adventurePuzzleMapCtrlList[2]->lockImage->color().a, 1.f);
    // Pages count from 0, so stage 2 is page 1.
    EXPECT_EQ(panel->adventureScrollCtrl->pageIndex, 1);
    // The bar counts over the whole event: 9 pieces of stage 1 plus 2 of stage 2, out of 9 + 16 +
    // 25 = 50.
    EXPECT_FLOAT_EQ(panel->adventureProgressBarCtrl->percentValue(), 11.f / 50.f);
    EXPECT_EQ(panel->adventureTitleText->text(), "Adventure 1");
    EXPECT_EQ(panel->leftTicketText->text(), "5/5");
    EXPECT_FALSE(panel->externaTicketButton->interactable()) << "full tickets";
    EXPECT_TRUE(panel->playButton->interactable());
    EXPECT_EQ(Adv().SelectAdventureLevel(), 2);
    // The real level runs on through the stages: the 9 levels of stage 1 come before level 2 of
    // stage 2, which gives 11.
    EXPECT_EQ(Adv().SelectAdventureRealLevel(), 9 + 2);
    // Cards sit at the centres of their pages.
    EXPECT_FLOAT_EQ(panel->GetMapLocalPosition(2).x, 640 * 2.5f);
}

TEST_F(AdventurePanelTest, OnlyAnUnselectedPieceOfTheCurrentStageTakesTheChoice) {
    // The opening chooses piece 2 by itself, the first one not won; the taps below move the choice
    // on from there.
    Running(1, 2, {1, 4});
    manager->OpenAdventurePanel(false);
    struct Case {
        int card, piece;
        int chosenAfter;  // piece number chosen afterwards
    } taps[] = {{2, 7, 7}, {2, 7, 7}, {2, 1, 7}, {1, 3, 7}, {3, 5, 7}, {2, 3, 3}};
    // The cases share one panel, so their order matters: 7 is chosen, tapped again without effect,
    // and survives taps on a won piece, on the finished card and on the locked card, until piece 3
    // takes over. The state is read back from the piece as well as from the data, so the two
    // cannot drift apart unnoticed.
    for (const Case& t : taps) {
        // Pieces of the shown page are tapped; the other pages' cards are off screen, so their
        // handler is called directly.
        if (t.card == 2) ASSERT_TRUE(TestInput::Click(PieceOf(t.card, t.piece)->gameObject())) << t.piece;
        else panel->adventurePuzzleMapCtrlList[static_cast<size_t>(t.card - 1)]->OnPuzzlePieceClicked(PieceOf(t.card, t.piece));
        EXPECT_EQ(Adv().SelectAdventureLevel(), t.chosenAfter) << t.card << "/" << t.piece;
        EXPECT_EQ(PieceOf(2, t.chosenAfter)->PieceState(), State::LOCKING_SELECTED);
    }
    // Piece 3 was chosen last, so piece 7 has to fall back to unselected: a new choice also clears
    // the mark of the old one.
    EXPECT_EQ(PieceOf(2, 7)->PieceState(), State::LOCKING_UNSELECTED);
}

TEST_F(AdventurePanelTest, PlaySpendsOneTicketAndStartsTheChosenLevelAfterTheTicketAnimation) {
    // With a single ticket a double spend could not stay hidden: a second tap that got through
    // would find no ticket left.
    EasyAdventureMap();
    Running(1, 1, {}, 1);
    manager->OpenAdventurePanel(false);
    ASSERT_TRUE(TestInput::Click(panel->playButton->gameObject()));
    // The tap does reach the button, which is what the assertion states; that it has no effect
    // shows in the later checks, where the panel stays up and the level starts once the animation
    // has ended.
    ASSERT_TRUE(TestInput::Click(panel->playButton->gameObject()));  // ignored during the animation
    ASSERT_TRUE(TestInput::Click(panel->exitButton->gameObject()));  // so is Exit
    EXPECT_EQ(Data().AdventureTicketNum(), 0);
    EXPECT_TRUE(Shown(panel->adventureTicketUseAnimObj));
    // 20 steps are about 0.4 s, short of the 0.5 s ticket animation, and the 8 that follow bring
    // it to about 0.56 s. The ticket itself is already gone at the tap, so the count is 0 both
    // before and after the level starts.
    Step(20);
    EXPECT_TRUE(Shown(manager->adventurePanel)) << "still within 0.5 s";
    Step(8);
    EXPECT_FALSE(Shown(manager->adventurePanel));
    EXPECT_EQ(Data().GameMode, MapManager::GameMode::ADVENTURE);
    EXPECT_EQ(Data().Level(), 1);
    EXPECT_EQ(Data().AdventureTicketNum(), 0);
    EXPECT_FALSE(driver->Containers().empty());
}

// The play scene tells the level reports which level of the stage is played: the start and the
// win of an adventure level name it in their level id.
TEST_F(AdventurePanelTest, TheStartAndTheWinReportTheStagesSelectedLevel) {
    EasyAdventureMap();
    Running(1, 1, {}, 1);
    manager->OpenAdventurePanel(false);
    // Opening the panel may log events of its own; clearing here leaves those from the tap on Play
    // onwards.
    ClearEvents();
    ASSERT_TRUE(TestInput::Click(panel->playButton->gameObject()));
    Step(28);
    ASSERT_EQ(Data().GameMode, MapManager::GameMode::ADVENTURE);
    const int selected = Adv().SelectAdventureLevel();
    ASSERT_GT(selected, 0);
    const std::string levelId = "1-" + std::to_string(selected);
    // Returns the first logged event of that name, or a null value when there is none. The caller
    // asserts on the null before it reads a parameter.
    auto named = [](const std::string& name) {
        for (const auto& e : Events())
            if (e["name"] == name) return e;
        return nlohmann::json();
    };
    const auto start = named("adventure_level_start");
    ASSERT_FALSE(start.is_null());
    EXPECT_EQ(Param(start, "level_id"), levelId);
    EXPECT_EQ(Param(start, "event_id"), "1");

    UntilPlay();
    Tap(1);
    Tap(0);
    // How long the pour and the ending take is not fixed here, so the loop runs until the game has
    // ended, at most 600 steps, and the assertion after it fails if the limit was what stopped it.
    for (int i = 0; i < 600 && driver->State() != ScenePlayManager::GameState::END_GAME; ++i) Step();
    ASSERT_EQ(driver->State(), ScenePlayManager::GameState::END_GAME);
    const auto won = named("adventure_level_complete");
    ASSERT_FALSE(won.is_null());
    EXPECT_EQ(Param(won, "level_id"), levelId);
}

TEST_F(AdventurePanelTest, PlayWithLivesOnAndNoLifeSpendsNothing) {
    Running(1, 1, {}, 3);
    // Lives have to be switched on for an empty heart count to matter; the tickets are plentiful,
    // so whatever stops Play is the missing life.
    Data().RemoteConfigData().life_system_enable = true;
    Data().SetLiveHeartNum(0);
    manager->OpenAdventurePanel(false);
    ASSERT_TRUE(TestInput::Click(panel->playButton->gameObject()));
    // 40 steps are well past the 0.5 s ticket animation, so a ticket spent late or a level started
    // late would show as well.
    Step(40);
    EXPECT_EQ(Data().AdventureTicketNum(), 3);
    EXPECT_TRUE(Shown(manager->adventurePanel));
    // The refill popup opened over the panel, and takes the taps until it is closed.
    LifeSystemManager* lives = LifeSystemManager::Instance();
    ASSERT_TRUE(lives->heartRefillPopup.IsOpen());
    // Here the tap has to fail: the popup lies over the button and catches it. After the popup is
    // closed and a life is added, the same tap spends a ticket, 3 to 2.
    EXPECT_FALSE(TestInput::Click(panel->playButton->gameObject()));
    ASSERT_TRUE(TestInput::Click(lives->refillExitButton->gameObject()));
    Step(40);
    EXPECT_FALSE(lives->heartRefillPopup.IsOpen());
    Data().SetLiveHeartNum(1);
    ASSERT_TRUE(TestInput::Click(panel->playButton->gameObject()));
    EXPECT_EQ(Data().AdventureTicketNum(), 2);
}

TEST_F(AdventurePanelTest, TheAdventureButtonWithLivesOnAndNoLifeOpensTheRefillPopupNotThePanel) {
    LifeSystemManager* lives = LifeSystemManager::Instance();
    ASSERT_NE(lives, nullptr);
    Running(1, 1, {}, 3);
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    AdventurePlayButtonCtrl* button = manager->adventurePlayButtonCtrl.Get();
    // The button must be working while the board is up; the life settings change after that, so it
    // is the tap and not the level start that runs into the missing life.
    ASSERT_TRUE(button->IsAdventureButtonActive());
    Data().RemoteConfigData().life_system_enable = true;
    Data().SetLiveHeartNum(0);
    ASSERT_TRUE(TestInput::Click(button->gameObject()));
    Step(5);
    EXPECT_TRUE(lives->heartRefillPopup.IsOpen());
    EXPECT_FALSE(Shown(manager->adventurePanel));
}

TEST_F(AdventurePanelTest, PlayWithoutTicketsOpensTheTicketPopupAndSpendsNothing) {
    // With a count of 0 a careless spend would go to -1. The panel stays open under the ticket
    // popup, and the ticket animation does not start.
    Running(1, 1, {}, 0);
    manager->OpenAdventurePanel(false);
    ASSERT_TRUE(TestInput::Click(panel->playButton->gameObject()));
    EXPECT_TRUE(Shown(manager->adventureTicketClaimPanel));
    EXPECT_TRUE(Shown(manager->adventurePanel));
    EXPECT_EQ(Data().AdventureTicketNum(), 0);
    EXPECT_FALSE(Shown(panel->adventureTicketUseAnimObj));
}

// The adventure button during an adventure level: with lives on and a move made it asks before
// leaving (Cancel stays, Confirm spends a life and opens the panel); otherwise it leaves at once.
TEST_F(AdventurePanelTest, LeavingAnAdventureLevelAfterAMoveAsksFirst) {
    LifeSystemManager* lives = LifeSystemManager::Instance();
    ASSERT_NE(lives, nullptr);
    struct Case {
        bool livesOn, moved, asks;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    // All cases run in one scene, so each sets the lives, the reminder, the map and the event
    // anew, and closes the panel at its end. Lives off with a move and lives on without a move
    // both leave at once: it takes the two together to be asked.
    for (const Case& c : cases) {
        const std::string label = std::string(c.livesOn ? "lives on" : "lives off") + (c.moved ? ", moved" : ", no move");
        Data().RemoteConfigData().life_system_enable = c.livesOn;
        Data().SetLiveHeartNum(4);
        // The next free life is 20 minutes away, far beyond the steps of a case, so the counts of
        // 4 and 3 below come from the taps alone.
        Data().SetLiveHeartNextFreeTime(TimerManager::Instance().CurrentTime() + TimeSpan::FromMinutes(20));
        // Marks the theme trial as already reminded, since its popup could otherwise open at the
        // level start and stand in the way of the taps.
        Data().SetIsAdventureThemeTryReminded(true);
        // Both filled tubes are mixed, so one pour cannot finish the level and the game is still
        // running when the button is tapped.
        MapManager::Instance().AdventureModeMap.SetText(MapText({{4, {1, 2, 1}}, {4, {2, 1, 2}}, {4, {}}}));
        Running(1, 1, {}, 3);
        manager->OpenAdventurePanel(false);
        ASSERT_TRUE(TestInput::Click(panel->playButton->gameObject())) << label;
        Step(30);
        ASSERT_EQ(Data().GameMode, MapManager::GameMode::ADVENTURE) << label;
        UntilPlay();
        // Moves the top ball of the first tube into the empty one and waits until it has landed.
        // The assertion that follows makes sure the case really has the move it is named for, or
        // has none.
        if (c.moved) {
            Tap(0);
            Tap(2);
            SettleBalls();
        }
        ASSERT_EQ(driver->HasMoved(), c.moved) << label;
        AdventurePlayButtonCtrl* button = manager->adventurePlayButtonCtrl.Get();
        ASSERT_TRUE(button->backIconObj->activeSelf()) << label << ": shown as the way back";
        ASSERT_TRUE(TestInput::Click(button->gameObject())) << label;
        EXPECT_EQ(Shown(lives->levelLoseConfirmPopup), c.asks) << label;
        EXPECT_EQ(Shown(manager->adventurePanel), !c.asks) << label;
        if (c.asks) {
            EXPECT_EQ(lives->ConfirmPopup().title->text(), "Quit Level");
            EXPECT_EQ(lives->levelLoseConfirmSource, LifeSystemManager::ConfirmSource::RETURN_ADVENTURE_MAIN);
            // Cancel is tried first because it leaves the level as it was; the same button can
            // then be tapped again for the Confirm half.
            ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LifeConfirm/IMG_Panel/BUT_Cancel"));
            EXPECT_FALSE(Shown(lives->levelLoseConfirmPopup));
            EXPECT_FALSE(Shown(manager->adventurePanel)) << "Cancel stays in the level";
            EXPECT_EQ(Data().LiveHeartNum(), 4);
            ASSERT_TRUE(TestInput::Click(button->gameObject()));
            ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LifeConfirm/IMG_Panel/BUT_Confirm"));
            // The life is taken at the tap, 4 to 3, while the popup stays up to show it. The panel
            // follows within the 40 steps.
            EXPECT_EQ(Data().LiveHeartNum(), 3);
            EXPECT_FALSE(Shown(manager->adventurePanel)) << "not before the spent life is shown";
            Step(40);
            EXPECT_FALSE(Shown(lives->levelLoseConfirmPopup));
            EXPECT_TRUE(Shown(manager->adventurePanel));
        } else {
            EXPECT_EQ(Data().LiveHeartNum(), 4) << label << ": leaving without a move is free";
        }
        // The ticket was spent when the level started, so the count is 3 - 1 = 2 in each of the
        // cases, whether the player was asked or not.
        EXPECT_EQ(Data().AdventureTicketNum(), 2) << label << ": the spent ticket is not returned";
        manager->CloseAdventurePanel();
    }
}

TEST_F(AdventurePanelTest, TheLastPieceOfAStageRevealsTurnsThePageAndShowsItsGrantedRewards) {
    // Stage 1 has 9 pieces and 8 are won, so the opening can choose nothing but piece 9, and
    // winning it completes the stage.
    Running(1, 1, {1, 2, 3, 4, 5, 6, 7, 8}, 1);
    manager->OpenAdventurePanel(false);
    EXPECT_EQ(Adv().SelectAdventureLevel(), 9);
    manager->CloseAdventurePanel();
    manager->OpenAdventureWinPanel();  // the level is won: saved at once
    EXPECT_EQ(Data().AdventureStage(), 2);
    EXPECT_EQ(Data().AdventureTicketNum(), 5) << "the stage's refill is granted with the win";
    manager->CloseAdventureWinPanel();
    // The data is already in stage 2, yet opening with true first draws the state before the win:
    // piece 9 not won, page 0 and 8 of 50. The reveal then catches up with the data, so a
    // maintainer must not expect data and view to agree during it.
    manager->OpenAdventurePanel(true);
    AdventurePuzzlePieceCtrl* won = PieceOf(1, 9);
    EXPECT_EQ(won->PieceState(), State::LOCKING_UNSELECTED) << "shown as before the win";
    EXPECT_EQ(panel->adventureScrollCtrl->pageIndex, 0);
    EXPECT_FLOAT_EQ(panel->adventureProgressBarCtrl->percentValue(), 8.f / 50.f);
    Step(25);  // the 0.5 s wait
    EXPECT_EQ(won->PieceState(), State::LOCKING_UNSELECTED);
    // A few steps more than the 25 of a half-second animation, so its last frame is surely drawn.
    // The phases here are 25, 27, 27 and 14 steps, 93 in all.
    Step(27);  // the reveal
    EXPECT_EQ(won->PieceState(), State::UNLOCKED_PARTIAL);
    EXPECT_FLOAT_EQ(panel->adventureProgressBarCtrl->percentValue(), 9.f / 50.f);
    Step(27);  // outlines fade
    // Piece 1 was won earlier, so this shows that the outlines fade on the whole card and not just
    // on the new piece.
    EXPECT_EQ(PieceOf(1, 1)->inlineImage->color().a, 0.f);
    EXPECT_FALSE(Shown(manager->adventureRewardPanel));
    Step(14);  // the page turns and 0.2 s pass
    EXPECT_TRUE(Shown(manager->adventureRewardPanel));
    EXPECT_EQ(panel->adventureScrollCtrl->pageIndex, 1);
    // After the page has turned, the first piece of stage 2 is the chosen one, so Play can go on
    // at once.
    EXPECT_EQ(States(2)[0], State::LOCKING_SELECTED);
    EXPECT_EQ(States(1), std::vector<State>(9, State::UNLOCKED_ALL));
    auto* reward = manager->adventureRewardPanel->GetComponent<AdventureRewardPanelCtrl>();
    // The refill is the one reward of this stage, and a single card sits in the middle, at x = 0.
    ASSERT_EQ(reward->activeAdventureRewardCard.size(), 1u);
    EXPECT_EQ(reward->activeAdventureRewardCard[0].Get(), reward->ticketRefillRewardCardCtrl.Get());
    EXPECT_EQ(reward->activeAdventureRewardCard[0]->transform()->localPosition().x, 0.f);
    Step(30);
    ASSERT_TRUE(TestInput::Click(reward->continueButton->gameObject()));
    Step(30);
    EXPECT_FALSE(Shown(manager->adventureRewardPanel));
    EXPECT_TRUE(Shown(manager->adventurePanel)) << "not the last stage: the player stays";
}

// When the reward popup of a completed event closes, a ready adventure gift opens its popup and
// the classic level waits for the gift's flow to end; without one it starts at once.  Other
// stages never look for a gift.
TEST_F(AdventurePanelTest, AnEventsLastRewardPopupClosesIntoTheGiftOrAClassicLevel) {
    using Placement = MegaRewardsManager::Placement;
    struct Case {
        const char* name;
        bool lastStage, scripted, ready;
    } cases[] = {
        {"a ready gift", true, true, true},
        {"no gift ready", true, true, false},
        {"the offers' manager, which has none yet", true, false, false},
        {"a stage before the last", false, true, true},
    };
    // giftOffers is static and outlives the test, and the functions put into it capture locals by
    // reference. The destructor resets it also when an ASSERT leaves the body early, so no later
    // test can call into variables that are gone.
    struct Restore {
        ~Restore() { AdventurePanelCtrl::giftOffers = {}; }
    } restore;
    MapManager::Instance().ClassicModeMap.SetText(MapText({{4, {1, 2}}, {4, {2, 1}}, {4, {}}}));
    // The locals below are made anew for each case and the hooks refer to them, which is why
    // giftOffers is emptied before it is filled again.
    for (const Case& c : cases) {
        std::vector<Placement> asked;
        int shown = 0;
        Placement shownFor = Placement::DAILY_CHALLENGE;
        AdventurePanelCtrl::GiftOffer shownOffer;
        std::function<void()> finish;
        auto offer = std::make_shared<MegaRewardsManager::RewardCacheData>();
        offer->reward.id = "gift-1";
        AdventurePanelCtrl::giftOffers = {};
        if (c.scripted) {
            // Stands in for the search: it records which placement was asked for and hands out the
            // offer if the case has one ready. The unscripted case leaves the hook empty, so the
            // offers' manager itself is asked.
            AdventurePanelCtrl::giftOffers.tryGetReadyOffer = [&](Placement placement, AdventurePanelCtrl::GiftOffer& out) {
                asked.push_back(placement);
                if (c.ready) out = offer;
                return c.ready;
            };
            // Keeps the done callback in finish without calling it. That lets the test look at the
            // time in between, when the gift is up and the classic level must not have started.
            AdventurePanelCtrl::giftOffers.showGiftPopup = [&](Placement placement, AdventurePanelCtrl::GiftOffer o, std::function<void()> done) {
                ++shown;
                shownFor = placement;
                shownOffer = std::move(o);
                finish = std::move(done);
            };
        }
        std::vector<int> won;
        // Leaves out the last piece: numbers 1 to 24 of 25 for the last stage, 1 to 8 of 9 for the
        // first.
        for (int k = 1; k < (c.lastStage ? 25 : 9); ++k) won.push_back(k);
        Running(1, c.lastStage ? 3 : 1, won, 2);
        Data().GameMode = MapManager::GameMode::ADVENTURE;  // back from the adventure level
        WinTheStagesLastPiece();
        ASSERT_TRUE(Shown(manager->adventureRewardPanel)) << c.name;
        // A completed event leaves its stage at -1; after an earlier stage the number just moves
        // on, 1 to 2.
        EXPECT_EQ(Data().AdventureStage(), c.lastStage ? -1 : 2) << c.name;
        if (c.lastStage) {  // the finished event shows every card whole under its reward popup
            for (int card = 1; card <= 3; ++card)
                EXPECT_EQ(States(card), std::vector<State>(States(card).size(), State::UNLOCKED_ALL)) << c.name;
        }
        auto* reward = manager->adventureRewardPanel->GetComponent<AdventureRewardPanelCtrl>();
        Step(30);
        EXPECT_TRUE(asked.empty()) << c.name << ": not while the rewards show";
        ASSERT_TRUE(TestInput::Click(reward->continueButton->gameObject())) << c.name;
        // 24 steps stay just under the half second the cards fly, and 6 more go past it, so the
        // question for a gift is tied to the end of the closing animation.
        Step(24);
        EXPECT_TRUE(asked.empty()) << c.name << ": not before the cards have flown";
        Step(6);
        EXPECT_FALSE(Shown(manager->adventureRewardPanel)) << c.name;
        if (!c.lastStage) {
            EXPECT_TRUE(asked.empty()) << c.name;
            EXPECT_TRUE(Shown(manager->adventurePanel)) << c.name << ": the player stays on the panel";
            manager->CloseAdventurePanel();
            continue;
        }
        // In the unscripted case nothing writes to asked, so there is nothing to compare. The
        // comparison of the whole vector also shows that the question was put once.
        if (c.scripted) {
            EXPECT_EQ(asked, std::vector<Placement>{Placement::ADVENTURE_EVENT}) << c.name;
        }
        // Both the scripted search without a result and the unscripted manager come here: with no
        // gift to wait for, the closing popup starts the classic level itself.
        if (!c.ready) {
            EXPECT_EQ(shown, 0) << c.name;
            EXPECT_EQ(Data().GameMode, MapManager::GameMode::CLASSIC) << c.name << ": a classic level at once";
            EXPECT_FALSE(Shown(manager->adventurePanel)) << c.name;
            continue;
        }
        ASSERT_EQ(shown, 1) << c.name;
        EXPECT_EQ(shownFor, Placement::ADVENTURE_EVENT);
        EXPECT_EQ(shownOffer, offer) << "the offer that was found";
        EXPECT_EQ(Data().GameMode, MapManager::GameMode::ADVENTURE) << "the classic level waits for the gift";
        ASSERT_TRUE(finish);
        finish();
        EXPECT_EQ(Data().GameMode, MapManager::GameMode::CLASSIC);
        EXPECT_FALSE(Shown(manager->adventurePanel));
        UntilPlay();
        ASSERT_FALSE(driver->Containers().empty());
        // Holds the first tube of the started level. A second start would clear the tubes and make
        // new ones, and the reference would then read null, which is what the check after the
        // second finish looks for.
        const engine::Ref<ContainerCtrl> first = driver->Containers()[0];
        finish();  // reported twice: still one level
        Step(2);
        EXPECT_NE(first.Get(), nullptr) << "the started level was not started again";
    }
}

// The whole gift flow on the play scene: the event's last reward closes into the gift box, a tap
// opens the cached offer 1 s later, and its call to action opens the offer's link and starts one
// classic level.
TEST_F(AdventurePanelTest, TheLastRewardOpensTheGiftThenItsOfferThenOneClassicLevel) {
    using Placement = MegaRewardsManager::Placement;
    engine::FakeWebClient web;
    // The later check compares the complete list of opened links, so anything left from before has
    // to go.
    engine::Application::ClearOpenedUrls();
    MegaRewardsManager& mega = MegaRewardsManager::Instance();
    nlohmann::json offer{{"id", "gift-1"}, {"entry_url", "https://offers.test/gift-1"}, {"impression_url", "https://offers.test/imp"},
                         {"creative", {{"image_url", "https://offers.test/gift-1.png"}, {"title", "A partner's gift"}, {"cta_text", "Get it"}}}};
    // Feeds the manager a server answer with one offer, as if its fetch had just succeeded. The
    // offer is cached for the adventure placement, and the search after the last reward finds it
    // there.
    mega.OnFetchSuccess(Placement::ADVENTURE_EVENT,
                        MegaRewardsManager::FetchResult(nlohmann::json{{"result", "ok"}, {"rewards", nlohmann::json::array({offer})}}));
    MapManager::Instance().ClassicModeMap.SetText(MapText({{4, {1, 2}}, {4, {2, 1}}, {4, {}}}));
    // Fills in 1 to 24, which leaves piece 25 as the last of the event.
    std::vector<int> won(24);
    std::iota(won.begin(), won.end(), 1);
    Running(1, 3, won, 2);
    Data().GameMode = MapManager::GameMode::ADVENTURE;
    WinTheStagesLastPiece();
    Step(30);
    auto* reward = manager->adventureRewardPanel->GetComponent<AdventureRewardPanelCtrl>();
    ASSERT_TRUE(TestInput::Click(reward->continueButton->gameObject()));
    Step(30);
    ASSERT_TRUE(Shown(mega.megaRewardsGiftPopup)) << "the gift box instead of the classic level";
    EXPECT_EQ(Data().GameMode, MapManager::GameMode::ADVENTURE);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_MegaRewardsGift/IMG_Gift/IMG_Hit"));
    // 60 steps are about 1.2 s, a little more than the 1 s between the tap on the box and the
    // offer.
    Step(60);
    ASSERT_TRUE(Shown(mega.megaRewardsPopup));
    EXPECT_FALSE(Shown(mega.megaRewardsGiftPopup));
    EXPECT_EQ(mega.titleText->text(), "A partner's gift");
    EXPECT_EQ(Data().GameMode, MapManager::GameMode::ADVENTURE) << "the classic level waits for the offer";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_MegaRewards/IMG_Panel/BUT_CTA"));
    EXPECT_EQ(engine::Application::OpenedUrls(), std::vector<std::string>{"https://offers.test/gift-1"});
    EXPECT_FALSE(Shown(mega.megaRewardsPopup));
    EXPECT_EQ(Data().GameMode, MapManager::GameMode::CLASSIC);
    // One pass through the offer counts as one impression, and the same offer cannot be found a
    // second time afterwards.
    EXPECT_EQ(Data().MegaRewardsImpCount(), 1);
    MegaRewardsManager::Offer left;
    EXPECT_FALSE(mega.TryGetReadyOffer(Placement::ADVENTURE_EVENT, left)) << "the offer is spent";
}

TEST_F(AdventurePanelTest, LeavingDuringTheRevealLosesNothing) {
    // 24 of the 25 pieces of the last stage are won, so the win about to be shown completes the
    // event and grants its theme.
    Running(1, 3, std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}, 2);
    manager->OpenAdventurePanel(false);
    manager->CloseAdventurePanel();
    manager->OpenAdventureWinPanel();
    manager->OpenAdventurePanel(true);
    // 10 steps fall within the half-second wait that comes before the reveal, so the panel is
    // closed before the piece has even changed.
    Step(10);
    manager->CloseAdventurePanel();
    // The event is finished, stage -1 and listed, and ball theme 1 is owned although the reward
    // popup did not open. The win does the saving and the granting; the animation has no part in
    // it, and must not be given one.
    EXPECT_EQ(Data().AdventureStage(), -1);
    EXPECT_EQ(Data().AdventureFinishedEventList(), std::vector<int>{1});
    const auto owned = Data().BallUnlockList();
    EXPECT_NE(std::find(owned.begin(), owned.end(), 1), owned.end());
}

TEST_F(AdventurePanelTest, TicketPopupRowsAndTheBoostThreshold) {
    auto* popup = manager->adventureTicketClaimPanel->GetComponent<AdventureTicketClaimCtrl>();
    Running(1, 1, {}, 2);
    // The waits are measured from this one moment and RefreshView is called directly, so no steps
    // pass between the cases and the difference between 450 s and 451 s stays sharp.
    const auto now = TimerManager::Instance().CurrentTime();
    struct Case {
        int tickets;
        TimeSpan left;
        bool row, boost, enabled;
        const char* info;
    } cases[] = {
        {2, TimeSpan::FromMinutes(20), true, true, true, "Wait a bit"},
        {2, TimeSpan::FromSeconds(450), true, false, true, "Wait a bit"},
        {2, TimeSpan::FromSeconds(451), true, true, true, "Wait a bit"},
        {4, TimeSpan::FromMinutes(3), true, false, true, "Wait a bit"},
        {5, TimeSpan::Zero(), false, false, false, "Tickets have reached the limit \r\nPlay an Adventure game now"},
    };
    manager->OpenAdventureTicketClaimPanel();
    // The boost is offered when more than 450 s are left: 451 s shows it, 450 s and 3 minutes show
    // the claim. With 5 of 5 tickets there is no wait, the row is hidden, and the claim button
    // stands there disabled.
    for (const Case& c : cases) {
        Data().SetAdventureTicketNum(c.tickets);
        // A full count has no next free ticket, and the saved time is then the minimum value
        // instead of a real moment.
        Data().SetAdventureNextFreeTicketClaimTime(c.tickets < 5 ? now + c.left : engine::DateTime::MinValue());
        popup->RefreshView();
        const std::string label = std::to_string(c.tickets) + " " + c.left.ToString();
        EXPECT_EQ(popup->leftTicketText->text(), std::to_string(c.tickets) + "/5") << label;
        EXPECT_EQ(popup->nextTicketTimeRootObj->activeSelf(), c.row) << label;
        EXPECT_EQ(popup->leftTimeBoostButton->gameObject()->activeSelf(), c.boost) << label;
        EXPECT_EQ(popup->ticketClaimButton->gameObject()->activeSelf(), !c.boost) << label;
        // One of the two buttons is on screen at a time; the interactable flag is checked on that
        // one.
        engine::Button* shown = c.boost ? popup->leftTimeBoostButton.Get() : popup->ticketClaimButton.Get();
        EXPECT_EQ(shown->interactable(), c.enabled) << label;
        // rfind with position 0 finds the text only at the very start, so this means "begins with"
        // and leaves the rest of the message open.
        EXPECT_EQ(popup->claimInfoText->text().rfind(c.info, 0), 0u) << label;
    }
    // While the clock synchronises the wait is not shown and nothing can be claimed.
    Data().SetAdventureTicketNum(4);
    Data().SetAdventureNextFreeTicketClaimTime(now + TimeSpan::FromMinutes(3));
    // No steps follow, so the answer is still outstanding and the clock is not trusted. Without a
    // trusted clock a remaining wait cannot be worked out, and the claim has to stay locked.
    TimerManager::Instance().StartSyncWithServer("Test");
    ASSERT_FALSE(AdventureDataManager::IsClockTrusted());
    popup->RefreshView();
    EXPECT_EQ(popup->leftTimeText->text(), "Time Syncing...");
    EXPECT_FALSE(popup->ticketClaimButton->interactable());
    Step(3);
    // A wait exactly at the threshold offers the claim: the boost needs more than the threshold.
    Data().SetAdventureTicketNum(2);
    Data().SetAdventureNextFreeTicketClaimTime(now + TimeSpan::FromSeconds(450));
    // The clock may have moved on since now was taken, which would make the wait slightly less
    // than 450 s. Setting the threshold to the time really left gives exact equality, so a change
    // from "more than" to "at least" would show here.
    Data().GameStartConfigs().AdventureTicketClaimThresholdTimeSpan =
        Data().AdventureNextFreeTicketClaimTime() - TimerManager::Instance().CurrentTime();
    popup->RefreshView();
    EXPECT_TRUE(popup->ticketClaimButton->gameObject()->activeSelf());
    EXPECT_FALSE(popup->leftTimeBoostButton->gameObject()->activeSelf());
    // 1200 s come out as 20:00. A wait of zero gives the synchronising text and not a row of
    // zeros.
    EXPECT_EQ(AdventureTicketClaimCtrl::WaitText(TimeSpan::FromSeconds(20 * 60)), "Next Ticket in 20:00");
    EXPECT_EQ(AdventureTicketClaimCtrl::WaitText(TimeSpan::Zero()), "Time Syncing...");
}

TEST_F(AdventurePanelTest, ClaimThroughTheChooserAddsATicketShownAfterItsAnimation) {
    auto* popup = manager->adventureTicketClaimPanel->GetComponent<AdventureTicketClaimCtrl>();
    // One ticket short of the limit, so the claim fills the count and the wait row should be gone
    // at the end.
    Running(1, 1, {}, 4);
    Data().SetAdventureNextFreeTicketClaimTime(TimerManager::Instance().CurrentTime() + TimeSpan::FromMinutes(5));
    manager->OpenAdventureTicketClaimPanel();
    Step(30);
    ASSERT_TRUE(TestInput::Click(popup->ticketClaimButton->gameObject()));
    // Paid with a skip ticket: the chooser spends it, then runs the claim.
    Data().SetSkipTicket(Data().SkipTicket() + 1);
    SkipTicketManager::Instance()->OnSkipTicketChooseTicketButtonClicked();
    // The ticket arrives some steps after the choice. The loop stops at the first step that shows
    // 5, which gives the following checks a fixed starting point.
    for (int i = 0; i < 300 && Data().AdventureTicketNum() < 5; ++i) Step(1);
    EXPECT_EQ(Data().AdventureTicketNum(), 5);
    // The data already says 5 while the popup still says 4: the text is held back until its
    // animation is over, and catches up within the next 50 steps.
    Step(12);
    EXPECT_EQ(popup->leftTicketText->text(), "4/5") << "paused during the claim animation";
    Step(50);
    EXPECT_EQ(popup->leftTicketText->text(), "5/5");
    EXPECT_FALSE(popup->nextTicketTimeRootObj->activeSelf());
}

// The boost, paid through the chooser (drawn above the ticket popup, tapped for real), halves the
// wait: 20:00 to 10:00, which still offers the boost, then 10:00 to 5:00, below the threshold,
// where the claim takes its place.
TEST_F(AdventurePanelTest, TicketBoostThroughTheChooserHalvesTheWaitTwice) {
    auto* popup = manager->adventureTicketClaimPanel->GetComponent<AdventureTicketClaimCtrl>();
    Running(1, 1, {}, 2);
    Data().SetAdventureNextFreeTicketClaimTime(TimerManager::Instance().CurrentTime() + TimeSpan::FromMinutes(20));
    Data().SetSkipTicket(5);
    manager->OpenAdventureTicketClaimPanel();
    Step(30);
    // Worked out anew at each call from the saved time and the clock, so it shrinks with the steps
    // as well as with a boost.
    auto left = [] { return Data().AdventureNextFreeTicketClaimTime() - TimerManager::Instance().CurrentTime(); };
    struct Round {
        double minutesAfter;
        const char* shown;  // the wait as the popup shows it, a moment after the boost
        bool boostStillOffered;
    } rounds[] = {{10, "Next Ticket in 09:5", true}, {5, "Next Ticket in 04:5", false}};
    // The second round goes on from the first one's result. The two rounds sit on either side of
    // the 450 s threshold: 600 s still offers the boost, 300 s offers the claim.
    for (const Round& r : rounds) {
        ASSERT_TRUE(popup->leftTimeBoostButton->gameObject()->activeInHierarchy()) << r.minutesAfter;
        ASSERT_TRUE(TestInput::Click(popup->leftTimeBoostButton->gameObject())) << r.minutesAfter;
        ASSERT_TRUE(SkipTicketManager::Instance()->IsChooseOpen()) << r.minutesAfter;
        // Read after the chooser has opened and before it is paid, so it shows the wait the boost
        // is going to halve.
        const TimeSpan before = left();
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_SkipTicket"))
            << "the chooser lies above the ticket popup";
        // These steps are about 3 s of the wait itself. That is why the text is compared up to
        // 09:5, without the last digit, and why the checks below allow 5 s.
        Step(150);  // the chooser closes and the boost animation ends
        EXPECT_FALSE(SkipTicketManager::Instance()->IsChooseOpen()) << r.minutesAfter;
        // The wait before a boost is twice the wait after it, and 2 x 60 s is the factor of 120:
        // 10 gives 1200 s and 5 gives 600 s. The second round begins about 3 s below its 600 s,
        // still within the tolerance.
        EXPECT_NEAR(before.TotalSeconds(), r.minutesAfter * 120, 5) << r.minutesAfter;
        EXPECT_NEAR(left().TotalSeconds(), r.minutesAfter * 60, 5) << r.minutesAfter;
        EXPECT_EQ(popup->leftTimeText->text().rfind(r.shown, 0), 0u) << popup->leftTimeText->text();
        EXPECT_EQ(popup->leftTimeBoostButton->gameObject()->activeSelf(), r.boostStillOffered) << r.minutesAfter;
        EXPECT_EQ(popup->ticketClaimButton->gameObject()->activeSelf(), !r.boostStillOffered) << r.minutesAfter;
    }
    EXPECT_EQ(Data().AdventureTicketNum(), 2) << "a boost shortens the wait, it grants nothing";
}

TEST_F(AdventurePanelTest, RewardCardsAreCentredInOrderAndFlyLastFirst) {
    Running(1, 3, {});
    // The list is deliberately not in the order of the cards: the refill comes first here but is
    // shown last, after the theme and the free undo. The popup's own order counts, not that of the
    // list.
    Adv().rewardList = {Reward::FILL_ADVENTURE_TICKET, Reward::BALL_THEME_UNLOCK, Reward::UNDO_UNLIMITED_30_MIN};
    Adv().rewardBallThemeIndex = 1;
    manager->OpenAdventureRewardPanel({0, 0, 0}, nullptr);
    auto* reward = manager->adventureRewardPanel->GetComponent<AdventureRewardPanelCtrl>();
    ASSERT_EQ(reward->activeAdventureRewardCard.size(), 3u);
    EXPECT_EQ(reward->activeAdventureRewardCard[0].Get(), reward->themeRewardCardCtrl.Get());
    EXPECT_EQ(reward->activeAdventureRewardCard[1].Get(), reward->boosterFreeRewardCardCtrl.Get());
    EXPECT_EQ(reward->activeAdventureRewardCard[2].Get(), reward->ticketRefillRewardCardCtrl.Get());
    // Three cards stand 227 apart around the middle, so the outer two are at -227 and 227.
    const float xs[] = {-227, 0, 227};
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(reward->activeAdventureRewardCard[static_cast<size_t>(k)]->transform()->localPosition().x, xs[k]);
    // Windows are fractions of the whole flight. With three cards they start at 0, and at 0.2 for
    // the last, each ending 0.8 later; a single card takes the whole flight, 0 to 1. The first
    // window goes to the last card, so the index of a window is not the index of a card.
    const auto w = AdventureRewardPanelCtrl::FlightWindows(3);
    EXPECT_FLOAT_EQ(w[0].first, 0.f);
    EXPECT_FLOAT_EQ(w[0].second, 0.8f);
    EXPECT_FLOAT_EQ(w[2].first, 0.2f);
    EXPECT_FLOAT_EQ(w[2].second, 1.0f);
    EXPECT_FLOAT_EQ(AdventureRewardPanelCtrl::FlightWindows(1)[0].second, 1.f);
    // Continue: the last card (the ticket refill) leaves first, the theme card waits for its window.
    Step(30);
    const engine::Vector3 themeFrom = reward->themeRewardCardCtrl->transform()->position();
    const engine::Vector3 ticketFrom = reward->ticketRefillRewardCardCtrl->transform()->position();
    ASSERT_TRUE(TestInput::Click(reward->continueButton->gameObject()));
    // Three steps are a small part of the flight: enough for the card with the first window to
    // have moved, but still before 0.2, where the theme card's window opens.
    Step(3);
    EXPECT_NE(reward->ticketRefillRewardCardCtrl->transform()->position().x, ticketFrom.x);
    EXPECT_EQ(reward->themeRewardCardCtrl->transform()->position().x, themeFrom.x);
    Step(30);
    // A theme already owned and nothing else: no card.
    manager->CloseAdventureRewardPanel();
    Adv().rewardList = {Reward::BALL_THEME_UNLOCK};
    // Theme 0 is owned from the start, so the reward has nothing to show and makes no card.
    Adv().rewardBallThemeIndex = 0;
    manager->OpenAdventureRewardPanel({0, 0, 0}, nullptr);
    EXPECT_TRUE(reward->activeAdventureRewardCard.empty());
    // The closing action runs at the end of the closing animation, while the popup is still up.
    manager->CloseAdventureRewardPanel();
    bool upWhenClosing = false;
    int closings = 0;
    // The list still holds just the owned theme, so the popup opens without cards here, and has to
    // close and run its action all the same. The lambda notes whether the popup was up at that
    // moment, as this cannot be seen afterwards.
    manager->OpenAdventureRewardPanel({0, 0, 0}, [&] { ++closings, upWhenClosing = Shown(manager->adventureRewardPanel); });
    Step(30);
    ASSERT_TRUE(TestInput::Click(reward->continueButton->gameObject()));
    Step(30);
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(upWhenClosing);
    EXPECT_FALSE(Shown(manager->adventureRewardPanel));
}

TEST_F(AdventurePanelTest, TheFreeUndoRewardCardKeepsItsOwnTexts) {
    Running(1, 3, {});
    auto* reward = manager->adventureRewardPanel->GetComponent<AdventureRewardPanelCtrl>();
    auto* card = static_cast<AdventureRewardCard_BoosterFree*>(reward->boosterFreeRewardCardCtrl.Get());
    ASSERT_NE(card, nullptr);
    // Read before the popup opens, so the test compares with whatever the card was set up with and
    // does not fix the wording.
    const std::string description = card->descriptionText->text(), tag = card->tagText->text();
    Adv().rewardList = {Reward::UNDO_UNLIMITED_30_MIN};
    manager->OpenAdventureRewardPanel({0, 0, 0}, nullptr);
    ASSERT_EQ(reward->activeAdventureRewardCard.size(), 1u);
    EXPECT_EQ(card->descriptionText->text(), description);
    EXPECT_EQ(card->tagText->text(), tag);
}

// What a theme card shows for a theme: in every ball slot the theme's ball and, for an effect
// theme, its particle effect under the slot's holder, recoloured for that slot's ball colour,
// drawn over the UI and sized to the slot's ball.
void ExpectThemeCard(const AdventureRewardCard_Theme* card, int theme, const std::string& label) {
    // The assertions in this helper return from the helper alone; the test that called it goes on
    // to its next card. The label tells the cards apart in a failure message.
    const BallThemeCtrl* themes = BallThemeCtrl::Instance();
    ASSERT_NE(themes, nullptr);
    // Counts the slots with an effect so far. ballEffectList has entries for those slots and no
    // gaps for the others, so it is read with this counter and not with the slot's index.
    size_t withEffect = 0;
    for (size_t i = 0; i < card->ballImgList.size(); ++i) {
        const std::string slot = label + " slot " + std::to_string(i);
        const auto info = themes->GetBallThemeInfo(theme, static_cast<int>(i));
        ASSERT_TRUE(info.has_value()) << slot;
        const engine::Image* ball = card->ballImgList[i].Get();
        // An effect-only theme has no sprite, and its ball image has to be fully transparent or an
        // empty image would show behind the effect.
        EXPECT_EQ(ball->color().a, info->sprite ? 1.f : 0.f) << slot;
        engine::GameObject* holder = card->ballEffectRootTransList.at(i).Get();
        // A slot without an effect must have an empty holder. This catches effects left over from
        // a theme shown on the same card before.
        if (!info->effect) {
            EXPECT_EQ(holder->transform()->childCount(), 0) << slot;
            continue;
        }
        ASSERT_LT(withEffect, card->ballEffectList.size()) << slot;
        engine::GameObject* fx = card->ballEffectList[withEffect++].Get();
        ASSERT_NE(fx, nullptr) << slot;
        EXPECT_EQ(fx->transform()->parent(), holder->transform()) << slot;
        EXPECT_EQ(fx->name(), "Effect") << slot;
        EXPECT_EQ(fx->transform()->localScale().x, BallThemeCtrl::THEME_CARD_LOCAL_SCALE.x) << slot;
        const auto* colours = fx->GetComponent<EffectColorCtrl>();
        ASSERT_NE(colours, nullptr) << slot;
        EXPECT_EQ(colours->effectColorPara, info->effectColorPara) << slot << ": the slot's own colour";
        EXPECT_EQ(colours->sortingLayerName, "UI") << slot;
        EXPECT_EQ(colours->sortingOrder, 1) << slot;
        EXPECT_TRUE(fx->activeInHierarchy()) << slot;
        const auto* ps = fx->GetComponent<engine::ParticleSystem>();
        ASSERT_NE(ps, nullptr) << slot;
        EXPECT_GT(ps->particleCount(), 0) << slot << ": the effect runs";
        // The effect's units put the ball's radius at 0.22: on screen that matches the slot's ball.
        const float ballSide = static_cast<const engine::RectTransform*>(ball->transform())->size().x * ball->transform()->lossyScale().x;
        // Twice the radius gives 0.44 for the effect's ball, which is scaled to the screen and
        // compared with the width of the slot's image, within 5 percent. Changing the card's scale
        // without the effect's scale, or the other way round, breaks this.
        EXPECT_NEAR(0.44f * fx->transform()->lossyScale().x, ballSide, ballSide * 0.05f) << slot;
    }
    // As many effects as slots that have one: nothing from an earlier theme stays in the list.
    EXPECT_EQ(card->ballEffectList.size(), withEffect) << label;
}

TEST_F(AdventurePanelTest, ThemeCardsWearTheirThemesEffects) {
    auto* reward = manager->adventureRewardPanel->GetComponent<AdventureRewardPanelCtrl>();
    auto* rewardCard = static_cast<AdventureRewardCard_Theme*>(reward->themeRewardCardCtrl.Get());
    // The reward popup: an effect-only theme, a sprite-and-effect theme, then a plain one, whose
    // card is left without the earlier effects.
    for (int theme : {20, 5, 13, 3}) {
        Running(theme, 3, {});
        Adv().rewardList = {Reward::BALL_THEME_UNLOCK};
        Adv().rewardBallThemeIndex = theme;
        manager->OpenAdventureRewardPanel({0, 0, 0}, nullptr);
        // Besides the opening of the popup, these steps give the particle systems time to emit,
        // which the helper asks for.
        Step(30);
        ExpectThemeCard(rewardCard, theme, "reward card, theme " + std::to_string(theme));
        manager->CloseAdventureRewardPanel();
    }
    // The trial popup: the player's own plain theme beside the event's effect theme.
    Running(29, 1, {});
    // Theme 0 as the player's own choice makes the first card of the trial popup differ from the
    // second, which shows the event's theme 29.
    Data().SetBallChoose(0);
    manager->OpenAdventureThemeTryPanel();
    Step(30);
    auto* trial = manager->adventureThemeTryPanel->GetComponent<AdventureThemeTryPanelCtrl>();
    ExpectThemeCard(static_cast<AdventureRewardCard_Theme*>(trial->themePreviousCardCtrl.Get()), 0, "own theme");
    ExpectThemeCard(static_cast<AdventureRewardCard_Theme*>(trial->themeTrialCardCtrl.Get()), 29, "trial theme");
    manager->CloseAdventureThemeTryPanel();
    // The new-event popup and the adventure button's small card.
    manager->OpenAdventureStartPanel({0, 0, 0}, nullptr);
    Step(30);
    auto* start = manager->adventureStartPanel->GetComponent<AdventureStartPanelCtrl>();
    ExpectThemeCard(static_cast<AdventureRewardCard_Theme*>(start->themeRewardCardCtrl.Get()), 29, "new-event card");
    manager->CloseAdventureStartPanel();
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});  // the classic level start shows the button
    UntilPlay();
    Step(30);
    ExpectThemeCard(manager->adventurePlayButtonCtrl->rewardCardThemeCtrl.Get(), 29, "button card");
}

TEST_F(AdventurePanelTest, TheButtonCardsRemadeEffectsStayHiddenWhileACoveringWindowIsOpen) {
    Running(20, 1, {});
    manager->RefreshAdventureButtonState(false);
    AdventureRewardCard_Theme* card = manager->adventurePlayButtonCtrl->rewardCardThemeCtrl.Get();
    ASSERT_FALSE(card->ballEffectList.empty());
    // Goes through the list at each call, because a refresh replaces the effects; references to
    // the earlier ones would say nothing about the new ones.
    auto shown = [&] {
        bool any = false;
        for (auto& fx : card->ballEffectList) any = any || fx->activeSelf();
        return any;
    };
    EXPECT_TRUE(shown());
    manager->OpenAdventurePanel(false);
    EXPECT_FALSE(shown());
    manager->RefreshAdventureButtonState(false);  // makes the card's effects anew
    EXPECT_FALSE(shown()) << "the panel still covers the button";
    manager->CloseAdventurePanel();
    EXPECT_TRUE(shown());
    manager->RefreshAdventureButtonState(false);
    EXPECT_TRUE(shown());
}

TEST_F(AdventurePanelTest, TheButtonCountdownAndTheDisabledReminder) {
    // The label names the largest unit that fits, rounded down: 29 hours give 1d and 3:59 gives
    // 3h. Below a minute, and even for a time long past, it stays at 1m.
    struct Case {
        TimeSpan left;
        const char* label;
    } cases[] = {{TimeSpan(1, 5, 0, 0), "1d"}, {TimeSpan(0, 3, 59, 0), "3h"}, {TimeSpan::FromSeconds(59), "1m"},
                 {TimeSpan::MinValue(), "1m"}, {TimeSpan(0, 0, 12, 0), "12m"}};
    for (const Case& c : cases) EXPECT_EQ(AdventurePlayButtonCtrl::LeftTimeLabel(c.left), c.label);
    // No event: a tap shows the disabled reminder for 2 s.
    manager->RefreshAdventureButtonState(false);
    AdventurePlayButtonCtrl* button = manager->adventurePlayButtonCtrl.Get();
    EXPECT_TRUE(button->remindObj->activeSelf()) << "the one-time bubble for event 1";
    button->OnButtonClicked();
    EXPECT_TRUE(Shown(manager->adventureDisableReminder));
    EXPECT_EQ(manager->adventureDisableReminderText->text(), "Adventure will be unlocked\r\nafter completing Level 10");
    EXPECT_FALSE(Shown(manager->adventurePanel));
    // 102 steps are about 2.04 s, just over the 2 s the reminder stays.
    Step(102);
    EXPECT_FALSE(Shown(manager->adventureDisableReminder));
    manager->RefreshAdventureButtonState(false);
    EXPECT_FALSE(button->remindObj->activeSelf()) << "shown once per upcoming event";
}

TEST_F(AdventurePanelTest, TheAdventureButtonLeavesWithAChallengeLevelStart) {
    Running(1, 1, {});
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    engine::GameObject* button = manager->adventurePlayButtonCtrl->gameObject();
    ASSERT_TRUE(button->activeSelf());
    const std::string challenge = MapText({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    // Both challenge maps get the same board, so the level can start whichever of the two it
    // takes.
    MapManager::Instance().ChallengeMode11CMap.SetText(challenge);
    MapManager::Instance().ChallengeMode14CMap.SetText(challenge);
    Data().GameMode = MapManager::GameMode::CHALLENGE;
    Data().SetLevel(1);
    driver->ContainersClear();
    driver->LevelStart();
    // Checked first, so that a missing button is put down to a level that started and not to a
    // start that failed.
    ASSERT_EQ(driver->State(), ScenePlayManager::GameState::INIT_GAME) << "the challenge level started";
    EXPECT_FALSE(button->activeSelf());
}

TEST_F(AdventurePanelTest, TheSparkleWaitsForEverySource) {
    Running(20, 1, {});  // an event whose theme card has effects
    manager->RefreshAdventureButtonState(false);
    // The sources are kept by name and not counted: naming "adventure" twice leaves one entry, and
    // taking it away once is enough. The effects come back when the list is empty, so a window
    // must take away the same name it put in.
    manager->SetAdventureButtonEffectHideState(true, "adventure");
    manager->SetAdventureButtonEffectHideState(true, "adventure");
    manager->SetAdventureButtonEffectHideState(true, "skip_ticket_choose");
    EXPECT_EQ(manager->adventureEffectHideList.size(), 2u);
    manager->SetAdventureButtonEffectHideState(false, "adventure");
    EXPECT_EQ(manager->adventureEffectHideList, std::vector<std::string>{"skip_ticket_choose"});
    auto* card = manager->adventurePlayButtonCtrl->rewardCardThemeCtrl.Get();
    ASSERT_NE(card, nullptr);
    // Looks at the effects themselves, since the list of names could be right while the effects on
    // screen are not.
    const auto sparkleOn = [card] {
        for (const auto& fx : card->ballEffectList)
            if (fx && fx->activeSelf()) return true;
        return false;
    };
    ASSERT_FALSE(card->ballEffectList.empty());
    EXPECT_FALSE(sparkleOn()) << "the chooser still hides it";
    manager->SetAdventureButtonEffectHideState(false, "skip_ticket_choose");
    EXPECT_TRUE(manager->adventureEffectHideList.empty());
    EXPECT_TRUE(sparkleOn());
}

// A save past the first event's unlock level: a classic level start starts the event, its popup's
// Play opens the panel, one adventure level is won through the play scene and the panel shows the
// piece won and one ticket spent.
TEST_F(AdventurePanelTest, FromAClassicLevelStartToAWonAdventurePiece) {
    EasyAdventureMap();
    // The first event opens after level 10, so the start of level 11 is due to begin it.
    Data().SetClassicLevel(11);
    MapManager::Instance().ClassicModeMap.SetText(MapText({{4, {1, 2}}, {4, {2, 1}}, {4, {}}}));
    Data().GameMode = MapManager::GameMode::CLASSIC;
    driver->ContainersClear();
    driver->LevelStart();
    Step(3);  // the event waits for its synchronisation
    EXPECT_EQ(Data().AdventureEvent(), 1);
    EXPECT_EQ(Data().AdventureStage(), 1);
    ASSERT_TRUE(Shown(manager->adventureStartPanel));
    Step(30);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureStart/IMG_Panel/BUT_Play"));
    // 60 steps after the tap the panel is still away, and after 100 it is up; the popup leaves the
    // player about a second and a half between Play and the panel.
    Step(60);
    EXPECT_FALSE(Shown(manager->adventurePanel));
    Step(40);
    ASSERT_TRUE(Shown(manager->adventurePanel));
    EXPECT_FALSE(Shown(manager->adventureStartPanel));
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventurePanel/BUT_Play"));
    Step(30);
    ASSERT_EQ(Data().GameMode, MapManager::GameMode::ADVENTURE);
    // Whether the trial popup opens depends on the settings, so it is closed if it is there. It
    // would otherwise catch the taps meant for the board.
    if (Shown(manager->adventureThemeTryPanel)) {
        Step(30);
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureThemeTry/IMG_Panel/BUT_Try"));
        Step(30);
    }
    // The skip-ticket tutorial opens over the first level that can offer it: claimed, as a player must.
    if (engine::GameObject* guide = TestInput::Find("Canvas/IMG_SkipTicketGuide"); guide && guide->activeSelf()) {
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SkipTicketGuide/IMG_Panel/IMG_Card/BUT_Purchase"));
        Step(70);
        ASSERT_FALSE(guide->activeSelf());
    }
    // Waits for the board to accept taps; the two that follow make the one pour that wins the map
    // set at the top.
    UntilPlay();
    Tap(1);
    Tap(0);
    SettleBalls();
    Step(40);
    ASSERT_TRUE(Shown(manager->adventureWinPanel));
    EXPECT_EQ(Data().AdventureLevelList(), std::vector<int>{1}) << "saved at the win";
    Step(30);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureWin/BUT_Continue"));
    Step(40);
    EXPECT_FALSE(Shown(manager->adventureWinPanel));
    ASSERT_TRUE(Shown(manager->adventurePanel));
    // More than the half-second wait and the reveal together, so piece 1 is shown as won and the
    // choice has moved to piece 2. The stage is not finished, so the page stays and no reward
    // popup comes.
    Step(80);
    EXPECT_EQ(PieceOf(1, 1)->PieceState(), State::UNLOCKED_PARTIAL);
    EXPECT_EQ(PieceOf(1, 2)->PieceState(), State::LOCKING_SELECTED);
    EXPECT_EQ(Data().AdventureTicketNum(), 4);
    EXPECT_EQ(panel->leftTicketText->text(), "4/5");
}

TEST_F(AdventurePanelTest, ScreenshotOfAPartlySolvedCard) {
    Running(1, 1, {1, 2, 5, 9});
    manager->OpenAdventurePanel(false);
    Step(40);
    engine::SoftwareRenderer renderer;
    engine::PixelBuffer image(375, 667);
    // The picture is written to the test's temporary folder to be looked at; it is not compared
    // with a stored one. What the test checks is that rendering and writing succeed.
    renderer.Render(image);
    const std::string out = std::string(::testing::TempDir()) + "adventure_panel.png";
    std::string error;
    ASSERT_TRUE(engine::png::Write(out, image, &error)) << error;
    // With 1, 2, 5 and 9 won, the first piece open is 3, at index 2.
    EXPECT_EQ(States(1)[2], State::LOCKING_SELECTED);
    // And the play screen of a classic level, with its adventure button.
    manager->CloseAdventurePanel();
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    EXPECT_TRUE(manager->adventurePlayButtonCtrl->gameObject()->activeInHierarchy());
    renderer.Render(image);
    ASSERT_TRUE(engine::png::Write(std::string(::testing::TempDir()) + "adventure_level.png", image, &error)) << error;
}

}  // namespace

namespace {

TEST_F(AdventurePanelTest, NewEventPopupExitRunsItsCloseActionOnceAfterTheFade) {
    Running(1, 1, {});
    int closed = 0;
    manager->OpenAdventureStartPanel({0, 0, 0}, [&] { ++closed; });
    Step(30);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureStart/IMG_Panel/BUT_Exit"));
    // 24 steps are just short of the half-second fade and 3 more go past it, so the action is tied
    // to the end of the fade.
    Step(24);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(Shown(manager->adventureStartPanel));
    Step(3);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Shown(manager->adventureStartPanel));
    // The action is kept in a static member and refers to a local of this test. It has to be
    // emptied once it has run, and the 60 steps after it would bring a second call to light.
    EXPECT_EQ(AdventureStartPanelCtrl::OnClosed, nullptr);
    Step(60);
    EXPECT_EQ(closed, 1);
}

TEST_F(AdventurePanelTest, NewEventPopupPlayOpensThePanelOneAndAHalfSecondsLater) {
    Running(1, 1, {});
    int closed = 0;
    manager->OpenAdventureStartPanel({0, 0, 0}, [&] { ++closed; });
    auto* popup = manager->adventureStartPanel->GetComponent<AdventureStartPanelCtrl>();
    const std::string before = popup->leftTimeText->text();
    // Five hours are far more than the steps of the test and surely change the label, but stay
    // well within the three days the event has left.
    engine::Clock::Advance(TimeSpan::FromHours(5));
    Step(12);
    EXPECT_NE(popup->leftTimeText->text(), before) << "the countdown follows the event clock";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureStart/IMG_Panel/BUT_Play"));
    Step(27);
    EXPECT_EQ(closed, 1) << "at the end of the fade";
    EXPECT_FALSE(Shown(manager->adventurePanel));
    // 27 + 45 = 72 steps, about 1.44 s, come just before the panel, and the next 8 lead to 1.6 s.
    // The popup's action has long run by then: it belongs to the fade, while the panel has its own
    // delay.
    Step(45);
    EXPECT_FALSE(Shown(manager->adventurePanel));
    auto& fb = FirebaseManager::Instance();
    fb.SetIsInitialized(true);
    fb.SetIsSyncWithAdjust(true);  // the event goes out as it is logged
    Step(8);
    EXPECT_TRUE(Shown(manager->adventurePanel));
    EXPECT_FALSE(Shown(manager->adventureStartPanel));
    const auto names = services::CloudBackend::LocalAnalyticsClient().EventNames();
    // The entry is counted and not just looked for, so a panel that reported its opening twice
    // would fail here.
    EXPECT_EQ(std::count(names.begin(), names.end(), "adventure_mode_enter"), 1);
    const std::string shown = popup->leftTimeText->text();
    engine::Clock::Advance(TimeSpan::FromHours(5));
    Step(12);
    EXPECT_EQ(popup->leftTimeText->text(), shown) << "hidden: no longer refreshed";
}

TEST_F(AdventurePanelTest, AClassicLevelStartExpiresAnEventPastItsEndAndOpensTheExpiryPopup) {
    Running(1, 2, {3});
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    // The event ends while the board is up; the next level start (past level 25, where event 2
    // unlocks) finds it over.
    Data().SetAdventureEndTime(TimerManager::Instance().CurrentTime() - TimeSpan::FromMinutes(1));
    Data().SetClassicLevel(30);
    driver->ContainersClear();
    driver->LevelStart();
    EXPECT_TRUE(Shown(manager->adventureExpirePanel));
    EXPECT_EQ(Data().AdventureStage(), -1);
    // An event that ran out of time is over, stage -1, but it is not put on the list of finished
    // ones.
    EXPECT_TRUE(Data().AdventureFinishedEventList().empty());
    Step(30);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureExpire/IMG_Panel/BUT_Continue"));
    Step(30);
    EXPECT_FALSE(Shown(manager->adventureExpirePanel));
    // The next event has to synchronise its clock first, which takes a few steps after the popup
    // is gone.
    Step(3);
    EXPECT_EQ(Data().AdventureEvent(), 2) << "the next event starts right after the expiry";
    EXPECT_TRUE(Shown(manager->adventureStartPanel));
}

// The only level start of the run expires the event: no other level-start popup opens over the
// expiry popup (the skip-ticket guide would be due), and closing it lets the next event start.
TEST_F(AdventurePanelTest, AnExpiryHoldsTheOtherLevelStartPopupsAndItsCloseLetsTheNextEventStart) {
    Running(1, 2, {3});
    Data().SetAdventureEndTime(TimerManager::Instance().CurrentTime() - TimeSpan::FromMinutes(1));
    MapManager& maps = MapManager::Instance();
    maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
    maps.ClassicModeMap.SetText(MapText({{4, {1, 2}}, {4, {2, 1}}, {4, {}}}));
    Data().SetIsGuideModeFinished(true);
    Data().GameMode = MapManager::GameMode::CLASSIC;
    Data().SetClassicLevel(30);  // event 2 unlocks after level 25; the skip-ticket guide after level 10
    driver->ContainersClear();
    driver->LevelStart();
    // Both the expiry and the skip-ticket guide are due at this one start, and the expiry has to
    // win.
    ASSERT_TRUE(Shown(manager->adventureExpirePanel));
    EXPECT_FALSE(SkipTicketManager::Instance()->skipTicketGuide.IsOpen());
    Step(30);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureExpire/IMG_Panel/BUT_Continue"));
    // The fade and the few steps of synchronisation together. No second level start happens, so it
    // is the closing of the popup that leads to event 2.
    Step(33);
    EXPECT_FALSE(Shown(manager->adventureExpirePanel));
    EXPECT_EQ(Data().AdventureEvent(), 2);
    EXPECT_TRUE(Shown(manager->adventureStartPanel));
}

TEST_F(AdventurePanelTest, WinPopupGrowsThePieceThenContinueAndFliesItHome) {
    Running(1, 1, {}, 4);
    manager->OpenAdventurePanel(false);
    // Taken while the panel has a piece selected; its root size is needed for the scale checked
    // below.
    AdventurePuzzlePieceCtrl* chosen = Adv().SelectAdventurePuzzlePieceCtrl();
    ASSERT_NE(chosen, nullptr);
    manager->CloseAdventurePanel();
    manager->OpenAdventureWinPanel();
    auto* win = manager->adventureWinPanel->GetComponent<AdventureWinPanelCtrl>();
    // The piece grows to 300 units whatever its size on the card: a root size of 150 would give a
    // scale of 2.
    EXPECT_FLOAT_EQ(win->pieceScale, 300.f / chosen->RootSize());
    // The piece is growing while Continue is still at scale 0, so the two come one after the
    // other.
    Step(7);  // about a quarter of the way
    EXPECT_GT(win->puzzlePieceCtrl->transform()->localScale().x, 0.f);
    EXPECT_EQ(win->continueButton->transform()->localScale().x, 0.f);
    EXPECT_FALSE(win->continueButton->interactable());
    // The result is left unchecked, as it does not matter whether the tap hits something; what
    // counts is that the panel stays closed.
    TestInput::ClickPath("Canvas/IMG_AdventureWin/BUT_Continue");
    EXPECT_FALSE(Shown(manager->adventurePanel)) << "Continue is not tappable before the fade ends";
    Step(20);
    EXPECT_TRUE(win->continueButton->interactable());
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureWin/BUT_Continue"));
    // The panel opens at the tap and not after the flight, because the piece flies to its place on
    // the panel.
    EXPECT_TRUE(Shown(manager->adventurePanel));
    Step(28);
    EXPECT_FALSE(Shown(manager->adventureWinPanel));
    const auto landed = win->puzzlePieceCtrl->transform()->position();
    EXPECT_NEAR(landed.x, win->pieceTargetPosition.x, 0.01f);
    EXPECT_NEAR(landed.y, win->pieceTargetPosition.y, 0.01f);
}

}  // namespace

namespace {

// From the event's last level on, an adventure level start asks for the end-of-event gift.
TEST_F(AdventurePanelTest, LastLevelStartRequestsTheAdventureGift) {
    // The numbers 1 to n, the first n pieces of a stage.
    auto firstPieces = [](int n) {
        std::vector<int> won(static_cast<size_t>(n));
        std::iota(won.begin(), won.end(), 1);
        return won;
    };
    struct Case {
        int stage;
        std::vector<int> won;
        bool requested;
    } cases[] = {
        {3, firstPieces(23), false},  // 9 + 16 + 23 = 48 of 50 finished
        {2, firstPieces(15), false},
        {3, firstPieces(24), true},  // 49: the last level is the one starting (a request stays pending: last)
    };
    // Being last in its stage is not enough: stage 2 with 15 won starts level 16 of 16 there, but
    // that is 9 + 15 = 24 finished out of 50. With 49 finished the request goes out and the flag
    // stays set, so a case added after that one would find it set before its own start.
    for (const Case& c : cases) {
        Running(1, c.stage, c.won);
        manager->OpenAdventurePanel(false);  // the panel chooses the first piece not won
        manager->CloseAdventurePanel();
        Step();
        ASSERT_NE(Adv().CurrentConfig(), nullptr);
        ASSERT_EQ(Adv().CurrentConfig()->GetTotalLevel(), 50);
        auto& config = Data().RemoteConfigData();
        // Everything that could keep the request back is set to let it through, so the number of
        // levels won decides. A daily cap of 0 does not stop it, as the last case shows.
        config.mega_rewards_enabled = true;
        config.mega_rewards_placement_adventure_event_enabled = true;
        config.mega_rewards_daily_cap = 0;
        if (config.mega_rewards_android_adventure_event.empty()) config.mega_rewards_android_adventure_event = "adventure-placement";
        MegaRewardsManager& mega = MegaRewardsManager::Instance();
        // Read straight before the start, so a request seen afterwards can be put down to this
        // start.
        const bool before = mega.isInSync;
        Data().GameMode = MapManager::GameMode::ADVENTURE;
        driver->ContainersClear();
        driver->LevelStart();
        ASSERT_EQ(driver->State(), ScenePlayManager::GameState::INIT_GAME);
        const bool requested = mega.isInSync;  // the start sent the fetch of the adventure offer
        EXPECT_FALSE(before);
        EXPECT_EQ(requested, c.requested) << "stage " << c.stage << ", " << c.won.size() << " won";
    }
}

}  // namespace

namespace {

// A press on the play screen's adventure button darkens its own colours and a release gives them
// back: the button stays purple and its countdown readable.
TEST_F(AdventurePanelTest, PlayScreenButtonKeepsItsColoursThroughAPress) {
    Running(1, 1, {});
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    AdventurePlayButtonCtrl* button = manager->adventurePlayButtonCtrl.Get();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->gameObject()->activeInHierarchy());
    engine::Image* back = button->buttonBackgroundImage.Get();
    engine::Image* card = button->rewardCardBackgroundImage.Get();
    const engine::Color backColor = back->color(), cardColor = card->color();
    // With a white button, a press that replaces the colour would look the same as one that
    // multiplies it. A colour of its own tells the two apart.
    ASSERT_NE(backColor, engine::Color::white()) << "the button has a colour of its own";
    const engine::Vector2 at = TestInput::CenterOf(button->gameObject());
    TestInput::PointerDown(at);
    // The press multiplies all four channels by 0.8, the alpha too: 0.5 becomes 0.4.
    auto darker = [](engine::Color c) { return engine::Color(c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a * 0.8f); };
    EXPECT_EQ(back->color(), darker(backColor));
    EXPECT_EQ(card->color(), darker(cardColor));
    TestInput::PointerUp(at);
    // Exact equality is asked for, so the release has to bring back the stored colour and repeated
    // presses cannot wear it down.
    EXPECT_EQ(back->color(), backColor);
    EXPECT_EQ(card->color(), cardColor);
    // The countdown (white) stands out from the background.
    const engine::Color ink = button->leftTimeText->color();
    // Adds up the differences of the three channels; black against white would give 3.
    EXPECT_GT(std::abs(ink.r - back->color().r) + std::abs(ink.g - back->color().g) + std::abs(ink.b - back->color().b), 0.5f);
}

}  // namespace

namespace {

// A classic level start that finds the running event ended opens its expiry popup and none of the
// other start popups.
TEST_F(AdventurePanelTest, ExpiredEventAtAClassicStartOpensOnlyItsExpiryPopup) {
    Running(1, 1, {});
    Data().SetAdventureEndTime(TimerManager::Instance().CurrentTime() - TimeSpan::FromMinutes(1));
    Data().RemoteConfigData().skip_ticket_init_num = 3;
    Data().RemoteConfigData().skip_ticket_popup_level = 1;
    Data().SetClassicLevel(1);
    Data().GameMode = MapManager::GameMode::CLASSIC;
    // Proves that the tutorial would be ready to open. Without this, its absence further down
    // would say nothing about the expiry holding it back.
    ASSERT_TRUE(Data().TryPopupSkipTicketGuide(nullptr)) << "the skip-ticket tutorial is due";
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    EXPECT_TRUE(Shown(manager->adventureExpirePanel));
    EXPECT_FALSE(SkipTicketManager::Instance()->skipTicketGuide.IsOpen());
}

// An adventure level start counts the starts on the trial theme; the start whose count has reached
// the delay opens the trial popup, once, and no other start popup after it.
TEST_F(AdventurePanelTest, ThemeTrialPopupOpensOnceAtTheStartThatReachesItsDelay) {
    Running(3, 1, {});
    DataManager& d = Data();
    d.SetIsAdventureBallTrying(true);
    d.SetIsAdventureThemeTryReminded(false);
    // With a delay of 2 and a count of 1, the first start finds 1, which is too few, and raises it
    // to 2. The second finds 2 and opens the popup without counting further; the third finds the
    // reminder used up.
    d.GameStartConfigs().AdventureThemeTrialRemindDelay = 2;
    d.SetAdventureTrilaThemeStartCount(1);
    d.GameMode = MapManager::GameMode::ADVENTURE;
    manager->OpenAdventurePanel(false);  // selects the level to play
    manager->CloseAdventurePanel();
    auto start = [this] {
        driver->ContainersClear();
        driver->LevelStart();
        ASSERT_FALSE(driver->Containers().empty());
    };
    start();
    EXPECT_FALSE(Shown(manager->adventureThemeTryPanel)) << "one start short of the delay";
    EXPECT_EQ(d.AdventureTrilaThemeStartCount(), 2);
    // The skip-ticket tutorial would be due at this start.
    d.RemoteConfigData().skip_ticket_init_num = 3;
    d.RemoteConfigData().skip_ticket_popup_level = 1;
    start();
    EXPECT_TRUE(Shown(manager->adventureThemeTryPanel));
    EXPECT_FALSE(SkipTicketManager::Instance()->skipTicketGuide.IsOpen()) << "nothing opens after the trial popup";
    EXPECT_EQ(d.AdventureTrilaThemeStartCount(), 2);
    manager->CloseAdventureThemeTryPanel();
    // Takes the tutorial away again, so the third start is about the trial popup alone.
    d.RemoteConfigData().skip_ticket_popup_level = 0;
    start();
    EXPECT_FALSE(Shown(manager->adventureThemeTryPanel)) << "once";
    EXPECT_EQ(d.AdventureTrilaThemeStartCount(), 2);
}

// The trial popup flies to the settings gear when it closes; Revert also turns the trial off and
// starts the level again on the player's own theme.
TEST_F(AdventurePanelTest, ThemeTrialFliesToTheGearAndRevertRestartsWithoutTheTrial) {
    Running(3, 1, {});
    Data().SetBallChoose(0);
    Data().SetIsAdventureBallTrying(true);
    const engine::Vector3 gear = TestInput::Find("Canvas/IMG_PlayUI/BUT_Setting")->transform()->position();
    // The trial popup flies to this shared position, so it must be that of the real button by the
    // time the popup closes.
    ASSERT_EQ(SettingCtrl::SettingButtonPosition, gear) << "recorded at the first frame";
    manager->OpenAdventureThemeTryPanel();
    Step(30);
    auto* trial = manager->adventureThemeTryPanel->GetComponent<AdventureThemeTryPanelCtrl>();
    engine::Transform* card = trial->panel->transform();
    const engine::Vector3 start = card->position();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureThemeTry/IMG_Panel/BUT_Try"));
    // 20 of about 25 steps: far enough for the card to be more than halfway to the gear, but with
    // the popup still up. Comparing distances leaves the exact curve of the flight open.
    Step(20);  // most of the way out
    const engine::Vector3 now = card->position();
    const float before = (gear - start).magnitude(), after = (gear - now).magnitude();
    EXPECT_LT(after, before * 0.5f) << "heading for the gear";
    Step(10);
    EXPECT_FALSE(Shown(manager->adventureThemeTryPanel));
    EXPECT_TRUE(Data().IsAdventureBallTrying()) << "kept";

    // Revert, from an adventure level.
    Data().GameMode = MapManager::GameMode::ADVENTURE;
    manager->OpenAdventurePanel(false);
    manager->CloseAdventurePanel();
    driver->ContainersClear();
    driver->LevelStart();
    // Kept for comparing the address and not followed any more, since the restart does away with
    // this tube.
    ContainerCtrl* before0 = driver->Containers().empty() ? nullptr : Tube(0);
    manager->OpenAdventureThemeTryPanel();
    Step(30);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_AdventureThemeTry/IMG_Panel/BUT_Revert"));
    Step(30);
    EXPECT_FALSE(Shown(manager->adventureThemeTryPanel));
    EXPECT_FALSE(Data().IsAdventureBallTrying());
    ASSERT_FALSE(driver->Containers().empty());
    // Revert ends the trial and starts the level anew, so the first tube is another object and the
    // board wears theme 0 from the start.
    EXPECT_NE(Tube(0), before0) << "the level started again";
    EXPECT_EQ(driver->BallThemeIndex(), 0) << "on the player's own theme";
}

}  // namespace

namespace {

// Won pieces show their own cut of the stage picture: the cells of a card tile the picture, and
// every point of a won piece is drawn in the picture's colour at that point of its cell, so two
// pieces of one picture differ and none is a flat colour.
TEST_F(AdventurePanelTest, WonPiecesShowTheirOwnCutOfTheStagePicture) {
    Running(1, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    manager->OpenAdventurePanel(false);
    Step(3);
    auto* card = panel->adventurePuzzleMapCtrlList.at(0).Get();
    ASSERT_EQ(card->puzzlePicecList.size(), 9u);
    // The rectangles are fractions of the picture. Lying within 0 and 1, not overlapping in pairs
    // and having areas that add up to 1 means together that they cover it without gaps; the sum
    // alone would also accept an overlap and a gap of equal size.
    float area = 0;
    for (size_t i = 0; i < 9; ++i) {
        const engine::Rect a = card->puzzlePicecList[i]->pictureRect;
        area += a.width * a.height;
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.xMax() <= 1.0001f && a.yMax() <= 1.0001f) << i;
        for (size_t k = i + 1; k < 9; ++k) {
            const engine::Rect b = card->puzzlePicecList[k]->pictureRect;
            // Two rectangles are apart if one ends before the other begins on at least one axis.
            // The small allowance lets neighbours share an edge despite rounding.
            const bool apart = a.xMax() <= b.x + 1e-4f || b.xMax() <= a.x + 1e-4f || a.yMax() <= b.y + 1e-4f || b.yMax() <= a.y + 1e-4f;
            EXPECT_TRUE(apart) << "pieces " << i + 1 << " and " << k + 1 << " overlap on the picture";
        }
    }
    EXPECT_NEAR(area, 1.f, 1e-4f) << "the cells cover the whole picture";
    const auto& picture = card->puzzlePicecList[0]->RootSprite();
    ASSERT_NE(picture, nullptr);
    // The top-left piece shows the top-left cell.
    EXPECT_NEAR(PieceOf(1, 1)->pictureRect.yMax(), 1.f, 1e-4f);
    // The picture's y runs upwards, so the top row ends at yMax 1 and the left column begins at x
    // 0. A picture cut upside down would fail here.
    EXPECT_NEAR(PieceOf(1, 1)->pictureRect.x, 0.f, 1e-4f);

    const int w = 750, h = 1334;
    engine::SoftwareRenderer renderer;
    engine::PixelBuffer image(w, h);
    renderer.Render(image);
    std::string error;
    ASSERT_TRUE(engine::png::Write(std::string(::testing::TempDir()) + "adventure_pieces.png", image, &error)) << error;
    const engine::Letterbox box = engine::Letterbox::Fit(w, h);
    // Takes a point as fractions of an image's rectangle, turns it into world and then pixel
    // coordinates, and reads the rendered picture there; 0.5, 0.5 is the middle. It refers to
    // image, so it gives sensible colours once the panel has been rendered.
    auto drawn = [&](const engine::Image* img, float fu, float fv) {
        const engine::Rect r = dynamic_cast<const engine::RectTransform*>(img->transform())->worldRect();
        const engine::Vector2 px = box.ToPixel({r.x + r.width * fu, r.y + r.height * fv});
        return image.Get(static_cast<int>(px.x), static_cast<int>(px.y));
    };
    // The largest difference of the three channels on a scale of 255. The drawn colour is in bytes
    // and the picture's runs from 0 to 1, hence the factor.
    auto diff = [](engine::Rgba8 a, engine::Color b) {
        return std::max({std::abs(a.r - b.r * 255), std::abs(a.g - b.g * 255), std::abs(a.b - b.b * 255)});
    };
    const std::pair<float, float> points[] = {{0.2f, 0.2f}, {0.5f, 0.5f}, {0.8f, 0.8f}, {0.2f, 0.8f}, {0.8f, 0.3f}, {0.5f, 0.1f}};
    int piecesWithTwoColours = 0;
    std::vector<std::vector<uint32_t>> seen;
    // Piece 9 is left out: it is the one not won, and so does not show its cut.
    for (int n = 1; n <= 8; ++n) {
        AdventurePuzzlePieceCtrl* piece = PieceOf(1, n);
        ASSERT_EQ(piece->PieceState(), State::UNLOCKED_PARTIAL) << n;
        const engine::Rect cell = piece->pictureRect;
        std::set<uint32_t> colours;
        std::vector<uint32_t> own;
        for (auto [fu, fv] : points) {
            const engine::Rgba8 got = drawn(piece->rootImage.Get(), fu, fv);
            // The same fractions, now within the piece's cell: for a cell from 0 to a third of the
            // width, 0.5 looks at a sixth of the picture.
            const engine::Color want = picture->Sample(cell.x + cell.width * fu, cell.y + cell.height * fv);
            EXPECT_LE(diff(got, want), 24) << "piece " << n << " at " << fu << "," << fv;
            // The set counts how many different colours the piece shows; the vector keeps them in
            // the order of the points, so two pieces can be compared point by point.
            colours.insert(got.Pack());
            own.push_back(got.Pack());
        }
        if (colours.size() > 1) ++piecesWithTwoColours;
        seen.push_back(own);
    }
    // Asked of some piece and not of each, because a cell may well lie in an evenly coloured part
    // of the picture.
    EXPECT_GT(piecesWithTwoColours, 0) << "some piece shows more than one colour of the picture";
    EXPECT_NE(seen[0], seen[1]) << "two pieces of one picture differ";
}

}  // namespace
