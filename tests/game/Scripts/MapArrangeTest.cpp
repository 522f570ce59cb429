#include <gtest/gtest.h>

#include "Scripts/MapArrange.h"

namespace {

using Arrange = MapManager::MapArrange;
using Tube = MapManager::ContainerMap;

std::vector<Tube> Tubes(int count, int capacity) {
    std::vector<Tube> v;
    for (int i = 0; i < count; ++i) v.push_back({capacity, std::vector<int>(capacity, 0)});
    return v;
}

TEST(MapArrangeTest, CountsColoursAndCapacities) {
    std::vector<Tube> tubes = {{4, {0, 2, 1, 1}}, {6, {0, 0, 3, 2, 2, 1}}, {3, {0, 0, 0}}, {5, {13, 0, 12, 12, 12}}};
    const Arrange a(tubes);
    EXPECT_EQ(a.contentMinNum, 3);
    EXPECT_EQ(a.contentMaxNum, 6);
    ASSERT_EQ(a.colorTypeList.size(), 14u);
    EXPECT_EQ(a.colorTypeList[1], 3);
    EXPECT_EQ(a.colorTypeList[2], 3);
    EXPECT_EQ(a.colorTypeList[3], 1);
    EXPECT_EQ(a.colorTypeList[12], 3);
    EXPECT_EQ(a.colorTypeList[0], 0);   // empty slots are not counted
    EXPECT_EQ(a.colorTypeList[13], 0);  // nor anything that is no playable colour
}

TEST(MapArrangeTest, EmptyTubeListKeepsTheStartValuesOfTheCapacities) {
    const Arrange a({});
    EXPECT_EQ(a.contentMinNum, INT_MAX);
    EXPECT_EQ(a.contentMaxNum, 0);
    EXPECT_FLOAT_EQ(a.containerScale, 1.f);
    EXPECT_EQ(a.containerHorizontalMaxCount, 1);  // room for the extra tube
}

TEST(MapArrangeTest, TubeRectangleGrowsBySeventyFivePerSlot) {
    for (int slots : {0, 1, 4, 8}) {
        const MapManager::RectSize r = Arrange::GetContainerRectSize(slots);
        EXPECT_FLOAT_EQ(r.width, 117.f);
        EXPECT_FLOAT_EQ(r.height, 71.f + 75.f * slots);
        EXPECT_FLOAT_EQ(r.aspectRatio, r.height / r.width);
    }
}

TEST(MapArrangeTest, ScaleAndRowWidthFollowTheRowSearch) {
    struct Case {
        int tubes;
        int capacity;
        float scale;
        int perRow;
    } cases[] = {
        // Seven tubes of 4 + the extra: one row of 8 gives 750/1015; two rows of 4 give 1, kept.
        {7, 4, 1.f, 4},
        // Fourteen tubes of 4: 1 row 750/1904, 2 rows 750/1015, 3 rows of 5: 1000/1202 > 0.8, kept.
        {14, 4, 1000.f / 1202.f, 5},
        // Eleven of 4: 1 row 750/1523, then 2 rows of 6: min(750/761, 1000/801) = 750/761 > 0.8.
        {11, 4, 750.f / 761.f, 6},
        // Three of 4: one row of 4 fits at full size.
        {3, 4, 1.f, 4},
        // Eight of 8 (H = 671): 1 row of 9 750/1142; 2 rows of 5: min(750/634, 1000/1401) = 0.714 (kept,
        // not above 0.8); 3 rows of 3: 1000/2102, smaller, not kept.
        {8, 8, 1000.f / 1401.f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tubes << " tubes of " << c.capacity);
        const Arrange a(Tubes(c.tubes, c.capacity));
        EXPECT_NEAR(a.containerScale, c.scale, 1e-5f);
        EXPECT_EQ(a.containerHorizontalMaxCount, c.perRow);
    }
}

TEST(MapArrangeTest, RowsAreBalancedAndCentred) {
    Arrange a(Tubes(7, 4));  // H = 371, h = 401, w = 127, scale 1, four per row
    ASSERT_EQ(a.containerHorizontalMaxCount, 4);
    const float h = 401.f, w = 127.f;
    struct Case {
        int index, sum;
        float x, y;
    } cases[] = {
        // Five tubes: two rows, three on top and two below, each row centred (real division).
        {0, 5, -w, 0}, {1, 5, 0, 0}, {2, 5, w, 0}, {3, 5, -w / 2, -h}, {4, 5, w / 2, -h},
        // Four tubes: one row at -h/2, centred between the middle two.
        {0, 4, -1.5f * w, -h / 2}, {3, 4, 1.5f * w, -h / 2},
        // Eight tubes: two rows of four.
        {4, 8, -1.5f * w, -h}, {7, 8, 1.5f * w, -h},
        // A single tube stands at the centre line.
        {0, 1, 0, -h / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tube " << c.index << " of " << c.sum);
        const engine::Vector3 p = a.GetContainerLocalPosition(c.index, c.sum);
        EXPECT_NEAR(p.x, c.x, 1e-3f);
        EXPECT_NEAR(p.y, c.y, 1e-3f);
        EXPECT_FLOAT_EQ(p.z, 0.f);
    }
}

TEST(MapArrangeTest, ThreeRowsStandAroundTheCentreAndPositionsScale) {
    Arrange a(Tubes(14, 4));  // three rows of five, scale 1000/1202
    const float s = a.containerScale;
    const float h = 401.f * s;
    EXPECT_NEAR(a.GetContainerLocalPosition(0, 14).y, h / 2, 1e-3f);
    EXPECT_NEAR(a.GetContainerLocalPosition(5, 14).y, -h / 2, 1e-3f);
    EXPECT_NEAR(a.GetContainerLocalPosition(13, 14).y, -1.5f * h, 1e-3f);
    // 14 tubes in rows of 5: 5, 5, 4; the last row centred.
    EXPECT_NEAR(a.GetContainerLocalPosition(10, 14).x, -1.5f * 127.f * s, 1e-3f);
    EXPECT_NEAR(a.GetContainerLocalPosition(0, 14).x, -2.f * 127.f * s, 1e-3f);
    // Fewer tubes after a win re-use the same layout: 6 tubes in rows of 5 become two rows of 3.
    EXPECT_NEAR(a.GetContainerLocalPosition(3, 6).x, -127.f * s, 1e-3f);
    EXPECT_NEAR(a.GetContainerLocalPosition(3, 6).y, -h, 1e-3f);
}

TEST(MapArrangeTest, NoTubesOrNoLayoutGiveTheOffset) {
    Arrange a(Tubes(3, 4));
    EXPECT_EQ(a.GetContainerLocalPosition(0, 0), Arrange::MAP_OFFSET);
    a.containerHorizontalMaxCount = 0;
    EXPECT_EQ(a.GetContainerLocalPosition(0, 3), Arrange::MAP_OFFSET);
}

}  // namespace
