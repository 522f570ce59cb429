/*
 * Rates a board by solving it exactly, playing it at random many times and following the hint to
 * the end. Measure gives all three the same const board, and both kinds of play pour on their own
 * copy, so their order does not matter.
 */
#include "Difficulty.h"

#include <vector>

#include "BoardKey.h"
#include "OptimalSolver.h"
#include "Scripts/NextStepSolver.h"

namespace {
uint64_t Next(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

double Difficulty::DeadEndShare(const Board& start, uint64_t seed) {
    const int n = static_cast<int>(start.tubes.size());
    int deadEnds = 0;
    std::vector<std::pair<int, int>> moves;
    for (int play = 0; play < kPlays; ++play) {
        Board b = start;
        std::pair<int, int> last{-1, -1};
        // A play that gets solved or uses up its pours adds nothing to the count, so 50 dead ends
        // in 200 plays give 0.25.
        for (int step = 0; step < kPlayMoves && !b.IsSolved(); ++step) {
            moves.clear();
            for (int f = 0; f < n; ++f)
                for (int t = 0; t < n; ++t)
                    if (b.CanPour(f, t) && !IsOnlyAShuffle(b, f, t) && !(f == last.second && t == last.first))
                        moves.emplace_back(f, t);
            if (moves.empty()) {
                ++deadEnds;
                break;
            }
            // The list is not empty here, so the modulus is above zero. The seed runs on from play
            // to play, giving each one fresh draws.
            const auto m = moves[Next(seed) % moves.size()];
            b.Pour(m.first, m.second);
            last = m;
        }
    }
    return static_cast<double>(deadEnds) / kPlays;
}

int Difficulty::HintPours(const Board& start) {
    Board b = start;
    NextStepSolver::Solver solver;
    int pours = 0;
    while (!b.IsSolved()) {
        if (pours >= kMaxHintPours) return -1;
        solver.SolveStart(Board::FromMap(b.ToMapData(0).mapList));
        std::optional<NextStepSolver::SolveResult> hint;
        if (!solver.CanBeSolved(hint) || !hint || !b.CanPour(hint->fromIndex, hint->toIndex)) return -1;
        b.Pour(hint->fromIndex, hint->toIndex);
        ++pours;
    }
    return pours;
}

Difficulty Difficulty::Measure(const Board& board, uint64_t seed) {
    Difficulty d;
    OptimalSolver optimal;
    const OptimalSolver::Result r = optimal.Solve(board);
    d.exact = r.exact && r.solvable;
    // A true minimum only when exact is set; a search cut short leaves a lower bound here.
    d.minPours = r.pours;
    d.deadEnds = DeadEndShare(board, seed);
    d.hintPours = HintPours(board);
    d.hintExtra = d.hintPours >= 0 && d.exact ? d.hintPours - d.minPours : -1;
    return d;
}
