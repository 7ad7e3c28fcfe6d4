#pragma once
// Particle collisions against the physics world: the query the particle updater asks for each
// particle's step. Solid colliders only (a particle passes through trigger volumes); the object hit is
// the collider's own object.

#include "engine/render/particlesystem.h"

namespace engine {

ParticleCollisionQuery physics_particle_collisions();

}  // namespace engine
