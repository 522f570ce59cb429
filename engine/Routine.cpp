// Resuming routines: the player loop asks, once per frame and after each fixed step, which started
// routines have waited long enough, and resumes them.
#include "engine/Routine.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/detail/EngineState.h"

namespace engine::detail {

// The handles are cleared before the frame is destroyed, so a destructor in it that comes back
// here finds nothing to free. Nested routines go too, as the awaiting frame holds their Routine
// objects.
void RoutineState::Destroy() {
    if (top) {
        auto h = top;
        top = nullptr;
        leaf = nullptr;
        h.destroy();
    }
    if (!done) stopped = true;
}

int CurrentFrame() { return Time::frameCount(); }
int CurrentFixedStep() { return State().fixedStep; }
double CurrentScaledTime() { return Time::timeAsDouble(); }
double CurrentRealtime() { return Time::realtimeSinceStartupAsDouble(); }

void ResumeRoutine(RoutineState& st) {
    if (!st.top || st.done || st.stopped) return;
    st.running = true;
    // Cleared before resuming, because the resumed code sets its next wait in these same fields.
    st.wait = WaitKind::None;
    st.predicate = nullptr;
    st.leaf.resume();
    st.running = false;
    // A stop flagged while the routine ran frees the frame only now, when control has left it.
    if (st.stopped) {
        st.Destroy();
        return;
    }
    auto top = Routine::Handle::from_address(st.top.address());
    if (top.done()) {
        // A nested routine's error is rethrown in its parent by await_resume, so only one that
        // escapes the outermost routine gets here.
        if (auto error = top.promise().error) Guarded("routine", [&] { std::rethrow_exception(error); });
        st.done = true;
        st.Destroy();
    }
}

namespace {
// Whether the routine's wait is over; a routine never resumes in the frame that set its wait.
bool RoutineReady(RoutineState& st) {
    int frame = Time::frameCount();
    switch (st.wait) {
        case WaitKind::NextFrame: return frame > st.frameSet;
        // The epsilon keeps rounding in the summed time from costing an extra frame.
        case WaitKind::Seconds: return frame > st.frameSet && Time::timeAsDouble() + kTimeEpsilon >= st.until;
        case WaitKind::Realtime:
            return frame > st.frameSet && Time::realtimeSinceStartupAsDouble() + kTimeEpsilon >= st.until;
        case WaitKind::Until: {
            if (frame <= st.frameSet || !st.predicate) return false;
            bool v = false;
            Guarded("routine wait predicate", [&] { v = st.predicate(); });
            return st.predicateWhile ? !v : v;
        }
        default: return false;
    }
}
}  // namespace

void RunRoutines() {
    auto& e = State();
    // Resumed code may start routines and grow the list, so the loop walks a copy that also keeps
    // each state alive.
    auto snapshot = e.routines;
    for (auto& st : snapshot) {
        if (st->done || st->stopped || st->running || st->wait == WaitKind::FixedUpdate) continue;
        if (RoutineReady(*st)) ResumeRoutine(*st);
    }
    std::erase_if(e.routines, [](auto& st) { return st->done || st->stopped || !st->top; });
}

// A wait set while fixedStep is 5 resumes once it is 6. Finished entries stay listed until
// RunRoutines erases them.
void RunFixedRoutines() {
    auto snapshot = State().routines;
    for (auto& st : snapshot)
        if (!st->done && !st->stopped && !st->running && st->wait == WaitKind::FixedUpdate &&
            st->fixedSet < State().fixedStep)
            ResumeRoutine(*st);
}

void StopAllRoutines() {
    auto& e = State();
    for (auto& r : e.routines) r->Destroy();
    e.routines.clear();
}

}  // namespace engine::detail
