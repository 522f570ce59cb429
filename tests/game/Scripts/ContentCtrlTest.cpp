/*
 * Pins down the motion of a ball step by step: how many fixed steps each leg takes, which state
 * follows which, where the ball ends and when its sounds play. The first fixture drives a single
 * ball on a bare canvas by calling Pop, Push and Move directly, then steps the engine and records
 * the state after each step. The second plays a whole board through taps, because the stagger
 * between the balls of a pour shows only there. The expected counts build on one another, so a
 * change in the length of one leg shows up in several tests.
 */
#include "Scripts/ContentCtrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "Scripts/AudioManager.h"
#include "Scripts/BallThemeCtrl.h"
#include "Scenes/BoardTemplates.h"
#include "engine/Audio.h"
#include "engine/ui/UI.h"
#include "support/PlayFixture.h"
#include "support/SavedDataFixture.h"

namespace {

using State = ContentCtrl::BallActState;
using engine::Vector3;

class ContentCtrlTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        // Sound counts are taken from this log, so it has to start empty for each test.
        engine::AudioLog::Clear();
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        ball = engine::Instantiate<ContentCtrl>(BoardTemplates::BallTemplate(), canvas);
        // The resting slot that the tests measure from; a ball counts as moved once it has left
        // this point.
        ball->transform()->SetPosition({100, 100, 0});
        ball->BallInit(MapManager::ColorType::TYPE_1, 0, false);
    }

    // Steps until the ball stops (or `limit`), recording the state after each step.
    std::vector<State> Run(int limit = 100) {
        std::vector<State> states;
        // The stop check comes before the step, so a ball already at rest gives an empty list. A
        // ball that never stops gives `limit` entries, which the size checks in the tests expose.
        for (int i = 0; i < limit && !ball->IsBallActStop(); ++i) {
            Step();
            states.push_back(ball->ballActState);
        }
        return states;
    }
    // Counts matching entries wherever they stand in the list, not just one unbroken run.
    static int Count(const std::vector<State>& states, State s) {
        int n = 0;
        for (State x : states) n += x == s;
        return n;
    }

    engine::GameObject* canvas = nullptr;
    ContentCtrl* ball = nullptr;
};

// Steps spent in each motion, at the engine's fixed step (32-bit path fractions).
TEST_F(ContentCtrlTest, PopRisesInFiveStepsThenBouncesUpInSix) {
    ball->Pop({100, 300, 0}, 0);
    const auto states = Run();
    // Five advancing steps stay in POP; the next one starts the bounce, which takes six steps,
    // the last of them ending in STOP.
    EXPECT_EQ(Count(states, State::POP), 5);
    // Twelve states: indices 0 to 4 are the rise, 5 is the step that starts the bounce, and 11 is
    // the stop. The assertion ends the test here if the list is too short to index.
    ASSERT_EQ(states.size(), 5u + 1u + 6u);
    EXPECT_EQ(states[5], State::BOUNCE);
    EXPECT_EQ(states.back(), State::STOP);
    EXPECT_EQ(ball->transform()->position(), Vector3(100, 300, 0));
    EXPECT_FLOAT_EQ(ball->polar, 1.f);
}

// Push sets its state during the call, so the first step already advances the path and exactly
// eleven steps read PUSH.
TEST_F(ContentCtrlTest, PushSinksInElevenStepsThenBouncesDownInTen) {
    ball->Push({100, 0, 0}, 0);
    const auto states = Run();
    EXPECT_EQ(Count(states, State::PUSH), 11);
    // The step after the path ends starts the bounce; ten bounce steps follow.
    ASSERT_EQ(states.size(), 11u + 1u + 10u);
    EXPECT_EQ(states[11], State::BOUNCE);
    EXPECT_EQ(ball->transform()->position(), Vector3(100, 0, 0));
    EXPECT_FLOAT_EQ(ball->polar, -1.f);
}

TEST_F(ContentCtrlTest, HoveringBallMovesAcrossInFiveStepsThenPushes) {
    ball->Pop({100, 300, 0}, 0);
    // Lets the pop and its bounce finish, so that the move starts from a hovering ball and needs
    // no rise.
    Run();
    ball->Move({100, 300, 0}, {400, 300, 0}, {400, 100, 0}, 0);
    const auto states = Run();
    EXPECT_EQ(Count(states, State::MOVE), 5);
    // One more than in a direct Push: the step that ends the horizontal leg already reads PUSH but
    // does not yet advance the descent.
    EXPECT_EQ(Count(states, State::PUSH), 11 + 1) << "the step that ends the move starts the push";
    EXPECT_EQ(ball->transform()->position(), Vector3(400, 100, 0));
}

TEST_F(ContentCtrlTest, RestingBallMoveFirstPopsOutOfItsSlot) {
    ball->Move({100, 300, 0}, {400, 300, 0}, {400, 100, 0}, 0);
    EXPECT_EQ(ball->ballActState, State::POP);
    // The rise comes first, and this flag keeps the rest of the move pending until the ball is out
    // of its slot.
    EXPECT_TRUE(ball->needMove);
    const auto states = Run();
    EXPECT_EQ(Count(states, State::POP), 5);
    // The step that ends the rise already reads MOVE, and five advancing steps follow it.
    EXPECT_EQ(Count(states, State::MOVE), 5 + 1);
    EXPECT_EQ(ball->transform()->position(), Vector3(400, 100, 0));
    EXPECT_FALSE(ball->needMove);
}

TEST_F(ContentCtrlTest, VerticalLegsSquashAndTheHorizontalLegKeepsTheScale) {
    ball->Pop({100, 300, 0}, 0);
    Step();
    EXPECT_EQ(ball->transform()->localScale(), Vector3(0.9f, 1.1f, 1));
    // Finishes the rise and the bounce first, so the next step belongs to the horizontal leg
    // alone.
    Run();
    ball->Move({100, 300, 0}, {400, 300, 0}, {400, 100, 0}, 0);
    Step();
    EXPECT_EQ(ball->transform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(ContentCtrlTest, DelayCountsFixedStepsBeforeTheMotionStarts) {
    auto* late = engine::Instantiate<ContentCtrl>(BoardTemplates::BallTemplate(), canvas);
    late->transform()->SetPosition({100, 100, 0});
    late->BallInit(MapManager::ColorType::TYPE_2, 0, false);
    ball->Pop({100, 300, 0}, 0);
    late->Pop({100, 300, 0}, 0.1f);
    // -1 means not moved yet, and the check for it keeps the first step seen. A ball that never
    // moves leaves -1 behind, which makes the difference below wrong and fails the test.
    int first = -1, second = -1;
    for (int step = 1; step <= 30; ++step) {
        Step();
        if (first < 0 && ball->transform()->position() != Vector3(100, 100, 0)) first = step;
        if (second < 0 && late->transform()->position() != Vector3(100, 100, 0)) second = step;
    }
    EXPECT_EQ(second - first, 5) << "0.1 s is five fixed steps of 0.02 s";
}

TEST_F(ContentCtrlTest, PushBackWhileRisingEndsInTheSlot) {
    ball->Pop({100, 300, 0}, 0);
    // Two of the five rising steps, so the push interrupts the ball halfway.
    Step(2);
    ball->Push({100, 100, 0}, 0);
    const auto states = Run();
    EXPECT_EQ(states.back(), State::STOP);
    EXPECT_EQ(ball->transform()->position(), Vector3(100, 100, 0));
    EXPECT_FLOAT_EQ(ball->polar, -1.f);
}

// Both calls carry a delay of 0.5 s and no step is run, so a sound tied to the start of the motion
// would not be counted yet.
TEST_F(ContentCtrlTest, PopAndPushSoundAtTheMomentTheyAreCalled) {
    const std::string pop = AudioManager::Instance().PopBallAudio->name();
    const std::string push = AudioManager::Instance().PushBallAudio->name();
    ball->Pop({100, 300, 0}, 0.5f);
    EXPECT_EQ(engine::AudioLog::Count(pop), 1);
    ball->Push({100, 100, 0}, 0.5f);
    EXPECT_EQ(engine::AudioLog::Count(push), 1);
}

class PourMotionTest : public PlayTest {};

TEST_F(PourMotionTest, ThreeBallRunLeavesOneTenthSecondApartAndSoundsAtThePour) {
    StartBoard({{4, {2, 1, 1, 1}}, {4, {}}, {4, {2, 1}}});
    UntilPlay();
    // Taken before the pour, which moves these balls out of the tube's list.
    std::vector<ContentCtrl*> run(Tube(0)->ballList.end() - 3, Tube(0)->ballList.end());
    std::reverse(run.begin(), run.end());  // the lifted top ball first
    Tap(0);
    // The lifted ball must hover at rest, or it could not leave on the first step after the pour.
    SettleBalls();
    const std::string pop = AudioManager::Instance().PopBallAudio->name();
    // Removes the pop of the lift itself, so only the sounds of the pour are counted.
    engine::AudioLog::Clear();
    std::vector<Vector3> start;
    for (ContentCtrl* b : run) start.push_back(b->transform()->position());
    Tap(1);
    EXPECT_EQ(engine::AudioLog::Count(pop), 2) << "the two balls still in the tube pop at the pour";
    std::vector<int> firstMove(3, -1);
    // By the counts tested above, the last ball starts at step 12 and needs about 34 steps (5 up,
    // 6 across, 12 down, 11 bouncing), so 80 are enough for all three to settle.
    for (int step = 1; step <= 80; ++step) {
        Step();
        for (int i = 0; i < 3; ++i)
            if (firstMove[i] < 0 && run[i]->transform()->position() != start[i]) firstMove[i] = step;
    }
    EXPECT_EQ(firstMove[0], 1) << "the lifted ball moves across at once";
    EXPECT_EQ(firstMove[1] - firstMove[0], 5) << "0.1 s later: five fixed steps";
    // 0.2 s counted down in 32-bit steps of 0.02 s leaves a sliver after ten: the eleventh moves.
    EXPECT_EQ(firstMove[2] - firstMove[0], 11);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(run[i]->IsBallActStop()) << i;
        // The target was empty, so the balls fill it in leaving order: the former top ball lands
        // in slot 0. Slot positions are local to the tube and need converting to world space.
        EXPECT_EQ(run[i]->transform()->position(), Tube(1)->transform()->TransformPoint(Tube(1)->GetContentLocalPosition(i)))
            << i;
    }
}

}  // namespace

namespace {

// A ball comes into view with its animator on only when its image has a picture: an effect-only
// skin (theme 20) has none, so its animator stays off and only the effect shows.
TEST_F(PourMotionTest, BallShowRunsTheAnimatorOnlyForABallWithAPicture) {
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    ContentCtrl* ball = Tube(0)->ballList.at(0).Get();
    ASSERT_NE(ball, nullptr);
    ball->SetTheme(20);
    EXPECT_TRUE(ball->spriteImg->sprite().empty());
    ball->BallShow();
    EXPECT_FALSE(ball->ator->enabled());
    // BallShow decides anew at each call, so returning to a skin with a picture must switch the
    // animator back on.
    ball->SetTheme(0);
    ball->BallShow();
    EXPECT_FALSE(ball->spriteImg->sprite().empty());
    EXPECT_TRUE(ball->ator->enabled());
}

}  // namespace
