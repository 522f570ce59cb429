#pragma once
// InterstitialCooldownSchedule: the interstitial cooldowns by day since install and classic level,
// read from the remote text "inter_cooldown_schedule", with two plain remote values as fallbacks.
//
//   [{"from_day":0,"levels":[{"from_level":1,"initial_cooldown":30,"regular_cooldown":90},
//                            {"from_level":20,"initial_cooldown":0,"regular_cooldown":60}]},
//    {"from_day":3,"levels":[{"from_level":1,"initial_cooldown":0,"regular_cooldown":45}]}]
//
// The day entry with the greatest "from_day" at most the player's day is taken, then within it the
// level entry with the greatest "from_level" at most the current level (no fallback to a lower
// day).  Every number must be a JSON integer token (no string, fraction or exponent) in 0..2^31-1.
// A bad text never blocks interstitials: every lookup then falls back, naming the reason.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

enum class InterstitialCooldownPhase { Initial = 0, Regular = 1 };
enum class InterstitialCooldownConfigSource { Schedule = 0, Fallback = 1 };

struct InterstitialCooldownResolution {
    int CooldownSeconds = 0;
    InterstitialCooldownConfigSource ConfigSource = InterstitialCooldownConfigSource::Fallback;
    std::optional<int> MatchedFromDay;
    std::optional<int> MatchedFromLevel;
    std::string FallbackReason;
};

class InterstitialCooldownSchedule {
public:
    // Never fails: a bad text gives a schedule without days that carries its error code
    // ("schedule_empty", "invalid_json", "root_not_array" or a Validate code).
    static InterstitialCooldownSchedule Parse(const std::string& scheduleJson, int initialFallbackSeconds,
                                              int regularFallbackSeconds);
    // The first error code of the day entries ("invalid_day", "duplicate_from_day",
    // "levels_not_array", "invalid_level", "duplicate_from_level"), or "".
    static std::string Validate(const nlohmann::json& dayArray);
    static bool TryReadNonNegativeInt(const nlohmann::json* token, int& value);
    static std::optional<int> ReadCooldown(const nlohmann::json& levelObject, const std::string& fieldName);

    InterstitialCooldownResolution Resolve(int scheduleDay, int currentLevel, InterstitialCooldownPhase phase) const;
    InterstitialCooldownResolution CreateFallback(InterstitialCooldownPhase phase, const std::string& reason) const;

    bool HasDays() const { return dayArray.has_value(); }
    const std::string& ValidationError() const { return validationError; }
    int InitialFallbackSeconds() const { return initialFallbackSeconds; }
    int RegularFallbackSeconds() const { return regularFallbackSeconds; }

private:
    std::optional<nlohmann::json> dayArray;
    int initialFallbackSeconds = 0;
    int regularFallbackSeconds = 0;
    std::string validationError;
};
