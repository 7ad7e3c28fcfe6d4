// Particle emitters: exact emission counts, rate changes, bursts and cycles, lifetimes, motion,
// shapes, collisions, activation, and the separate random stream.

#include <gtest/gtest.h>

#include <cmath>

#include "render/renderfixture.h"

namespace {

using engine::ParticleSystem;
using engine::math::Vec3;

class Particles : public nstest::RenderFixture {
protected:
    // An emitter whose particles outlive every test and stay where they start.
    ParticleSystem* emitter(const std::string& name, float rate, engine::GameObject* parent = nullptr) {
        auto* ps = add<ParticleSystem>(name, parent);
        ps->emission_rate = rate;
        ps->start_lifetime = 1000.0f;
        ps->start_speed = 0.0f;
        ps->shape = engine::ParticleShape::Point;
        ps->max_particles = 100000;
        return ps;
    }
};

TEST_F(Particles, CountAfterFramesIsRateTimesTimeFloored) {
    struct Case {
        float rate;
        int frames;
        int expected;
    };
    const Case cases[] = {
        {10, 60, 10}, {10, 59, 9},    {7.5f, 90, 11}, {30, 7, 3},  {60, 1, 1},
        {120, 1, 2},  {0.5f, 239, 1}, {0.5f, 240, 2}, {0, 100, 0}, {1000, 3, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + " frames " + std::to_string(c.frames));
        auto* ps = emitter("E", c.rate);
        step(c.frames);
        EXPECT_EQ(ps->particle_count(), c.expected);
        engine::destroy_immediate(&ps->game_object());
    }
}

TEST_F(Particles, RateChangesCarryTheFractionOver) {
    auto* root = make("Flames");
    auto* a = emitter("A", 10, root);
    auto* inner = make("Inner", root);
    auto* b = emitter("B", 1, inner);

    step(30);  // 0.5 s: A 5, B 0.5 owed
    EXPECT_EQ(a->particle_count(), 5);
    EXPECT_EQ(b->particle_count(), 0);

    engine::set_emission_rate(*root, 3);  // every emitter under the root
    EXPECT_FLOAT_EQ(a->emission_rate, 3);
    EXPECT_FLOAT_EQ(b->emission_rate, 3);
    step(10);  // 1/6 s at 3/s: A 5 + 0.5, B 0.5 + 0.5 -> 1
    EXPECT_EQ(a->particle_count(), 5);
    EXPECT_EQ(b->particle_count(), 1);

    engine::set_emission_rate(*root, 40);
    step(30);  // +20 each
    EXPECT_EQ(a->particle_count(), 25);
    EXPECT_EQ(b->particle_count(), 21);

    engine::set_emission_rate(*root, 0);
    step(60);
    EXPECT_EQ(a->particle_count(), 25);
    EXPECT_EQ(b->particle_count(), 21);
}

TEST_F(Particles, SetEmissionRateReachesInactiveEmittersUnlessAskedNotTo) {
    auto* root = make("Blood");
    auto* on = emitter("On", 5, root);
    auto* off = emitter("Off", 5, root);
    off->game_object().set_active(false);

    engine::set_emission_rate(*root, 10, /*include_inactive=*/false);
    EXPECT_FLOAT_EQ(on->emission_rate, 10);
    EXPECT_FLOAT_EQ(off->emission_rate, 5);
    engine::set_emission_rate(*root, 0);
    EXPECT_FLOAT_EQ(on->emission_rate, 0);
    EXPECT_FLOAT_EQ(off->emission_rate, 0);
}

TEST_F(Particles, EmitAddsAtOnceWhetherPlayingOrNotUpToTheLimit) {
    auto* smoke = emitter("MuzzleSmoke", 0);
    smoke->stop();
    ASSERT_FALSE(smoke->is_playing());
    smoke->emit(1);
    EXPECT_EQ(smoke->particle_count(), 1);
    step(5);
    EXPECT_EQ(smoke->particle_count(), 1);  // stopped: no rate emission, but the particle lives

    smoke->max_particles = 4;
    smoke->emit(10);
    EXPECT_EQ(smoke->particle_count(), 4);
    smoke->emission_rate = 600;
    smoke->play();
    step(2);
    EXPECT_EQ(smoke->particle_count(), 4);  // the limit holds for the rate too
    smoke->clear();
    EXPECT_EQ(smoke->particle_count(), 0);
}

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLifetime) {
    auto* ps = emitter("E", 0);
    ps->start_lifetime = 0.5f;
    ps->emit(5);
    step(29);
    EXPECT_EQ(ps->particle_count(), 5);
    for (const auto& p : ps->particles()) EXPECT_NEAR(p.age, 29 / 60.0f, 1e-5f);
    step(2);
    EXPECT_EQ(ps->particle_count(), 0);

    // A steady stream holds rate x lifetime particles.
    ps->start_lifetime = 1.0f;
    ps->emission_rate = 30;
    step(200);
    EXPECT_NEAR(ps->particle_count(), 30, 1);
}

TEST_F(Particles, CyclesBurstsAndTheEndOfANonLoopingEmitter) {
    // A looping burst fires at the start of every cycle.
    auto* blast = emitter("Blast", 0);
    blast->duration = 1.0f;
    blast->bursts = {{0.0f, 30}, {0.5f, 5}};
    blast->stop(true);
    blast->play();
    step(1);
    EXPECT_EQ(blast->particle_count(), 30);
    step(30);
    EXPECT_EQ(blast->particle_count(), 35);
    step(30);  // 61 frames: past 1 s, the second cycle's first burst
    EXPECT_EQ(blast->particle_count(), 65);

    // A single cycle stops emitting at its end and stops playing when its particles are gone.
    auto* once = emitter("Once", 10);
    once->looping = false;
    once->duration = 1.0f;
    once->start_lifetime = 0.5f;
    once->stop(true);
    once->play();
    step(60);
    EXPECT_FALSE(once->is_emitting());
    EXPECT_TRUE(once->is_playing());
    EXPECT_GT(once->particle_count(), 0);
    step(60);
    EXPECT_EQ(once->particle_count(), 0);
    EXPECT_FALSE(once->is_playing());
}

TEST_F(Particles, NothingMovesOrIsEmittedWhileTimeStands) {
    auto* ps = emitter("E", 60);
    step(10);
    ASSERT_EQ(ps->particle_count(), 10);
    float age = ps->particles()[0].age;
    engine::Time::set_time_scale(0);
    step(30);
    EXPECT_EQ(ps->particle_count(), 10);
    EXPECT_FLOAT_EQ(ps->particles()[0].age, age);
    engine::Time::set_time_scale(1);
    step(1);
    EXPECT_EQ(ps->particle_count(), 11);
}

TEST_F(Particles, DeactivationDropsParticlesAndPlayOnAwakeRestarts) {
    auto* ps = emitter("Lighter", 60);
    step(10);
    ps->game_object().set_active(false);
    EXPECT_EQ(ps->particle_count(), 0);
    EXPECT_FALSE(ps->is_playing());
    step(10);  // not simulated while hidden
    EXPECT_EQ(ps->particle_count(), 0);
    EXPECT_TRUE(updater_->emitters().empty());

    ps->game_object().set_active(true);
    EXPECT_TRUE(ps->is_playing());
    step(10);
    EXPECT_EQ(ps->particle_count(), 10);

    ps->play_on_awake = false;
    ps->set_enabled(false);
    ps->set_enabled(true);
    EXPECT_FALSE(ps->is_playing());
    step(10);
    EXPECT_EQ(ps->particle_count(), 0);
}

TEST_F(Particles, MotionGravityAndSimulationSpace) {
    auto* holder = make("Gun");
    holder->transform().set_position(Vec3(5, 0, 0));
    holder->transform().set_euler_angles(Vec3(0, 90, 0));  // forward is +x
    auto* local = emitter("Local", 0, holder);
    auto* world = emitter("World", 0, holder);
    world->simulation_space = engine::SimulationSpace::World;
    for (auto* ps : {local, world}) {
        ps->start_speed = 2.0f;
        ps->emit(1);
    }
    step(30);  // 0.5 s at 2 units per second along the gun's forward
    EXPECT_NEAR(glm::distance(local->world_position_of(local->particles()[0]), Vec3(6, 0, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(world->world_position_of(world->particles()[0]), Vec3(6, 0, 0)), 0, 1e-4f);

    // Moving the gun carries local particles along and leaves world ones behind.
    holder->transform().set_position(Vec3(5, 3, 0));
    EXPECT_NEAR(glm::distance(local->world_position_of(local->particles()[0]), Vec3(6, 3, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(world->world_position_of(world->particles()[0]), Vec3(6, 0, 0)), 0, 1e-4f);

    // Gravity pulls world-down even for a tilted local emitter.
    holder->transform().set_euler_angles(Vec3(0, 0, 90));
    auto* falling = emitter("Falling", 0, holder);
    falling->gravity_modifier = 1;
    falling->emit(1);
    step(60);
    Vec3 fell = falling->world_position_of(falling->particles()[0]) - holder->transform().position();
    EXPECT_NEAR(fell.x, 0, 1e-3f);
    EXPECT_LT(fell.y, -4.5f);  // about g t^2 / 2, with the frame-by-frame sum slightly more
    EXPECT_GT(fell.y, -5.1f);
}

TEST_F(Particles, ShapesStartParticlesInsideAndAimThemRight) {
    auto* cone = emitter("Cone", 0);
    cone->shape = engine::ParticleShape::Cone;
    cone->shape_angle = 25;
    cone->shape_radius = 0.5f;
    cone->start_speed = 1;
    auto* sphere = emitter("Sphere", 0);
    sphere->shape = engine::ParticleShape::Sphere;
    sphere->shape_radius = 2;
    sphere->start_speed = 1;
    cone->emit(200);
    sphere->emit(200);
    float widest = 0;
    for (const auto& p : cone->particles()) {
        float angle =
            std::acos(glm::clamp(glm::normalize(p.velocity).z, -1.0f, 1.0f)) * engine::math::kRad2Deg;
        EXPECT_LE(angle, 25.0f + 1e-3f);
        EXPECT_NEAR(p.position.z, 0, 1e-6f);
        EXPECT_LE(glm::length(p.position), 0.5f + 1e-5f);
        widest = std::max(widest, angle);
    }
    EXPECT_GT(widest, 15.0f);  // the spray uses the cone, not just its axis
    for (const auto& p : sphere->particles()) {
        EXPECT_LE(glm::length(p.position), 2.0f + 1e-5f);
        if (glm::length(p.position) > 1e-3f) {
            EXPECT_GT(glm::dot(glm::normalize(p.position), glm::normalize(p.velocity)), 0.9999f);
        }
    }
}

TEST_F(Particles, RangesColoursAndSizesOverLifetime) {
    auto* ps = emitter("E", 0);
    ps->start_lifetime = engine::FloatRange(1, 2);
    ps->start_size = engine::FloatRange(0.1f, 0.3f);
    ps->color_over_lifetime = true;
    ps->start_color = engine::Color(1, 0.5f, 0, 1);
    ps->end_color = engine::Color(0, 0.5f, 1, 0);
    ps->end_size = 3;
    ps->emit(100);
    bool varied = false;
    for (const auto& p : ps->particles()) {
        EXPECT_GE(p.lifetime, 1.0f);
        EXPECT_LE(p.lifetime, 2.0f);
        EXPECT_GE(p.size, 0.1f);
        EXPECT_LE(p.size, 0.3f);
        varied |= std::abs(p.lifetime - ps->particles()[0].lifetime) > 0.01f;
    }
    EXPECT_TRUE(varied);
    engine::Particle half;
    half.lifetime = 2;
    half.age = 1;
    half.size = 0.2f;
    engine::Color c = ps->color_of(half);
    EXPECT_NEAR(c.r, 0.5f, 1e-6f);
    EXPECT_NEAR(c.b, 0.5f, 1e-6f);
    EXPECT_NEAR(c.a, 0.5f, 1e-6f);
    EXPECT_NEAR(ps->size_of(half), 0.4f, 1e-6f);
}

class FlameDamage : public engine::Component {
public:
    std::vector<engine::GameObject*> hit;
    void on_particle_collision(engine::GameObject& other) override { hit.push_back(&other); }
};

TEST_F(Particles, HitsReachTheEmittersObjectAndEndOrBounceTheParticle) {
    auto* floor = make("Floor");
    // The ground plane y = 0 stands in for the physics world.
    updater_->set_collision_query(
        [floor](Vec3 from, Vec3 to, engine::LayerMask mask, engine::ParticleHit* hit) {
            if (!mask.contains(floor->layer()) || from.y < 0 || to.y >= 0) return false;
            float t = from.y / (from.y - to.y);
            hit->object = floor;
            hit->point = from + (to - from) * t;
            hit->normal = Vec3(0, 1, 0);
            return true;
        });
    auto* jet = make("Flames");
    jet->transform().set_position(Vec3(0, 1, 0));
    jet->transform().set_euler_angles(Vec3(90, 0, 0));  // forward points down
    auto* ps = jet->add_component<ParticleSystem>();
    auto* damage = jet->add_component<FlameDamage>();
    ps->emission_rate = 0;
    ps->shape = engine::ParticleShape::Point;
    ps->start_speed = 4;
    ps->start_lifetime = 10;
    ps->collision = true;
    ps->emit(3);
    step(20);  // 1 unit at 4 units per second: a quarter second
    EXPECT_EQ(damage->hit, std::vector<engine::GameObject*>(3, floor));
    EXPECT_EQ(ps->particle_count(), 0);

    // With bounce the particle comes back up at that fraction of its speed.
    ps->bounce = 0.5f;
    ps->emit(1);
    step(20);
    ASSERT_EQ(ps->particle_count(), 1);
    Vec3 v = jet->transform().transform_direction(ps->particles()[0].velocity);
    EXPECT_NEAR(v.y, 2.0f, 1e-3f);
    EXPECT_EQ(damage->hit.size(), 4u);

    // Layers outside the mask are passed through; a disabled listener hears nothing.
    ps->collides_with = engine::LayerMask(0);
    damage->set_enabled(false);
    ps->bounce = 0;
    ps->emit(1);
    step(20);
    EXPECT_EQ(ps->particle_count(), 2);
    EXPECT_EQ(damage->hit.size(), 4u);
}

TEST_F(Particles, ParticlesDrawFromTheirOwnSeededStream) {
    // Emitting does not change what game code draws next.
    engine::Random::generator().reseed(7);
    float plain = engine::Random::value();
    engine::Random::generator().reseed(7);
    auto* ps = emitter("E", 0);
    ps->shape = engine::ParticleShape::Sphere;
    ps->emit(50);
    EXPECT_EQ(engine::Random::value(), plain);

    // The same seed gives the same particles in another run.
    auto first = ps->particles();
    TearDown();
    SetUp();
    auto* again = emitter("E", 0);
    again->shape = engine::ParticleShape::Sphere;
    again->emit(50);
    ASSERT_EQ(again->particles().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again->particles()[i].position, first[i].position);
}

TEST_F(Particles, EmittersWorkWithoutTheSystems) {
    // Components alone (no render world, no updater): nothing crashes, emit still works.
    engine::Engine bare;
    bare.load_empty_scene("Bare");
    auto* ps = engine::create_object("E")->add_component<ParticleSystem>();
    ps->emit(3);
    EXPECT_EQ(ps->particle_count(), 3);
    bare.step(1 / 60.0);
    EXPECT_EQ(ps->particle_count(), 3);
    EXPECT_EQ(engine::Camera::main(), nullptr);
}

}  // namespace
