/*
 * Checks two pure calculations behind the trophies, star count and colour from a rank, and tag
 * text and star offsets, with no scene or saved data.
 */
#include <gtest/gtest.h>

#include "Scripts/TrophyDataManager.h"

namespace {

using T = TrophyDataManager;

TEST(TrophyDataManager, StarRanks) {
    struct Case {
        int rank, num;
        const char* html;
    };
    // Num runs 1 to 3 within a colour, so rank 5 is the third star of the second colour; from 11
    // up it stays at three stars of the last colour.
    const Case cases[] = {{0, 1, "#2FEF39"}, {2, 3, "#2FEF39"}, {3, 1, "#09E6FB"}, {5, 3, "#09E6FB"}, {6, 1, "#B17BFF"},
                          {9, 1, "#FF8747"}, {11, 3, "#FF8747"}, {12, 3, "#FF8747"}, {20, 3, "#FF8747"}};
    for (const Case& c : cases) {
        const T::StarInfo s = T::GetStarInfo(c.rank);
        engine::Color want;
        ASSERT_TRUE(engine::Color::TryParseHtml(c.html, want));
        EXPECT_EQ(s.Num, c.num) << c.rank;
        EXPECT_FLOAT_EQ(s.Color.g, want.g) << c.rank;
        EXPECT_FLOAT_EQ(s.Color.b, want.b) << c.rank;
    }
}

TEST(TrophyDataManager, TagsAndStarPlaces) {
    EXPECT_EQ(T::GetInfoText(T::Type::CLASSIC, 500), "Lv500");
    EXPECT_EQ(T::GetInfoText(T::Type::CHALLENGE, 3), "S3");
    // Stars sit 28 apart around 0, so two stars start at -14.
    EXPECT_FLOAT_EQ(T::StarX(0, 3), -28);
    EXPECT_FLOAT_EQ(T::StarX(2, 3), 28);
    EXPECT_FLOAT_EQ(T::StarX(0, 2), -14);
    EXPECT_FLOAT_EQ(T::StarX(0, 1), 0);
}

}  // namespace
