/*
 * Checks the fixed rules for a trophy's stars and tag: how many stars a rank earns, their colour,
 * their places in a row and the short text for each kind. The functions are static, so no manager
 * or scene is set up.
 */
#include <gtest/gtest.h>

#include "Scripts/TrophyDataManager.h"

namespace {

using T = TrophyDataManager;

TEST(TrophyDataManager, StarRanks) {
    // The tier colours as bytes, written out here rather than parsed by the code under test.
    struct Rgb {
        int r, g, b;
    };
    constexpr Rgb green{0x2F, 0xEF, 0x39}, cyan{0x09, 0xE6, 0xFB}, violet{0xB1, 0x7B, 0xFF}, orange{0xFF, 0x87, 0x47};
    struct Case {
        int rank, num;
        Rgb color;
    };
    // Three ranks share a colour and the star count runs 1 to 3 within it: rank 5 is in the second
    // group, cyan, with 5 % 3 + 1 = 3 stars. From rank 11 on it stays at three orange stars.
    const Case cases[] = {{0, 1, green}, {2, 3, green},  {3, 1, cyan},    {5, 3, cyan},    {6, 1, violet},
                          {9, 1, orange}, {11, 3, orange}, {12, 3, orange}, {20, 3, orange}};
    for (const Case& c : cases) {
        const T::StarInfo s = T::GetStarInfo(c.rank);
        EXPECT_EQ(s.Num, c.num) << c.rank;
        EXPECT_NEAR(s.Color.r, c.color.r / 255.f, 1e-4f) << c.rank;
        EXPECT_NEAR(s.Color.g, c.color.g / 255.f, 1e-4f) << c.rank;
        EXPECT_NEAR(s.Color.b, c.color.b / 255.f, 1e-4f) << c.rank;
        EXPECT_FLOAT_EQ(s.Color.a, 1.f) << c.rank;
    }
}

TEST(TrophyDataManager, TagsAndStarPlaces) {
    EXPECT_EQ(T::GetInfoText(T::Type::CLASSIC, 500), "Lv500");
    EXPECT_EQ(T::GetInfoText(T::Type::CHALLENGE, 3), "S3");
    // Stars stand 28 apart and centred on 0, so the first of two is at (0 - 0.5) x 28 = -14.
    EXPECT_FLOAT_EQ(T::StarX(0, 3), -28);
    EXPECT_FLOAT_EQ(T::StarX(2, 3), 28);
    EXPECT_FLOAT_EQ(T::StarX(0, 2), -14);
    EXPECT_FLOAT_EQ(T::StarX(0, 1), 0);
}

}  // namespace
