#pragma once
// Level-tool views of a Board beyond the game's pour rule (Scripts/Board.h): which pours only
// reorder tubes, and a key telling levels that play alike.
//
//   if (!IsOnlyAShuffle(b, 0, 2)) ...;
//   std::set<std::string> seen; seen.insert(ShapeKey(b));
#include <string>

#include "Scripts/Board.h"

// A pour that changes nothing but which tube holds what: a whole tube into an empty one.
bool IsOnlyAShuffle(const Board& board, int from, int to);
// The board up to tube order and colour renaming: two levels with the same shape key play alike.
std::string ShapeKey(const Board& board);
