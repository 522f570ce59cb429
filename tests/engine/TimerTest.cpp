#include "engine/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::Timer;

TEST(TimerTest, FinishesOnTheTickThatReachesZeroAndOnlyThen) {
    Timer t;
    EXPECT_TRUE(t.Idle());
    EXPECT_FALSE(t.Tick(1));  // never started: nothing happens
    t.Start(1.0);
    EXPECT_FALSE(t.Tick(0.5));
    EXPECT_DOUBLE_EQ(t.Left(), 0.5);
    EXPECT_DOUBLE_EQ(t.Progress(), 0.5);
    EXPECT_FALSE(t.Tick(0.49));
    EXPECT_TRUE(t.Running());
    EXPECT_TRUE(t.Tick(0.01));  // exactly at the end counts as done
    EXPECT_TRUE(t.Done());
    EXPECT_FALSE(t.Tick(5));    // reported once
    EXPECT_DOUBLE_EQ(t.Left(), 0);
    EXPECT_DOUBLE_EQ(t.Elapsed(), 1.0);
    EXPECT_DOUBLE_EQ(t.Progress(), 1.0);
}

TEST(TimerTest, OddDurationsAndStepsAreHarmless) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double duration;
        double step;
        bool doneAfterOneStep;
    } cases[] = {
        {0, 0, true},       // zero length finishes on the next tick
        {-3, 0, true},      // negative counts as zero
        {nan, 0, true},     // so does not-a-number
        {inf, 1e9, true},   // and infinity: no countdown that never ends
        {2, -1, false},     // a negative step does not rewind
        {2, nan, false},    // a broken step does not poison the countdown
        {2, 2, true},
    };
    for (const Case& c : cases) {
        Timer t(c.duration);
        EXPECT_EQ(t.Tick(c.step), c.doneAfterOneStep) << c.duration << " / " << c.step;
        EXPECT_TRUE(std::isfinite(t.Left()));
        EXPECT_GE(t.Left(), 0);
    }
}

TEST(TimerTest, RestartAndStop) {
    Timer t(1);
    t.Tick(0.7);
    t.Start(2);  // a restart forgets what had passed
    EXPECT_DOUBLE_EQ(t.Left(), 2);
    t.Stop();
    EXPECT_TRUE(t.Idle());
    EXPECT_FALSE(t.Tick(10));
    EXPECT_DOUBLE_EQ(t.Left(), 0);
    EXPECT_FALSE(t.Done());
}
