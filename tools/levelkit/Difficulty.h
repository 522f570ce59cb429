#pragma once
// Difficulty: how hard one level plays, measured three ways.
//   minPours   the exact minimum number of pours (OptimalSolver);
//   deadEnds   the share of random plays that reach a dead end (no pour left but undoing the
//              last one, the board unsolved) within their first `kPlayMoves` pours; a random
//              play picks evenly among the pours the game accepts, leaving out pours that only
//              move a whole tube into an empty tube of its size and the undo of the last pour;
//   hintExtra  the pours a player makes by always playing the hint (NextStepSolver from each
//              position) minus the minimum; -1 when the hint gives out before the board is solved.
// Peek levels are measured as if every ball showed.  Deterministic for a given board.
#include "Scripts/Board.h"

struct Difficulty {
    static constexpr int kPlays = 200;
    static constexpr int kPlayMoves = 30;
    static constexpr int kMaxHintPours = 400;

    bool exact = false;
    int minPours = 0;
    double deadEnds = 0;
    int hintPours = 0;
    int hintExtra = -1;

    static Difficulty Measure(const Board& board, uint64_t seed);
    static double DeadEndShare(const Board& board, uint64_t seed);
    // Pours made by following the hint until solved; -1 when it gives out.
    static int HintPours(const Board& board);
};
