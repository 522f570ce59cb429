#pragma once
// MapManager::MapArrange: the layout of one level.  From the level's tube list it derives the
// per-colour ball totals, the smallest and largest capacity, how many tubes fit in a row and one
// common scale for every tube, and places tube i of `sum` tubes on the board's canvas (rows
// centred, row 0 on top, room always kept for the extra tube).
#include <array>
#include <climits>
#include <vector>

#include "Scripts/MapManager.h"
#include "engine/Math.h"

class MapManager::MapArrange {
public:
    // A tube without slots, a ball, the board area, the gaps between tubes (horizontal, vertical).
    static constexpr RectSize CONTAINER_BASE_RECT{117, 71, 71.f / 117.f};
    static constexpr RectSize CONTENT_RECT{65, 65, 1};
    static constexpr RectSize MAP_SHOW_AREA_RECT{750, 1000, 1000.f / 750.f};
    static constexpr RectSize CONTAINER_SPACING_RECT{10, 30, 3};
    static constexpr engine::Vector3 MAP_OFFSET{0, 0, 0};
    static constexpr float CONTENT_VERTICAL_SPACING = 10;
    static constexpr int COLOR_TYPE_LIST_SIZE = 14;  // colours 0..13

    explicit MapArrange(const std::vector<ContainerMap>& mapList);

    // A tube with `contentNum` slots: width 117, height 71 + (65 + 10) * contentNum.
    static RectSize GetContainerRectSize(int contentNum);
    // Local position of tube `index` when `sum` tubes are laid out.
    engine::Vector3 GetContainerLocalPosition(int index, int sum) const;

    int contentMinNum = INT_MAX;  // smallest capacity
    int contentMaxNum = 0;        // largest capacity
    float containerScale = 0;
    int containerHorizontalMaxCount = 0;  // tubes per full row
    std::vector<int> colorTypeList = std::vector<int>(COLOR_TYPE_LIST_SIZE, 0);  // balls per colour

private:
    float TallestTubeHeight() const;
};
