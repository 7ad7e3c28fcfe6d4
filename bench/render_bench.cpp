// Render data costs: the CPU particle update, and building a frame's draw list.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/render/meshrenderer.h"
#include "engine/render/particlesystem.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"

namespace {

struct RenderScene {
    RenderScene() {
        engine::Log::set_stderr_enabled(false);
        engine = std::make_unique<engine::Engine>();
        world = engine->add_system(std::make_unique<engine::RenderWorld>());
        updater = engine->add_system(std::make_unique<engine::ParticleSystemUpdater>());
        engine->load_empty_scene("Bench");
    }
    ~RenderScene() { engine.reset(); }

    // `emitters` emitters in a row, each holding about `particles` live particles: a steady stream
    // of `particles` per second living one second, started a second ago.
    void add_emitters(int emitters, int particles, engine::SimulationSpace space) {
        for (int i = 0; i < emitters; ++i) {
            auto* o = engine::create_object("Smoke" + std::to_string(i));
            o->transform().set_position(engine::math::Vec3(static_cast<float>(i), 0, 0));
            auto* ps = o->add_component<engine::ParticleSystem>();
            ps->emission_rate = static_cast<float>(particles);
            ps->start_lifetime = 1.0f;
            ps->start_speed = engine::FloatRange(0.5f, 1.5f);
            ps->gravity_modifier = -0.1f;
            ps->color_over_lifetime = true;
            ps->simulation_space = space;
        }
        for (int f = 0; f < 60; ++f) updater->simulate(1.0f / 60.0f);
    }
    int live_particles() const {
        int n = 0;
        for (auto* ps : updater->emitters()) n += ps->particle_count();
        return n;
    }

    std::unique_ptr<engine::Engine> engine;
    engine::RenderWorld* world = nullptr;
    engine::ParticleSystemUpdater* updater = nullptr;
};

// One frame of particle simulation: 100 emitters of about 50 particles each (aging, motion,
// removal and the emission that replaces them).
void BM_ParticleUpdate(benchmark::State& state) {
    RenderScene s;
    s.add_emitters(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                   state.range(2) ? engine::SimulationSpace::World : engine::SimulationSpace::Local);
    for (auto _ : state) s.updater->simulate(1.0f / 60.0f);
    state.counters["particles"] = s.live_particles();
}
BENCHMARK(BM_ParticleUpdate)
    ->Args({100, 50, 0})
    ->Args({100, 50, 1})
    ->Args({10, 500, 0})
    ->ArgNames({"emitters", "per_emitter", "world"})
    ->Unit(benchmark::kMicrosecond);

// Building the draw list of a frame: 1,000 mesh renderers and 100 emitters of about 50 particles.
void BM_BuildDrawList(benchmark::State& state) {
    RenderScene s;
    for (int i = 0; i < 1000; ++i) {
        auto* o = engine::create_object("Prop" + std::to_string(i));
        o->transform().set_position(
            engine::math::Vec3(static_cast<float>(i % 40), 0, static_cast<float>(i / 40)));
        o->add_component<engine::MeshRenderer>();
    }
    s.add_emitters(100, 50, engine::SimulationSpace::Local);
    engine::DrawList list;
    for (auto _ : state) {
        s.world->build_draw_list(list);
        benchmark::DoNotOptimize(list.billboards.data());
    }
    state.counters["meshes"] = static_cast<double>(list.meshes.size());
    state.counters["billboards"] = static_cast<double>(list.billboards.size());
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
