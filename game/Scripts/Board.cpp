/*
 * Carries out pours and undos on plain tube data, converts boards from and to level maps, and
 * answers whether a board is solved or stuck. Pour moves the balls, reveals what the move uncovers
 * and appends to the history that Undo takes from. While the key is tracked, both also flip the
 * slot values of each moved ball and then call Rekey for the two tubes, so the sums follow without
 * a full recount.
 */
#include "Scripts/Board.h"

#include <algorithm>
#include <random>

// Maps list slots from the top and tubes store them from the bottom, so the map is read backwards:
// {0, 0, 3, 5} becomes the colours {5, 3}.
Board Board::FromMap(const std::vector<MapTypes::ContainerMap>& mapList) {
    Board b;
    for (const auto& m : mapList) {
        Tube t;
        t.capacity = m.capacity;
        // The content ends at the first empty slot from the bottom.
        for (auto it = m.map.rbegin(); it != m.map.rend() && *it != 0; ++it) t.colors.push_back(*it);
        b.tubes.push_back(std::move(t));
    }
    b.CountTotals();
    return b;
}

MapTypes::MapData Board::ToMapData(int type) const {
    MapTypes::MapData d;
    d.type = type;
    for (const Tube& t : tubes) {
        MapTypes::ContainerMap m;
        m.capacity = t.capacity;
        m.map.assign(static_cast<size_t>(std::max(0, t.capacity)), 0);
        // Ball s counts from the bottom, so it lands s slots before the end: in a tube of four,
        // {5, 3} fills index 3 with 5 and index 2 with 3. Balls beyond the capacity are dropped.
        for (size_t s = 0; s < t.colors.size() && s < m.map.size(); ++s) m.map[m.map.size() - 1 - s] = t.colors[s];
        d.mapList.push_back(std::move(m));
    }
    return d;
}

void Board::CountTotals() {
    colorTotals.assign(15, 0);  // as long as the level's colour list
    for (const Tube& t : tubes)
        for (int c : t.colors)
            if (c >= 0 && c < 15) ++colorTotals[static_cast<size_t>(c)];
}

void Board::SetRainbowFestCachedColors(const std::vector<int>& colors) {
    // The mask starts afresh and a repeated colour sets the same bit: {2, 2, 5} gives bits 1 and
    // 4, which is 18 and counts as two colours.
    rainbowFestColorMask = 0;
    for (int c : colors)
        if (c >= 1 && c <= kMaxColor) rainbowFestColorMask |= ColorBit(c);
}

int Board::Pour(int from, int to) {
    auto& src = tubes[from];
    auto& dst = tubes[to];
    const int c = TopColor(from);
    const bool rainbow = IsRainbowActive(to);  // taken once, before any ball moves
    const bool keyed = IsKeyTracked();
    int n = 0;
    while (!src.colors.empty() && !IsTopHidden(from) && !IsFull(to) && src.colors.back() == c &&
           (dst.colors.empty() || dst.colors.back() == c || (rainbow && n == 0))) {
        // The slots are worked out from the heights before the move, so both flips must come
        // before the push and pop.
        if (keyed) {
            FlipSlot(from, Height(from) - 1, c);
            FlipSlot(to, Height(to), c);
        }
        dst.colors.push_back(c);
        src.colors.pop_back();
        ++n;
    }
    if (keyed && n > 0) {
        Rekey(from);
        Rekey(to);
    }
    if (rainbow && n >= 1 && c >= 1 && c <= kMaxColor) rainbowFestColorMask |= ColorBit(c);
    Reveal(from, to);
    // A pour of zero balls is recorded too, so the Undo that follows takes back that entry and
    // moves nothing.
    history.push_back(Pouring{from, to, n});
    return n;
}

void Board::Reveal(int from, int to) {
    Tube& src = tubes[from];
    // Reveals one ball at most: a tube left with 2 balls and hidden 2 goes to hidden 1, so only
    // its new top shows.
    if (IsTopHidden(from)) src.hidden = Height(from) - 1;
    if (tubes[to].hidden > 0 && IsPure(to)) tubes[to].hidden = 0;
}

bool Board::Undo() {
    if (history.empty()) return false;
    const Pouring last = history.back();
    history.pop_back();
    Tube& back = tubes[last.from];
    Tube& off = tubes[last.to];
    const bool keyed = IsKeyTracked();
    int moved = 0;
    for (int i = 0; i < last.count && !off.colors.empty() && !IsFull(last.from); ++i) {
        if (keyed) {
            FlipSlot(last.to, Height(last.to) - 1, off.colors.back());
            FlipSlot(last.from, Height(last.from), off.colors.back());
        }
        back.colors.push_back(off.colors.back());
        off.colors.pop_back();
        ++moved;
    }
    if (keyed && moved > 0) {
        Rekey(last.to);
        Rekey(last.from);
    }
    // Keeps the hidden count from exceeding the balls that remain in the tube.
    off.hidden = std::min(off.hidden, Height(last.to));
    return true;
}

// --- The position key ----------------------------------------------------------------------------

const std::array<uint64_t, Board::kKeySlots * Board::kKeyColors>& Board::SlotKeys() {
    // The table is built on first use, and the fixed seed gives the same keys in each run.
    static const std::array<uint64_t, kKeySlots * kKeyColors> table = [] {
        std::array<uint64_t, kKeySlots * kKeyColors> t{};
        std::mt19937_64 gen(4242);  // one 64-bit draw per entry (its 8 bytes, little-endian)
        for (auto& v : t) v = gen();
        return t;
    }();
    return table;
}

uint64_t Board::Mix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

uint64_t Board::Mix64B(uint64_t x) {
    x ^= 0xD6E8FEB86659FD93ull;
    x *= 0xA5A3564E5F9F79B9ull;
    x ^= x >> 33;
    x *= 0xC2B2AE3D27D4EB4Full;
    x ^= x >> 29;
    return x;
}

uint64_t Board::TubeKey(const Tube& tube) {
    const auto& z = SlotKeys();
    const int height = static_cast<int>(tube.colors.size());
    uint64_t h = 0;
    // Empty slots are mixed in as well, so two empty tubes of different capacity get different
    // values.
    for (int s = 0; s < tube.capacity; ++s) h ^= z[s * kKeyColors + (s < height ? tube.colors[s] : 0)];
    return h;
}

Board::Key Board::ComputeKey() const {
    uint64_t a = 0;
    uint64_t b = 0;
    for (const Tube& t : tubes) {
        const uint64_t h = TubeKey(t);
        // The mixes are added, not XORed, so two equal tubes do not cancel out, and the order of
        // the tubes does not matter.
        a += Mix64(h);
        b += Mix64B(h);
    }
    return {a, b};
}

bool Board::TrackKey() {
    // The old keys go first, so a board that fails the checks below counts as untracked and Pour
    // and Undo skip the key work.
    tubeKeys_.clear();
    for (const Tube& t : tubes) {
        if (t.capacity < 0 || t.capacity > kKeySlots || static_cast<int>(t.colors.size()) > t.capacity) return false;
        for (int c : t.colors)
            if (c < 0 || c >= kKeyColors) return false;
    }
    keyA_ = keyB_ = 0;
    tubeMixes_.clear();
    for (const Tube& t : tubes) {
        tubeKeys_.push_back(TubeKey(t));
        tubeMixes_.push_back({Mix64(tubeKeys_.back()), Mix64B(tubeKeys_.back())});
        keyA_ += tubeMixes_.back().first;
        keyB_ += tubeMixes_.back().second;
    }
    return true;
}

void Board::FlipSlot(int t, int slot, int color) {
    const auto& z = SlotKeys();
    // Swaps the empty value of the slot for the colour's value. XOR is its own inverse, so the
    // same call serves a ball that arrives and one that leaves.
    tubeKeys_[t] ^= z[slot * kKeyColors + color] ^ z[slot * kKeyColors];
}

void Board::Rekey(int t) {
    const uint64_t h = tubeKeys_[t];
    const std::pair<uint64_t, uint64_t> mixes{Mix64(h), Mix64B(h)};
    // Replaces the tube's old share of the sum with the new one. Unsigned arithmetic wraps, so a
    // negative difference still gives the right total.
    keyA_ += mixes.first - tubeMixes_[t].first;
    keyB_ += mixes.second - tubeMixes_[t].second;
    tubeMixes_[t] = mixes;
}

bool Board::IsSolved() const {
    for (int t = 0; t < TubeCount(); ++t) {
        if (IsEmpty(t)) continue;
        // The height test catches a split colour: with a total of 4 shared as 2 and 2, both tubes
        // are pure but the board is not solved.
        if (Height(t) < ColorTotal(tubes[t].colors[0]) || !IsPure(t)) return false;
    }
    return true;
}

bool Board::HasMoveLeft() const {
    for (int s = 0; s < TubeCount(); ++s) {
        if (IsEmpty(s)) continue;
        // Room is added up over all accepting tubes: a run of 3 passes with free spaces of 1 and
        // 2, but not with a single space of 2.
        int room = 0;
        for (int t = 0; t < TubeCount(); ++t)
            if (t != s && Accepts(s, t)) room += FreeSpace(t);
        if (room >= TopRun(s)) return true;
    }
    return false;
}
