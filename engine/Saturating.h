#pragma once
// Integer arithmetic that stops at the type's limits instead of wrapping: every count the player
// owns (coins, tickets, boosters, lives) grows through these, so a huge grant leaves the balance at
// the maximum and never turns it negative.
//
//   coins = engine::SaturatingAdd(coins, reward);                    // INT_MAX + 5 stays INT_MAX
//   reward = engine::SaturatingMul(reward, multiplier);              // 2^31-1 * 3 stays INT_MAX
//   coins = engine::SaturatingAdd(coins, engine::NonNegative(band)); // a negative band adds nothing
//
// Integers only (bool excluded); both operands have the same type.  SaturatingRound takes a
// floating-point value (a count-up's in-between amount) to the nearest integer of the type.
#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>

namespace engine {

template <class T>
concept SaturatingInteger = std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool>;

// a + b, held at the type's minimum or maximum when the true sum lies beyond it.
template <class T>
    requires SaturatingInteger<T>
constexpr T SaturatingAdd(T a, T b) {
    T r{};
    if (!__builtin_add_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    return std::numeric_limits<T>::max();
}

// a - b, held at the type's limits (an unsigned difference below 0 is 0).
template <class T>
    requires SaturatingInteger<T>
constexpr T SaturatingSub(T a, T b) {
    T r{};
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    return T{0};
}

// a * b, held at the limit on the side of the true product's sign.
template <class T>
    requires SaturatingInteger<T>
constexpr T SaturatingMul(T a, T b) {
    T r{};
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>)
        return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return std::numeric_limits<T>::max();
}

// The value, or 0 when it is negative: for grants read from outside that must never take away.
template <class T>
    requires SaturatingInteger<T>
constexpr T NonNegative(T v) {
    if constexpr (std::is_signed_v<T>) return v < 0 ? T{0} : v;
    return v;
}

// The nearest integer to v (halves to the even neighbour), held at the type's limits; NaN gives 0.
template <class T>
    requires SaturatingInteger<T>
T SaturatingRound(double v) {
    if (std::isnan(v)) return T{0};
    const double r = std::nearbyint(v);
    // The limits as doubles: the minimum is exact; max() + 1 is a power of two, also exact.
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double highExclusive = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (r < low) return std::numeric_limits<T>::min();
    if (r >= highExclusive) return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

}  // namespace engine
