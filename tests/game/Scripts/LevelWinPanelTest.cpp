// The level-win screens: the multiplier bar and coin counter on their own, and the panels on the
// play scene driven by clicks, with the frame clock stepped by hand (0.02 s a frame, one fixed
// step each).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Scenes/RewardPanels.h"
#include "Scenes/SceneKit.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/DailyTaskManager.h"
#include "Scripts/LargeLevelWinPanelCtrl.h"
#include "Scripts/LevelWinPanelCtrl.h"
#include "Scripts/LevelWinVisual.h"
#include "Scripts/PrizeWinAdd.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/RewardedAdPort.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/SmallLevelWinPanelCtrl.h"
#include "Scripts/VictoryMultiCoinCtrl.h"
#include "engine/ui/PixelBuffer.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "engine/Animator.h"
#include "support/PlayFixture.h"

namespace {

using engine::ui::TestInput;
using GameState = ScenePlayManager::GameState;

// Drives the multiplier bar without a level-win panel. Bar() builds the areas and registers a
// listener, so the tests can compare what the bar announces with where its pointer stands.
class MultiBarTest : public EngineTest {
protected:
    // Each x becomes an area 100 wide, and the multiples count up from 2 in list order: {-200, 0,
    // 200} gives 2 at -200, 3 at 0 and 4 at 200. An empty list gives a bar with a pointer and no
    // areas.
    VictoryMultiCoinCtrl* Bar(std::initializer_list<float> xs) {
        engine::GameObject* canvas = SceneKit::MakeCanvas("Canvas");
        engine::GameObject* root = SceneKit::MakeRect("Bar", canvas, {0, 0}, {600, 100});
        engine::GameObject* pointer = SceneKit::MakeRect("Pointer", root, {0, 40}, {20, 20});
        auto* bar = root->AddComponent<VictoryMultiCoinCtrl>();
        bar->pointerObj = pointer;
        bar->Awake();
        int m = 2;
        for (float x : xs) {
            auto* img = SceneKit::MakeImage("Area", root, {x, 0}, {100, 60}, engine::Color::white());
            // White is the colour of an area at rest and black the colour while the pointer is on
            // it; the area's image is kept in the entry so that a test can read which of the two
            // it has.
            bar->multiCoinAreaList.push_back({m++, engine::Color::white(), engine::Color::black(), img->GetComponent<engine::RectTransform>(), nullptr, img});
        }
        // The listener keeps only the last multiple announced. told is 0 until the first
        // announcement, a value no area here can have.
        bar->OnMultiNumChanged().Add(&told, [this](int v) { told = v; });
        return bar;
    }
    int told = 0;
};

// At the default speed the pointer covers the 400 units between the outer areas in 50 steps, 8 a
// step: x is -200 + 35 * 8 = 80 at step 35 and 200 at step 50. Step 51 only turns it round, and 50
// more steps bring it back to -200 at step 101.
TEST_F(MultiBarTest, PointerSweepsInSinglePrecisionAndTurnsWithoutAJump) {
    VictoryMultiCoinCtrl* bar = Bar({-200, 0, 200});
    Step();  // first frame: in use, initialised
    ASSERT_TRUE(bar->LevelWinLotteryOn());
    // Puts the pointer back on the first area, so that the step numbers below count from a known
    // place.
    bar->Init();
    EXPECT_EQ(bar->PointerX(), -200.f);
    EXPECT_EQ(told, 2);
    for (int step = 1; step <= 101; ++step) {
        // The positions are sums of many float steps, hence the small tolerances below; the exact
        // comparisons are kept for places where the pointer has just been set or has not moved.
        Step();
        if (step == 35) {
            EXPECT_NEAR(bar->PointerX(), 80.f, 0.01f);
            EXPECT_EQ(told, 2) << "between areas the first counts";
        }
        // The pointer has reached the end but the direction has not changed yet: the turn takes a
        // step of its own, which the next check pins down.
        if (step == 50) {
            EXPECT_NEAR(bar->PointerX(), 200.f, 0.001f);
            EXPECT_TRUE(bar->moveToRight);
            EXPECT_EQ(told, 4);
        }
        if (step == 51) {
            EXPECT_FALSE(bar->moveToRight) << "turns on the 51st step";
            EXPECT_EQ(bar->PointerX(), 200.f);
        }
        // 25 steps after the turn the pointer has come back 25 * 8 = 200 units from 200, which is
        // the centre of the area with multiple 3.
        if (step == 76) {
            EXPECT_EQ(told, 3) << "the middle area at x 0";
        }
    }
    EXPECT_NEAR(bar->PointerX(), -200.f, 0.001f);
    const float x = bar->PointerX();
    // Asking for the claim multiple also stops the pointer, so the multiple the player pressed on
    // can't change afterwards. The five further steps check that it stays put.
    EXPECT_EQ(bar->GetPressClaimCoeff(), 2);
    Step(5);
    EXPECT_EQ(bar->PointerX(), x) << "stopped";
}

// At a speed whose sum lands exactly on the end the pointer stays there for the step on which it
// turns; only the area under it lights up.
TEST_F(MultiBarTest, PointerRestsOnTheEndForItsTurnAndOnlyItsAreaLightsUp) {
    VictoryMultiCoinCtrl* bar = Bar({-200, 0, 200});
    // The speed is a share of the whole sweep per step: a quarter of 400 units moves the pointer
    // 100 a step, and these sums are exact in float, so the positions can be compared without a
    // tolerance.
    bar->moveSpeed = 0.25f;
    Step();
    bar->Init();
    std::vector<float> xs;
    for (int i = 0; i < 6; ++i) {
        Step();
        xs.push_back(bar->PointerX());
        // At i == 3 the pointer has just arrived at 200, on the third area, whose index is 2.
        if (i != 3) continue;
        for (size_t a = 0; a < 3; ++a)
            EXPECT_EQ(bar->multiCoinAreaList[a].imageShow->color(), a == 2 ? engine::Color::black() : engine::Color::white())
                << "area " << a;
    }
    // 200 appears twice because the fifth step is spent on turning; the sixth is the first to move
    // left.
    EXPECT_EQ(xs, (std::vector<float>{-100, 0, 100, 200, 200, 100}));
}

// Covers both ways to the fixed multiple of 3: before the first frame the bar is not in use, and
// after it the bar is in use but has no area to take a multiple from. The ten extra steps run the
// sweep over an empty list.
TEST_F(MultiBarTest, FixedMultipleWhenNotInUseOrWithoutAreas) {
    VictoryMultiCoinCtrl* bar = Bar({});
    bar->Init();
    EXPECT_EQ(bar->GetPressClaimCoeff(), 3) << "not in use";
    Step();
    Step(10);
    EXPECT_EQ(bar->GetPressClaimCoeff(), 3) << "no areas";
}

class PrizeWinAddTest : public EngineTest {};

// The frames add up as one to start, 15 to fade in (0.3 s), 50 to count (1 s), 100 to hold (2 s)
// and 50 to fade out (1 s). The state checks sit a few frames before and after each change, at
// totals of 14, 17, 65, 69, 167 and 171 frames.
TEST_F(PrizeWinAddTest, FadesInCountsHoldsAndFadesOut) {
    engine::GameObject* canvas = SceneKit::MakeCanvas("Canvas");
    auto* img = SceneKit::MakeImage("Prize", canvas, {0, 0}, {200, 60}, engine::Color::white());
    engine::Text* text = SceneKit::MakeText("TEXT_Cnt", img->gameObject(), {0, 0}, {200, 60}, "", 30, engine::Color::white());
    auto* prize = img->gameObject()->AddComponent<PrizeWinAdd>();
    prize->showText = text;
    // The arguments are the start and end of the count, then the fade-in time and the counting
    // time in seconds.
    prize->CoinPrizeAddInit(1000, 1150, 0.3f, 1);
    Step(14);  // the first frame starts the fade; 0.3 s of fading follows
    EXPECT_EQ(prize->actState, PrizeWinAdd::ActState::SHOW);
    Step(3);
    EXPECT_EQ(prize->actState, PrizeWinAdd::ActState::ADD);
    EXPECT_FLOAT_EQ(img->color().a, 1.f);
    Step(25);
    // Half of the 1 s count has passed, so the figure is near 1000 + 150 / 2 = 1075. It moves 3
    // coins a frame, and the tolerance of 5 covers the frame or two by which the count began
    // before the previous check.
    EXPECT_NEAR(std::stoi(text->text()), 1075, 5);
    Step(23);
    EXPECT_EQ(prize->actState, PrizeWinAdd::ActState::ADD) << "the count takes 1 s";
    Step(4);
    EXPECT_EQ(text->text(), "1150");
    EXPECT_EQ(prize->actState, PrizeWinAdd::ActState::DELAY);
    Step(98);
    EXPECT_EQ(prize->actState, PrizeWinAdd::ActState::DELAY) << "holds 2 s";
    Step(4);
    EXPECT_EQ(prize->actState, PrizeWinAdd::ActState::DISAPPEAR);
    Step(25);
    const float faded = img->color().a;
    // Opacity falls by 0.02 a frame. The fade may have begun up to four frames before the state
    // check above, which is the 0.08 allowed here.
    EXPECT_NEAR(faded, 0.5f, 0.08f) << "a 1 s fade";
    prize->CoinPrizeAddInit(1150, 1200, 0.3f, 1);  // a new count picks up the opacity it has
    // The first frame after a new count only starts the fade, so the opacity must still be exactly
    // what it was; the frame after that is the first to raise it.
    Step();
    EXPECT_EQ(prize->actState, PrizeWinAdd::ActState::SHOW);
    EXPECT_FLOAT_EQ(img->color().a, faded);
    Step();
    EXPECT_GT(img->color().a, faded);

    prize->DataClear();
    // With a show time of 0 there is no fade to step through: the opacity is already full when the
    // call returns, before any frame has run.
    prize->CoinPrizeAddInit(0, 10, 0, 1);
    EXPECT_FLOAT_EQ(img->color().a, 1.f) << "a show time of 0 shows at once";
}

// Floats just below 2^31 are 128 apart, so both kMax - 40 and kMax round to 2^31, one more than an
// int can hold. A count worked out in float must be limited to its end before it goes back to int.
TEST_F(PrizeWinAddTest, NeverShowsMoreThanItsEndAtTheIntegerMaximum) {
    engine::GameObject* canvas = SceneKit::MakeCanvas("Canvas");
    auto* img = SceneKit::MakeImage("Prize", canvas, {0, 0}, {200, 60}, engine::Color::white());
    engine::Text* text = SceneKit::MakeText("TEXT_Cnt", img->gameObject(), {0, 0}, {200, 60}, "", 30, engine::Color::white());
    auto* prize = img->gameObject()->AddComponent<PrizeWinAdd>();
    prize->showText = text;
    constexpr int kMax = std::numeric_limits<int>::max();
    prize->CoinPrizeAddInit(kMax - 40, kMax, 0, 1);
    // 80 frames are enough for the 1 s count and end within the 2 s hold, so the final figure is
    // still on show.
    Step(80);
    EXPECT_EQ(text->text(), std::to_string(kMax)) << "the float of INT_MAX is 2^31";
}

// A counter built as the level-win panels build theirs: fully transparent until a count arrives.
PrizeWinAdd* MakeCounter() {
    // Each counter gets a canvas of its own, so a test can switch off one counter with everything
    // above it before it makes the next.
    engine::GameObject* canvas = SceneKit::MakeCanvas("Canvas");
    auto* img = SceneKit::MakeImage("Prize", canvas, {0, 0}, {200, 60}, engine::Color{1, 1, 1, 0});
    engine::Text* text = SceneKit::MakeText("TEXT_Cnt", img->gameObject(), {0, 0}, {200, 60}, "", 30, engine::Color{1, 1, 1, 0});
    auto* prize = img->gameObject()->AddComponent<PrizeWinAdd>();
    prize->showText = text;
    return prize;
}

// A second count arriving at any point goes on from the opacity the counter has (never darker for
// a frame), counts from its own start at its own rate, and ends held at its own end.
TEST_F(PrizeWinAddTest, ASecondCountPicksUpWhereTheCounterStands) {
    using S = PrizeWinAdd::ActState;
    // One point in the first count's life at which the second count arrives, with the frames the
    // counter may take from there. The frame numbers are compared exactly, so a change to a rate
    // or to the order of the states shows up here.
    struct Case {
        const char* name;
        S arriveIn;
        int framesIn;       // frames after the state was reached
        float showTime;     // of the second count
        int framesToFull;   // from its arrival until fully shown (0: it already is)
        int framesToHold;   // from its arrival until it holds at 1200
    };
    // The slower fade starts at about 5 / 15 of full opacity, and the remaining two thirds at 0.6
    // s take 20 frames; 50 frames of counting then give 70. In the last case 8 frames finish the
    // fade and 50 the count, 58 in all. An opaque counter skips the fade and needs only the count,
    // with one frame more when it starts from the hold.
    const Case cases[] = {
        {"fading in, a slower fade picks up", S::SHOW, 5, 0.6f, 20, 70},
        {"counting, the count starts again", S::ADD, 10, 0.3f, 0, 50},
        {"holding, it counts on", S::DELAY, 30, 0.3f, 0, 51},
        {"fading out, it fades back in", S::DISAPPEAR, 20, 0.3f, 8, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrizeWinAdd* prize = MakeCounter();
        prize->CoinPrizeAddInit(1000, 1150, 0.3f, 1);
        // Runs the first count until the wanted state appears. The limit of 400 frames keeps a
        // counter that never gets there from hanging the test, and the assertion after the loop
        // reports it.
        for (int i = 0; i < 400 && prize->actState != c.arriveIn; ++i) Step();
        ASSERT_EQ(prize->actState, c.arriveIn);
        Step(c.framesIn);
        // The extra frames must not carry the counter into its next state, or the case would test
        // a different arrival from the one it names.
        ASSERT_EQ(prize->actState, c.arriveIn);
        float alpha = prize->showImage->color().a;
        int shown = std::stoi(prize->showText->text());
        prize->CoinPrizeAddInit(1150, 1200, c.showTime, 1);
        // -1 means not seen yet. A counter that is already opaque has nothing to fade, so its
        // frame is 0 from the start.
        int full = alpha == 1.f ? 0 : -1, hold = -1;
        for (int f = 1; f <= 300 && hold < 0; ++f) {
            Step();
            const float a = prize->showImage->color().a;
            const int n = std::stoi(prize->showText->text());
            EXPECT_GE(a, alpha) << "frame " << f;
            // When the second count interrupts the first, the figure leaves the first count's
            // range and must be at least the new start of 1150. In the other cases it may not fall
            // below what the previous frame showed.
            EXPECT_GE(n, c.arriveIn == S::ADD ? 1150 : shown) << "frame " << f;
            EXPECT_LE(n, 1200);
            alpha = a, shown = n;
            if (full < 0 && a == 1.f) full = f;
            // The state alone is not enough: a count that arrives during the hold finds the
            // counter already in DELAY with 1150 on show, so the figure must have reached 1200 as
            // well.
            if (prize->actState == S::DELAY && n == 1200) hold = f;
        }
        EXPECT_EQ(full, c.framesToFull);
        EXPECT_EQ(hold, c.framesToHold);
        EXPECT_EQ(prize->showText->text(), "1200");
        EXPECT_FLOAT_EQ(prize->showText->color().a, 1.f);
        // Switches off the canvas, the counter's parent, so that this counter doesn't run on while
        // the next case steps its frames.
        prize->gameObject()->transform()->parent()->gameObject()->SetActive(false);
    }
}

// Switched off part-way, the counter stands still and goes on from there once shown again, as if
// those frames had not been.
TEST_F(PrizeWinAddTest, SwitchedOffPartWayItGoesOnFromThereWhenShown) {
    for (int offAt : {5, 30, 140}) {  // fading in, counting, fading out
        SCOPED_TRACE(offAt);
        // One entry per visible frame, opacity and figure. The frames spent switched off are not
        // recorded, so equal indexes in the two lists stand for equal moments of the animation.
        std::vector<std::pair<float, std::string>> plain, paused;
        for (auto* run : {&plain, &paused}) {
            PrizeWinAdd* prize = MakeCounter();
            prize->CoinPrizeAddInit(1000, 1150, 0.3f, 1);
            // 260 frames outlast the whole sequence of about 216, so both runs must end in STOP.
            for (int f = 0; f < 260; ++f) {
                if (run == &paused && f == offAt) {
                    prize->gameObject()->SetActive(false);
                    // Twelve frames pass while the object is inactive. If the counter measured its
                    // time by the clock rather than by its own active frames, it would come back
                    // about 0.24 s ahead of the plain run.
                    Step(12);
                    prize->gameObject()->SetActive(true);
                }
                Step();
                run->push_back({prize->showImage->color().a, prize->showText->text()});
            }
            EXPECT_EQ(prize->actState, PrizeWinAdd::ActState::STOP);
            prize->gameObject()->transform()->parent()->gameObject()->SetActive(false);
        }
        ASSERT_EQ(plain.size(), paused.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            // The same look, give or take the rounding of the count picked up.
            EXPECT_NEAR(plain[i].first, paused[i].first, 1e-5) << "frame " << i;
            EXPECT_NEAR(std::stoi(plain[i].second), std::stoi(paused[i].second), 1) << "frame " << i;
        }
    }
}

// Runs the panels on the play scene with a reward of 40 and a balance of 1000, so a base win ends
// at 1040. The scripted advertisement port pays nothing by itself: it stores the success callback,
// and a test calls paidOut when the advertisement is to count as watched.
class LevelWinPanelTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        PayFortyCoinsPerWinFromAThousand();
        RewardedAdPort::script.isLoaded = [] { return true; };
        // Reports every advertisement as shown and records its placement. The last callback is
        // left unnamed and is not called, so these tests cover only the paid outcome.
        RewardedAdPort::script.show = [this](const std::string& placement, RewardedAdPort::Action ok, RewardedAdPort::Action) {
            placements.push_back(placement);
            paidOut = std::move(ok);
        };
    }
    // Wins a board that needs a single move, the lone 1 onto the three others, then waits up to
    // 300 frames (6 s) for the given panel. The assertion ends only this helper, so a test carries
    // on even when the panel has not appeared.
    void WinOneMoveLevel(const std::string& panel = "Canvas/IMG_LevelWin") {
        StartBoard({{4, {1, 1, 1}}, {4, {1}}});
        UntilPlay();
        Tap(1);
        Tap(0);
        for (int i = 0; i < 300 && !TestInput::Find(panel)->activeSelf(); ++i) Step();
        ASSERT_TRUE(TestInput::Find(panel)->activeSelf());
    }
    LargeLevelWinPanelCtrl* Large() { return TestInput::Find("Canvas/IMG_LevelWin")->GetComponent<LargeLevelWinPanelCtrl>(); }
    std::vector<std::string> placements;
    RewardedAdPort::Action paidOut;
};

}  // namespace

TEST_F(LevelWinPanelTest, BaseFortyTimesFiveCountsToTwoHundredAndATicketCreditsItOnce) {
    WinOneMoveLevel();
    LargeLevelWinPanelCtrl* panel = Large();
    EXPECT_EQ(panel->normalCoinNumText->text(), "40");
    EXPECT_EQ(panel->diamondLevelAddText->text(), "+40");
    VictoryMultiCoinCtrl* bar = panel->victoryMultiCoinCtrl.Get();
    // Gives the multiple of the area the pointer is on, or 0 when pointArea is negative and there
    // is no area to index.
    auto underPointer = [bar] {
        return bar->pointArea < 0 ? 0 : bar->multiCoinAreaList[static_cast<size_t>(bar->pointArea)].multipleNum;
    };
    // The pointer keeps sweeping, so the test waits until it is on the x5 area and clicks in that
    // same frame; the panel then claims 40 * 5 = 200.
    for (int i = 0; i < 200 && underPointer() != 5; ++i) Step();
    EXPECT_EQ(panel->tripleCoinClaimText->text(), "Claim\r\nx5");
    EXPECT_EQ(panel->tripleCoinNumText->text(), "200");
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim"));
    // Twelve frames into the count the amount must lie strictly between the base and the target,
    // which shows that it climbs instead of jumping. By frame 26 it has arrived, and by frame 37
    // the chooser is open.
    Step(12);
    const int mid = std::stoi(panel->diamondLevelAddText->text().substr(1));
    EXPECT_GT(mid, 40);
    EXPECT_LT(mid, 200);
    Step(14);
    EXPECT_EQ(panel->diamondLevelAddText->text(), "+200");
    SkipTicketManager* chooser = SkipTicketManager::Instance();
    Step(11);
    ASSERT_TRUE(chooser->IsChooseOpen());
    EXPECT_EQ(chooser->skipTicketRewardDict[SkipTicketManager::SkipTicketRewardType::LEVEL_WIN_MULTI_COIN].NumText->text(), "x200");
    // The ticket is handed over only now, so it is there to be spent when the ticket button is
    // clicked.
    DataManager::Instance().SetSkipTicket(1);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_SkipTicket"));
    Step(52);
    EXPECT_EQ(DataManager::Instance().Diamond(), 1200);
    EXPECT_TRUE(AdMgr::Instance().IsAdMasked(Model_Ad::AdType::INTERSTITIAL)) << "the next interstitial shows nothing";
    // Both calls go straight to the handlers, past any lock on the buttons, so it is the panel's
    // own rule of one grant that must keep the balance at 1000 + 200.
    panel->LevelWinNextButtonPress();
    panel->NextChallengeMultiCoin();
    EXPECT_EQ(DataManager::Instance().Diamond(), 1200) << "one grant per showing";
    Step(80);
    EXPECT_EQ(driver->State(), GameState::INIT_GAME) << "the star leads on to the next level";
    EXPECT_EQ(DataManager::Instance().ClassicLevel(), 2);
}

TEST_F(LevelWinPanelTest, ChooserLeftWithoutRewardThenNextGrantsTheBase) {
    WinOneMoveLevel();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim"));
    // 40 frames cover the count-up and the opening of the chooser, whose exit button is clicked
    // next.
    Step(40);
    EXPECT_NE(Large()->diamondLevelAddText->text(), "+40") << "the multiplied coins while the chooser is open";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_Exit"));
    EXPECT_EQ(Large()->diamondLevelAddText->text(), "+40") << "left without paying: the panel shows what Next pays";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Next"));
    EXPECT_EQ(DataManager::Instance().Diamond(), 1040);
    EXPECT_EQ(Large()->diamondLevelAddText->text(), "+40");
}

TEST_F(LevelWinPanelTest, ClassicWinAfterTheStreakEventUnlockGoesHome) {
    // The manager, the life system and the unlocked event are all in place before the win. With
    // them the same Next tap ends in STOP_GAME with no containers left, where the other classic
    // wins go on to INIT_GAME.
    driver->gameObject()->AddComponent<RainbowFestManager>();
    DataManager::Instance().RemoteConfigData().life_system_enable = true;
    DataManager::Instance().SetIsRainbowFestUnlocked(true);
    WinOneMoveLevel();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Next"));
    Step(80);
    EXPECT_EQ(driver->State(), GameState::STOP_GAME);
    EXPECT_TRUE(driver->Containers().empty());
}

TEST_F(LevelWinPanelTest, SmallPanelClimbsToTripleAndTheRewardTriggersTrible) {
    engine::GameObject* root = TestInput::Find("Canvas/IMG_SmallLevelWin");
    ASSERT_NE(root, nullptr) << "the play scene holds the x3 panel";
    auto* panel = root->GetComponent<SmallLevelWinPanelCtrl>();
    panel->isRewardedNonEmpty = true;
    // The panel is switched on directly, without a win, so the test puts its buttons into the
    // state it needs itself.
    root->SetActive(true);
    panel->tripleCoinButton->gameObject()->SetActive(true);
    panel->NextButtonUnlock();
    EXPECT_EQ(panel->diamondLevelAddText->text(), "+40");
    panel->LevelWinNextAdButtonPress();
    // The press itself takes the first step of the climb: 500 * 0.02 = 10 coins, from 40 to 50.
    // Six frames later it is at 110, and one more reaches the target of 40 * 3 = 120.
    EXPECT_EQ(panel->diamondLevelAddText->text(), "+50") << "500 a second at 0.02 s a frame";
    Step(6);
    EXPECT_EQ(panel->diamondLevelAddText->text(), "+110");
    Step();
    EXPECT_EQ(panel->diamondLevelAddText->text(), "+120");
    EXPECT_TRUE(placements.empty());
    // 0.5 s is 25 frames, so after 20 nothing may have been shown yet, and after 26 the
    // advertisement must have been.
    Step(20);
    EXPECT_TRUE(placements.empty()) << "the count holds 0.5 s before the advertisement";
    Step(6);
    ASSERT_EQ(placements, std::vector<std::string>{"LevelTribleCoin"});
    // The second call stands for a port that reports the same reward twice; the balance may rise
    // by 120 only once, to 1120.
    paidOut();
    paidOut();
    EXPECT_EQ(DataManager::Instance().Diamond(), 1120);
    EXPECT_TRUE(panel->g_levelWinStar->activeSelf());
    // The animator needs a frame to take up the star's state before it can be read.
    Step();
    EXPECT_TRUE(panel->g_levelWinStar->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Trible"));
}

TEST_F(LevelWinPanelTest, SmallPanelAsTheScenesWinPanelLeadsOnToTheNextLevel) {
    engine::GameObject* small = TestInput::Find("Canvas/IMG_SmallLevelWin");
    ASSERT_NE(small, nullptr);
    // The driver shows whatever g_winPanel points to, so it has to be set before the win for the
    // small panel to come up in place of the large one.
    driver->g_winPanel = small;
    WinOneMoveLevel("Canvas/IMG_SmallLevelWin");
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_LevelWin")->activeSelf());
    auto* panel = small->GetComponent<SmallLevelWinPanelCtrl>();
    EXPECT_EQ(panel->diamondLevelAddText->text(), "+40");
    // The panel has two layouts, and its flag tells which Next button is the one on show; a click
    // on the other would not test what the player can do.
    const std::string next = panel->isRewardedNonEmpty ? "BUT_Next" : "BUT_NextPure";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SmallLevelWin/IMG_Panel/" + next));
    EXPECT_EQ(DataManager::Instance().Diamond(), 1040);
    Step();
    EXPECT_TRUE(panel->g_levelWinStar->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Line"));
    Step(80);
    EXPECT_FALSE(small->activeSelf());
    EXPECT_EQ(driver->State(), GameState::INIT_GAME);
    EXPECT_EQ(DataManager::Instance().ClassicLevel(), 2);
}

// After a challenge win the star's next-level step starts the classic level at once and opens the
// daily-task panel over it.
TEST_F(LevelWinPanelTest, SmallPanelAfterAChallengeWinStartsTheClassicLevelUnderTheDailyTaskPanel) {
    engine::GameObject* small = TestInput::Find("Canvas/IMG_SmallLevelWin");
    ASSERT_NE(small, nullptr);
    driver->g_winPanel = small;
    MapManager& maps = MapManager::Instance();
    // The level order is replaced with an empty configuration and all three maps get the same
    // one-move board, so the two taps win whichever of these maps the level start loads.
    maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
    const std::string map = MapText({{4, {1, 1, 1}}, {4, {1}}});
    maps.ChallengeMode11CMap.SetText(map);
    maps.ChallengeMode14CMap.SetText(map);
    maps.ClassicModeMap.SetText(map);
    DataManager& data = DataManager::Instance();
    data.SetIsGuideModeFinished(true);
    data.GameMode = MapManager::GameMode::CHALLENGE;
    // The containers already on the scene are cleared before the start, so that the taps below
    // reach the challenge board.
    driver->ContainersClear();
    driver->LevelStart();
    UntilPlay();
    Tap(1);
    Tap(0);
    for (int i = 0; i < 300 && !small->activeSelf(); ++i) Step();
    ASSERT_TRUE(small->activeSelf());
    auto* panel = small->GetComponent<SmallLevelWinPanelCtrl>();
    const std::string next = panel->isRewardedNonEmpty ? "BUT_Next" : "BUT_NextPure";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SmallLevelWin/IMG_Panel/" + next));
    Step(80);
    EXPECT_EQ(data.GameMode, MapManager::GameMode::CLASSIC);
    EXPECT_EQ(driver->State(), GameState::INIT_GAME) << "the classic level starts at once";
    ASSERT_NE(DailyTaskManager::Instance(), nullptr);
    EXPECT_TRUE(DailyTaskManager::Instance()->IsPanelShown()) << "with the daily-task panel over it";
}

// Either panel, either set of buttons: Next grants the base and locks every button the panel shows,
// so a late click reaches no handler and grants nothing more; a hidden button keeps its state.
TEST_F(LevelWinPanelTest, NextLocksEveryShownButtonOfEitherPanel) {
    // One panel with one way of pressing Next: the buttons that are on show, and so must be
    // locked, and the ones that are hidden and must be left as they are.
    struct Case {
        const char* root;
        const char* next;
        std::vector<std::string> shown, hidden;
    } cases[] = {
        {"Canvas/IMG_LevelWin", "BUT_Next", {"BUT_Claim", "BUT_Next"}, {}},
        {"Canvas/IMG_SmallLevelWin", "BUT_Next", {"BUT_Triple", "BUT_Next"}, {"BUT_NextPure"}},
        {"Canvas/IMG_SmallLevelWin", "BUT_NextPure", {"BUT_NextPure"}, {"BUT_Triple", "BUT_Next"}},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.root) + " by " + c.next;
        engine::GameObject* root = TestInput::Find(c.root);
        ASSERT_NE(root, nullptr) << name;
        root->SetActive(true);
        const std::string panelPath = std::string(c.root) + "/IMG_Panel/";
        auto button = [&](const std::string& b) { return TestInput::Find(panelPath + b)->GetComponent<engine::Button>(); };
        for (const std::string& b : c.shown) button(b)->gameObject()->SetActive(true);
        for (const std::string& b : c.hidden) button(b)->gameObject()->SetActive(false);
        // Fetched through the base class, so the same steps and checks run on either panel.
        auto* panel = root->GetComponent<LevelWinPanelCtrl>();
        panel->NextButtonUnlock();
        // The hidden buttons are made interactable after the unlock, so finding them still
        // interactable at the end shows that the lock passed over them.
        for (const std::string& b : c.hidden) button(b)->SetInteractable(true);
        // The balance is carried from case to case (1000, 1040, 1080), so each case measures its
        // grant from its own start.
        const int before = DataManager::Instance().Diamond();
        ASSERT_TRUE(TestInput::ClickPath(panelPath + c.next)) << name;
        EXPECT_EQ(DataManager::Instance().Diamond(), before + 40) << name;
        EXPECT_TRUE(panel->nextButtonLocked) << name;
        for (const std::string& b : c.shown) EXPECT_FALSE(button(b)->interactable()) << name << ": " << b;
        for (const std::string& b : c.hidden) EXPECT_TRUE(button(b)->interactable()) << name << ": " << b;
        (void)TestInput::ClickPath(panelPath + c.next);
        // Calls the grant directly, since a click on a locked button would never get as far as the
        // rule that a showing pays once.
        panel->NextChallengeMultiCoin();
        EXPECT_EQ(DataManager::Instance().Diamond(), before + 40) << name << ": one grant per showing";
        // Ends this showing. The last two cases share a panel, and the third can be paid only
        // because its activation starts a new one.
        root->SetActive(false);
    }
}

// A one-shot effect ends itself with the last event of its animation.
TEST_F(LevelWinPanelTest, FinishedEffectRemovesItself) {
    engine::GameObject* fx = SceneKit::MakeRect("Effect", TestInput::Find("Canvas"), {0, 0}, {10, 10});
    SceneKit::MakeRect("Spark", fx, {0, 0}, {4, 4});
    auto clip = std::make_shared<engine::AnimationClip>("Burst", 0.5f);
    // The event calls the method by its name as text, so renaming DestroyOneself without changing
    // this string would leave the effect on the scene.
    clip->AddEvent(0.5f, "DestroyOneself");
    auto ctrl = std::make_shared<engine::AnimatorController>("Burst");
    ctrl->AddLayer("Base Layer").AddState("Burst", clip);
    fx->AddComponent<engine::Animator>()->SetController(ctrl);
    auto* visual = fx->AddComponent<LevelWinVisual>();
    // The Ref turns false once the object is destroyed, where a plain pointer would be left
    // dangling and could not be tested.
    engine::Ref<engine::GameObject> ref(fx);
    // 20 frames are 0.4 s, short of the event at 0.5 s, so the removal checked first comes from
    // the direct calls and not from the animation.
    Step(20);
    ASSERT_TRUE(ref) << "alive while it plays";
    visual->DestroyOneself();
    visual->DestroyOneself();  // a second call in the same frame is harmless
    Step();
    EXPECT_FALSE(ref);
    engine::GameObject* fx2 = SceneKit::MakeRect("Effect2", TestInput::Find("Canvas"), {0, 0}, {10, 10});
    fx2->AddComponent<engine::Animator>()->SetController(ctrl);
    fx2->AddComponent<LevelWinVisual>();
    engine::Ref<engine::GameObject> ref2(fx2);
    // 24 frames are 0.48 s, just before the event; four more make 0.56 s, just past it.
    Step(24);
    EXPECT_TRUE(ref2);
    Step(4);
    EXPECT_FALSE(ref2) << "the animation's last event removed it";
}

TEST_F(LevelWinPanelTest, LevelWinBurstEndsItselfAfterItsAnimation) {
    WinOneMoveLevel();
    ASSERT_FALSE(driver->LevelWinEffects().empty());
    engine::Ref<engine::GameObject> fx = driver->LevelWinEffects().front();
    ASSERT_TRUE(fx);
    EXPECT_NE(fx->GetComponent<LevelWinVisual>(), nullptr);
    // 100 frames are 2 s, by which time the burst the win created must have ended by itself.
    Step(100);
    EXPECT_FALSE(fx);
}

// Payouts at the limits: whatever the balance, band and multiple, the balance ends between 0 and
// the integer maximum, and the panel shows the amount it grants.
TEST_F(LevelWinPanelTest, PayoutsAtTheLimitsStayWithinZeroAndTheMaximum) {
    constexpr int kMax = std::numeric_limits<int>::max();
    // One payout: the balance before it, the base reward, the way it is claimed, and the amount
    // and balance expected afterwards.
    struct Case {
        const char* name;
        int balance;
        int reward;  // a band that pays exactly this, for every balance
        bool small;  // the x3 panel, else the large panel with this multiple
        int multiple;
        int granted;  // what the plus amount shows once granted
        int after;
    };
    // kMax / 3 + 1 is 715827883, the smallest reward whose triple (2147483649) no longer fits an
    // int. The amount shown is limited on its own, not by the room left in the balance: at kMax -
    // 1 the small panel still shows 120 while the balance gains 1.
    const Case cases[] = {
        {"balance near the maximum, base", kMax - 10, 40, false, 1, 40, kMax},
        {"balance near the maximum, x5", kMax - 100, 40, false, 5, 200, kMax},
        {"band of 2^31-1, x3 on the large panel", 1000, kMax, false, 3, kMax, kMax},
        {"band of 2^31-1, x5", 0, kMax, false, 5, kMax, kMax},
        {"a third of the maximum, x3", 5, kMax / 3 + 1, false, 3, kMax, kMax},
        {"band of 2^31-1 on the small x3 panel", 1000, kMax, true, 3, kMax, kMax},
        {"small panel near the maximum", kMax - 1, 40, true, 3, 120, kMax},
        {"negative band pays nothing", 1000, -500, false, 5, 0, 1000},
        {"negative band on the small panel", 1000, -kMax, true, 3, 0, 1000},
    };
    engine::Debug::SetCapture(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataManager& data = DataManager::Instance();
        data.SetDiamond(c.balance);
        // auto makes a copy, so the band is changed on the side and the whole configuration is
        // handed back. Everything else in it stays as the fixture set it.
        auto config = data.GameStartConfigs();
        DataManager::LevelWinRewardConfig band;
        // A single band over every level from 0 up, with equal minimum and maximum, leaves one
        // possible reward.
        band.StartLevel = 0;
        band.EndLevel = kMax;
        band.MinNum = c.reward;
        band.MaxNum = c.reward;
        config.LevelWinRewardConfigList = {band};
        data.SetGameStartConfigs(config);
        // Drops what earlier cases logged, so a warning found at the end belongs to this one.
        engine::Debug::ClearCaptured();
        if (c.small) {
            engine::GameObject* root = TestInput::Find("Canvas/IMG_SmallLevelWin");
            auto* panel = root->GetComponent<SmallLevelWinPanelCtrl>();
            root->SetActive(true);
            panel->tripleCoinButton->gameObject()->SetActive(true);
            panel->NextButtonUnlock();
            panel->LevelWinNextAdButtonPress();
            // The climb from 40 to 120 takes 8 frames and the hold 25, so the 400 allowed are
            // ample; the loop ends as soon as the advertisement has handed over its callback.
            for (int i = 0; i < 400 && !paidOut; ++i) Step();
            ASSERT_TRUE(paidOut) << "the count-up ends and the advertisement is shown";
            paidOut();
            // Cleared because the next small-panel case waits for paidOut to be set; an old
            // callback would end that wait before its own advertisement was shown.
            paidOut = nullptr;
            EXPECT_EQ(panel->diamondLevelAddText->text(), "+" + std::to_string(c.granted));
            Step();
            root->SetActive(false);
        } else {
            engine::GameObject* root = TestInput::Find("Canvas/IMG_LevelWin");
            LargeLevelWinPanelCtrl* panel = Large();
            VictoryMultiCoinCtrl* bar = panel->victoryMultiCoinCtrl.Get();
            // With the sweep switched off the bar answers with its fixed multiple, so the case
            // decides the multiple and not the pointer's position at the click.
            bar->SetLevelWinLotteryOn(false);
            bar->coinMultipleFixed = c.multiple;
            root->SetActive(true);
            // A multiple of 1 is the base payout, which is what Next grants; the larger multiples
            // go through Claim, the chooser and a ticket.
            if (c.multiple == 1) {
                ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Next"));
            } else {
                ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim"));
                SkipTicketManager* chooser = SkipTicketManager::Instance();
                for (int i = 0; i < 200 && !chooser->IsChooseOpen(); ++i) Step();
                ASSERT_TRUE(chooser->IsChooseOpen());
                data.SetSkipTicket(1);
                ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_SkipTicket"));
                for (int i = 0; i < 200 && chooser->IsChooseOpen(); ++i) Step();
            }
            EXPECT_EQ(panel->diamondLevelAddText->text(), "+" + std::to_string(c.granted));
            root->SetActive(false);
        }
        EXPECT_EQ(data.Diamond(), c.after);
        // The warning must appear for the negative bands and for no other case.
        EXPECT_EQ(c.reward < 0, engine::Debug::CapturedContains(engine::LogType::Warning, "is negative"))
            << "a negative reward is named in the log";
    }
}
namespace {

// The coin counter finishes after a real Next tap: it counts to the new balance, holds 2 s and
// fades, even though the panel hides at the next-level step.
TEST_F(LevelWinPanelTest, CoinCounterFinishesAfterThePanelHides) {
    WinOneMoveLevel();
    LargeLevelWinPanelCtrl* panel = Large();
    PrizeWinAdd* prize = panel->prizeWinCoinCtrl.Get();
    ASSERT_NE(prize, nullptr);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelWin/IMG_Panel/BUT_Next"));
    ASSERT_EQ(DataManager::Instance().Diamond(), 1040);
    // The frames at which the counter reaches the new balance, the panel hides and the counter has
    // faded out; -1 stands for not yet.
    int reached = -1, hidden = -1, faded = -1;
    bool shotTaken = false;
    for (int step = 1; step <= 300 && faded < 0; ++step) {
        Step();
        if (reached < 0 && prize->showText->text() == "1040") reached = step;
        if (hidden < 0 && !panel->gameObject()->activeSelf()) hidden = step;
        // The picture is taken once, in the first frame where the count has finished and the panel
        // is gone. That frame has to fall inside the 2 s hold, or the opacity would no longer be
        // 1.
        if (hidden > 0 && reached > 0 && !shotTaken) {
            shotTaken = true;
            ASSERT_TRUE(prize->gameObject()->activeInHierarchy()) << "the counter outlives the panel";
            EXPECT_FLOAT_EQ(prize->showImage->color().a, 1.f) << "holding at the final balance";
            // Drawn over the next level: the dark bar with its white figures where the counter stands.
            engine::SoftwareRenderer renderer;
            engine::PixelBuffer image(375, 667);
            renderer.Render(image);
            std::string error;
            // The picture is also written to the test's temporary folder, where it can be looked
            // at when the pixel counts below are off.
            ASSERT_TRUE(engine::png::Write(std::string(::testing::TempDir()) + "level_win_counter.png", image, &error)) << error;
            const engine::Letterbox box = engine::Letterbox::Fit(375, 667);
            int white = 0, dark = 0;
            for (float dy = -30; dy <= 30; dy += 3)
                for (float dx = -120; dx <= 120; dx += 3) {
                    // Samples a grid around the counter's place, 130 right and 470 up or down the
                    // y axis from the centre at (375, 667), and converts each point from canvas
                    // units to a pixel. 21 rows of 81 points make 1701 samples, of which the
                    // limits below ask for only a small part.
                    const engine::Vector2 px = box.ToPixel({375 + 130 + dx, 667 + 470 + dy});
                    const engine::Rgba8 c = engine::Rgba8::From(image.row(static_cast<int>(px.y))[static_cast<int>(px.x)]);
                    if (c.r > 220 && c.g > 220 && c.b > 220) ++white;
                    if (c.r < 50 && c.g < 60 && c.b < 90) ++dark;
                }
            EXPECT_GT(white, 10) << "the figures show";
            EXPECT_GT(dark, 300) << "the counter's bar shows";
        }
        // STOP counts only once the final balance has been shown, so a counter that has not
        // started yet is not taken for one that has finished.
        if (reached > 0 && prize->actState == PrizeWinAdd::ActState::STOP) faded = step;
    }
    ASSERT_GT(hidden, 0);
    ASSERT_GT(reached, 0);
    EXPECT_TRUE(shotTaken);
    ASSERT_GT(faded, 0) << "the counter fades out to the end";
    // 100 frames of hold and 50 of fade make 150; the margin of 6 allows for the frames on which
    // the states change over.
    EXPECT_NEAR(faded - reached, 150, 6) << "2 s hold and 1 s fade";
    EXPECT_FLOAT_EQ(prize->showImage->color().a, 0.f);
    EXPECT_EQ(driver->State(), GameState::PLAY_GAME) << "the next level runs beneath";
}

}  // namespace
