#pragma once
// MapTypes: what a level is made of, apart from MapManager so that the board, the solver and the
// tools can name it without the manager that loads the files: the game modes, the level types,
// the colours, one tube (`ContainerMap`, its slots from the top down) and one level (`MapData`).
// MapManager derives from it, so MapManager::MapData and MapTypes::MapData are one type.
//
// Example:
//     MapTypes::ContainerMap tube{4, {0, 0, 1, 1}};   // two empty slots over two balls of colour 1
#include <vector>

struct MapTypes {
    enum class GameMode { GUIDE = 0, CLASSIC = 1, CHALLENGE = 2, ADVENTURE = 3 };
    // LIMIT_TIME and LIMIT_STEP are values of the file format without behaviour: they play as NORMAL.
    enum class LevelType { NORMAL = 0, PEEK_SHOW = 1, LIMIT_TIME = 2, LIMIT_STEP = 3 };
    // NULL_ is the empty slot (NULL itself is taken by the C library's macro).
    enum class ColorType {
        NULL_ = 0,
        TYPE_1, TYPE_2, TYPE_3, TYPE_4, TYPE_5, TYPE_6, TYPE_7, TYPE_8, TYPE_9, TYPE_10, TYPE_11, TYPE_12,
        TYPE_UNKNOWN = 13,
    };
    static constexpr int VALID_TYPE_NUM = 12;
    static constexpr bool IsValidContentColor(int c) { return c >= 1 && c <= VALID_TYPE_NUM; }
    static constexpr bool IsValidContentColor(ColorType c) { return IsValidContentColor(static_cast<int>(c)); }

    // What a level file may hold and still be played (the hint solver's tube limit is 8 slots).
    static constexpr int MIN_CAPACITY = 1;
    static constexpr int MAX_CAPACITY = 8;

    // One tube of a level: `map` lists the slots from the top down, 0 for an empty slot, so the
    // empty slots lead the list.
    struct ContainerMap {
        int capacity = 0;
        std::vector<int> map;
        bool operator==(const ContainerMap&) const = default;
    };

    struct MapData {
        int type = 0;  // a LevelType value
        int para = 0;  // carried by the format, read by nothing
        std::vector<ContainerMap> mapList;
        LevelType levelType() const {
            return type == static_cast<int>(LevelType::PEEK_SHOW) ? LevelType::PEEK_SHOW : LevelType::NORMAL;
        }
        bool operator==(const MapData&) const = default;
    };
};
