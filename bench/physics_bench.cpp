// Physics in a level-sized scene: 500 static boxes on a floor and 50 moving bodies. Measures a
// ray cast, a sphere query, one physics step with every body awake, and one capsule move; and a
// step of a floor with only resting bodies on it.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/physics.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spherecollider.h"

namespace {

using engine::math::Vec3;

// The benchmarks share one scene, built on the first call to level(), and reach its engine, bodies
// or player through the accessors. The constructor fills the scene from a seeded generator, runs
// 100 steps of 0.02 s, then draws 256 ray origins and directions that the two query benchmarks
// cycle through by index. Since the scene is shared, bodies thrown about by the step benchmark and
// the player walked by the move benchmark stay where they ended for whatever runs next.
class Level {
public:
    Level() {
        engine::Log::set_stderr_enabled(false);
        engine_ = std::make_unique<engine::Engine>();
        world_ = engine_->add_system(std::make_unique<engine::PhysicsWorld>());
        engine_->load_empty_scene("Bench");
        // The seed is fixed so that runs are comparable. Boxes, bodies and rays draw from one
        // sequence, so an extra draw in the middle changes everything after it.
        engine::RandomGenerator rng(7);
        auto* floor = engine::create_object("Floor");
        // A box 1 high centred at -0.5 has its top at y = 0, the height the crates and the player
        // are placed from.
        floor->transform().set_position({0, -0.5f, 0});
        floor->add_component<engine::BoxCollider>()->set_size({120, 1, 120});
        // 499 more boxes: a grid of crates, walls and pillars with random sizes and turns.
        for (int i = 0; i < 499; ++i) {
            auto* o = engine::create_object("Box" + std::to_string(i));
            Vec3 size(rng.range(0.5f, 4.0f), rng.range(0.5f, 3.0f), rng.range(0.5f, 4.0f));
            // Column i % 23 and row i / 23 spread the boxes over -50 to 50 on both axes, with up
            // to 1 unit of jitter. Box 30 is in column 7, row 1: x is about -18.2 and z about
            // -45.2 before the jitter.
            float x = -50 + 100.0f * static_cast<float>(i % 23) / 22.0f + rng.range(-1.0f, 1.0f);
            float z = -50 + 100.0f * static_cast<float>(i / 23) / 21.0f + rng.range(-1.0f, 1.0f);
            o->transform().set_position({x, size.y / 2, z});
            o->transform().set_euler_angles({0, rng.range(0.0f, 90.0f), 0});
            o->add_component<engine::BoxCollider>()->set_size(size);
        }
        for (int i = 0; i < 50; ++i) {
            auto* o = engine::create_object("Body" + std::to_string(i));
            o->transform().set_position(
                {rng.range(-45.0f, 45.0f), rng.range(4.0f, 8.0f), rng.range(-45.0f, 45.0f)});
            if (i % 2)
                o->add_component<engine::BoxCollider>();
            else
                o->add_component<engine::SphereCollider>();
            bodies_.push_back(o->add_component<engine::Rigidbody>());
        }
        auto* p = engine::create_object("Player");
        p->transform().set_position({0.5f, 0, 0.5f});
        player_ = p->add_component<engine::CharacterController>();
        player_->set_center({0, 1, 0});
        for (int i = 0; i < 100; ++i) engine_->step(0.02);  // let the bodies land
        // Rays are drawn ahead so that the timed loops pay only for an index, not for random
        // numbers.
        for (int i = 0; i < 256; ++i) {
            origins_.push_back({rng.range(-50.0f, 50.0f), rng.range(0.2f, 2.5f), rng.range(-50.0f, 50.0f)});
            float a = rng.range(0.0f, 2 * engine::math::kPi);
            dirs_.push_back({std::cos(a), rng.range(-0.2f, 0.1f), std::sin(a)});
        }
    }
    ~Level() {
        // Reset by hand so that the engine shuts down while logging is still off; as a plain
        // member it would go only after this body.
        engine_.reset();
        engine::Log::set_stderr_enabled(true);
    }

    engine::Engine& engine() { return *engine_; }
    engine::PhysicsWorld& world() { return *world_; }
    engine::CharacterController& player() { return *player_; }
    const std::vector<engine::Rigidbody*>& bodies() const { return bodies_; }
    Vec3 origin(size_t i) const { return origins_[i % origins_.size()]; }
    Vec3 dir(size_t i) const { return dirs_[i % dirs_.size()]; }

private:
    std::unique_ptr<engine::Engine> engine_;
    // Borrowed pointers: the engine owns the world and the scene's objects, so these are valid
    // only while engine_ lives.
    engine::PhysicsWorld* world_ = nullptr;
    engine::CharacterController* player_ = nullptr;
    std::vector<engine::Rigidbody*> bodies_;
    std::vector<Vec3> origins_, dirs_;
};

Level& level() {
    static Level l;
    return l;
}

void BM_PhysicsRaycast(benchmark::State& state) {
    Level& l = level();
    size_t i = 0, hits = 0;
    engine::RaycastHit hit;
    for (auto _ : state) {
        hits += engine::Physics::raycast(l.origin(i), l.dir(i), 30.0f, &hit);
        ++i;
    }
    // A hit adds 1, so 64 hits in 256 casts give 0.25.
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_PhysicsRaycast);

void BM_PhysicsOverlapSphere(benchmark::State& state) {
    Level& l = level();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += engine::Physics::overlap_sphere(l.origin(i), 3.0f).size();
        ++i;
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(i);
}
BENCHMARK(BM_PhysicsOverlapSphere);

void BM_PhysicsStep(benchmark::State& state) {
    Level& l = level();
    int n = 0;
    for (auto _ : state) {
        // Every body awake, as after an explosion: the worst case of a step.
        state.PauseTiming();
        for (auto* rb : l.bodies()) rb->wake_up();
        // Every 50th step throws all bodies upwards, so that they keep falling and colliding
        // instead of only lying awake on the floor.
        if (++n % 50 == 0)
            for (auto* rb : l.bodies()) rb->set_velocity({0, 5, 0});
        state.ResumeTiming();
        // Steps the world directly, which keeps the engine's other per-frame work out of the time.
        l.world().fixed_step(0.02f);
    }
}
BENCHMARK(BM_PhysicsStep);

void BM_CharacterMove(benchmark::State& state) {
    Level& l = level();
    auto& cc = l.player();
    size_t i = 0;
    for (auto _ : state) {
        // Walks in a wide circle among the boxes, pressed to the ground.
        float a = static_cast<float>(i++) * 0.01f;
        cc.move(Vec3(std::cos(a) * 0.08f, -0.02f, std::sin(a) * 0.08f));
    }
    state.counters["grounded"] = cc.is_grounded();
}
BENCHMARK(BM_CharacterMove);

// A floor and N boxes resting apart on it, asleep: one fixed step of 1/60 s. What each resting
// body costs a frame is the difference between N and none, over N.
void BM_PhysicsRestingBodies(benchmark::State& state) {
    engine::Log::set_stderr_enabled(false);
    const int n = static_cast<int>(state.range(0));
    {
        engine::Engine eng;
        auto* world = eng.add_system(std::make_unique<engine::PhysicsWorld>());
        eng.load_empty_scene("Resting");
        auto* floor = engine::create_object("Floor");
        floor->transform().set_position({0, -0.5f, 0});
        floor->add_component<engine::BoxCollider>()->set_size({200, 1, 200});
        std::vector<engine::Rigidbody*> bodies;
        for (int i = 0; i < n; ++i) {
            auto* o = engine::create_object("Body" + std::to_string(i));
            o->transform().set_position({-90.0f + 3.0f * static_cast<float>(i % 60), 0.5f,
                                         -90.0f + 3.0f * static_cast<float>(i / 60)});
            o->add_component<engine::BoxCollider>();
            bodies.push_back(o->add_component<engine::Rigidbody>());
        }
        for (int i = 0; i < 600; ++i) world->fixed_step(1.0f / 60.0f);  // settle and fall asleep
        for (auto _ : state) world->fixed_step(1.0f / 60.0f);
        int sleeping = 0;
        for (auto* rb : bodies) sleeping += rb->is_sleeping() ? 1 : 0;
        state.counters["asleep"] = n ? static_cast<double>(sleeping) / n : 1.0;
    }
    engine::Log::set_stderr_enabled(true);
}
BENCHMARK(BM_PhysicsRestingBodies)->Arg(0)->Arg(300);

}  // namespace
