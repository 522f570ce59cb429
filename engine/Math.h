/*
 * Provides plain value types whose operations work component by component, plus scalar helpers
 * that hold no state. Equality compares floats exactly, so computed values that differ by rounding
 * are unequal; Mathf has a tolerant comparison for single floats. The plain interpolations limit t
 * to 0..1, while the unclamped ones extrapolate beyond the end points.
 */
#pragma once
// Small maths types shared by the engine and the game: vectors, colours, rectangles, Mathf.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = std::clamp(t, 0.f, 1.f);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Accepts t outside 0..1: from 0 to 10 with t = 1.5 a component reaches 15.
    static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // This constructor and the conversion below are both implicit, so a Vector3 passed where a
    // Vector2 is expected silently loses its z: (1, 2, 3) becomes (1, 2), and converting back
    // gives (1, 2, 0).
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    constexpr operator Vector2() const { return {x, y}; }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = std::clamp(t, 0.f, 1.f);
        return LerpUnclamped(a, b, t);
    }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
};

struct Color {
    // A default Color is opaque white, unlike the vectors and Rect, which start at zero.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color FromRGBA32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        // Maps bytes onto 0..1, so 255 gives exactly 1 and 128 gives about 0.502.
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    // From "#RRGGBB" or "#RRGGBBAA" (the '#' optional); false on malformed text.
    static bool TryParseHtml(const char* text, Color& out);
    constexpr bool operator==(const Color&) const = default;
    static Color Lerp(Color x, Color y, float t) {
        t = std::clamp(t, 0.f, 1.f);
        // Alpha is blended like the other channels and the colours are not premultiplied, so
        // fading from white to clear() also darkens: halfway gives 0.5 in all four.
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vector2 size() const { return {width, height}; }
    // The low edges are inside and the high edges outside, so a point on the border between two
    // adjoining rectangles belongs to just one. Rect(0, 0, 10, 10) contains (0, 0) but not (10,
    // 5). A zero or negative width or height contains nothing.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.f;
    static constexpr float Rad2Deg = 180.f / PI;
    // A NaN fails both comparisons and comes back unchanged, so clamping doesn't filter it out.
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Equal ends return 0 instead of dividing by zero. A descending range works too: from 10 to 0,
    // the value 2.5 gives -7.5 / -10 = 0.75.
    static float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
    static bool Approximately(float a, float b) {
        // The tolerance is a millionth of the larger magnitude, so 1000 and 1000.0005 match
        // (tolerance 0.001), while 0 and 1e-6 don't (tolerance 1e-12). The tiny lower bound keeps
        // it above zero, without which the strict comparison would call 0 and 0 different.
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-45f * 8);
    }
    // With the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4. The result must fit in an int, here and in the two methods below.
    static int RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }  // banker's rounding, as the engine does
    // Rounds down before the cast, because a cast alone cuts towards zero: -1.5 gives -2 here, not
    // -1.
    static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
    static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
    static float MoveTowards(float cur, float target, float maxDelta) {
        // Returning the target itself ends the motion exactly, without overshoot: from 0 to 1 in
        // steps of 0.3 it goes to about 0.3, 0.6, 0.9 and then 1. A negative maxDelta never passes
        // this test and moves the value away from the target.
        if (std::fabs(target - cur) <= maxDelta) return target;
        return cur + (target > cur ? maxDelta : -maxDelta);
    }
};

}  // namespace engine
