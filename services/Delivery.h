#pragma once
// How the local stand-ins answer: later, on the main thread, through the main-thread queue that
// the player loop drains once per frame.
//
//   services::DeliverLater(2, [src]() mutable { src.TrySetResult(); });  // in the second frame from now
#include <functional>
#include <string>

namespace services {

// Runs `fn` at the `frames`-th drain of the main-thread queue from now (0 and 1: the next drain).
void DeliverLater(int frames, std::function<void()> fn);

// A fresh id of `length` letters and digits for a local stand-in (not from the game's random
// sequence, which stays reproducible).
std::string NewLocalId(int length);

}  // namespace services
