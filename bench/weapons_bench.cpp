// Weapons: one 8-pellet shotgun shot at a wall of surfaces with every tag, with its tracers and
// impacts, and one explosion among 50 crates. Both use the game's own templates.
//
// Goals: at most 100 us a shot with its impacts; at most 200 us an explosion among 50 bodies.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audiosystem.h"
#include "engine/core/core.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"
#include "weapons/handling/crate.h"
#include "weapons/handling/explosionforce.h"
#include "weapons/handling/raycastfire.h"

namespace {

using engine::math::Vec3;
using Clock = std::chrono::steady_clock;

// Gives null when the template cannot be had, so a missing asset does not stop the setup here.
const engine::Template* tpl(const std::string& name) {
    return engine::Assets::get<engine::Template>(name).value_or(nullptr);
}

// A shooting wall and a crate pile in one scene, with the engine kept alive across scene reloads.
// reset() replaces every object, so a reference from rays() must not be held across round_done();
// the shot benchmark asks for it anew each round.
class Range {
public:
    Range() {
        engine::Log::set_stderr_enabled(false);
        engine_ = std::make_unique<engine::Engine>();
        engine_->add_system(std::make_unique<engine::PhysicsWorld>());
        engine_->add_system(std::make_unique<engine::AudioSystem>(engine::make_audio_backend(true)));
        engine_->add_system(std::make_unique<engine::ParticleSystemUpdater>());
        engine_->add_system(std::make_unique<engine::RenderWorld>());
        reset();
    }
    ~Range() {
        // The engine goes first, so whatever it logs while shutting down is still kept off stderr.
        engine_.reset();
        engine::Log::set_stderr_enabled(true);
    }

    // A fresh scene: destroyed copies stay in memory until a scene load, so the benchmarks start
    // over every few hundred rounds.
    void reset() {
        engine_->load_empty_scene("Bench");
        const char* tags[] = {"Untagged", "concrete", "nodecal", "metal", "wood", "water", "glass", "flesh"};
        // A 4 x 4 wall of unit panels at z 10, covering -2 to 2 in x and y. The column is i % 4
        // and the row i / 4; each of the eight tags appears twice. Panel 6 sits at (0.5, -0.5) and
        // is "glass".
        for (int i = 0; i < 16; ++i) {
            auto* panel = engine::create_object("Panel" + std::to_string(i));
            panel->set_tag(tags[i % 8]);
            panel->transform().set_position(
                {-1.5f + 1.0f * static_cast<float>(i % 4), -1.5f + 1.0f * static_cast<float>(i / 4), 10});
            panel->add_component<engine::BoxCollider>()->set_size({1, 1, 0.2f});
        }
        auto* shooter = engine::create_object("Shooter");
        rays_ = shooter->add_component<raycastfire>();
        rays_->mask = engine::LayerMask::default_raycast();
        rays_->projectilecount = 8;
        rays_->inaccuracy = 0.08f;
        rays_->linetemplate = tpl("weapons/tracer");
        rays_->impactnormal = tpl("weapons/impacts/normal");
        rays_->impactconcrete = tpl("weapons/impacts/concrete");
        rays_->impactwood = tpl("weapons/impacts/wood");
        rays_->impactblood = tpl("weapons/impacts/blood");
        rays_->impactwater = tpl("weapons/impacts/water");
        rays_->impactmetal = tpl("weapons/impacts/metal");
        rays_->impactglass = tpl("weapons/impacts/glass");
        rays_->impactnodecal = tpl("weapons/impacts/nodecal");
        rays_->currentmuzzle = &shooter->transform();

        // 50 crates on a floor, all within the explosion's 5 units.
        auto* floor = engine::create_object("Floor");
        floor->transform().set_position({0, -0.5f, 40});
        floor->add_component<engine::BoxCollider>()->set_size({30, 1, 30});
        // Nine columns, three rows in depth and two layers, with the upper layer starting at crate
        // 25. Crate 30 lands at (-0.75, 1.0, 38). The spacing of 0.75 and 0.7 exceeds the 0.6 box
        // size, so no two crates start out overlapping.
        for (int i = 0; i < 50; ++i) {
            auto* c = engine::create_object("Crate" + std::to_string(i));
            c->set_tag("wood");
            c->transform().set_position({-3.0f + 0.75f * static_cast<float>(i % 9),
                                         0.3f + 0.7f * static_cast<float>(i / 25),
                                         38.0f + 0.75f * static_cast<float>((i / 9) % 3)});
            c->add_component<engine::BoxCollider>()->set_size({0.6f, 0.6f, 0.6f});
            c->add_component<engine::Rigidbody>();
            // Far more hitpoints than the rounds should use up, so the pile stays at 50 bodies.
            c->add_component<crate>()->hitpoints = 1e9f;
        }
        // One step settles the new scene's first-frame work before any round is timed.
        engine_->step(0.02);
        rounds_ = 0;
    }
    raycastfire& rays() { return *rays_; }
    // Every few hundred rounds the scene starts over (outside the timed part).
    void round_done() {
        // The 300th round triggers the reset, which also sets the count back to zero. Call it
        // after the iteration time has been taken.
        if (++rounds_ >= 300) reset();
    }
    // Looks at root objects only and matches the exact name. Destroyed ones are skipped because
    // they remain in memory until the next scene load.
    static void clear(const std::string& name) {
        for (auto* o : engine::SceneManager::active_scene()->roots())
            if (!o->destroyed() && o->name() == name) engine::destroy_immediate(o);
    }

private:
    std::unique_ptr<engine::Engine> engine_;
    raycastfire* rays_ = nullptr;
    int rounds_ = 0;
};

Range& range() {
    // Built on first use and shared by both benchmarks, so the round count runs on from one to the
    // other.
    static Range r;
    return r;
}

void BM_ShotgunShotWithImpacts(benchmark::State& state) {
    Range& r = range();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        r.rays().fire();
        const auto t1 = Clock::now();
        // Only fire() lies between the two clock readings; the clean-up below is not part of the
        // reported time.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        Range::clear("Tracer");
        // Removes what the shot hung on the scene's roots. reset() builds those roots without
        // children, so nothing of the set is lost; a set piece given children there would lose
        // them after the first shot.
        for (auto* o : engine::SceneManager::active_scene()->roots())
            for (auto* child : o->children())
                if (!child->destroyed()) engine::destroy_immediate(child);
        r.round_done();
    }
}
BENCHMARK(BM_ShotgunShotWithImpacts)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ExplosionAmongFiftyBodies(benchmark::State& state) {
    Range& r = range();
    const engine::Template* explosion = tpl("weapons/explosion");
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine::GameObject* e = engine::instantiate(explosion, Vec3(0, 0.3f, 39), engine::math::identity());
        // Called by hand because the loop steps no frame that would run it. The blast is in the
        // middle of the pile: the farthest crate centre, at (3, 1.0, 38), is about 3.2 units away.
        e->get_component<explosionForce>()->start();  // what the first frame does: push and hurt
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        engine::destroy_immediate(e);
        r.round_done();
    }
}
BENCHMARK(BM_ExplosionAmongFiftyBodies)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
