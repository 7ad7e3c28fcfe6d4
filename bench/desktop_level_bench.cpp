// The level as a window shows it: "GamePlay" with every system the game runs with, drawn by the
// desktop renderer at 1280 x 720 (SDL's offscreen driver, Mesa's software renderer here), a whole
// frame each iteration (simulation, drawing, and the buffer swap). Run with LP_NUM_THREADS=2 and
// taskset -c 0,1 to see a two-core machine. Views: 0 where the player wakes (the radio's dialog
// over it), 1 the dock and the boat, 2 inside the control room, 3 from the tower across the level.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/levelsystems.h"
#include "engine/core/core.h"
#include "engine/platform/window.h"
#include "engine/render/gl/glrenderer.h"
#include "engine/storage/prefs.h"
#include "player/playercommands.h"

namespace {

using engine::math::Vec3;

struct View {
    Vec3 stand;          // where the player stands (nothing: where the level starts them)
    const char* target;  // what they look at
    bool moved;
};

const View kViews[] = {
    {Vec3(0), nullptr, false},
    {Vec3(0.5f, 0, 13), "Boat", true},
    {Vec3(-6, 0.1f, -16), "SwitchPanel", true},
    {Vec3(16, 12.3f, -16.5f), "Boat", true},
};

double process_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_DesktopLevel(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Log::set_stderr_enabled(false);
    engine::Prefs::reset_memory();
    engine::WindowOptions wo;
    wo.offscreen = true;
    wo.vsync = false;
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::open(wo, &error);
    if (!window) {
        state.SkipWithError(("no offscreen context: " + error).c_str());
        return;
    }
    const auto data = std::filesystem::temp_directory_path() / "nightshore-desktop-level-bench";
    std::filesystem::create_directories(data);
    engine::EngineConfig cfg;
    cfg.headless = true;  // the fixed frame time of a headless run: every run draws the same frames
    cfg.data_dir = data;
    {
        engine::Engine eng(cfg);
        if (!nsbench::add_level_systems(eng, data)) {
            state.SkipWithError("no input settings");
            return;
        }
        auto* renderer = eng.add_system(std::make_unique<engine::GlRenderer>());
        if (engine::Status s = renderer->init_context(); !s) {
            state.SkipWithError(s.message().c_str());
            return;
        }
        renderer->set_present(true);
        if (!eng.load_first_scene("GamePlay")) {
            state.SkipWithError("the level does not load");
            renderer->release_context();
            return;
        }
        eng.step();
        const View& view = kViews[state.range(0)];
        if (view.moved) {
            engine::GameObject* target = engine::find_object(view.target);
            if (!target || !playercommands::teleport_player(view.stand, &error) ||
                !playercommands::look_player_at(target->transform().position(), &error)) {
                state.SkipWithError(("no view: " + error).c_str());
                renderer->release_context();
                return;
            }
        }
        // Three seconds in: the scene settled, its programs built.
        for (int i = 0; i < 180; ++i) {
            eng.step();
            window->swap();
        }
        renderer->finish();
        // NS_BENCH_SCREENSHOTS=DIR writes each view's settled frame as DIR/view-N.png, for
        // comparing what two builds draw to the pixel.
        if (const char* dir = std::getenv("NS_BENCH_SCREENSHOTS")) {
            const auto file =
                std::filesystem::path(dir) / ("view-" + std::to_string(state.range(0)) + ".png");
            if (engine::Status s = renderer->write_screenshot(file); !s)
                state.SkipWithError(s.message().c_str());
        }
        const double start = process_seconds();
        for (auto _ : state) {
            eng.step();
            window->swap();
        }
        renderer->finish();
        const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
        state.counters["cpu_ms"] = (process_seconds() - start) / frames * 1e3;
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        const auto& st = renderer->stats();
        state.counters["drawn"] = st.instances;
        state.counters["draw_calls"] = st.draw_calls;
        state.counters["occluded"] = st.occluded;
        state.counters["lights"] = st.lights;
        renderer->release_context();
    }
    engine::Prefs::reset_memory();
}
BENCHMARK(BM_DesktopLevel)
    ->ArgName("view")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();

}  // namespace
