/*
 * Pins down integer arithmetic that stops at the limits of its type where the plain operators
 * would overflow or wrap. One table runs add, subtract and multiply over the same int pairs, and
 * separate checks repeat the edges in other widths and in a constant expression. The rest covers
 * clamping negatives to zero and rounding floating-point input into an integer range.
 */
#include "engine/Saturating.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

struct Case {
    // The last three are the expected results for the same a and b. In the final row kMax / 3 + 1
    // is 715827883, and three times that is 2147483649, two past kMax, so only the product is held
    // at the limit.
    int a, b, sum, difference, product;
};

TEST(SaturatingTest, IntStopsAtTheLimitsInsteadOfWrapping) {
    const Case cases[] = {
        {2, 3, 5, -1, 6},
        {kMax, 1, kMax, kMax - 1, kMax},
        {kMax - 5, 10, kMax, kMax - 15, kMax},
        {kMax, kMax, kMax, 0, kMax},
        {kMin, -1, kMin, kMin + 1, kMax},
        {kMin, 1, kMin + 1, kMin, kMin},
        {kMax, -1, kMax - 1, kMax, -kMax},
        {-2, kMax, kMax - 2, kMin, kMin},
        {0, kMin, kMin, kMax, 0},
        {kMax / 3 + 1, 3, kMax / 3 + 4, kMax / 3 - 2, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ(engine::SaturatingAdd(c.a, c.b), c.sum);
        EXPECT_EQ(engine::SaturatingSub(c.a, c.b), c.difference);
        EXPECT_EQ(engine::SaturatingMul(c.a, c.b), c.product);
    }
}

TEST(SaturatingTest, OtherWidthsAndUnsignedTypes) {
    EXPECT_EQ(engine::SaturatingAdd<int64_t>(INT64_MAX, 1), INT64_MAX);
    EXPECT_EQ(engine::SaturatingMul<int64_t>(INT64_MIN, -1), INT64_MAX);
    EXPECT_EQ(engine::SaturatingAdd<uint32_t>(UINT32_MAX - 1, 7), UINT32_MAX);
    EXPECT_EQ(engine::SaturatingSub<uint32_t>(3, 7), 0u);
    // The product 256 is one past the top of uint8_t; cut to eight bits it would be 0.
    EXPECT_EQ(engine::SaturatingMul<uint8_t>(16, 16), 255);
    EXPECT_EQ(engine::SaturatingAdd<int16_t>(-30000, -30000), INT16_MIN);
    static_assert(engine::SaturatingAdd(kMax, 1) == kMax, "usable at compile time");
}

TEST(SaturatingTest, NonNegativeDropsOnlyNegatives) {
    EXPECT_EQ(engine::NonNegative(-1), 0);
    EXPECT_EQ(engine::NonNegative(kMin), 0);
    EXPECT_EQ(engine::NonNegative(0), 0);
    EXPECT_EQ(engine::NonNegative(kMax), kMax);
    EXPECT_EQ(engine::NonNegative<uint32_t>(UINT32_MAX), UINT32_MAX);
}

}  // namespace

namespace {

TEST(SaturatingTest, RoundTakesTheNearestAndHoldsAtTheLimits) {
    EXPECT_EQ(engine::SaturatingRound<int>(2.5), 2) << "halves go to the even neighbour";
    EXPECT_EQ(engine::SaturatingRound<int>(3.5), 4);
    EXPECT_EQ(engine::SaturatingRound<int>(-2.6), -3);
    EXPECT_EQ(engine::SaturatingRound<int>(static_cast<float>(kMax)), kMax) << "the float of INT_MAX is 2^31";
    // A double keeps this value below kMax, so it rounds down to kMax - 1; as a float it would
    // become 2^31 and end at kMax.
    EXPECT_EQ(engine::SaturatingRound<int>(2147483646.4), kMax - 1);
    EXPECT_EQ(engine::SaturatingRound<int>(-1e300), kMin);
    EXPECT_EQ(engine::SaturatingRound<int>(std::numeric_limits<double>::infinity()), kMax);
    // Not-a-number compares false with both limits, so range checks alone would not catch it.
    EXPECT_EQ(engine::SaturatingRound<int>(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(engine::SaturatingRound<int64_t>(9.3e18), INT64_MAX);
    EXPECT_EQ(engine::SaturatingRound<uint8_t>(-4.0), 0);
    EXPECT_EQ(engine::SaturatingRound<uint8_t>(255.4), 255);
}

}  // namespace
