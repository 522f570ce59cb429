#pragma once
// Guarded: the one guard on every path from the engine into game code (components' steps,
// routines, event subscribers, interface handlers, animation events).  An exception escaping the
// callback is logged with where it happened (Debug::LogException) and the caller goes on; it
// never reaches the player loop.
//
//   engine::Guarded("event subscriber", [&] { fn(args...); });
//   if (!engine::Guarded("animation event", [&] { ... })) { /* it threw */ }
#include <exception>
#include <string_view>

#include "engine/Debug.h"

namespace engine {

// Runs `f`; true when it returned, false when it threw (the exception is logged).
template <class F>
bool Guarded(std::string_view where, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& ex) {
        Debug::LogException(where, ex.what());
    } catch (...) {
        Debug::LogException(where, "unknown exception");
    }
    return false;
}

}  // namespace engine
