/*
 * Turns one 64-bit seed into a repeatable stream of numbers. Seeding spreads the seed over four
 * state words, the step function draws 32 bits from them, and the float, integer and sphere draws
 * build on that step. The static class forwards to one shared generator that starts from seed 1,
 * so the order of calls decides which number a caller gets.
 */
#include "engine/math/random.h"

namespace engine {

namespace {

uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

RandomGenerator g_engine_random(1);

}  // namespace

void RandomGenerator::reseed(uint64_t seed) {
    // Distinct counter values give distinct outputs here, so the four words can't all be zero, a
    // state xoshiro would never leave.
    uint64_t x = seed;
    for (auto& s : s_) s = splitmix64(x);
}

uint32_t RandomGenerator::next_u32() {
    // xoshiro256** step; the upper half is the best-mixed.
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return static_cast<uint32_t>(result >> 32);
}

float RandomGenerator::value() {
    // 24 random bits over 2^24 - 1 steps reaches both 0 and 1 exactly.
    return static_cast<float>(next_u32() >> 8) * (1.0f / 16777215.0f);
}

int32_t RandomGenerator::range(int32_t min, int32_t max) {
    if (max <= min) return min;
    // Widened first, since max - min can exceed 32 signed bits.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // With span 10, a draw of 0x80000000 gives 5.
    uint64_t m = static_cast<uint64_t>(next_u32()) * span;  // Lemire's multiply-shift
    return static_cast<int32_t>(min + static_cast<int64_t>(m >> 32));
}

float RandomGenerator::range(float min, float max) {
    return min + (max - min) * value();
}

math::Vec3 RandomGenerator::inside_unit_sphere() {
    for (;;) {
        math::Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        // Rejecting the cube's corners keeps the density even; about 52% of points pass.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

RandomGenerator& Random::generator() {
    return g_engine_random;
}
float Random::value() {
    return g_engine_random.value();
}
int32_t Random::range(int32_t min, int32_t max) {
    return g_engine_random.range(min, max);
}
float Random::range(float min, float max) {
    return g_engine_random.range(min, max);
}
math::Vec3 Random::inside_unit_sphere() {
    return g_engine_random.inside_unit_sphere();
}

}  // namespace engine
