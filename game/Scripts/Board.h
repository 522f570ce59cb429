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
//
// The position key (the hint search's visited set): per tube, the XOR of one fixed 64-bit value
// per slot and colour over all its slots (an empty slot as colour 0); the key is the pair of the
// sums, over the tubes, of two mixes of those tube values, so it ignores which tube holds what.
// TrackKey computes it once; from then on Pour and Undo update it for each ball they move.
//
//   Board b = Board::FromMap(mapData.mapList);
//   if (b.CanPour(0, 2)) b.Pour(0, 2);   // the number of balls moved
//   b.Undo();
//   b.TrackKey();  b.Pour(0, 2);  b.PositionKey() == b.ComputeKey();
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>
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
    // The rule's questions are asked millions of times by the hint search: they live here, inline.
    int TopRun(int t) const {
        const auto& c = tubes[t].colors;
        if (c.empty()) return 0;
        int k = 1;
        while (k < static_cast<int>(c.size()) && c[c.size() - 1 - k] == c.back()) ++k;
        return k;
    }
    int FreeSpace(int t) const { return tubes[t].capacity - Height(t); }
    bool IsEmpty(int t) const { return tubes[t].colors.empty(); }
    bool IsFull(int t) const { return Height(t) >= tubes[t].capacity; }
    bool IsTopHidden(int t) const { return !IsEmpty(t) && tubes[t].hidden >= Height(t); }
    bool IsPure(int t) const {
        const auto& c = tubes[t].colors;
        return !c.empty() && std::all_of(c.begin(), c.end(), [&](int x) { return x == c[0]; });
    }
    int ColorTotal(int color) const {
        return color >= 0 && color < static_cast<int>(colorTotals.size()) ? colorTotals[static_cast<size_t>(color)] : 0;
    }
    // Pure, full and holding its colour's whole total: taps on it are ignored.
    bool IsCompleted(int t) const {
        return IsFull(t) && !IsEmpty(t) && Height(t) == ColorTotal(tubes[t].colors[0]) && IsPure(t);
    }
    // The rainbow tube still takes a colour of any kind.
    bool IsRainbowActive(int t) const {
        return t >= 0 && t == rainbowFestContainerIndex && t < TubeCount() && rainbowFestTubeUseLimit >= 1 &&
               std::popcount(static_cast<unsigned>(rainbowFestColorMask)) < rainbowFestTubeUseLimit;
    }

    // Does `to` accept the top ball of `from`?  (A tap on `to` with `from` selected pours, though
    // a hidden top ball makes the pour move nothing.)
    bool Accepts(int from, int to) const {
        if (IsFull(to)) return false;
        return IsEmpty(to) || TopColor(to) == TopColor(from) || IsRainbowActive(to);
    }
    // May a tap on `from` pour anywhere: it holds balls, its top ball shows, it is not completed?
    bool CanPourFrom(int from) const { return !IsEmpty(from) && !IsTopHidden(from) && !IsCompleted(from); }
    // Would a tap on `from` then `to` move at least one ball?  (The cheap questions first.)
    bool CanPour(int from, int to) const {
        if (from == to || IsEmpty(from) || !Accepts(from, to)) return false;
        return CanPourFrom(from);
    }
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

    // --- The position key ------------------------------------------------------------------
    static constexpr int kKeySlots = 8;    // the largest tube the key covers
    static constexpr int kKeyColors = 13;  // colour values 0..12, 0 = empty
    using Key = std::pair<uint64_t, uint64_t>;
    // The slot table: 8 slot rows by 13 colours, filled once per run from a generator seeded with
    // 4242.  Entry [slot * kKeyColors + colour].
    static const std::array<uint64_t, kKeySlots * kKeyColors>& SlotKeys();
    static uint64_t Mix64(uint64_t x);
    static uint64_t Mix64B(uint64_t x);
    // The key of the tubes as they are, computed from every slot.
    Key ComputeKey() const;
    // Computes the key and keeps it current through Pour and Undo from now on; false (and no key
    // kept) when a tube has more than kKeySlots slots or a colour lies outside 0..12.  Anything
    // else that changes the tubes ends the tracking's truth: call TrackKey again.
    bool TrackKey();
    bool IsKeyTracked() const { return !tubeKeys_.empty() && tubeKeys_.size() == tubes.size(); }
    // The tracked key (TrackKey first).
    Key PositionKey() const { return {keyA_, keyB_}; }

    // Boards are equal when their tubes, totals, rainbow state and history are.
    bool operator==(const Board& o) const {
        return tubes == o.tubes && colorTotals == o.colorTotals && rainbowFestContainerIndex == o.rainbowFestContainerIndex &&
               rainbowFestColorMask == o.rainbowFestColorMask && rainbowFestTubeUseLimit == o.rainbowFestTubeUseLimit &&
               history == o.history;
    }

private:
    static uint64_t TubeKey(const Tube& tube);
    // One ball of colour `color` arrives in (or leaves) slot `slot` of tube `t`.
    void FlipSlot(int t, int slot, int color);
    // Tube t's value changed: its mixes and the sums follow.
    void Rekey(int t);

    std::vector<uint64_t> tubeKeys_;  // per tube while the key is tracked, else empty
    std::vector<std::pair<uint64_t, uint64_t>> tubeMixes_;  // per tube: Mix64 and Mix64B of its value
    uint64_t keyA_ = 0;
    uint64_t keyB_ = 0;
};
