#pragma once
// Board: one level's tubes as plain data for the offline level tools, with the game's own pour
// rule.  A pour moves the source's whole top run onto the target as far as there is room; the
// target accepts when it is empty or its top ball has the run's colour; a completed tube (pure,
// full and holding its colour's whole total) ignores taps.  The board is solved when every
// non-empty tube is pure and holds its colour's whole total (what the game's force completion
// accepts).
//
//   Board b = Board::FromMap(mapData.mapList);
//   if (b.CanPour(0, 2)) b.Pour(0, 2);   // returns the number of balls moved
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/MapManager.h"

struct Board {
    struct Tube {
        int capacity = 0;
        std::vector<int> colors;  // bottom first
        bool operator==(const Tube&) const = default;
    };
    std::vector<Tube> tubes;

    static Board FromMap(const std::vector<MapManager::ContainerMap>& mapList);
    // The level map entry of this board (slots listed from the top down).
    MapManager::MapData ToMapData(int type) const;

    // Entry c = number of balls of colour c (entries 0..12).
    std::array<int, 13> Totals() const;
    int TopColor(int t) const { return tubes[t].colors.empty() ? 0 : tubes[t].colors.back(); }
    int TopRun(int t) const;
    bool IsPure(int t) const;
    bool IsCompleted(int t, const std::array<int, 13>& totals) const;
    // Would the game pour at least one ball from `from` onto `to`?
    bool CanPour(int from, int to, const std::array<int, 13>& totals) const;
    // Pours by the game's rule (call CanPour first); the number of balls moved.
    int Pour(int from, int to);
    bool IsSolved(const std::array<int, 13>& totals) const;
    bool IsSolved() const { return IsSolved(Totals()); }
    // A pour that changes nothing but which tube holds what: a whole tube into an empty one.
    bool IsOnlyAShuffle(int from, int to) const;

    // The board up to tube order (a sorted list of tube codes); equal for equal positions.
    std::vector<uint64_t> PositionKey() const;
    // The board up to tube order and colour renaming: two levels with the same shape key play alike.
    std::string ShapeKey() const;

    bool operator==(const Board&) const = default;
};
