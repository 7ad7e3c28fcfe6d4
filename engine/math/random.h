#pragma once
// The one seeded random generator behind every draw of a run. The distributions are written here
// (not taken from <random>) so that a seed gives the same numbers with every standard library.

#include <cstdint>

#include "engine/math/mathf.h"

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);

    uint32_t next_u32();
    // Uniform float in [0, 1], both ends included.
    float value();
    // Integer in [min, max); max <= min gives min.
    int32_t range(int32_t min, int32_t max);
    // Float in [min, max], both ends included.
    float range(float min, float max);
    // Uniform point inside the unit sphere.
    math::Vec3 inside_unit_sphere();

private:
    uint64_t s_[4];
};

// The engine's generator, for game code.
class Random {
public:
    static float value();
    static int32_t range(int32_t min, int32_t max);
    static float range(float min, float max);
    static math::Vec3 inside_unit_sphere();
    static RandomGenerator& generator();
};

}  // namespace engine
