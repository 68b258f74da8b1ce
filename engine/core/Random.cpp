/*
 * Turns one shared generator into integers, floats and points. Seed spreads a 64-bit seed over the
 * four state words, Next steps them, and the Random functions map its 32 bits onto their ranges.
 * They all draw from the same sequence, so an added or removed draw shifts what later callers get.
 * The point functions redraw until a point fits, so how many numbers they use varies.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Starts at 1 to match the generator's own first seed, so Seed() is right even before InitState.
std::uint64_t g_seed = 1;

}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    std::uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<std::uint32_t>(a);
    s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b);
    s_[3] = static_cast<std::uint32_t>(b >> 32);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

std::uint32_t RandomGenerator::Next() {
    std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

RandomGenerator& Random::Generator() {
    static RandomGenerator generator(1);
    return generator;
}

void Random::InitState(std::uint64_t seed) {
    g_seed = seed;
    Generator().Seed(seed);
}

std::uint64_t Random::Seed() { return g_seed; }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits first because the full int range spans 2^32 - 1, too much for int. For
    // Range(0, 10) a draw of 2^31 gives (2^31 * 10) >> 32 = 5.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift maps 32 bits onto the span with a bias below 2^-32 per value.
    std::uint64_t r = (static_cast<std::uint64_t>(Generator().Next()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(r));
}

// Draws from 2^32 - 128 up round to 2^32 as a float, as does the divisor, so exactly 1 can come
// out.
float Random::Value() { return static_cast<float>(Generator().Next()) * (1.0f / 4294967295.0f); }

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        // Braces fix the order of the draws (x first); the arguments of a call have none.
        glm::vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        glm::vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

glm::vec3 Random::OnUnitSphere() {
    for (;;) {
        glm::vec3 p = InsideUnitSphere();
        float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Very near the centre the division would magnify rounding errors or divide by zero, so
        // such points are redrawn.
        if (len > 1e-4f) return p / len;
    }
}

}  // namespace engine
