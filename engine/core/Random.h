#pragma once
// The one seeded random source of a run. Its own generator and mappings, so that a seed gives the
// same numbers on every standard library and platform.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace engine {

/// Small fast generator (xoshiro128**), seeded through splitmix64.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);
    /// Next 32 uniform bits.
    std::uint32_t Next();
    /// Uniform float in [0, 1).
    float Next01() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

private:
    std::uint32_t s_[4];
};

/// The global seeded random source (static, like the engine's time).
class Random {
public:
    /// Restart the sequence from a seed.
    static void InitState(std::uint64_t seed);
    /// The seed of the current sequence.
    static std::uint64_t Seed();
    /// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    /// Float in [0, 1].
    static float Value();
    /// Uniform point inside the unit circle.
    static glm::vec2 InsideUnitCircle();
    /// Uniform point inside the unit sphere.
    static glm::vec3 InsideUnitSphere();
    /// Uniform point on the unit sphere.
    static glm::vec3 OnUnitSphere();
    /// The generator itself, for code that draws many numbers.
    static RandomGenerator& Generator();
};

}  // namespace engine
