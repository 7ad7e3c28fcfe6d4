#pragma once
// Internal to engine/physics: the pairs of colliders that touch, and the trigger and collision reports
// made from them after each step (engine/physics/contactreport.cpp).

#include <cstdint>

#include "engine/physics/physics.h"

namespace engine {
class Collider;
}  // namespace engine

namespace engine::detail {

// Contacts closer than this count as touching for collision reports (units).
inline constexpr float kContactOffset = 0.01f;

// A pair of colliders that touched in the last step. a is the one created first.
struct Pair {
    uint64_t ka = 0, kb = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    bool operator<(const Pair& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
};

// One contact point of a pair in this step.
struct Touch {
    Pair pair;
    ContactPoint point;  // as seen from pair.a
};

}  // namespace engine::detail
