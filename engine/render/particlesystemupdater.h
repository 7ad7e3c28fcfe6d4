#pragma once
// The system that runs every particle emitter: after the per-frame hooks (the engine systems'
// after_update), each enabled emitter on an active object advances by the frame's scaled time. Then
// the particles' hits are reported to the components of their emitter's object
// (Component::on_particle_collision), after every emitter has moved.
//
// Particle collisions need a query into the physics world; without one (set_collision_query) no
// particle collides.

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/random.h"
#include "engine/render/particlesystem.h"

namespace engine {

class ParticleSystemUpdater : public System {
public:
    // The generator is seeded from the running engine's seed (1 without an engine).
    ParticleSystemUpdater();
    // The updater of the running engine, or null.
    static ParticleSystemUpdater* current();

    void after_update() override;

    void add(ParticleSystem* ps);
    void remove(ParticleSystem* ps);
    // The emitters that run, in the order they were enabled.
    const std::vector<ParticleSystem*>& emitters() const { return emitters_; }

    void set_collision_query(ParticleCollisionQuery query) { query_ = std::move(query); }
    RandomGenerator& random() { return rng_; }

    // Advances every emitter by `dt` seconds and reports the hits (after_update with the frame's time).
    void simulate(float dt);

private:
    std::vector<ParticleSystem*> emitters_;
    ParticleCollisionQuery query_;
    RandomGenerator rng_;
    struct Hit {
        ParticleSystem* emitter;
        GameObject* other;
    };
    std::vector<Hit> hits_;
    std::vector<ParticleHit> scratch_;
};

}  // namespace engine
