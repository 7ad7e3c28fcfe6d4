// Navigation in a level the size of the gameplay level: 300 x 300 units of floor with 300
// obstacles (crates, walls, pillars). Measures the bake (on 1, 2 and all threads) and one path plan
// across the level.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/nav/navmeshagent.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/boxcollider.h"

namespace {

using engine::math::Vec3;

// Builds one synthetic level, a floor slab strewn with box colliders, and times navigation on it.
// The constructor creates the engine, its navigation system and the boxes, then collects their
// geometry once. Both benchmarks reach this same instance through level(), so a thread count or
// bake left by one run is still there for the next.
class NavLevel {
public:
    NavLevel() {
        engine::Log::set_stderr_enabled(false);
        engine_ = std::make_unique<engine::Engine>();
        nav_ = engine_->add_system(std::make_unique<engine::NavMeshSystem>());
        engine_->load_empty_scene("NavBench");
        // The fixed seed repeats the same sequence of random numbers, which keeps timings
        // comparable between runs.
        engine::RandomGenerator rng(11);
        // Centred at y = -0.5 and 1 unit thick, the slab has its top at y = 0; obstacles centred
        // at half their height stand on it.
        add_box({0, -0.5f, 0}, {300, 1, 300}, 0);
        for (int i = 0; i < 300; ++i) {
            Vec3 size(rng.range(1.0f, 6.0f), rng.range(1.0f, 4.0f), rng.range(1.0f, 6.0f));
            if (i % 10 == 0) size = Vec3(rng.range(10.0f, 30.0f), 3, 0.5f);  // a wall
            add_box({rng.range(-140.0f, 140.0f), size.y / 2, rng.range(-140.0f, 140.0f)}, size,
                    rng.range(0.0f, 90.0f));
        }
        geometry_ = nav_->collect_geometry();
    }
    ~NavLevel() {
        // The engine goes first, while stderr logging is still off, so its shutdown adds nothing
        // to the benchmark output.
        engine_.reset();
        engine::Log::set_stderr_enabled(true);
    }
    engine::NavMeshSystem& nav() { return *nav_; }
    const engine::NavGeometry& geometry() const { return geometry_; }

private:
    void add_box(Vec3 pos, Vec3 size, float yaw) {
        auto* o = engine::create_object("Box");
        o->transform().set_position(pos);
        o->transform().set_euler_angles({0, yaw, 0});
        o->add_component<engine::BoxCollider>()->set_size(size);
    }
    std::unique_ptr<engine::Engine> engine_;
    engine::NavMeshSystem* nav_ = nullptr;
    engine::NavGeometry geometry_;
};

NavLevel& level() {
    // Built on the first call, so the setup runs once however often the library re-enters a
    // benchmark.
    static NavLevel l;
    return l;
}

// The whole bake as a scene load runs it: collect the colliders, then Recast and Detour.
void BM_NavBakeLevel(benchmark::State& state) {
    NavLevel& l = level();
    l.nav().settings().threads = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(l.nav().bake());
    state.counters["tiles"] = l.nav().tile_count();
    state.counters["polygons"] = l.nav().polygon_count();
    state.counters["triangles"] = static_cast<double>(l.geometry().triangles.size() / 3);
}
BENCHMARK(BM_NavBakeLevel)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NavPathAcrossLevel(benchmark::State& state) {
    NavLevel& l = level();
    l.nav().settings().threads = 0;
    // Baking here, outside the timed loop, lets this benchmark run alone under a filter.
    l.nav().bake();
    std::vector<Vec3> corners;
    size_t found = 0, n = 0;
    for (auto _ : state) {
        // s cycles through 0 to 6: at s = 3 the path runs from x = -127 to z = 127.
        float s = static_cast<float>(n++ % 7);
        found += l.nav().calculate_path({-130 + s, 0, -130}, {130, 0, 130 - s}, &corners);
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(n);
    // Holds the corner count of the last path only, not an average.
    state.counters["corners"] = static_cast<double>(corners.size());
}
BENCHMARK(BM_NavPathAcrossLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
