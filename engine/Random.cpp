#include "engine/Random.h"

#include <chrono>
#include <random>

namespace engine {

namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t StartupSeed() {
    uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    try {
        std::random_device rd;
        seed ^= (static_cast<uint64_t>(rd()) << 32) ^ rd();
    } catch (...) {
        // No entropy device: the time alone will do.
    }
    return seed;
}

}  // namespace

void RandomSource::Seed(uint64_t seed) {
    uint64_t x = seed;
    for (auto& word : s_) word = SplitMix64(x);
    // splitmix64 never yields four zero words in a row, but keep the all-zero state impossible.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint64_t RandomSource::NextUInt64() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = NextUInt64();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

float RandomSource::Value() {
    // 24 bits, divided by 2^24 - 1 so that both 0 and 1 can come out.
    const uint32_t bits = static_cast<uint32_t>(NextUInt64() >> 40);
    return static_cast<float>(bits) / 16777215.0f;
}

double RandomSource::NextDouble() { return static_cast<double>(NextUInt64() >> 11) * 0x1.0p-53; }

float RandomSource::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    const float r = minInclusive + (maxInclusive - minInclusive) * t;
    // Rounding may step a hair outside the bounds; keep the result within them.
    const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
    const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
    if (r < lo) return lo;
    if (r > hi) return hi;
    return r;
}

void Random::InitState(int seed) { Source().Seed(static_cast<uint64_t>(static_cast<int64_t>(seed))); }

RandomSource& Random::Source() {
    static RandomSource source(StartupSeed());
    return source;
}

}  // namespace engine
