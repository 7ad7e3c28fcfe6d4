#pragma once
// Internal to engine/physics: the capsule mover's sweeps, penetration test and placement against
// the world's solid colliders (engine/physics/charactersweep.cpp).

#include "engine/math/mathf.h"

namespace engine {
class Collider;
}  // namespace engine

namespace engine::detail {

// The result of a sweep of the mover's capsule.
struct SweepHit {
    bool hit = false;
    float distance = 0;  // along the sweep, units
    math::Vec3 point{0.0f};
    math::Vec3 normal{0.0f};
    Collider* collider = nullptr;
};

}  // namespace engine::detail
