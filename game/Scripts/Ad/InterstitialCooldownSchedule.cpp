/*
 * Turns a JSON table of days and levels into a cooldown in seconds. Parse keeps the table only if
 * its whole structure passes Validate, and otherwise keeps the reason. Resolve then picks the
 * closest day at or below the requested one, the closest level within that day, and the field for
 * the phase. A miss at any of these steps gives the phase's fallback seconds with a reason text.
 * Cooldown fields are read only at lookup, so a bad one spoils just the lookups that land on it.
 */
#include "Scripts/Ad/InterstitialCooldownSchedule.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <set>

namespace {
// The result points into the given object and must not outlive it. Null covers both a non-object
// and an absent name.
const nlohmann::json* Member(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}
bool IsBlank(const std::string& s) {
    // The unsigned type matters: std::isspace is undefined for negative char values, which UTF-8
    // bytes can produce. An empty string counts as blank.
    for (unsigned char c : s)
        if (!std::isspace(c)) return false;
    return true;
}
}  // namespace

bool InterstitialCooldownSchedule::TryReadNonNegativeInt(const nlohmann::json* token, int& value) {
    value = 0;
    // Rejects numbers written as floating point even when whole: 30 passes, 30.0 and "30" do not.
    // The value is then left at 0.
    if (!token || !token->is_number_integer()) return false;
    // The parser stores non-negative integers as unsigned. Reading them in that type keeps a huge
    // value from wrapping negative before the range test; 2147483648 is refused.
    if (token->is_number_unsigned()) {
        const auto v = token->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        value = static_cast<int>(v);
        return true;
    }
    const auto v = token->get<std::int64_t>();
    if (v < 0 || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

std::optional<int> InterstitialCooldownSchedule::ReadCooldown(const nlohmann::json& levelObject,
                                                              const std::string& fieldName) {
    int v = 0;
    if (!TryReadNonNegativeInt(Member(levelObject, fieldName.c_str()), v)) return std::nullopt;
    return v;
}

InterstitialCooldownSchedule InterstitialCooldownSchedule::Parse(const std::string& scheduleJson,
                                                                 int initialFallbackSeconds,
                                                                 int regularFallbackSeconds) {
    InterstitialCooldownSchedule s;
    s.initialFallbackSeconds = initialFallbackSeconds;
    s.regularFallbackSeconds = regularFallbackSeconds;
    if (IsBlank(scheduleJson)) {
        s.validationError = "schedule_empty";
        return s;
    }
    // With exceptions off, malformed text yields a discarded value, tested next.
    nlohmann::json root = nlohmann::json::parse(scheduleJson, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        s.validationError = "invalid_json";
        return s;
    }
    if (!root.is_array()) {
        s.validationError = "root_not_array";
        return s;
    }
    s.validationError = Validate(root);
    // On failure dayArray stays unset, which Resolve takes as its cue to fall back. An empty array
    // passes, and lookups then end in "no_matching_day".
    if (s.validationError.empty()) s.dayArray = std::move(root);
    return s;
}

std::string InterstitialCooldownSchedule::Validate(const nlohmann::json& dayArray) {
    // Entries may come in any order, but two equal from_day values would make the choice depend on
    // position, so they are refused. One bad entry rejects the whole schedule.
    std::set<int> days;
    for (const auto& day : dayArray) {
        int fromDay = 0;
        if (!day.is_object() || !TryReadNonNegativeInt(Member(day, "from_day"), fromDay)) return "invalid_day";
        if (!days.insert(fromDay).second) return "duplicate_from_day";
        const nlohmann::json* levels = Member(day, "levels");
        if (!levels || !levels->is_array()) return "levels_not_array";
        // Created afresh for each day, so different days may reuse the same from_level.
        std::set<int> seen;
        for (const auto& level : *levels) {
            int fromLevel = 0;
            if (!level.is_object() || !TryReadNonNegativeInt(Member(level, "from_level"), fromLevel))
                return "invalid_level";
            if (!seen.insert(fromLevel).second) return "duplicate_from_level";
        }
    }
    return "";
}

InterstitialCooldownResolution InterstitialCooldownSchedule::CreateFallback(InterstitialCooldownPhase phase,
                                                                            const std::string& reason) const {
    InterstitialCooldownResolution r;
    // Every phase other than Regular takes the initial seconds, the same split Resolve uses to
    // choose its field.
    r.CooldownSeconds = phase == InterstitialCooldownPhase::Regular ? regularFallbackSeconds : initialFallbackSeconds;
    r.ConfigSource = InterstitialCooldownConfigSource::Fallback;
    r.FallbackReason = reason;
    return r;
}

InterstitialCooldownResolution InterstitialCooldownSchedule::Resolve(int scheduleDay, int currentLevel,
                                                                     InterstitialCooldownPhase phase) const {
    if (!dayArray) return CreateFallback(phase, validationError);
    const nlohmann::json* matchedDay = nullptr;
    int matchedFromDay = 0;
    for (const auto& day : *dayArray) {
        int fromDay = 0;
        // The result can be ignored because Validate has already accepted this field in every
        // entry.
        TryReadNonNegativeInt(Member(day, "from_day"), fromDay);
        // With from_day values 7, 0 and 3, day 5 selects 3. The null test lets a from_day of 0
        // win, since it is not greater than the starting 0.
        if (fromDay <= scheduleDay && (!matchedDay || fromDay > matchedFromDay)) {
            matchedDay = &day;
            matchedFromDay = fromDay;
        }
    }
    if (!matchedDay) return CreateFallback(phase, "no_matching_day");
    const nlohmann::json* matchedLevel = nullptr;
    int matchedFromLevel = 0;
    // Validate guarantees that levels exists, so the dereference holds. The day is final by now:
    // if none of its levels fits, no earlier day is tried.
    for (const auto& level : *Member(*matchedDay, "levels")) {
        int fromLevel = 0;
        TryReadNonNegativeInt(Member(level, "from_level"), fromLevel);
        if (fromLevel <= currentLevel && (!matchedLevel || fromLevel > matchedFromLevel)) {
            matchedLevel = &level;
            matchedFromLevel = fromLevel;
        }
    }
    if (!matchedLevel) return CreateFallback(phase, "no_matching_level");
    const std::string field = phase == InterstitialCooldownPhase::Regular ? "regular_cooldown" : "initial_cooldown";
    std::optional<int> seconds = ReadCooldown(*matchedLevel, field);
    // The field name becomes part of the reason, as in "missing_or_invalid_regular_cooldown". A
    // cooldown of 0 is valid and does not end up here.
    if (!seconds) return CreateFallback(phase, "missing_or_invalid_" + field);
    InterstitialCooldownResolution r;
    r.CooldownSeconds = *seconds;
    r.ConfigSource = InterstitialCooldownConfigSource::Schedule;
    r.MatchedFromDay = matchedFromDay;
    r.MatchedFromLevel = matchedFromLevel;
    return r;
}
