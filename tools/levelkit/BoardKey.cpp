#include "BoardKey.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

bool IsOnlyAShuffle(const Board& board, int from, int to) {
    return board.IsEmpty(to) && board.tubes[from].capacity == board.tubes[to].capacity && board.IsPure(from) &&
           board.TopRun(from) <= board.tubes[to].capacity;
}

namespace {
uint64_t TubeCode(int capacity, const std::vector<int>& colors, const std::array<int, 13>* rename) {
    uint64_t code = static_cast<uint64_t>(capacity);
    for (int c : colors) code = (code << 4) | static_cast<uint64_t>(rename ? (*rename)[c] : c);
    // Heights differ in the number of nibbles; the height itself keeps codes apart.
    return (code << 4) | colors.size();
}
}  // namespace

std::string ShapeKey(const Board& board) {
    const auto& tubes = board.tubes;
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
            s += static_cast<char>('a' + (same < 0 ? 26 : same));
        }
        return s;
    };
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
        for (size_t k = 2; k <= e - b && orders <= 5040; ++k) orders *= static_cast<long long>(k);
    }
    const bool exhaustive = orders <= 5040;
    for (;;) {
        std::array<int, 13> rename{};
        int next = 1;
        std::vector<uint64_t> codes;
        for (int t : order) {
            for (int c : tubes[t].colors)
                if (c && !rename[c]) rename[c] = next++;
            codes.push_back(TubeCode(tubes[t].capacity, tubes[t].colors, &rename));
        }
        std::sort(codes.begin(), codes.end());
        std::string s;
        for (uint64_t c : codes) s += std::to_string(c) + ",";
        if (first || s < best) best = s;
        first = false;
        if (!exhaustive) break;
        // Next permutation of the groups, odometer style.
        bool advanced = false;
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            if (std::next_permutation(order.begin() + it->first, order.begin() + it->second)) {
                advanced = true;
                break;
            }
        }
        if (!advanced) break;
    }
    return best;
}
