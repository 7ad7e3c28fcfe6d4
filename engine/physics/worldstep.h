#pragma once
// Internal to engine/physics: one fixed step of the world (engine/physics/worldstep.cpp).

#include "engine/physics/physicsworld.h"

namespace engine::detail {

// Follows moved transforms, advances Bullet by `step` seconds, writes the moving bodies back and
// reports the contacts, in that order.
void step_world(PhysicsWorld::Impl& im, float step);

}  // namespace engine::detail
