/*
 * Stateless date arithmetic and comparisons, where the Arrive tests also accept equality and the
 * Over tests need a strictly later value.
 */
#pragma once
// Date helpers on the bare device clock (no server correction, no debug offset).
#include "engine/DateTime.h"

class CustomDateTime {
public:
    static engine::DateTime CurrentTime();
    static engine::DateTime CurrentDay();
    static engine::DateTime NextDay();
    static engine::DateTime NextDayOf(engine::DateTime currentTime);
    static engine::TimeSpan CurrentSpanToDayEnd();
    static engine::TimeSpan GetSubTimeSpan(engine::DateTime startTime, engine::DateTime endTime);
    static bool IsTimeArrive(engine::DateTime currentTime, engine::DateTime targetTime);
    static bool IsTimeOver(engine::DateTime currentTime, engine::DateTime targetTime);
    // The day tests drop the time of day first, so 00:01 and 23:59 of one day count as equal.
    static bool IsDayArrive(engine::DateTime currentTime, engine::DateTime targetTime);
    static bool IsDayOver(engine::DateTime currentTime, engine::DateTime targetTime);
};
