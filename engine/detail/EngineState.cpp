/*
 * Keeps the single EngineState, created on the first State() call.
 */
#include "engine/detail/EngineState.h"

namespace engine {

detail::EngineState& detail::State() {
    static EngineState state;
    return state;
}

}  // namespace engine
