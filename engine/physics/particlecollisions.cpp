/*
 * Turns one particle step into a raycast from its start to its end that passes through triggers,
 * and reports the struck object, point and normal.
 */
#include "engine/physics/particlecollisions.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace engine {

ParticleCollisionQuery physics_particle_collisions() {
    return [](math::Vec3 from, math::Vec3 to, LayerMask mask, ParticleHit* out) {
        const math::Vec3 d = to - from;
        const float length = glm::length(d);
        if (length <= 0) return false;
        // Every query on the world shares this setting, so it is put back before either return
        // below.
        const bool triggers = Physics::queries_hit_triggers();
        Physics::set_queries_hit_triggers(false);
        RaycastHit hit;
        const bool found = Physics::raycast(from, d, length, &hit, mask) && hit.collider;
        Physics::set_queries_hit_triggers(triggers);
        if (!found) return false;
        out->object = &hit.collider->game_object();
        out->point = hit.point;
        out->normal = hit.normal;
        return true;
    };
}

}  // namespace engine
