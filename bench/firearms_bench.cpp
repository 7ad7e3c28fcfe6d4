// Firearms: a full-auto burst of the machine gun and of the minigun (spun up) at 60 frames a second,
// on their game templates, at a wall of panels with every surface tag. Each timed round is one whole
// frame of a scene that holds only the gun and the wall, so it bounds the weapon's own work (pose,
// shot, hit scan, impacts, muzzle flash, cases) from above.
//
// Goal: at most 50 us a frame.

#include <benchmark/benchmark.h>
#include <stdexcept>

#include <chrono>
#include <memory>
#include <string>

#include "engine/anim/animationsystem.h"
#include "engine/audio/audiosystem.h"
#include "engine/core/core.h"
#include "engine/input/inputsystem.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physicsworld.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"
#include "weapons/family/firearm.h"
#include "weapons/handling/raycastfire.h"

namespace {

using Clock = std::chrono::steady_clock;

const engine::Template* tpl(const std::string& name) {
    return engine::Assets::get<engine::Template>(name).value_or(nullptr);
}

class Burst {
public:
    Burst(const std::string& weapon, bool spin) : weapon_(weapon), spin_(spin) {
        engine::Log::set_stderr_enabled(false);
        engine_ = std::make_unique<engine::Engine>();
        engine::InputConfig config;
        if (engine::Status s = engine::InputConfig::load_bundled(&config); !s)
            throw std::runtime_error(s.message());
        input_ = engine_->add_system(std::make_unique<engine::InputSystem>(std::move(config)));
        engine_->add_system(std::make_unique<engine::PhysicsWorld>());
        engine_->add_system(std::make_unique<engine::AnimationSystem>());
        engine_->add_system(std::make_unique<engine::AudioSystem>(engine::make_audio_backend(true)));
        engine_->add_system(std::make_unique<engine::ParticleSystemUpdater>());
        engine_->add_system(std::make_unique<engine::RenderWorld>());
        reset();
    }
    ~Burst() {
        engine_.reset();
        engine::Log::set_stderr_enabled(true);
    }

    // A fresh scene (spent impacts and cases pile up otherwise), the gun drawn and, for the minigun,
    // spun up, with the trigger held.
    void reset() {
        input_->script_source().set_button("Fire1", false);
        input_->script_source().set_button("Aim", false);
        engine_->load_empty_scene("Bench");
        const char* tags[] = {"Untagged", "concrete", "nodecal", "metal", "wood", "water", "glass", "flesh"};
        for (int i = 0; i < 16; ++i) {
            auto* panel = engine::create_object("Panel" + std::to_string(i));
            panel->set_tag(tags[i % 8]);
            panel->transform().set_position(
                {-1.5f + 1.0f * static_cast<float>(i % 4), -1.5f + 1.0f * static_cast<float>(i / 4), 10});
            panel->add_component<engine::BoxCollider>()->set_size({1, 1, 0.2f});
        }
        auto* holder = engine::create_object("Holder");
        auto* rays = holder->add_component<raycastfire>();
        rays->mask = engine::LayerMask::default_raycast();
        rays->linetemplate = tpl("weapons/tracer");
        rays->impactnormal = tpl("weapons/impacts/normal");
        rays->impactconcrete = tpl("weapons/impacts/concrete");
        rays->impactwood = tpl("weapons/impacts/wood");
        rays->impactblood = tpl("weapons/impacts/blood");
        rays->impactwater = tpl("weapons/impacts/water");
        rays->impactmetal = tpl("weapons/impacts/metal");
        rays->impactglass = tpl("weapons/impacts/glass");
        rays->impactnodecal = tpl("weapons/impacts/nodecal");
        engine::GameObject* gun = engine::instantiate(tpl("weapons/" + weapon_), engine::math::Vec3(0.0f),
                                                      engine::math::identity());
        gun->transform().set_parent(&holder->transform(), false);
        gun_ = gun->get_component<Firearm>();
        gun_->rayfirer = &holder->transform();
        gun_->weaponfirer = rays;
        gun_->currentammo = 1000000;                           // the burst never stops for a reload
        for (int i = 0; i < 45; ++i) engine_->step(1.0 / 60);  // the draw
        if (spin_) {
            input_->script_source().set_button("Aim", true);
            for (int i = 0; i < 150; ++i) engine_->step(1.0 / 60);
        }
        input_->script_source().set_button("Fire1", true);
        frames_ = 0;
        start_ammo_ = gun_->currentammo;
    }
    void frame() { engine_->step(1.0 / 60); }
    void round_done() {
        if (++frames_ < 600) return;
        shots_ += start_ammo_ - gun_->currentammo;
        rounds_ += frames_;
        reset();
    }
    // Shots a second of game time over the finished bursts.
    double rate() const {
        return rounds_ ? 60.0 * static_cast<double>(shots_) / static_cast<double>(rounds_) : 0;
    }

private:
    std::string weapon_;
    bool spin_;
    std::unique_ptr<engine::Engine> engine_;
    engine::InputSystem* input_ = nullptr;
    Firearm* gun_ = nullptr;
    int frames_ = 0;
    int start_ammo_ = 0;
    int64_t shots_ = 0, rounds_ = 0;
};

void RunBurst(benchmark::State& state, const std::string& weapon, bool spin) {
    Burst b(weapon, spin);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        b.frame();
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        b.round_done();
    }
    state.counters["shots_per_s"] = b.rate();
}

void BM_MachineGunBurstFrame(benchmark::State& state) {
    RunBurst(state, "machinegun", false);
}
BENCHMARK(BM_MachineGunBurstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MinigunBurstFrame(benchmark::State& state) {
    RunBurst(state, "minigun", true);
}
BENCHMARK(BM_MinigunBurstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
