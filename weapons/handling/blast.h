#pragma once
// What the blasts share (explosions, explosive objects, crates): the explosion push given to the rigid
// bodies around a centre.

#include "engine/core/core.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

// Upward lift of every explosion push, units below the centre.
inline constexpr float kBlastLift = 3.0f;

// The rigid body on a collider's own object, or null.
inline engine::Rigidbody* BodyOf(const engine::Collider& c) {
    return c.game_object().get_component<engine::Rigidbody>();
}

// An explosion push of `power`, centred on `centre` with radius `radius` and lift 3, for each collider
// that touches the sphere and whose object has a rigid body.
void PushBodiesAround(engine::math::Vec3 centre, float radius, float power);
