#pragma once
// OptimalSolver: the exact minimum number of pours that solves a board, by the game's pour rule
// (Board::Pour in Scripts/Board.h: whole top runs, as far as there is room).  It is written for
// the level tools and shares nothing with the hint search; its inner loop works on packed tube
// codes and so spells the pour out once more, for speed.
//
// A* over positions taken up to tube order, with the lower bound
//   h = (balls sitting on a ball of another colour) + sum over colours of (tubes with that
//       colour at the bottom - 1)
// No pour lowers h by more than one (only the source's top seam can vanish; a colour's last
// bottom run moving into an empty tube keeps its count), so h never overestimates and the first
// goal taken from the queue is optimal.  Equal totals are explored deepest first.
//
//   OptimalSolver solver;
//   OptimalSolver::Result r = solver.Solve(board);
//   if (r.exact) std::printf("%d pours\n", r.pours);
#include <cstdint>

#include "Scripts/Board.h"

class OptimalSolver {
public:
    struct Result {
        bool exact = false;     // the search finished: `pours` is the minimum (or the board has no solution)
        bool solvable = false;  // a solution exists (when exact)
        int pours = 0;          // the minimum when exact; else the best lower bound proven
        uint64_t expanded = 0;  // positions taken from the queue
    };

    // A search that has stored this many positions stops with a lower bound.
    uint64_t maxPositions = 8'000'000;

    Result Solve(const Board& board) const;
    // The lower bound of the search for `board` (0 exactly when it is solved).
    static int LowerBound(const Board& board);
};
