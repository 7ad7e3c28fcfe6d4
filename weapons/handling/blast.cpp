/*
 * Pushes once per overlapping collider, so an object with two colliders in reach is pushed twice.
 */
#include "weapons/handling/blast.h"

#include "engine/physics/physics.h"

void PushBodiesAround(engine::math::Vec3 centre, float radius, float power) {
    for (engine::Collider* c : engine::Physics::overlap_sphere(centre, radius))
        if (engine::Rigidbody* rb = BodyOf(*c)) rb->add_explosion_force(power, centre, radius, kBlastLift);
}
