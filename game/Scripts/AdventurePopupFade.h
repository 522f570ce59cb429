#pragma once
// The opening curve shared by the adventure popups: over 0.5 s the dimming goes from alpha 0 to
// 0.8 and the content's scale from 0.75 to 1.1 in the first half and from 1.1 to 1.0 in the second.
#include <algorithm>

namespace AdventurePopupFade {
constexpr float DURATION = 0.5f;
constexpr float DIM_ALPHA = 0.8f;
inline float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }
inline float OpenScale(float p) { return p < 0.5f ? Lerp(0.75f, 1.1f, 2 * p) : Lerp(1.1f, 1.0f, 2 * (p - 0.5f)); }
inline float OpenAlpha(float p) { return Lerp(0, DIM_ALPHA, p); }
}  // namespace AdventurePopupFade
