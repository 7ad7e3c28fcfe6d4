// Render data costs: the CPU particle update, building a frame's draw list, and the occlusion
// buffer of a forest's view.

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <random>
#include <string>

#include "engine/core/core.h"
#include "engine/render/meshrenderer.h"
#include "engine/render/occlusionbuffer.h"
#include "engine/render/particlesystem.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"

namespace {

// Measures three pieces of per-frame render work by calling the particle updater, the render world
// and the occlusion buffer directly, without running whole engine frames. The particle and draw
// list benchmarks each build their own RenderScene, and add_emitters() runs the emitters up to a
// steady population before timing starts. The occlusion benchmark needs no engine: it makes its
// occluders and test boxes from a seeded generator, then repeats the same view in each iteration.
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
        // 60 ticks of 1/60 s make one second, the lifetime of a particle, so from here on emission
        // and expiry balance. At 50 particles a second an emitter holds about 50; fewer ticks
        // would leave the population still growing during the timed loop.
        for (int f = 0; f < 60; ++f) updater->simulate(1.0f / 60.0f);
    }
    int live_particles() const {
        int n = 0;
        for (auto* ps : updater->emitters()) n += ps->particle_count();
        return n;
    }

    // The member may share the namespace's name because a name before :: is looked up only among
    // namespaces, types and templates. The engine owns the two systems below, so their pointers
    // die with it.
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
// All three rows hold about 5,000 particles, as 100 x 50 or 10 x 500, so their times differ by
// simulation space and by the cost per emitter, not by particle count.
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
        // Rows of 40 one unit apart: prop 85 stands at x = 5, z = 2, and the last of the 1,000 is
        // in row 24.
        o->transform().set_position(
            engine::math::Vec3(static_cast<float>(i % 40), 0, static_cast<float>(i / 40)));
        o->add_component<engine::MeshRenderer>();
    }
    s.add_emitters(100, 50, engine::SimulationSpace::Local);
    // One list is handed to every build, as a frame loop would do, and the counters below read
    // what the last build left in it.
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

namespace {

// A view across a forest at 1280x720: a ground plane, 300 trees (a trunk and two crowns each) and
// 40 walls as occluders, then 1,000 boxes tested; about what the level's first view asks a frame.
void BM_OcclusionBuffer(benchmark::State& state) {
    using engine::math::Vec3;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0, 1);
    struct Solid {
        engine::PrimitiveType type;
        engine::Bounds box;
        int segments;
        glm::mat4 model;
    };
    // Makes a box centred on the origin from its half extents; the model matrix then carries it to
    // its place in the world.
    const auto bounds = [](Vec3 half) {
        engine::Bounds b;
        b.min = -half;
        b.max = half;
        return b;
    };
    std::vector<Solid> solids;
    solids.push_back({engine::PrimitiveType::Plane, bounds(Vec3(80, 0, 80)), 0, glm::mat4(1.0f)});
    for (int i = 0; i < 300; ++i) {
        // Trees stand at z from 3 to 103, in front of the eye, which is at the origin and looks
        // along +z.
        const Vec3 at(unit(rng) * 120 - 60, 0, unit(rng) * 100 + 3);
        const float r = 1.5f + unit(rng);
        // Half extents of 1.5 lifted by 1.5 put the trunk's foot at y = 0 and its top at 3. The
        // lower crown then covers 2 to 5 and the narrower upper one 3.8 to 6.2, so the parts
        // overlap without gaps.
        solids.push_back({engine::PrimitiveType::Cylinder, bounds(Vec3(0.3f, 1.5f, 0.3f)), 12,
                          glm::translate(glm::mat4(1.0f), at + Vec3(0, 1.5f, 0))});
        solids.push_back({engine::PrimitiveType::Cone, bounds(Vec3(r, 1.5f, r)), 12,
                          glm::translate(glm::mat4(1.0f), at + Vec3(0, 3.5f, 0))});
        solids.push_back({engine::PrimitiveType::Cone, bounds(Vec3(r * 0.7f, 1.2f, r * 0.7f)), 12,
                          glm::translate(glm::mat4(1.0f), at + Vec3(0, 5.0f, 0))});
    }
    // Walls are 6 wide, 4 high and 0.3 thick, standing on the ground. The rotation is applied
    // before the translation, so each wall turns about its own centre and not about the world
    // origin.
    for (int i = 0; i < 40; ++i)
        solids.push_back(
            {engine::PrimitiveType::Box, bounds(Vec3(3, 2, 0.15f)), 0,
             glm::rotate(glm::translate(glm::mat4(1.0f), Vec3(unit(rng) * 60 - 30, 2, unit(rng) * 60 + 5)),
                         unit(rng) * 3.0f, Vec3(0, 1, 0))});
    std::vector<engine::Bounds> boxes;
    for (int i = 0; i < 1000; ++i) {
        engine::Bounds b;
        b.min = Vec3(unit(rng) * 120 - 60, unit(rng) * 4, unit(rng) * 100 + 3);
        // One scalar fills all three axes, so each box is a cube with sides of 0.2 to 1.2, and max
        // stays above min.
        b.max = b.min + Vec3(0.2f + unit(rng));
        boxes.push_back(b);
    }
    const Vec3 eye(0, 1.7f, 0);
    // Projection times view takes world points to clip space, left-handed with depth from -1 to 1.
    // The 16:9 aspect matches the 1280x720 passed to begin().
    const glm::mat4 vp = glm::perspectiveLH_NO(60.0f * engine::math::kDeg2Rad, 16.0f / 9.0f, 0.3f, 500.0f) *
                         glm::lookAtLH(eye, Vec3(0, 1.5f, 10), Vec3(0, 1, 0));
    engine::OcclusionBuffer buffer;
    int hidden = 0;
    for (auto _ : state) {
        // The order matters: begin() opens the view, all solids go in, and only then are boxes
        // tested, since a box can be hidden only by what was added before it.
        buffer.begin(vp, 1280, 720);
        for (const Solid& s : solids) buffer.add_solid(s.type, s.box, s.segments, s.model, eye);
        // Cleared in each iteration, so the counter reports the boxes hidden in one frame and not
        // a running sum.
        hidden = 0;
        for (const engine::Bounds& b : boxes) hidden += buffer.hides(b);
        benchmark::DoNotOptimize(hidden);
    }
    state.counters["hidden"] = hidden;
}
BENCHMARK(BM_OcclusionBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
