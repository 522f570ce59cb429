/*
 * Finds the fewest pours with a best-first search over boards packed into integers. Solve checks
 * the limits, encodes the board as sorted tube codes and files each position in a bucket by pours
 * made plus Bound, emptying the lowest bucket first. DepthTable keeps the least depth met for each
 * position's key; it drops repeats when a child is made and outdated entries when a node is taken.
 * Every State must be sorted before it is hashed, or one position would get several keys.
 */
#include "OptimalSolver.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int kMaxTubes = 14;
constexpr int kMaxCapacity = 8;

// A tube as one word: capacity in bits 32..35, colours in nibbles bottom first (slot 0 lowest).
using State = std::array<uint64_t, kMaxTubes>;

// Colour 0 marks an empty slot, so the first zero nibble ends the tube; the cap of 8 slots keeps
// the scan below the capacity bits at 32.
int Height(uint64_t code) {
    int h = 0;
    while (h < kMaxCapacity && ((code >> (4 * h)) & 0xF) != 0) ++h;
    return h;
}
int Capacity(uint64_t code) { return static_cast<int>((code >> 32) & 0xF); }
int ColorAt(uint64_t code, int slot) { return static_cast<int>((code >> (4 * slot)) & 0xF); }

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct Key {
    uint64_t a = 0, b = 0;
};

// Each step feeds on the one before, so the key depends on tube order. The table compares only
// these two words, not the boards themselves.
Key KeyOf(const State& s, int n) {
    Key k{0x243F6A8885A308D3ull, 0x13198A2E03707344ull};
    for (int i = 0; i < n; ++i) {
        k.a = Mix(k.a ^ s[i]);
        k.b = Mix(k.b + s[i] * 0xD6E8FEB86659FD93ull);
    }
    return k;
}

// Best depth met per position: open addressing on 128-bit keys.
class DepthTable {
public:
    DepthTable() : slots_(1u << 16) {}
    // True when the position is new or now reached in fewer pours (and records `g`).
    bool Improve(const Key& k, int g) {
        // Keeping the table at most half full guarantees an unused slot, which is what ends the
        // probe loops. Growing comes before Find because it replaces the array that the slot
        // pointer points into.
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        Slot* s = Find(k);
        if (s->used && s->g <= g) return false;
        if (!s->used) ++count_;
        *s = Slot{k.a, k.b, static_cast<uint16_t>(g), true};
        return true;
    }
    int Depth(const Key& k) {
        Slot* s = Find(k);
        return s->used ? s->g : -1;
    }
    uint64_t size() const { return count_; }

private:
    struct Slot {
        uint64_t a = 0, b = 0;
        uint16_t g = 0;
        bool used = false;
    };
    Slot* Find(const Key& k) {
        // The size starts at 65536 and only doubles, so it stays a power of two and this mask
        // works as a modulus.
        const size_t m = slots_.size() - 1;
        size_t i = k.a & m;
        while (slots_[i].used && (slots_[i].a != k.a || slots_[i].b != k.b)) i = (i + 1) & m;
        return &slots_[i];
    }
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t m = slots_.size() - 1;
        for (const Slot& s : old) {
            if (!s.used) continue;
            // The stored keys are all different, so reinserting needs just the next unused slot
            // and no key comparison.
            size_t i = s.a & m;
            while (slots_[i].used) i = (i + 1) & m;
            slots_[i] = s;
        }
    }
    std::vector<Slot> slots_;
    uint64_t count_ = 0;
};

// Tubes {1,2}, {1,2} and {} have two seams, and colour 1 lies at the bottom of two tubes, which
// adds one: the bound is 3.
int Bound(const State& s, int n) {
    int seams = 0;
    std::array<int, 16> bottoms{};
    for (int i = 0; i < n; ++i) {
        const int h = Height(s[i]);
        if (h == 0) continue;
        ++bottoms[ColorAt(s[i], 0)];
        for (int k = 1; k < h; ++k)
            if (ColorAt(s[i], k) != ColorAt(s[i], k - 1)) ++seams;
    }
    int extra = 0;
    for (int c = 1; c < 16; ++c) extra += std::max(0, bottoms[c] - 1);
    return seams + extra;
}

State Encode(const Board& board, int& n) {
    State s{};
    n = static_cast<int>(board.tubes.size());
    for (int i = 0; i < n; ++i) {
        uint64_t code = static_cast<uint64_t>(board.tubes[i].capacity) << 32;
        for (size_t k = 0; k < board.tubes[i].colors.size(); ++k)
            code |= static_cast<uint64_t>(board.tubes[i].colors[k]) << (4 * k);
        s[i] = code;
    }
    // Only the first n entries are sorted; the unused ones stay zero behind them.
    std::sort(s.begin(), s.begin() + n);
    return s;
}

}  // namespace

int OptimalSolver::LowerBound(const Board& board) {
    int n = 0;
    const State s = Encode(board, n);
    return Bound(s, n);
}

OptimalSolver::Result OptimalSolver::Solve(const Board& board) const {
    Result r;
    // Both limits are checked before Encode, which fills a fixed array and packs the slots below
    // bit 32. A board outside them comes back with exact still false.
    if (board.tubes.size() > static_cast<size_t>(kMaxTubes)) return r;
    for (const auto& t : board.tubes)
        if (t.capacity < 1 || t.capacity > kMaxCapacity || t.colors.size() > static_cast<size_t>(t.capacity)) return r;
    // Pours move balls without changing these totals, so one count serves the whole search.
    std::array<int, 16> totals{};
    for (int c = 0; c < 16; ++c) totals[c] = board.ColorTotal(c);

    int n = 0;
    const State start = Encode(board, n);
    const int h0 = Bound(start, n);
    if (h0 == 0) {
        r.exact = r.solvable = true;
        return r;
    }

    struct Node {
        State s;
        uint16_t g;
    };
    std::vector<std::vector<Node>> open(512);  // by f = g + h
    DepthTable depth;
    depth.Improve(KeyOf(start, n), 0);
    open[h0].push_back(Node{start, 0});
    int f = h0;
    const int maxF = static_cast<int>(open.size()) - 1;

    while (f <= maxF) {
        if (open[f].empty()) {
            ++f;
            continue;
        }
        // Copied, not referenced: a child with the same total is pushed into this very bucket,
        // which may reallocate it.
        const Node node = open[f].back();
        open[f].pop_back();
        if (depth.Depth(KeyOf(node.s, n)) != node.g) continue;  // reached in fewer pours since
        ++r.expanded;

        // Decode the tubes once.
        std::array<int, kMaxTubes> height{}, cap{}, top{}, run{};
        std::array<bool, kMaxTubes> done{};
        for (int i = 0; i < n; ++i) {
            const uint64_t c = node.s[i];
            height[i] = Height(c);
            cap[i] = Capacity(c);
            top[i] = height[i] ? ColorAt(c, height[i] - 1) : 0;
            run[i] = 0;
            if (height[i]) {
                run[i] = 1;
                while (run[i] < height[i] && ColorAt(c, height[i] - 1 - run[i]) == top[i]) ++run[i];
            }
            // Finished means full, of one colour and holding every ball of it. A full 4-slot tube
            // of a colour with 8 balls does not count and may still be poured.
            done[i] = height[i] == cap[i] && run[i] == height[i] && totals[top[i]] == cap[i];
        }
        for (int from = 0; from < n; ++from) {
            if (height[from] == 0 || done[from]) continue;
            for (int to = 0; to < n; ++to) {
                if (to == from || height[to] >= cap[to]) continue;
                if (height[to] > 0 && top[to] != top[from]) continue;
                // A whole tube into an empty one of its own size changes nothing but the order.
                if (height[to] == 0 && run[from] == height[from] && cap[to] == cap[from]) continue;
                // With a top run of 3 and room for 2, two balls move and the third stays on the
                // source.
                const int k = std::min(run[from], cap[to] - height[to]);
                uint64_t src = node.s[from], dst = node.s[to];
                for (int i = 0; i < k; ++i) {
                    src &= ~(uint64_t{0xF} << (4 * (height[from] - 1 - i)));
                    dst |= static_cast<uint64_t>(top[from]) << (4 * (height[to] + i));
                }
                State child = node.s;
                child[from] = src;
                child[to] = dst;
                // The pour changed two codes, so the order is restored before the child is hashed.
                std::sort(child.begin(), child.begin() + n);
                const int g = node.g + 1;
                const int h = Bound(child, n);
                if (h == 0) {  // consistent bound: the first goal generated at the lowest f is optimal
                    // A goal is generated with f = g; every open node has f >= current f = node f <= g.
                    if (g <= f) {
                        r.exact = r.solvable = true;
                        r.pours = g;
                        return r;
                    }
                }
                if (g + h > maxF) continue;
                if (!depth.Improve(KeyOf(child, n), g)) continue;
                // Every bucket below f is used up, so no solution takes fewer than f pours; that
                // is the bound returned, with exact left false.
                if (depth.size() > maxPositions) {
                    r.pours = f;
                    return r;
                }
                open[g + h].push_back(Node{child, static_cast<uint16_t>(g)});
            }
        }
    }
    r.exact = true;  // every reachable position explored: no solution
    return r;
}
