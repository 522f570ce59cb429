/*
 * Every result here comes from the engine's DateTime and TimeSpan values; the functions keep no
 * state, and those without a time argument read the device clock on each call.
 */
#include "Scripts/CustomDateTime.h"

using engine::DateTime;
using engine::TimeSpan;

DateTime CustomDateTime::CurrentTime() { return DateTime::Now(); }
DateTime CustomDateTime::CurrentDay() { return CurrentTime().Date(); }
DateTime CustomDateTime::NextDay() { return NextDayOf(CurrentTime()); }
// Adds the day first and then drops the time of day, so 14:30 gives the coming midnight.
DateTime CustomDateTime::NextDayOf(DateTime currentTime) { return currentTime.AddDays(1).Date(); }
TimeSpan CustomDateTime::CurrentSpanToDayEnd() { return GetSubTimeSpan(CurrentTime(), NextDayOf(CurrentTime())); }
TimeSpan CustomDateTime::GetSubTimeSpan(DateTime startTime, DateTime endTime) { return (endTime - startTime).Duration(); }
bool CustomDateTime::IsTimeArrive(DateTime c, DateTime t) { return c.Ticks() >= t.Ticks(); }
bool CustomDateTime::IsTimeOver(DateTime c, DateTime t) { return c.Ticks() > t.Ticks(); }
bool CustomDateTime::IsDayArrive(DateTime c, DateTime t) { return c.Date().Ticks() >= t.Date().Ticks(); }
bool CustomDateTime::IsDayOver(DateTime c, DateTime t) { return c.Date().Ticks() > t.Date().Ticks(); }
