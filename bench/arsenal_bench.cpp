// The second half of the arsenal on the game's own templates: a frame of the flamethrower's jet (the
// weapon, its particles meeting the targets and the flame damage they send), and a frame with ten
// rockets flying into 50 bodies and exploding among them. Each iteration is one whole engine frame of
// 1/60 s (physics, particles, components).
//
// Goals: at most 100 us a frame of the jet; at most 300 us a frame of the ten rockets with their
// explosions.

#include <benchmark/benchmark.h>
#include <stdexcept>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/anim/animationsystem.h"
#include "engine/audio/audiosystem.h"
#include "engine/core/core.h"
#include "engine/input/inputconfig.h"
#include "engine/input/inputsystem.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/particlecollisions.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"
#include "weapons/family/flamethrower.h"
#include "weapons/handling/crate.h"

namespace {

using engine::math::Vec3;
using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;
// Hit points no benchmark wears down, small enough that a float still counts single hits.
constexpr float kTough = 1e6f;

const engine::Template* tpl(const std::string& name) {
    return engine::Assets::get<engine::Template>(name).value_or(nullptr);
}

class World {
public:
    World() {
        engine::Log::set_stderr_enabled(false);
        engine_ = std::make_unique<engine::Engine>();
        engine::InputConfig config;
        if (engine::Status s = engine::InputConfig::load_bundled(&config); !s)
            throw std::runtime_error(s.message());
        input_ = engine_->add_system(std::make_unique<engine::InputSystem>(std::move(config)));
        engine_->add_system(std::make_unique<engine::PhysicsWorld>());
        engine_->add_system(std::make_unique<engine::AnimationSystem>());
        engine_->add_system(std::make_unique<engine::AudioSystem>(engine::make_audio_backend(true)));
        engine_->add_system(std::make_unique<engine::ParticleSystemUpdater>())
            ->set_collision_query(engine::physics_particle_collisions());
        engine_->add_system(std::make_unique<engine::RenderWorld>());
    }
    ~World() {
        engine_.reset();
        engine::Log::set_stderr_enabled(true);
    }
    void fresh() { engine_->load_empty_scene("Bench"); }
    // A frame; its wall-clock time in seconds.
    double frame() {
        const auto t0 = Clock::now();
        engine_->step(kFrame);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
    engine::InputSystem& input() { return *input_; }

    // 50 crates that never break, on a floor, 20 units ahead.
    static void crates() {
        auto* floor = engine::create_object("Floor");
        floor->transform().set_position({0, -0.5f, 20});
        floor->add_component<engine::BoxCollider>()->set_size({40, 1, 40});
        for (int i = 0; i < 50; ++i) {
            auto* c = engine::create_object("Crate" + std::to_string(i));
            c->set_tag("wood");
            c->transform().set_position({-3.0f + 0.75f * static_cast<float>(i % 9),
                                         0.3f + 0.7f * static_cast<float>(i / 25),
                                         19.0f + 0.75f * static_cast<float>((i / 9) % 3)});
            c->add_component<engine::BoxCollider>()->set_size({0.6f, 0.6f, 0.6f});
            c->add_component<engine::Rigidbody>();
            c->add_component<crate>()->hitpoints = kTough;
        }
    }

private:
    std::unique_ptr<engine::Engine> engine_;
    engine::InputSystem* input_ = nullptr;
};

World& world() {
    static World w;
    return w;
}

// The jet held on a wall of targets 3 units ahead; the tank never runs dry.
void BM_FlamethrowerJetFrame(benchmark::State& state) {
    World& w = world();
    flamethrower* f = nullptr;
    int frames = 0;
    auto setup = [&] {
        w.fresh();
        for (int i = 0; i < 9; ++i) {
            auto* t = engine::create_object("Target" + std::to_string(i));
            t->transform().set_position(
                {-1.0f + static_cast<float>(i % 3), 0.5f + static_cast<float>(i / 3), 3});
            t->add_component<engine::BoxCollider>()->set_size({0.9f, 0.9f, 0.3f});
            t->add_component<crate>()->hitpoints = kTough;
        }
        engine::GameObject* holder = engine::create_object("Holder");
        holder->transform().set_position({0, 1.5f, 0});
        f = engine::instantiate(tpl("weapons/flamethrower"), &holder->transform())
                ->get_component<flamethrower>();
        w.input().script_source().set_button("Fire1", true);
        for (int i = 0; i < 90; ++i) w.frame();  // drawn, and the jet at its full length
        frames = 0;
    };
    setup();
    for (auto _ : state) {
        f->currentammo = 40;
        state.SetIterationTime(w.frame());
        if (++frames >= 3000) {
            state.PauseTiming();
            setup();
            state.ResumeTiming();
        }
    }
    // What the frames held: the jet's live flames and the damage they sent to the targets.
    auto* jet = f->flames->game_object().get_component<engine::ParticleSystem>();
    state.counters["flames"] = jet->particle_count();
    float burnt = 0;
    for (int i = 0; i < 9; ++i)
        if (auto* t = engine::find_object("Target" + std::to_string(i)))
            burnt += kTough - t->get_component<crate>()->hitpoints;
    state.counters["damage_per_frame"] = burnt / static_cast<float>(std::max(1, frames));
    w.input().script_source().set_button("Fire1", false);
}
BENCHMARK(BM_FlamethrowerJetFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Ten rockets launched at the crates; a volley flies about half a second, then ten explosions push
// and hurt the crates; a new volley every 90 frames (1.5 s), so the average frame holds the flights,
// the explosions and their lingering effects.
void BM_TenRocketsAmongFiftyBodies(benchmark::State& state) {
    World& w = world();
    const engine::Template* rocket = tpl("weapons/rocket");
    int frames = 0;
    auto setup = [&] {
        w.fresh();
        World::crates();
        w.frame();
        frames = 0;
    };
    setup();
    for (auto _ : state) {
        if (frames % 90 == 0)
            for (int i = 0; i < 10; ++i)
                engine::instantiate(rocket, Vec3(-2.5f + 0.55f * static_cast<float>(i), 0.6f, 8),
                                    engine::math::identity());
        state.SetIterationTime(w.frame());
        if (++frames >= 900) {
            state.PauseTiming();
            setup();
            state.ResumeTiming();
        }
    }
    // What the frames held: the damage the crates took from each volley's explosions.
    float hurt = 0;
    for (int i = 0; i < 50; ++i)
        if (auto* c = engine::find_object("Crate" + std::to_string(i)))
            hurt += kTough - c->get_component<crate>()->hitpoints;
    state.counters["damage_per_volley"] = hurt / static_cast<float>(std::max(1, (frames + 89) / 90));
}
BENCHMARK(BM_TenRocketsAmongFiftyBodies)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
