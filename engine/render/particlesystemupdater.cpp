/*
 * Steps the registered emitters with one shared random generator and passes their hits on to
 * components. Emitters add and remove themselves as they are enabled and disabled. A step moves
 * them all first, gathering hits in hits_, and only then calls the handlers.
 */
#include "engine/render/particlesystemupdater.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Keeps the particles' stream apart from the one game code draws from, while following the seed.
constexpr uint64_t kParticleStream = 0x9a27c1e5d3b4f681ull;
}  // namespace

ParticleSystemUpdater::ParticleSystemUpdater()
    : rng_((Engine::current() ? Engine::current()->config().seed : 1) ^ kParticleStream) {}

ParticleSystemUpdater* ParticleSystemUpdater::current() {
    Engine* e = Engine::current();
    return e ? e->system<ParticleSystemUpdater>() : nullptr;
}

void ParticleSystemUpdater::add(ParticleSystem* ps) {
    // An emitter listed twice would be stepped twice a frame.
    if (std::find(emitters_.begin(), emitters_.end(), ps) == emitters_.end()) emitters_.push_back(ps);
}

void ParticleSystemUpdater::remove(ParticleSystem* ps) {
    emitters_.erase(std::remove(emitters_.begin(), emitters_.end(), ps), emitters_.end());
}

void ParticleSystemUpdater::after_update() {
    simulate(Time::delta_time());
}

void ParticleSystemUpdater::simulate(float dt) {
    if (dt <= 0) return;
    const ParticleCollisionQuery* query = query_ ? &query_ : nullptr;
    hits_.clear();
    for (ParticleSystem* ps : emitters_) {
        // Emptied for each emitter, so the hits found in it afterwards belong to ps.
        scratch_.clear();
        ps->simulate(dt, rng_, query, &scratch_);
        for (const ParticleHit& h : scratch_)
            if (h.object) hits_.push_back({ps, h.object});
    }
    // Reported once everything has moved: a handler may destroy objects or start new emitters.
    for (const Hit& h : hits_) {
        // An earlier handler may have destroyed either object, so both are checked before each
        // report.
        if (!alive(h.emitter) || !alive(h.other)) continue;
        for (Component* c : h.emitter->game_object().components()) {
            if (!c->is_active_and_enabled()) continue;
            // A standard exception from one handler is logged, and the remaining components and
            // hits still get their turn.
            try {
                c->on_particle_collision(*h.other);
            } catch (const std::exception& e) {
                Log::error(h.emitter->game_object().path() + ": on_particle_collision failed: " + e.what());
            }
        }
    }
}

}  // namespace engine
