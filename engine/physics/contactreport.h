#pragma once
// Internal to engine/physics: the pairs of colliders that touch, and the trigger and collision reports
// made from them after each step (engine/physics/contactreport.cpp).

#include <cstdint>
#include <vector>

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

// The pairs of a contact manifold whose two sides stayed asleep through a step. Bullet leaves such
// a manifold as it was, so its pairs are taken from here instead of from its points again.
struct KeptManifold {
    const void* body0 = nullptr;
    const void* body1 = nullptr;
    std::vector<Pair> pairs;  // sorted, each once
    uint64_t pass = 0;        // the last report that used it
};

// The kept entry last found at an index of the dispatcher's manifold list. Entries do not move
// while they live (the map is node based); every slot is cleared when any entry goes.
struct KeptSlot {
    const void* manifold = nullptr;
    KeptManifold* kept = nullptr;
};

// One contact point of a pair in this step.
struct Touch {
    Pair pair;
    ContactPoint point;  // as seen from pair.a
};

}  // namespace engine::detail
