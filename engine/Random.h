#pragma once
// Seedable randomness with the same sequence on every machine and standard library: the generator
// (xoshiro256**, seeded through splitmix64) and the mappings to ranges are our own, no std
// distributions.
#include <cstdint>

namespace engine {

class RandomSource {
public:
    RandomSource() : RandomSource(0) {}
    explicit RandomSource(uint64_t seed) { Seed(seed); }

    void Seed(uint64_t seed);

    // Raw 64 random bits.
    uint64_t NextUInt64();
    // Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive] (either order; equal bounds give that value).
    float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform in [0, 1).
    double NextDouble();

private:
    uint64_t s_[4] = {};
};

// The engine's global random source.  Seeded from the system at start-up; InitState makes it
// repeatable.  Game code that wants an injectable source takes a RandomSource& (Random::Source()).
class Random {
public:
    static void InitState(int seed);
    static int Range(int minInclusive, int maxExclusive) { return Source().Range(minInclusive, maxExclusive); }
    static float Range(float minInclusive, float maxInclusive) { return Source().Range(minInclusive, maxInclusive); }
    static float value() { return Source().Value(); }
    static float Value() { return Source().Value(); }
    static RandomSource& Source();
};

}  // namespace engine
