/*
 * Emits, moves and retires particles on the processor, and reads and writes the ranges and bursts
 * of scene data. The two ways in, emit() and simulate(), meet in emit_with, which applies the
 * particle limit and has make_particle draw each newcomer. simulate first ages and moves the
 * particles already out and only then emits, so a new particle stays at its starting point until
 * the next call. Enabling the component registers it with the updater and the render world;
 * disabling undoes both and drops its particles.
 */
#include "engine/render/particlesystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"

namespace engine {

NS_REGISTER_AS(engine::ParticleSystem, "ParticleSystem") {
    c.field("duration", &ParticleSystem::duration);
    c.field("looping", &ParticleSystem::looping);
    c.field("play_on_awake", &ParticleSystem::play_on_awake);
    c.field("start_lifetime", &ParticleSystem::start_lifetime);
    c.field("start_speed", &ParticleSystem::start_speed);
    c.field("start_size", &ParticleSystem::start_size);
    c.field("start_color", &ParticleSystem::start_color);
    c.field("color_over_lifetime", &ParticleSystem::color_over_lifetime);
    c.field("end_color", &ParticleSystem::end_color);
    c.field("end_size", &ParticleSystem::end_size);
    c.field("gravity_modifier", &ParticleSystem::gravity_modifier);
    c.field("max_particles", &ParticleSystem::max_particles);
    c.field("simulation_space", &ParticleSystem::simulation_space);
    c.field("emission_rate", &ParticleSystem::emission_rate);
    c.field("bursts", &ParticleSystem::bursts);
    c.field("shape", &ParticleSystem::shape);
    c.field("shape_angle", &ParticleSystem::shape_angle);
    c.field("shape_radius", &ParticleSystem::shape_radius);
    c.field("shape_box", &ParticleSystem::shape_box);
    c.field("collision", &ParticleSystem::collision);
    c.field("collides_with", &ParticleSystem::collides_with);
    c.field("bounce", &ParticleSystem::bounce);
    c.field("material", &ParticleSystem::material);
    c.op("Play", &ParticleSystem::play);
    c.op("Clear", &ParticleSystem::clear);
}

// ---- field kinds ----

std::string FieldTraits<FloatRange>::read(FloatRange& v, const nlohmann::json& j, LoadContext&) {
    if (j.is_number()) {
        v = FloatRange(j.get<float>());
        return {};
    }
    // Equal ends pass, so [2, 2] loads as the plain value 2. A failed read leaves the old value
    // untouched.
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        float lo = j[0].get<float>(), hi = j[1].get<float>();
        if (hi < lo)
            return "range [" + j[0].dump() + ", " + j[1].dump() + "]: the first number is the smaller";
        v = FloatRange(lo, hi);
        return {};
    }
    return fields::type_error(j, "a number or a range [min, max]");
}

OrderedJson FieldTraits<FloatRange>::write(const FloatRange& v) {
    if (v.min == v.max) return Trace::number(v.min);
    return OrderedJson::array({Trace::number(v.min), Trace::number(v.max)});
}

std::string FieldTraits<ParticleBurst>::read(ParticleBurst& v, const nlohmann::json& j, LoadContext&) {
    // The tests run left to right, so the count is known to be an integer before it is converted.
    // Comparing the number of keys catches misspellings: {"count": 5, "tme": 1} has two keys but
    // no "time", where only one is allowed.
    if (!j.is_object() || !j.contains("count") || !j["count"].is_number_integer() ||
        j["count"].get<int>() < 0 || (j.contains("time") && !j["time"].is_number()) ||
        j.size() != (j.contains("time") ? 2u : 1u))
        return fields::type_error(j, "a burst {\"time\": seconds, \"count\": particles}");
    v.count = j["count"].get<int>();
    v.time = j.contains("time") ? j["time"].get<float>() : 0.0f;
    return {};
}

OrderedJson FieldTraits<ParticleBurst>::write(const ParticleBurst& v) {
    OrderedJson j;
    j["time"] = Trace::number(v.time);
    j["count"] = v.count;
    return j;
}

// ---- the emitter ----

namespace {
// Fallback generator for emit() when no updater runs (tests of components alone).
RandomGenerator& loose_random() {
    // Static, so successive calls continue one sequence from a fixed seed instead of repeating the
    // same first draws.
    static RandomGenerator rng(0x5eed);
    return rng;
}

RandomGenerator& random_for_emit() {
    ParticleSystemUpdater* u = ParticleSystemUpdater::current();
    return u ? u->random() : loose_random();
}

// Counting slack: a count that floating-point sums leave a hair under a whole number still counts.
constexpr double kCountSlack = 1e-4;
}  // namespace

Material ParticleSystem::default_material() {
    Material m;
    m.blend = BlendMode::Transparent;
    m.lit = false;
    return m;
}

// Calling it while playing changes nothing; to restart a cycle, stop first. Particles still out
// from an earlier run are kept.
void ParticleSystem::play() {
    if (playing_) return;
    playing_ = true;
    time_ = 0;
    accumulator_ = 0;
}

void ParticleSystem::stop(bool clear_particles) {
    playing_ = false;
    if (clear_particles) clear();
}

void ParticleSystem::clear() {
    particles_.clear();
}

void ParticleSystem::emit(int count) {
    emit_with(count, random_for_emit());
}

// Newcomers beyond the limit are dropped, not postponed: with a limit of 100 and 90 out, a request
// for 30 adds 10. If the limit falls below the number already out, the room is 0 and the existing
// particles live on.
void ParticleSystem::emit_with(int count, RandomGenerator& rng) {
    int limit = max_particles;
    if (const RenderWorld* world = RenderWorld::current())
        limit = world->quality().particle_limit(max_particles);
    int room = std::max(0, limit - particle_count());
    count = std::min(count, room);
    if (count <= 0) return;
    const glm::mat4& to_world = transform().local_to_world();
    math::Quat rotation = transform().rotation();
    for (int i = 0; i < count; ++i) particles_.push_back(make_particle(rng, to_world, rotation));
}

// The order of the draws matters: shape, lifetime, size, speed. Reordering them, or turning a
// range into a single value (which draws nothing), changes what a given seed produces from there
// on.
Particle ParticleSystem::make_particle(RandomGenerator& rng, const glm::mat4& to_world,
                                       const math::Quat& rotation) const {
    math::Vec3 pos(0.0f), dir(0, 0, 1);
    switch (shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Cone: {
            // A point of the base disk; the farther out it starts, the more it leans out, up to the
            // cone's angle at the rim.
            float s = std::sqrt(rng.value());
            float around = rng.range(0.0f, 2.0f * math::kPi);
            float c = std::cos(around), sn = std::sin(around);
            float angle = std::clamp(shape_angle, 0.0f, 89.0f) * math::kDeg2Rad;
            pos = math::Vec3(c, sn, 0) * (s * shape_radius);
            // With a 25 degree cone, a particle starting at the rim leans out 25 degrees, and one
            // starting halfway out (s = 0.5) about 13.
            dir = glm::normalize(
                math::Vec3(c * s * std::sin(angle), sn * s * std::sin(angle), std::cos(angle)));
            break;
        }
        case ParticleShape::Sphere: {
            math::Vec3 p = rng.inside_unit_sphere();
            pos = p * shape_radius;
            math::Vec3 n = math::normalized(p);
            // A point at the very centre has no outward direction, so it keeps the default +z.
            if (n != math::Vec3(0.0f)) dir = n;
            break;
        }
        case ParticleShape::Box:
            pos = math::Vec3(rng.range(-0.5f, 0.5f), rng.range(-0.5f, 0.5f), rng.range(-0.5f, 0.5f)) *
                  shape_box;
            break;
    }
    Particle p;
    // The floor keeps the lifetime above zero, since color_of and size_of divide by it.
    p.lifetime = std::max(1e-4f, start_lifetime.draw(rng));
    p.size = start_size.draw(rng);
    float speed = start_speed.draw(rng);
    if (simulation_space == SimulationSpace::World) {
        p.position = math::Vec3(to_world * glm::vec4(pos, 1.0f));
        // Only the rotation is applied to the direction, so the object's scale spreads the
        // starting points but leaves the speed alone.
        p.velocity = rotation * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    return p;
}

// The window includes `from` and excludes `to`, so a burst that falls exactly between two frames
// fires once, in the later one.
void ParticleSystem::emit_bursts(double from, double to, RandomGenerator& rng) {
    for (const ParticleBurst& b : bursts)
        if (b.time >= from && b.time < to) emit_with(b.count, rng);
}

void ParticleSystem::simulate(float dt, RandomGenerator& rng, const ParticleCollisionQuery* query,
                              std::vector<ParticleHit>* hits) {
    if (dt <= 0) return;
    const bool local = simulation_space == SimulationSpace::Local;
    math::Vec3 gravity(0, -kParticleGravity * gravity_modifier, 0);
    // Local particles live in object space: gravity still pulls world-down.
    if (local && gravity_modifier != 0) gravity = transform().inverse_transform_direction(gravity);
    const bool collide = collision && query && *query;
    // Non-null only when local particles collide: it then also serves as the sign that positions
    // must go to world space for the query and back again.
    const glm::mat4* to_world = collide && local ? &transform().local_to_world() : nullptr;
    const glm::mat4 to_local = to_world ? glm::inverse(*to_world) : glm::mat4(1.0f);

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes the place of the dead one, which avoids shifting the rest
            // but does not keep their order. The index stays put so that the one moved in is still
            // advanced this frame.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        math::Vec3 before = p.position;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        if (collide) {
            math::Vec3 a = to_world ? math::Vec3(*to_world * glm::vec4(before, 1)) : before;
            math::Vec3 b = to_world ? math::Vec3(*to_world * glm::vec4(p.position, 1)) : p.position;
            ParticleHit hit;
            if ((*query)(a, b, collides_with, &hit)) {
                if (hits) hits->push_back(hit);
                if (bounce <= 0) {
                    p = particles_.back();
                    particles_.pop_back();
                    continue;
                }
                math::Vec3 n =
                    to_world ? math::normalized(math::Vec3(to_local * glm::vec4(hit.normal, 0))) : hit.normal;
                // A bouncing particle restarts from the point of contact; the rest of this step's
                // travel is dropped.
                p.position = to_world ? math::Vec3(to_local * glm::vec4(hit.point, 1)) : hit.point;
                p.velocity = glm::reflect(p.velocity, n) * bounce;
            }
        }
        ++i;
    }

    // Movement comes before this test, so particles left out by stop() still age and die.
    if (!playing_) return;
    const double cycle = duration;
    if (!looping && time_ >= cycle) {
        if (particles_.empty()) playing_ = false;
        return;
    }
    // The part of this frame that falls inside the emitting time.
    double emitting = dt;
    double end = time_ + dt;
    if (!looping && end >= cycle) {
        // With a duration of 5, a clock at 4.95 and a step of 0.1, only 0.05 seconds emit: at 100
        // per second, 5 particles.
        emitting = std::max(0.0, cycle - time_);
        // A burst at the very end of a single cycle still fires.
        emit_bursts(time_, cycle + 1e-6, rng);
        time_ = cycle;
    } else if (looping && cycle > 0) {
        // Bursts of every cycle this frame passes through.
        double t = time_;
        // With a duration of 5, a clock at 4.9 and a step of 0.2, this fires the bursts in 4.9 to
        // 5, then those in 0 to 0.1 below, and leaves the clock at 0.1. The test for a positive
        // cycle above keeps this loop from running forever.
        while (end >= cycle) {
            emit_bursts(t, cycle, rng);
            end -= cycle;
            t = 0;
        }
        emit_bursts(t, end, rng);
        time_ = end;
    } else {
        emit_bursts(time_, end, rng);
        time_ = end;
    }
    accumulator_ += static_cast<double>(emission_rate) * emitting;
    // At 10 per second and 0.016 second steps, 0.16 is owed per frame: the seventh reaches 1.12,
    // emits one and carries 0.12. When the slack rounds up, the remainder turns slightly negative,
    // so the early particle is still paid for.
    if (accumulator_ + kCountSlack >= 1.0) {
        double whole = std::floor(accumulator_ + kCountSlack);
        accumulator_ -= whole;
        emit_with(static_cast<int>(std::min(whole, 1e6)), rng);
    }
    // Repeated here so that a cycle ending with no particles out stops in this same frame.
    if (!looping && time_ >= cycle && particles_.empty()) playing_ = false;
}

Color ParticleSystem::color_of(const Particle& p) const {
    if (!color_over_lifetime) return start_color;
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return {
        start_color.r + (end_color.r - start_color.r) * t, start_color.g + (end_color.g - start_color.g) * t,
        start_color.b + (end_color.b - start_color.b) * t, start_color.a + (end_color.a - start_color.a) * t};
}

float ParticleSystem::size_of(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // A particle of size 2 with end_size 0.5 measures 1.5 halfway through its life.
    return p.size * (1.0f + (end_size - 1.0f) * t);
}

math::Vec3 ParticleSystem::world_position_of(const Particle& p) const {
    return simulation_space == SimulationSpace::Local ? transform().transform_point(p.position) : p.position;
}

void ParticleSystem::on_enable() {
    if (auto* u = ParticleSystemUpdater::current()) u->add(this);
    if (auto* w = RenderWorld::current()) w->add(this);
    if (play_on_awake) play();
}

void ParticleSystem::on_disable() {
    if (auto* u = ParticleSystemUpdater::current()) u->remove(this);
    if (auto* w = RenderWorld::current()) w->remove(this);
    stop(true);
}

void set_emission_rate(GameObject& object, float rate, bool include_inactive) {
    for (ParticleSystem* ps : object.get_components_in_children<ParticleSystem>(include_inactive))
        ps->emission_rate = rate;
}

}  // namespace engine
