#pragma once
// Particle emitters, simulated on the CPU by the ParticleSystemUpdater (after the per-frame hooks,
// in scaled game time) so their state can be read back and tested.
//
// Emission: while playing, `emission_rate` particles per second, counted by an accumulator that
// carries the fractions over from frame to frame, so the number emitted after t seconds at rate r is
// exactly floor(r x t) (a rate change starts counting from the fraction left over). Bursts add a
// fixed count when a cycle passes their time; emit(n) adds n at once, playing or not. Nothing is
// emitted above max_particles.
//
// Playing: play() starts a cycle of `duration` seconds (again and again when looping). A non-looping
// emitter stops emitting at the end of its cycle and stops playing when its last particle has died.
// stop() ends emission at once; the particles already out live on unless it is told to clear them.
// An emitter whose object is deactivated (or which is disabled) drops its particles; with
// play_on_awake it starts playing again when it is enabled.
//
// Each particle starts at a point of the emitter's shape, moving along the shape's direction (the
// object's +z for the point, cone and box shapes, outwards for the sphere) at start_speed, and falls
// with gravity_modifier x 9.81 units per second squared. With simulation_space local the particles
// move with the object; with world they stay where they were emitted.
//
// Random draws come from the particle system updater's own generator, seeded from the run's seed,
// so effects never shift the sequence that game code draws from.
//
// Scene class "ParticleSystem"; fields are the public members below under the same names.

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/math/random.h"
#include "engine/render/datafields.h"
#include "engine/render/material.h"

namespace engine {

enum class ParticleShape { Point, Cone, Sphere, Box };
enum class SimulationSpace { Local, World };

template <>
struct EnumNames<ParticleShape> {
    static constexpr std::pair<ParticleShape, const char*> values[] = {{ParticleShape::Point, "point"},
                                                                       {ParticleShape::Cone, "cone"},
                                                                       {ParticleShape::Sphere, "sphere"},
                                                                       {ParticleShape::Box, "box"}};
};
template <>
struct FieldTraits<ParticleShape> : EnumField<ParticleShape> {};
template <>
struct EnumNames<SimulationSpace> {
    static constexpr std::pair<SimulationSpace, const char*> values[] = {{SimulationSpace::Local, "local"},
                                                                         {SimulationSpace::World, "world"}};
};
template <>
struct FieldTraits<SimulationSpace> : EnumField<SimulationSpace> {};

// A value, or a range each particle draws from uniformly. Scene data: 2 or [1, 3].
struct FloatRange {
    float min = 0, max = 0;
    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}  // NOLINT: a plain number is a range of one value
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float draw(RandomGenerator& rng) const { return min == max ? min : rng.range(min, max); }
    bool operator==(const FloatRange&) const = default;
};

template <>
struct FieldTraits<FloatRange> {
    static const char* kind() { return "number or range"; }
    static std::string read(FloatRange& v, const nlohmann::json& j, LoadContext&);
    static OrderedJson write(const FloatRange& v);
};

// `count` particles at `time` seconds into each cycle. Scene data: {"time": 0, "count": 30}.
struct ParticleBurst {
    float time = 0;
    int count = 0;
};

template <>
struct FieldTraits<ParticleBurst> {
    static const char* kind() { return "burst"; }
    static std::string read(ParticleBurst& v, const nlohmann::json& j, LoadContext&);
    static OrderedJson write(const ParticleBurst& v);
};

struct Particle {
    math::Vec3 position{0.0f};  // in the simulation space (object space when local)
    math::Vec3 velocity{0.0f};  // units per second, in the simulation space
    float age = 0;              // seconds
    float lifetime = 1;         // seconds
    float size = 1;             // start size, units
};

// What a particle ran into (collision queries fill it in).
struct ParticleHit {
    GameObject* object = nullptr;
    math::Vec3 point{0.0f};
    math::Vec3 normal{0, 1, 0};
};

// Finds the first collider a particle's step from `from` to `to` (world space) meets on the layers of
// `mask`. The physics module provides it through ParticleSystemUpdater::set_collision_query.
using ParticleCollisionQuery =
    std::function<bool(math::Vec3 from, math::Vec3 to, LayerMask mask, ParticleHit* hit)>;

inline constexpr float kParticleGravity = 9.81f;  // units per second squared, downwards

class ParticleSystem : public Component {
public:
    // Main.
    float duration = 5.0f;  // seconds of one cycle
    bool looping = true;
    bool play_on_awake = true;
    FloatRange start_lifetime{5.0f};  // seconds
    FloatRange start_speed{5.0f};     // units per second
    FloatRange start_size{1.0f};      // units
    Color start_color{1, 1, 1, 1};
    bool color_over_lifetime = false;  // fade from start_color to end_color over each life
    Color end_color{1, 1, 1, 0};
    float end_size = 1.0f;  // size at the end of a life, as a fraction of the start size
    float gravity_modifier = 0.0f;
    int max_particles = 1000;
    SimulationSpace simulation_space = SimulationSpace::Local;
    // Emission.
    float emission_rate = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
    // Shape, in the object's space.
    ParticleShape shape = ParticleShape::Cone;
    float shape_angle = 25.0f;   // cone: degrees between the axis and the edge of the spray
    float shape_radius = 1.0f;   // cone: radius of the base the particles start on; sphere: radius
    math::Vec3 shape_box{1.0f};  // box: edge lengths
    // Collision: particles meet colliders on these layers; the emitter's object hears of each hit
    // (Component::on_particle_collision). A particle that hits dies, unless bounce is above 0: then
    // it bounces off keeping that fraction of its speed.
    bool collision = false;
    LayerMask collides_with = LayerMask::everything();
    float bounce = 0.0f;
    Material material = default_material();  // unlit and blended by default

    static Material default_material();

    void play();
    void stop(bool clear_particles = false);
    void clear();
    // Emits `count` particles at once, playing or not.
    void emit(int count);
    bool is_playing() const { return playing_; }
    bool is_emitting() const { return playing_ && (looping || time_ < duration); }
    // Seconds into the current cycle.
    float time() const { return static_cast<float>(time_); }
    int particle_count() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // A particle's look now: colour and size over its life, and its world position.
    Color color_of(const Particle& p) const;
    float size_of(const Particle& p) const;
    math::Vec3 world_position_of(const Particle& p) const;

    // Advances the emitter by `dt` seconds: ages, moves and removes particles, then emits. Hits are
    // appended to `hits` when a collision query is given (the updater reports them afterwards).
    void simulate(float dt, RandomGenerator& rng, const ParticleCollisionQuery* query = nullptr,
                  std::vector<ParticleHit>* hits = nullptr);

    void on_enable() override;
    void on_disable() override;

private:
    void emit_with(int count, RandomGenerator& rng);
    void emit_bursts(double from, double to, RandomGenerator& rng);
    Particle make_particle(RandomGenerator& rng, const glm::mat4& to_world, const math::Quat& rotation) const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    double time_ = 0;         // seconds into the cycle
    double accumulator_ = 0;  // particles owed by the rate, fractions carried over
};

// Sets the emission rate (particles per second) of every emitter on `object` and its descendants;
// with include_inactive false only those on objects active in the hierarchy.
void set_emission_rate(GameObject& object, float rate, bool include_inactive = true);

}  // namespace engine
