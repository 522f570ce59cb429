/*
 * Turns level map entries into tubes and back, applies the pour rule to them, and builds keys that
 * compare boards. A tube's colours run from the bottom up, so the back of the vector is the ball
 * that moves, while map entries list slots from the top down with 0 for empty. The caller takes
 * Totals once and passes it to the rule tests, since pouring moves balls without changing the
 * totals. CanPour must approve a pour before Pour carries it out. The two keys pack each tube into
 * one number and sort the numbers, which removes the tube order.
 */
#include "Board.h"

#include <algorithm>

Board Board::FromMap(const std::vector<MapManager::ContainerMap>& mapList) {
    Board b;
    for (const auto& m : mapList) {
        Tube t;
        t.capacity = m.capacity;
        // Reads from the bottom slot up and stops at the first empty one: {0, 0, 3, 1} becomes {1,
        // 3}.
        for (auto it = m.map.rbegin(); it != m.map.rend() && *it != 0; ++it) t.colors.push_back(*it);
        b.tubes.push_back(std::move(t));
    }
    return b;
}

MapManager::MapData Board::ToMapData(int type) const {
    MapManager::MapData d;
    d.type = type;
    for (const Tube& t : tubes) {
        MapManager::ContainerMap m;
        m.capacity = t.capacity;
        m.map.assign(t.capacity, 0);
        // Mirrors FromMap: with capacity 4, {1, 3} goes to slots 3 and 2, giving {0, 0, 3, 1}. A
        // tube must not hold more balls than its capacity, or the index would leave the map.
        for (size_t s = 0; s < t.colors.size(); ++s) m.map[t.capacity - 1 - s] = t.colors[s];
        d.mapList.push_back(std::move(m));
    }
    return d;
}

std::array<int, 13> Board::Totals() const {
    std::array<int, 13> totals{};
    // Colours outside 0 to 12 are skipped, as they have no entry in the array.
    for (const Tube& t : tubes)
        for (int c : t.colors)
            if (c >= 0 && c <= 12) ++totals[c];
    return totals;
}

// Counts equal balls down from the top: {1, 3, 3} gives 2, an empty tube 0.
int Board::TopRun(int t) const {
    const auto& c = tubes[t].colors;
    if (c.empty()) return 0;
    int k = 1;
    while (k < static_cast<int>(c.size()) && c[c.size() - 1 - k] == c.back()) ++k;
    return k;
}

// An empty tube is not pure, which lets IsCompleted read the first colour once this test has
// passed.
bool Board::IsPure(int t) const {
    const auto& c = tubes[t].colors;
    return !c.empty() && std::all_of(c.begin(), c.end(), [&](int x) { return x == c[0]; });
}

bool Board::IsCompleted(int t, const std::array<int, 13>& totals) const {
    const Tube& tube = tubes[t];
    // The order matters: IsPure rules out an empty tube before colors[0] is read. With 8 balls of
    // a colour, a full pure tube of 4 is not completed and can still be poured from.
    return IsPure(t) && static_cast<int>(tube.colors.size()) == tube.capacity && tube.capacity == totals[tube.colors[0]];
}

bool Board::CanPour(int from, int to, const std::array<int, 13>& totals) const {
    if (from == to || tubes[from].colors.empty() || IsCompleted(from, totals)) return false;
    const Tube& dst = tubes[to];
    if (static_cast<int>(dst.colors.size()) >= dst.capacity) return false;
    return dst.colors.empty() || dst.colors.back() == tubes[from].colors.back();
}

// Moves the top run until it ends or the target is full: {1, 3, 3} onto {3, 3, 3} with capacity 4
// moves one ball. The target's colour is not tested here. from and to must differ, as a tube with
// room would otherwise push and pop the same ball without end.
int Board::Pour(int from, int to) {
    auto& src = tubes[from].colors;
    auto& dst = tubes[to].colors;
    const int c = src.empty() ? 0 : src.back();
    int n = 0;
    while (!src.empty() && src.back() == c && static_cast<int>(dst.size()) < tubes[to].capacity) {
        dst.push_back(c);
        src.pop_back();
        ++n;
    }
    return n;
}

bool Board::IsSolved(const std::array<int, 13>& totals) const {
    for (size_t t = 0; t < tubes.size(); ++t) {
        if (tubes[t].colors.empty()) continue;
        // A pure tube that lacks some of its colour's balls means the rest lie elsewhere. The tube
        // need not be full, unlike in IsCompleted.
        if (!IsPure(static_cast<int>(t)) || static_cast<int>(tubes[t].colors.size()) < totals[tubes[t].colors[0]]) return false;
    }
    return true;
}

bool Board::IsOnlyAShuffle(int from, int to) const {
    return tubes[to].colors.empty() && tubes[from].capacity == tubes[to].capacity && IsPure(from) &&
           TopRun(from) <= tubes[to].capacity;
}

namespace {
// Packs capacity, colours from the bottom up and height, four bits for each colour and for the
// height. Colours and height must stay below 16, and a tube of capacity 14 with 14 balls uses the
// full 64 bits.
uint64_t TubeCode(int capacity, const std::vector<int>& colors, const std::array<int, 13>* rename) {
    uint64_t code = static_cast<uint64_t>(capacity);
    for (int c : colors) code = (code << 4) | static_cast<uint64_t>(rename ? (*rename)[c] : c);
    // Heights differ in the number of nibbles; the height itself keeps codes apart.
    return (code << 4) | colors.size();
}
}  // namespace

std::vector<uint64_t> Board::PositionKey() const {
    std::vector<uint64_t> key;
    key.reserve(tubes.size());
    for (const Tube& t : tubes) key.push_back(TubeCode(t.capacity, t.colors, nullptr));
    std::sort(key.begin(), key.end());
    return key;
}

std::string Board::ShapeKey() const {
    // Rename colours in order of first appearance over the tubes sorted by a colour-blind signature,
    // then sort the renamed tubes.  Tubes of equal signature are tried in every order that matters
    // only when the level is tiny; a canonical form is searched over their permutations when few.
    std::vector<int> order(tubes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::string best;
    bool first = true;
    // Signature of a tube without colours: capacity, height and the pattern of equal neighbours.
    auto signature = [&](int t) {
        std::string s = std::to_string(tubes[t].capacity) + ":";
        const auto& c = tubes[t].colors;
        for (size_t i = 0; i < c.size(); ++i) {
            int same = -1;
            for (size_t j = 0; j < i; ++j)
                if (c[j] == c[i]) {
                    same = static_cast<int>(j);
                    break;
                }
            // Each ball is written as the position of the first ball of its colour, or as a fixed
            // mark if it is that first one. So {1, 3, 3} and {5, 2, 2} get the same signature at
            // equal capacity.
            s += static_cast<char>('a' + (same < 0 ? 26 : same));
        }
        return s;
    };
    // The stable sort leaves indices ascending within equal signatures, which next_permutation
    // needs as its start to reach every order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return signature(a) < signature(b); });
    // Permute tubes within runs of equal signature (bounded: beyond 5040 orders one order is used).
    std::vector<std::pair<size_t, size_t>> groups;
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j < order.size() && signature(order[j]) == signature(order[i])) ++j;
        groups.emplace_back(i, j);
        i = j;
    }
    long long orders = 1;
    for (auto [b, e] : groups) {
        // Multiplies the factorials of the group sizes: groups of 3 and 4 give 6 * 24 = 144
        // orders. Stopping past 5040 keeps the product from overflowing.
        for (size_t k = 2; k <= e - b && orders <= 5040; ++k) orders *= static_cast<long long>(k);
    }
    const bool exhaustive = orders <= 5040;
    for (;;) {
        std::array<int, 13> rename{};
        int next = 1;
        std::vector<uint64_t> codes;
        for (int t : order) {
            // 0 marks a colour without a new number yet, so new numbers start at 1. Colours must
            // lie in 0 to 12 to index the array.
            for (int c : tubes[t].colors)
                if (c && !rename[c]) rename[c] = next++;
            codes.push_back(TubeCode(tubes[t].capacity, tubes[t].colors, &rename));
        }
        std::sort(codes.begin(), codes.end());
        std::string s;
        for (uint64_t c : codes) s += std::to_string(c) + ",";
        // Keeping the smallest string makes the result independent of the order in which the
        // permutations are tried.
        if (first || s < best) best = s;
        first = false;
        if (!exhaustive) break;
        // Next permutation of the groups, odometer style.
        bool advanced = false;
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            // When a group has run through its orders, next_permutation puts it back in ascending
            // order and returns false, so the group before it advances. Once no group can advance,
            // the search is over.
            if (std::next_permutation(order.begin() + it->first, order.begin() + it->second)) {
                advanced = true;
                break;
            }
        }
        if (!advanced) break;
    }
    return best;
}
