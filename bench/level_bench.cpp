// The level at speed: a headless run of "GamePlay" with every system the game runs with, the monster on
// its patrol and the player standing in a hiding shed (so the patrol never turns into a chase or a kill).
// The figure is seconds of play simulated per second of wall time, at 60 frames per second on one core.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/levelsystems.h"
#include "engine/core/core.h"
#include "engine/render/nullrenderer.h"
#include "engine/storage/prefs.h"
#include "game/ai_controller.h"
#include "player/playercommands.h"

namespace {

constexpr int kFramesPerIteration = 600;  // 10 s of play

void BM_LevelPatrol(benchmark::State& state) {
    engine::Log::set_stderr_enabled(false);
    engine::Prefs::reset_memory();
    const auto data = std::filesystem::temp_directory_path() / "nightshore-level-bench";
    std::filesystem::create_directories(data);
    engine::EngineConfig cfg;
    cfg.headless = true;
    cfg.data_dir = data;
    engine::Engine eng(cfg);
    if (!nsbench::add_level_systems(eng, data)) {
        state.SkipWithError("no input settings");
        return;
    }
    eng.add_system(std::make_unique<engine::NullRenderer>());
    if (!eng.load_first_scene("GamePlay")) {
        state.SkipWithError("the level does not load");
        return;
    }
    eng.step();
    engine::GameObject* shed = engine::find_object("Shed0");
    if (!shed || !playercommands::teleport_player(
                     shed->transform().transform_point(engine::math::Vec3(0, 0, -1.4f)))) {
        state.SkipWithError("no hiding shed to stand in");
        return;
    }
    for (int i = 0; i < 120; ++i) eng.step();

    for (auto _ : state) {
        for (int i = 0; i < kFramesPerIteration; ++i) eng.step();
    }
    if (!AI_Controller::instance || AI_Controller::instance->PlayerDead)
        state.SkipWithError("the patrol ended");
    state.counters["play_s_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFramesPerIteration / 60.0, benchmark::Counter::kIsRate);
    engine::Prefs::reset_memory();
}
BENCHMARK(BM_LevelPatrol)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();

}  // namespace
