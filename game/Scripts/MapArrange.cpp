#include "Scripts/MapArrange.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kSlotPitch = MapManager::MapArrange::CONTENT_RECT.height + MapManager::MapArrange::CONTENT_VERTICAL_SPACING;
constexpr int kMaxRows = 3;
constexpr float kGoodEnoughScale = 0.8f;
}  // namespace

MapManager::MapArrange::MapArrange(const std::vector<ContainerMap>& mapList) {
    for (const ContainerMap& tube : mapList) {
        contentMaxNum = std::max(contentMaxNum, tube.capacity);
        contentMinNum = std::min(contentMinNum, tube.capacity);
        for (int c : tube.map)
            if (IsValidContentColor(c)) ++colorTypeList[c];
    }

    const int n = static_cast<int>(mapList.size());
    const float tubeHeight = TallestTubeHeight();
    const float tubeWidth = CONTAINER_BASE_RECT.width;
    const float gapX = CONTAINER_SPACING_RECT.width;
    const float gapY = CONTAINER_SPACING_RECT.height;
    for (int rows = 1; rows <= kMaxRows; ++rows) {
        // Room is always kept for the extra tube.
        const int cols = static_cast<int>(std::ceil(static_cast<float>(n + 1) / static_cast<float>(rows)));
        // The gap terms are gap * count - 1 (not gap * (count - 1)): that is the board's look.
        const float byWidth = MAP_SHOW_AREA_RECT.width / (tubeWidth * cols + (gapX * cols - 1));
        const float byHeight = MAP_SHOW_AREA_RECT.height / (tubeHeight * rows + (gapY * rows - 1));
        const float scale = std::min({1.f, byWidth, byHeight});
        if (scale > containerScale) {
            containerScale = scale;
            containerHorizontalMaxCount = cols;
            if (containerScale > kGoodEnoughScale) break;
        }
    }
}

float MapManager::MapArrange::TallestTubeHeight() const {
    return CONTAINER_BASE_RECT.height + kSlotPitch * static_cast<float>(contentMaxNum);
}

MapManager::RectSize MapManager::MapArrange::GetContainerRectSize(int contentNum) {
    RectSize r;
    r.width = CONTAINER_BASE_RECT.width;
    r.height = CONTAINER_BASE_RECT.height + kSlotPitch * static_cast<float>(contentNum);
    r.aspectRatio = r.height / r.width;
    return r;
}

engine::Vector3 MapManager::MapArrange::GetContainerLocalPosition(int index, int sum) const {
    if (sum <= 0 || containerHorizontalMaxCount <= 0) return MAP_OFFSET;
    const float w = CONTAINER_BASE_RECT.width + CONTAINER_SPACING_RECT.width;
    const float h = TallestTubeHeight() + CONTAINER_SPACING_RECT.height;

    // Rows are balanced: as many rows as the row width needs, then as few columns as they allow.
    const int rows = (sum + containerHorizontalMaxCount - 1) / containerHorizontalMaxCount;
    const int cols = (sum + rows - 1) / rows;
    const int row = index / cols;
    const int col = index - row * cols;
    const int tubesInRow = row < rows - 1 ? cols : sum - (rows - 1) * cols;

    // Real division: an even row is centred between its two middle tubes, and the rows stand
    // around the board's centre (one row at -h/2, two at 0 and -h, three at h/2, -h/2, -3h/2).
    const float x = w * (static_cast<float>(col) - static_cast<float>(tubesInRow - 1) / 2.f) * containerScale;
    const float y = -h * (static_cast<float>(row) - static_cast<float>(rows - 2) / 2.f) * containerScale;
    return engine::Vector3(x, y, 0) + MAP_OFFSET;
}
