/*
 * Checks a seedable random source and the static facade that draws from one shared instance of it.
 * The tests fix the exact output for known seeds, the bounds of the integer and float ranges, and
 * the agreement of both ways in. Each draw moves the stream on, so two sources agree only when
 * seeded alike and asked for the same draws in the same order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/Random.h"

using engine::Random;
using engine::RandomSource;

TEST(RandomTest, FixedSeedGivesTheSameSequenceEverywhere) {
    // Pinned values: a change here changes every seeded sequence of the game (levels, tests).
    RandomSource a(12345);
    const uint64_t expectedRaw[] = {0xBE6A36374160D49Bull, 0x214AAA0637A688C6ull, 0xF69D16DE9954D388ull, 0x0C60048C4E96E033ull};
    for (uint64_t e : expectedRaw) EXPECT_EQ(a.NextUInt64(), e);

    RandomSource b(12345);
    const int expectedInts[] = {83, 98, 56, 95, 44, 96, 9, 10};
    for (int e : expectedInts) EXPECT_EQ(b.Range(0, 100), e);

    RandomSource c(12345);
    // These are the raw values above read as fractions of 2^64: 0xBE6A... is about 0.7438 of it
    // and 0x214A... about 0.1300, so one float uses up one raw draw.
    const float expectedFloats[] = {0.74380821f, 0.130045548f, 0.963334501f, 0.0483400859f};
    for (float e : expectedFloats) EXPECT_FLOAT_EQ(c.Value(), e);

    // Re-seeding restarts the sequence; another seed gives another one.
    RandomSource d(1);
    std::vector<int> first, again, other;
    for (int i = 0; i < 8; ++i) first.push_back(d.Range(0, 1000));
    d.Seed(1);
    for (int i = 0; i < 8; ++i) again.push_back(d.Range(0, 1000));
    d.Seed(2);
    for (int i = 0; i < 8; ++i) other.push_back(d.Range(0, 1000));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST(RandomTest, IntRangeStaysInBoundsAndCoversThem) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 6}, {-5, 5}, {0, 1}, {INT_MIN, INT_MAX}, {INT_MAX - 3, INT_MAX}, {INT_MIN, INT_MIN + 2}};
    RandomSource r(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Widened before subtracting, because INT_MAX - INT_MIN is 4294967295 and would overflow
        // an int.
        const int64_t width = static_cast<int64_t>(c.max) - c.min;
        // Full coverage is asked of narrow ranges alone, as 2000 draws cannot fill a huge one. The
        // maximum is excluded, so {-5, 5} must yield 10 distinct values and {0, 1} just 0.
        if (width <= 10) {
            EXPECT_EQ(static_cast<int64_t>(seen.size()), width);
        }
    }
    // An empty or reversed range gives its minimum.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(10, 0), 10);
    EXPECT_EQ(r.Range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(RandomTest, FloatRangeIsInclusiveInEitherOrder) {
    RandomSource r(99);
    // Each starts at the opposite end of the range, so that the draws pull them apart.
    float lo = 1, hi = 0;
    for (int i = 0; i < 5000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float f = r.Range(-2.5f, 2.5f);
        ASSERT_GE(f, -2.5f);
        ASSERT_LE(f, 2.5f);
        // Reversed float bounds still span the interval, unlike reversed integer bounds, which
        // give the first argument.
        float g = r.Range(3.0f, 1.0f);
        ASSERT_GE(g, 1.0f);
        ASSERT_LE(g, 3.0f);
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_EQ(r.Range(4.0f, 4.0f), 4.0f);
}

TEST(RandomTest, GlobalFacadeIsSeedableAndSharesItsSource) {
    Random::InitState(42);
    std::vector<int> ints;
    for (int i = 0; i < 5; ++i) ints.push_back(Random::Range(0, 50));
    const float f = Random::Range(0.0f, 10.0f);
    const float v = Random::value();

    // Repeats the facade's draws in the same order: five integers, a ranged float, a plain value.
    RandomSource same(42);
    for (int e : ints) EXPECT_EQ(same.Range(0, 50), e);
    EXPECT_EQ(same.Range(0.0f, 10.0f), f);
    EXPECT_EQ(same.Value(), v);

    // Game code handed Random::Source() draws from the same stream as the static calls.
    Random::InitState(-3);
    RandomSource& src = Random::Source();
    const int viaRef = src.Range(0, 1000);
    // Rewinds the shared stream, so the static call repeats the draw just made through the
    // reference.
    Random::InitState(-3);
    EXPECT_EQ(Random::Range(0, 1000), viaRef);
}
