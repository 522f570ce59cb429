#include "Scripts/ScenePlayManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePlayButtonCtrl.h"
#include "Scripts/BeginnerGuid.h"
#include "Scripts/DailyTaskManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/StoreButtonState.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "support/PlayFixture.h"

namespace {

using GameState = ScenePlayManager::GameState;

class ScenePlayManagerTest : public PlayTest {
protected:
    static bool CameIn(ContainerCtrl* t) { return t->ator->GetBool("StartInit"); }
    bool RestartRemindShown() const { return driver->restartRemindObj->activeSelf(); }
};

// A board without a move: every top run needs more room than its colour's tubes and the empty
// tubes offer.  With `room` 2 instead of 1, the empty tube and the 2s' tube together make room.
std::vector<TubeSetup> RunOfThreeBoard(int room) {
    return {{4, {1, 2, 2, 2}}, {4, {2, 2, 2}}, {room, {}}, {8, {4, 4, 4, 4, 5, 5, 5, 5}}};
}

TEST_F(ScenePlayManagerTest, SixTubesComeInEveryTenStepsThenTheLockedExtraTubeThenPlay) {
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {3, 3}}, {4, {4, 4}}, {4, {5}}, {4, {5}}});
    ASSERT_EQ(driver->Containers().size(), 6u);
    ASSERT_TRUE(driver->ExternalContainer());
    std::vector<int> cameIn(6, -1);
    int extraLocked = -1, play = -1;
    for (int step = 1; step <= 100; ++step) {
        Step();
        for (int i = 0; i < 6; ++i)
            if (cameIn[i] < 0 && CameIn(Tube(i))) cameIn[i] = step;
        if (extraLocked < 0 && Tube(-1)->isLocked) extraLocked = step;
        if (play < 0 && driver->State() == GameState::PLAY_GAME) play = step;
    }
    EXPECT_EQ(cameIn, (std::vector<int>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(extraLocked, 70);
    EXPECT_TRUE(CameIn(Tube(-1)));
    EXPECT_EQ(play, 80);
}

// Real taps during the bring-in: a tube still waiting for its turn and the extra tube before its
// lock turn are invisible, and take no pour; the balls stay on the board.
TEST_F(ScenePlayManagerTest, TubesNotYetInPlayIgnoreTaps) {
    using engine::ui::TestInput;
    StartBoard({{4, {1, 2}}, {4, {2, 2}}, {4, {}}});
    ContainerCtrl* extra = Tube(-1);
    ASSERT_NE(extra, nullptr);
    Step(10);  // tube 0 is in view, tubes 1 and 2 are not
    ASSERT_TRUE(CameIn(Tube(0)));
    ASSERT_FALSE(CameIn(Tube(1)));
    TestInput::Click(Tube(0)->gameObject());
    EXPECT_EQ(SelectedIndex(), 0);
    TestInput::Click(Tube(2)->gameObject());
    EXPECT_EQ(Colors(2), std::vector<int>{}) << "a tube not yet in view takes no pour";
    EXPECT_EQ(SelectedIndex(), 0);
    EXPECT_EQ(Colors(0), (std::vector<int>{1, 2}));

    Step(20);  // every board tube is in; the extra tube's lock turn is still to come
    ASSERT_TRUE(CameIn(Tube(2)));
    ASSERT_FALSE(extra->isLocked);
    TestInput::Click(extra->gameObject());
    EXPECT_TRUE(extra->ballList.empty()) << "the extra tube takes no ball before its lock turn";
    EXPECT_EQ(Colors(0), (std::vector<int>{1, 2}));
    EXPECT_FALSE(driver->HasMoved());

    UntilPlay();
    ASSERT_TRUE(extra->isLocked);
    // Into the empty tube: a pour onto tube 1 would win the level and take the board away.
    TestInput::Click(Tube(2)->gameObject());
    SettleBalls();
    EXPECT_EQ(Colors(2), (std::vector<int>{2})) << "tubes in play pour as usual";
    TestInput::Click(Tube(0)->gameObject());
    TestInput::Click(extra->gameObject());  // locked: offers the booster, takes no ball
    EXPECT_TRUE(extra->ballList.empty());
}

TEST_F(ScenePlayManagerTest, GuideLevelHasNoExtraTube) {
    // The fixture's first frame started guide level 1.
    EXPECT_EQ(DataManager::Instance().GameMode, MapManager::GameMode::GUIDE);
    EXPECT_FALSE(driver->ExternalContainer());
    EXPECT_FALSE(driver->g_playUI->activeSelf());
}

TEST_F(ScenePlayManagerTest, HasNextStepSumsTheRoomOfEveryAcceptingTube) {
    struct Case {
        const char* name;
        std::vector<TubeSetup> board;
        bool expected;
    } cases[] = {
        {"run of three fits into one free slot plus an empty tube of two", RunOfThreeBoard(2), true},
        {"two free slots in all are not enough for a run of three", RunOfThreeBoard(1), false},
        {"a full tube of another colour offers nothing", {{2, {1, 2}}, {2, {2, 1}}}, false},
        {"a single ball fits the free slot on its colour", {{2, {1, 2}}, {2, {2}}, {1, {1}}}, true},
    };
    for (const Case& c : cases) {
        StartBoard(c.board);
        EXPECT_EQ(driver->HasNextStep(), c.expected) << c.name;
    }
}

TEST_F(ScenePlayManagerTest, RestartReminderFollowsTheNoMoveTestWhileLivesAreOff) {
    StartBoard(RunOfThreeBoard(1));
    UntilPlay();
    EXPECT_TRUE(RestartRemindShown());
    driver->AddContainerTakeEffect(false);  // the empty extra tube makes room again
    Step(2);
    EXPECT_FALSE(RestartRemindShown());
}

TEST_F(ScenePlayManagerTest, WithLivesOnNoMoveOpensTheNoMovesPopupThenTheLosePopup) {
    DataManager::Instance().RemoteConfigData().life_system_enable = true;
    LifeSystemManager* lives = LifeSystemManager::Instance();
    ASSERT_NE(lives, nullptr);
    int lost = 0;
    engine::Connection lostConnection = driver->LevelLost().Connect([&lost] { ++lost; });
    StartBoard(RunOfThreeBoard(1));
    Step(2);
    EXPECT_EQ(lives->levelNoMovesPopupCount, 1) << "the extra tube still waits";
    EXPECT_EQ(lives->levelLosePopupCount, 0);
    EXPECT_EQ(lost, 0) << "not lost while the extra tube can still come in";
    EXPECT_FALSE(RestartRemindShown());
    ScenePlayManagerTestAccess::ForgetExtraTube(*driver);  // as when it was used up
    driver->RemindNoMoreMove(false, 0);
    Step(2);
    EXPECT_EQ(lives->levelLosePopupCount, 1);
    EXPECT_EQ(lost, 1);
}

TEST_F(ScenePlayManagerTest, NoMoveTestWaitsItsDelay) {
    StartBoard(RunOfThreeBoard(1));
    Step(2);
    ASSERT_TRUE(RestartRemindShown());
    driver->AddContainerTakeEffect(false);
    driver->RemindNoMoreMove(false, 0.5f);
    Step(20);
    EXPECT_TRUE(RestartRemindShown()) << "0.4 s into a 0.5 s wait";
    Step(10);
    EXPECT_FALSE(RestartRemindShown());
}

TEST_F(ScenePlayManagerTest, LegalTargetsOfTheSelectionAreHighlighted) {
    // 0: the selection (top 1); 1: empty; 2: top 1 with room; 3: top 1 but full; 4: top 2.
    StartBoard({{4, {2, 1}}, {4, {}}, {4, {2, 1}}, {2, {2, 1}}, {4, {1, 2}}});
    UntilPlay();
    auto lit = [&] {
        std::vector<bool> out;
        for (auto& t : driver->Containers()) out.push_back(t->ator->GetBool("Highlight"));
        return out;
    };
    Tap(0);
    Step();
    EXPECT_EQ(lit(), (std::vector<bool>{false, true, true, false, false}));
    Tap(0);
    Step();
    EXPECT_EQ(lit(), (std::vector<bool>(5, false))) << "nothing selected";
    Tap(1);
    Step();
    EXPECT_EQ(lit(), (std::vector<bool>(5, false))) << "an empty selection offers nothing";
}

TEST_F(ScenePlayManagerTest, NoMoveTestAfterAPourWaitsForItsBallsAndHalfASecond) {
    // One move left: the 2 of tube 1 onto tube 0; after it nothing fits anywhere (the locked
    // extra tube is not in play).  The test runs 0.1 + 0.5 s after that one-ball pour.
    StartBoard({{3, {1, 2}}, {2, {4, 2}}, {2, {3, 1}}});
    UntilPlay();
    ASSERT_FALSE(RestartRemindShown());
    Tap(1);
    Tap(0);
    ASSERT_EQ(Colors(0), (std::vector<int>{1, 2, 2}));
    Step(29);
    EXPECT_FALSE(RestartRemindShown()) << "0.58 s after the pour";
    Step(3);
    EXPECT_TRUE(RestartRemindShown());
}

TEST_F(ScenePlayManagerTest, RestartStartsTheLevelAfresh) {
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    Tap(0);
    Tap(2);
    driver->OnRestartButtonClicked();
    EXPECT_EQ(Colors(0), (std::vector<int>{1, 2}));
    EXPECT_FALSE(driver->HasMoved());
    EXPECT_EQ(ScenePlayManagerTestAccess::RestartCount(*driver), 0);
    EXPECT_EQ(driver->State(), GameState::INIT_GAME);
    const auto events = Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().value("name", ""), "booster_used");
    EXPECT_EQ(Param(events.back(), "type"), "restart");
}

TEST_F(ScenePlayManagerTest, UndoBringsThreeBallsBackOneTenthSecondApart) {
    StartBoard({{4, {2, 1, 1, 1}}, {4, {}}, {4, {2, 1}}});
    UntilPlay();
    Tap(0);
    Tap(1);
    SettleBalls();
    ASSERT_EQ(Colors(1), (std::vector<int>{1, 1, 1}));
    std::vector<ContentCtrl*> back(Tube(1)->ballList.rbegin(), Tube(1)->ballList.rend());
    std::vector<engine::Vector3> start;
    for (ContentCtrl* b : back) start.push_back(b->transform()->position());
    ASSERT_TRUE(StoreButtonState::Instance()->backButton->enable);
    driver->PrestepTakeEffect();
    EXPECT_EQ(Colors(0), (std::vector<int>{2, 1, 1, 1}));
    EXPECT_TRUE(Colors(1).empty());
    EXPECT_FALSE(driver->HasMoved());
    EXPECT_FALSE(StoreButtonState::Instance()->backButton->enable) << "the undo button greys with the list empty";
    std::vector<int> firstMove(3, -1);
    for (int step = 1; step <= 60; ++step) {
        Step();
        for (int i = 0; i < 3; ++i)
            if (firstMove[i] < 0 && back[i]->transform()->position() != start[i]) firstMove[i] = step;
    }
    EXPECT_EQ(firstMove[1] - firstMove[0], 5);
    EXPECT_EQ(firstMove[2] - firstMove[0], 11);
    EXPECT_EQ(DataManager::Instance().LevelUsedBoosterDict[IAPManager::BoosterType::BOOSTER_UNDO], 1);
}

TEST_F(ScenePlayManagerTest, UndoClearsAForceCompletionThatNoLongerHolds) {
    StartBoard({{4, {1, 1, 1, 2}}, {4, {2, 2}}, {4, {}}});
    UntilPlay();
    Tap(0);
    Tap(1);
    ASSERT_TRUE(Tube(0)->isForceFix);
    driver->PrestepTakeEffect();
    EXPECT_FALSE(Tube(0)->isForceFix);
    EXPECT_FALSE(Tube(1)->isForceFix);
    Step(60);
    EXPECT_EQ(driver->State(), GameState::PLAY_GAME) << "no false win after the undo";
}

TEST_F(ScenePlayManagerTest, ClearingTheBoardLeavesNothingToUndo) {
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    Tap(0);
    Tap(2);
    ASSERT_TRUE(driver->HasMoved());
    driver->ContainersClear();
    EXPECT_FALSE(driver->HasMoved());
    driver->PrestepTakeEffect();  // late: nothing happens
    EXPECT_TRUE(driver->Containers().empty());
}

TEST_F(ScenePlayManagerTest, RestartAfterTheExtraTubeKeepsItInPlaceTwice) {
    StartBoard({{4, {1, 2}}, {4, {2, 1}}});
    driver->AddContainerTakeEffect(false);
    ASSERT_EQ(driver->Containers().size(), 3u);
    for (int round = 0; round < 2; ++round) {
        driver->ReturnBack();
        EXPECT_EQ(driver->Containers().size(), 3u) << round;
        EXPECT_FALSE(driver->ExternalContainer()) << round;
        EXPECT_FALSE(StoreButtonState::Instance()->addButton->enable) << round;
        EXPECT_FALSE(Tube(2)->isLocked) << round;
    }
}

TEST_F(ScenePlayManagerTest, RestartWithLivesOnAsksOnlyAfterAMove) {
    DataManager::Instance().RemoteConfigData().life_system_enable = true;
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    ContainerCtrl* before = Tube(0);
    driver->OnRestartButtonClicked();
    EXPECT_NE(Tube(0), before) << "no move yet: restarted at once";
    UntilPlay();
    Tap(0);
    Tap(2);
    before = Tube(0);
    driver->OnRestartButtonClicked();
    EXPECT_EQ(Tube(0), before);
    EXPECT_EQ(LifeSystemManager::Instance()->confirmPopups.size(), 1u);
}

TEST_F(ScenePlayManagerTest, RainbowTubeIsTheLargestEmptyTubeFirstOnTies) {
    engine::GameObject::Create("RainbowFest")->AddComponent<RainbowFestManager>();
    DataManager::Instance().RemoteConfigData().life_system_enable = true;
    DataManager::Instance().SetIsRainbowFestActive(true);
    StartBoard({{4, {1, 1}}, {4, {}}, {5, {}}, {5, {1, 1}}});
    EXPECT_EQ(driver->RainbowFestContainer(), Tube(2));
    StartBoard({{4, {1, 1}}, {5, {}}, {5, {}}, {4, {1, 1}}});
    EXPECT_EQ(driver->RainbowFestContainer(), Tube(1));
    EXPECT_EQ(driver->GetRainbowFestTubeUseLimit(), 4);
    DataManager::Instance().RemoteConfigData().life_system_enable = false;
    StartBoard({{4, {1, 1}}, {5, {}}, {5, {}}, {4, {1, 1}}});
    EXPECT_FALSE(driver->RainbowFestContainer());
    EXPECT_EQ(driver->GetRainbowFestTubeUseLimit(), 0);
    // Lives on again, a challenge level of the same board: classic levels only.
    DataManager& data = DataManager::Instance();
    data.RemoteConfigData().life_system_enable = true;
    MapManager::Instance().ChallengeMode14CMap.SetText(MapText({{4, {1, 1}}, {5, {}}, {5, {}}, {4, {1, 1}}}));
    data.GameMode = MapManager::GameMode::CHALLENGE;
    data.SetChallengeLevel(1);
    driver->ContainersClear();
    driver->LevelStart();
    ASSERT_EQ(driver->Containers().size(), 4u);
    EXPECT_FALSE(driver->RainbowFestContainer());
}

TEST_F(ScenePlayManagerTest, RainbowLookEndsWhenItsColourSlotsAreUsed) {
    engine::GameObject::Create("RainbowFest")->AddComponent<RainbowFestManager>();
    DataManager::Instance().RemoteConfigData().life_system_enable = true;
    DataManager::Instance().SetIsRainbowFestActive(true);
    DataManager::Instance().RemoteConfigData().rainbowfest_tube_use_limit = 2;
    StartBoard({{4, {3, 1}}, {4, {3, 2}}, {4, {}}});
    UntilPlay();
    ContainerCtrl* rainbow = Tube(2);
    EXPECT_TRUE(rainbow->rainbowOverlayTrans->gameObject()->activeSelf());
    Tap(0);
    Tap(2);
    EXPECT_EQ(rainbow->rainbowCountText->text(), "1");
    Tap(1);
    Tap(2);  // a foreign colour: the last slot
    EXPECT_EQ(Colors(2), (std::vector<int>{1, 2}));
    EXPECT_FALSE(driver->IsRainbowFestTubeActive(rainbow));
    EXPECT_FALSE(rainbow->rainbowOverlayTrans->gameObject()->activeSelf());
    Tap(0);
    Tap(2);  // now the ordinary rule: a 3 on a 2 is refused
    EXPECT_EQ(Colors(2), (std::vector<int>{1, 2}));
}

TEST_F(ScenePlayManagerTest, LevelTheMapsCannotSupplyStopsPlay) {
    MapManager& maps = MapManager::Instance();
    maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
    maps.ClassicModeMap.SetText("{\"datas\":[]}");
    DataManager::Instance().GameMode = MapManager::GameMode::CLASSIC;
    driver->ContainersClear();
    driver->LevelStart();
    EXPECT_EQ(driver->State(), GameState::STOP_GAME);
    EXPECT_TRUE(driver->Containers().empty());
    EXPECT_FALSE(driver->ExternalContainer());
    EXPECT_TRUE(engine::Debug::CapturedContains("has no playable map"));
    ASSERT_NE(HomeManager::Instance(), nullptr);
    EXPECT_TRUE(HomeManager::Instance()->IsHomePanelShown()) << "the player lands on the home panel";
}

TEST_F(ScenePlayManagerTest, CountersAndTextsFollowTheSavedValues) {
    StartBoard({{4, {1, 2}}, {4, {2, 1}}});
    DataManager::Instance().SetDiamond(1234);
    DataManager::Instance().SetSkipTicket(3);
    Step();
    EXPECT_EQ(driver->diamondText->text(), "1234");
    EXPECT_EQ(driver->skipTicketText->text(), std::to_string(DataManager::Instance().TotalSkipTicket()));
    EXPECT_EQ(driver->levelTypeText->text(), "CLASSIC");
    EXPECT_EQ(driver->levelCntText->text(), "1");
}

// ---------------------------------------------------------------- the win

class WinSequenceTest : public ScenePlayManagerTest {};

// LevelWon is published once, when the win has been reported and the level has moved on, before
// the play screen closes; half a second later the board clears and the win panel opens.
TEST_F(WinSequenceTest, LevelWonComesOnceAfterEveryWinStepAndTheClassicLevelAdvances) {
    StartBoard({{4, {1, 1, 1}}, {4, {1}}, {4, {2, 2, 2, 2}}, {4, {}}});
    UntilPlay();
    ClearEvents();
    engine::AudioLog::Clear();
    const int homeCount = HomeManager::completeLevelCount;
    const int couponCount = IAPCouponDataManager::CompleteLevelCount;
    struct Seen {
        int times = 0;
        GameState state = GameState::STOP_GAME;
        int classicLevel = 0, homeCount = 0, couponCount = 0;
        bool playUi = true, winSound = false;
        std::vector<std::string> events;
    } seen;
    engine::Connection wonConnection = driver->LevelWon().Connect([&] {
        ++seen.times;
        seen.state = driver->State();
        seen.classicLevel = DataManager::Instance().ClassicLevel();
        seen.homeCount = HomeManager::completeLevelCount;
        seen.couponCount = IAPCouponDataManager::CompleteLevelCount;
        seen.playUi = driver->g_playUI->activeSelf();
        seen.winSound = !engine::AudioLog::StartedClips().empty();
        seen.events = EventNames();
    });
    Tap(1);
    Tap(0);
    for (int i = 0; i < 200 && driver->State() != GameState::END_GAME; ++i) Step();
    ASSERT_EQ(driver->State(), GameState::END_GAME);
    ASSERT_EQ(seen.times, 1);
    EXPECT_EQ(seen.state, GameState::END_GAME);
    EXPECT_EQ(seen.classicLevel, 2);
    EXPECT_EQ(seen.homeCount, homeCount + 1);
    EXPECT_EQ(seen.couponCount, couponCount + 1);
    EXPECT_TRUE(seen.playUi) << "the play screen closes after the win's counters";
    EXPECT_FALSE(driver->g_playUI->activeSelf());
    EXPECT_TRUE(seen.winSound);
    EXPECT_NE(std::find(seen.events.begin(), seen.events.end(), "level_won"), seen.events.end())
        << ::testing::PrintToString(seen.events);
    EXPECT_EQ(driver->Containers().size(), 2u) << "the empty tubes went";
    Step(30);  // 0.5 s later the board clears and the win panel opens
    EXPECT_TRUE(driver->g_winPanel->activeSelf());
    EXPECT_TRUE(driver->Containers().empty());
    Step(200);
    EXPECT_EQ(DataManager::Instance().ClassicLevel(), 2) << "the win ran once";
    EXPECT_EQ(seen.times, 1);
}

TEST_F(WinSequenceTest, RemainingTubesSlideToTheLayoutOfTheReducedCount) {
    StartBoard({{4, {1, 1, 1}}, {4, {1}}, {4, {2, 2, 2, 2}}, {4, {}}});
    UntilPlay();
    Tap(1);
    Tap(0);
    for (int i = 0; i < 200 && driver->State() != GameState::END_GAME; ++i) Step();
    Step(10);
    const auto& arrange = MapManager::Instance().MapArrangeData;
    engine::Transform* board = driver->g_gameCanvasTrans.Get();
    for (int i = 0; i < 2; ++i) {
        const engine::Vector3 want = board->TransformPoint(arrange->GetContainerLocalPosition(i, 2));
        EXPECT_NEAR(Tube(i)->transform()->position().x, want.x, 0.01f) << i;
        EXPECT_NEAR(Tube(i)->transform()->position().y, want.y, 0.01f) << i;
    }
}

// LevelStarted comes once per start, with the board built and the bring-in begun, after the
// start's own analytics event.
TEST_F(WinSequenceTest, LevelStartedComesOncePerStartWithTheBoardBuilt) {
    struct Seen {
        int times = 0;
        GameState state = GameState::STOP_GAME;
        size_t tubes = 0;
        bool levelStartSent = false;
    } seen;
    engine::Connection startedConnection = driver->LevelStarted().Connect([&] {
        ++seen.times;
        seen.state = driver->State();
        seen.tubes = driver->Containers().size();
        const std::vector<std::string> names = EventNames();
        seen.levelStartSent = std::find(names.begin(), names.end(), "level_started") != names.end();
    });
    ClearEvents();
    StartBoard({{4, {1, 2}}, {4, {2, 1}}});
    EXPECT_EQ(seen.times, 1);
    EXPECT_EQ(seen.state, GameState::INIT_GAME);
    EXPECT_EQ(seen.tubes, 2u);
    EXPECT_TRUE(seen.levelStartSent);
    const std::vector<std::string> names = EventNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "level_started"), names.end()) << ::testing::PrintToString(names);
    // A level the maps cannot supply never starts.
    MapManager::Instance().ClassicModeMap.SetText("{\"datas\":[]}");
    driver->ContainersClear();
    driver->LevelStart();
    EXPECT_EQ(seen.times, 1);
}

// ---------------------------------------------------------------- who hears of a level

// What the managers that follow the level see at its start and at its win: the mode and the level
// each one works from, whichever way it hears of them.
class LevelListenersTest : public ScenePlayManagerTest {
protected:
    using Mode = MapManager::GameMode;
    // A one-move board: the lone 1 joins its run and the level is won.
    static std::vector<TubeSetup> OneMoveBoard() { return {{4, {1, 1, 1}}, {4, {1}}, {4, {2, 2, 2, 2}}, {4, {}}}; }
    // Clears the board and starts `level` of `mode` on a one-level map of `tubes`.
    void StartLevel(Mode mode, int level, const std::vector<TubeSetup>& tubes) {
        MapManager& maps = MapManager::Instance();
        maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
        const std::string text = MapText(tubes);
        maps.GuideModeMap.SetText(text);
        maps.ClassicModeMap.SetText(text);
        maps.ChallengeMode11CMap.SetText(text);
        maps.ChallengeMode14CMap.SetText(text);
        DataManager& data = DataManager::Instance();
        data.SetIsGuideModeFinished(mode != Mode::GUIDE);
        data.GameMode = mode;
        if (mode == Mode::GUIDE) data.guideLevel = level;
        else data.SetLevel(level);
        driver->ContainersClear();
        driver->LevelStart();
    }
    // Plays the one move of OneMoveBoard and runs until the win sequence has run.
    void WinOneMove() {
        UntilPlay();
        Tap(1);
        Tap(0);
        for (int i = 0; i < 200 && driver->State() != GameState::END_GAME; ++i) Step();
        ASSERT_EQ(driver->State(), GameState::END_GAME);
    }
    static engine::GameObject* AdventureButton() {
        return AdventureManager::Instance()->adventurePlayButtonCtrl->gameObject();
    }
    static engine::GameObject* DailyTaskButton() { return DailyTaskManager::Instance()->dailyTaskButton->gameObject(); }
};

// At a level start the guide shows its overlay only on its own first levels and clears it
// elsewhere; the challenge hides the adventure and daily-task buttons, the classic start shows them
// as the adventure event stands (none runs here: no daily-task button); level_started is sent
// before the listeners of LevelStarted run.
TEST_F(LevelListenersTest, EachModeStartSetsTheGuideAndTheSideButtons) {
    struct Case {
        const char* name;
        Mode mode;
        int level;
        bool guideOverlay, secondOverlay, skipButton, adventureButton, dailyTaskButton;
    } cases[] = {
        {"first guide level", Mode::GUIDE, 1, true, false, true, true, true},
        {"second guide level", Mode::GUIDE, 2, false, true, true, true, true},
        {"third guide level", Mode::GUIDE, 3, false, false, false, true, true},
        {"classic", Mode::CLASSIC, 1, false, false, false, true, false},
        {"challenge", Mode::CHALLENGE, 1, false, false, false, false, false},
    };
    BeginnerGuid* guide = BeginnerGuid::Instance();
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(AdventureManager::Instance(), nullptr);
    ASSERT_NE(DailyTaskManager::Instance(), nullptr);
    for (const Case& c : cases) {
        // Left over from an earlier level: what the start leaves alone stays as it was.
        guide->guide_lv1->SetActive(true);
        guide->guideSkipButton->gameObject()->SetActive(!c.skipButton);  // every start sets it
        AdventureButton()->SetActive(true);
        DailyTaskButton()->SetActive(true);
        ClearEvents();
        int started = 0;
        bool sentBeforeListeners = false;
        engine::Connection startedConnection = driver->LevelStarted().Connect([&] {
            ++started;
            const std::vector<std::string> names = EventNames();
            sentBeforeListeners = std::find(names.begin(), names.end(), "level_started") != names.end();
        });
        StartLevel(c.mode, c.level, OneMoveBoard());
        startedConnection.Reset();
        EXPECT_EQ(started, 1) << c.name;
        EXPECT_TRUE(sentBeforeListeners) << c.name;
        const std::vector<std::string> names = EventNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "level_started"), 1) << c.name;
        EXPECT_EQ(guide->guide_lv1->activeSelf(), c.guideOverlay) << c.name;
        EXPECT_EQ(guide->guide_lv2->activeSelf(), c.secondOverlay) << c.name;
        EXPECT_EQ(guide->guideSkipButton->gameObject()->activeSelf(), c.skipButton) << c.name;
        EXPECT_EQ(AdventureButton()->activeSelf(), c.adventureButton) << c.name;
        EXPECT_EQ(DailyTaskButton()->activeSelf(), c.dailyTaskButton) << c.name;
    }
}

// The analytics stream of a win and of the start that follows it: the win that completes the day's
// tasks sends daily_tasks_complete straight after level_won, with nothing in between, and the next
// start closes the win panel before it sends level_started.
TEST_F(LevelListenersTest, TheStartAndTheWinReportInTheirOrder) {
    DailyTaskManager* daily = DailyTaskManager::Instance();
    ASSERT_NE(daily, nullptr);
    using T = DailyTaskManager::DailyTaskType;
    using R = DailyTaskManager::DailyTaskRewardType;
    using M = DailyTaskManager::DailyTaskMode;
    daily->SetAdventureValidSource([] { return true; });
    daily->adventureEnableDailyTaskConfigList = {
        {M::ADVENTURE_ENABLE, 1, T::CLASSIC_LEVEL_FINISH, 1, R::ADVENTURE_TICKET, 1},
        {M::ADVENTURE_ENABLE, 2, T::DAILY_TASK_COMPLETE_ALL, 1, R::ADVENTURE_TICKET, 1},
    };
    DataManager& data = DataManager::Instance();
    data.SetIsDailyTaskTutorialFinished(true);
    data.SetDailyClassicLevelFinished(0);
    data.SetDailyTaskCompleteAll(false);

    StartLevel(Mode::CLASSIC, 1, OneMoveBoard());
    ClearEvents();
    WinOneMove();
    const std::vector<std::string> won = EventNames();
    const auto at = std::find(won.begin(), won.end(), "level_won");
    ASSERT_NE(at, won.end()) << ::testing::PrintToString(won);
    ASSERT_NE(at + 1, won.end()) << ::testing::PrintToString(won);
    EXPECT_EQ(*(at + 1), "daily_tasks_complete") << ::testing::PrintToString(won);
    EXPECT_EQ(std::count(won.begin(), won.end(), "daily_tasks_complete"), 1) << ::testing::PrintToString(won);

    Step(150);  // the win panel is up
    ClearEvents();
    StartLevel(Mode::CLASSIC, 2, OneMoveBoard());
    // The win panel closes first (its "closed" report), then level_started; no start popup is due.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"popup_interaction", "level_started"}));
}

// At a win the analytics and the rainbow fest are told the level just won, before the level moves
// on; the home and coupon counters count a won level of the modes past the guide only, so the last
// guide level, whose win ends the guide, is not counted; the guide overlay goes.
TEST_F(LevelListenersTest, TheWinIsCountedForTheLevelAndModeJustPlayed) {
    struct Case {
        const char* name;
        Mode mode;
        int unlockAt;        // rainbow fest unlock level
        bool festUnlocked;   // unlocked by this win
        int counted;         // added to the home and coupon counters
        Mode modeAfter;
    } cases[] = {
        {"classic level 1, fest unlocks at 1", Mode::CLASSIC, 1, true, 1, Mode::CLASSIC},
        {"classic level 1, fest unlocks at 2", Mode::CLASSIC, 2, false, 1, Mode::CLASSIC},
        {"last guide level", Mode::GUIDE, 1, false, 0, Mode::CLASSIC},
    };
    DataManager& data = DataManager::Instance();
    data.RemoteConfigData().life_system_enable = true;
    data.RemoteConfigData().rainbowfest_level_progression = 3;
    BeginnerGuid* guide = BeginnerGuid::Instance();
    for (const Case& c : cases) {
        data.RemoteConfigData().rainbowfest_unlock_at_level = c.unlockAt;
        data.SetIsRainbowFestUnlocked(false);
        StartLevel(c.mode, 1, OneMoveBoard());
        guide->guide_lv1->SetActive(true);
        const int homeCount = HomeManager::completeLevelCount;
        const int couponCount = IAPCouponDataManager::CompleteLevelCount;
        ClearEvents();
        WinOneMove();
        EXPECT_EQ(c.mode == Mode::GUIDE ? data.guideLevel : data.ClassicLevel(), 2) << c.name;
        EXPECT_EQ(data.GameMode, c.modeAfter) << c.name;
        EXPECT_EQ(data.IsRainbowFestUnlocked(), c.festUnlocked) << c.name;
        EXPECT_EQ(HomeManager::completeLevelCount, homeCount + c.counted) << c.name;
        EXPECT_EQ(IAPCouponDataManager::CompleteLevelCount, couponCount + c.counted) << c.name;
        EXPECT_FALSE(guide->guide_lv1->activeSelf()) << c.name;
        const std::vector<nlohmann::json> events = Events();
        const auto won = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.value("name", "") == "level_won"; });
        ASSERT_NE(won, events.end()) << c.name;
        EXPECT_EQ(Param(*won, "level_number"), "1") << c.name;
        Step(150);  // the step after the win (the panel, or the next guide level) has run
    }
}

}  // namespace
