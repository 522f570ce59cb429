#pragma once
// Board: the tubes of one level as plain data, with the game's one pour rule.  The tube
// controller (a tap), the play-scene driver (highlight and the no-move test), the hint solver
// and the offline level tools all ask this class; none of them spells the rule again.
//
// The rule:
// - A target accepts the source's top ball when it is not full and it is empty, or its top ball
//   has the source's top colour, or it is the active rainbow-fest tube (that tube takes any
//   colour until it has taken `rainbowFestTubeUseLimit` different colours).
// - A pour moves the source's top run of one colour as far as there is room; into the rainbow
//   tube only the first ball may differ from the tube's top, the rest of the run follows it.
//   A hidden ball never moves: a pour stops below it.  After a pour the source's top ball is
//   revealed, and a pure target shows all its balls.  A pour into the active rainbow tube
//   registers the run's colour there.
// - A completed tube (pure, full, holding its colour's whole total) ignores taps.
// - The board is solved when every non-empty tube is pure and holds its colour's whole total.
// - Undo moves the balls of the last pour back as far as there is room; what was revealed
//   stays revealed and a colour taken into the rainbow tube stays taken, as in the game.
//
//   Board b = Board::FromMap(mapData.mapList);
//   if (b.CanPour(0, 2)) b.Pour(0, 2);   // the number of balls moved
//   b.Undo();
#include <array>
#include <cstdint>
#include <vector>

#include "Scripts/MapTypes.h"

struct Board {
    static constexpr int kMaxColor = 12;  // colours 1..12; 0 is an empty slot

    struct Tube {
        int capacity = 0;
        std::vector<int> colors;  // bottom first, true colours
        int hidden = 0;           // the bottom `hidden` balls are hidden (a peek-only level)
        bool operator==(const Tube&) const = default;
    };
    // One pour, as Undo needs it.
    struct Pouring {
        int from = 0;
        int to = 0;
        int count = 0;
        bool operator==(const Pouring&) const = default;
    };

    std::vector<Tube> tubes;
    std::vector<int> colorTotals;              // entry c = the level's total of colour c
    int rainbowFestContainerIndex = -1;        // index into `tubes`, -1 for none
    uint16_t rainbowFestColorMask = 0;         // colours taken into the rainbow tube, bit c - 1 for colour c
    int rainbowFestTubeUseLimit = 0;           // how many colours the rainbow tube takes
    std::vector<Pouring> history;              // the pours made, oldest first

    // From a level map (slots listed from the top down): totals counted from the map.
    static Board FromMap(const std::vector<MapTypes::ContainerMap>& mapList);
    // The level map entry of this board (slots listed from the top down).
    MapTypes::MapData ToMapData(int type) const;
    // Sets `colorTotals` from the balls on the board.
    void CountTotals();
    // Sets the rainbow tube's taken colours; values outside 1..12 are ignored.
    void SetRainbowFestCachedColors(const std::vector<int>& colors);
    static uint16_t ColorBit(int color) { return static_cast<uint16_t>(1u << (color - 1)); }

    int TubeCount() const { return static_cast<int>(tubes.size()); }
    int Height(int t) const { return static_cast<int>(tubes[t].colors.size()); }
    int TopColor(int t) const { return tubes[t].colors.empty() ? 0 : tubes[t].colors.back(); }
    int TopRun(int t) const;
    int FreeSpace(int t) const { return tubes[t].capacity - Height(t); }
    bool IsEmpty(int t) const { return tubes[t].colors.empty(); }
    bool IsFull(int t) const { return Height(t) >= tubes[t].capacity; }
    bool IsTopHidden(int t) const { return !IsEmpty(t) && tubes[t].hidden >= Height(t); }
    bool IsPure(int t) const;
    int ColorTotal(int color) const;
    // Pure, full and holding its colour's whole total: taps on it are ignored.
    bool IsCompleted(int t) const;
    // The rainbow tube still takes a colour of any kind.
    bool IsRainbowActive(int t) const;

    // Does `to` accept the top ball of `from`?  (A tap on `to` with `from` selected pours, though
    // a hidden top ball makes the pour move nothing.)
    bool Accepts(int from, int to) const;
    // Would a tap on `from` then `to` move at least one ball?
    bool CanPour(int from, int to) const;
    // The pour of a tap on `to` with `from` selected (call Accepts first): moves the run, registers
    // the rainbow colour, reveals, records the pour for Undo.  The number of balls moved, which may
    // be 0 when the source's top ball is hidden.
    int Pour(int from, int to);
    // Reveals after a pour from `from` to `to`: the source's top ball, and the whole target when pure.
    void Reveal(int from, int to);
    // Takes back the last pour; false when there is none.
    bool Undo();
    bool IsSolved() const;
    // Some tube's whole top run finds room in the tubes that accept it (counted together): the
    // driver's no-move test.  A move that would take only part of a run does not count.
    bool HasMoveLeft() const;

    bool operator==(const Board&) const = default;
};
