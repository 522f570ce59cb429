#pragma once
// The device clock and time zone.  Everything in the game reads "now" through here, so tests can
// stand the clock still, move it by hand (or by frames, see OnFrame) and pick the zone.
#include "engine/DateTime.h"

namespace engine {

class Clock {
public:
    // The device clock, UTC kind.
    static DateTime UtcNow();
    // Local kind: UtcNow() plus the zone's offset at that instant.
    static DateTime Now();
    // Offset of the zone from UTC at a given UTC instant (the kind of the argument is ignored).
    static TimeSpan UtcOffset(DateTime utc);
    // Offset that applies to a local wall-clock time (used to convert local to UTC).  In a gap or
    // overlap of a daylight-saving change the offset in force before the change is taken.
    static TimeSpan UtcOffsetForLocal(DateTime local);

    // Manual clock standing at `utcNow` (its kind is ignored); it moves only by Advance/OnFrame.
    static void SetManual(DateTime utcNow);
    // Moves the manual clock (saturating); on the system clock it does nothing.
    static void Advance(TimeSpan span);
    static void UseSystemClock();
    static bool IsManual();

    // Fixed zone without daylight saving.
    static void SetFixedUtcOffset(TimeSpan offset);
    // The system zone (localtime_r), the default.
    static void UseSystemTimeZone();
    static bool IsFixedTimeZone();

    // Called by the runtime each frame with the unscaled frame time: advances the manual clock by
    // that much (negative, NaN or infinite values are ignored); nothing on the system clock.
    static void OnFrame(double unscaledSeconds);

    // System clock and system zone again.
    static void ResetForTests();
};

}  // namespace engine
