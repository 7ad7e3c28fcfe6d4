// What recording a session costs: the level's frame with and without a recorder writing it, the
// player moving the mouse every frame and pressing a key twice a second (a busy player), and the
// file's size per minute of that play.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/levelsystems.h"
#include "engine/automation/runrecorder.h"
#include "engine/core/core.h"
#include "engine/render/nullrenderer.h"
#include "engine/storage/prefs.h"

namespace {

constexpr int kFramesPerIteration = 600;  // 10 s of play

// The pointer sweeps from x 400 to 699 and then jumps back, while z cycles from -3 to 3, so
// consecutive events differ. Frame 301 gives x 401 and z -3.
engine::RecordedEvent mouse_move(int frame) {
    engine::RecordedEvent e;
    e.kind = engine::RecordedEvent::Kind::MouseMove;
    e.x = static_cast<float>(400 + frame % 300);
    e.y = 360;
    e.z = static_cast<float>(frame % 7 - 3);
    e.w = 1;
    return e;
}

engine::RecordedEvent key(int frame) {
    engine::RecordedEvent e;
    e.kind = engine::RecordedEvent::Kind::Key;
    e.name = "W";
    e.alt = "W";
    // Integer division holds the state for 30 frames: 0 to 29 give on, 30 to 59 give off. Called
    // at multiples of 30, it alternates press and release.
    e.on = (frame / 30) % 2 == 0;
    return e;
}

void BM_LevelFrameRecorded(benchmark::State& state) {
    const bool recording = state.range(0) != 0;
    engine::Log::set_stderr_enabled(false);
    engine::Prefs::reset_memory();
    const auto data = std::filesystem::temp_directory_path() / "nightshore-recording-bench";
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
    std::unique_ptr<engine::RunRecorder> rec;
    const auto file = data / "bench.rec";
    if (recording) {
        engine::Status error;
        nlohmann::json header;
        header["version"] = "bench";
        rec = engine::RunRecorder::start(file.string(), header, "playerController", &error);
        if (!rec) {
            state.SkipWithError(error.message().c_str());
            return;
        }
        rec->attach(eng);
    }
    if (!eng.load_first_scene("GamePlay")) {
        state.SkipWithError("the level does not load");
        return;
    }
    // Runs on across iterations, so the input pattern does not restart and the total gives the
    // play time below.
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFramesPerIteration; ++i, ++frame) {
            if (rec) {
                // The frame's input goes in ahead of before_step, and after_step follows the
                // engine's step; without a recorder all of these calls are skipped.
                rec->device(mouse_move(frame));
                if (frame % 30 == 0) rec->device(key(frame));
                rec->before_step(cfg.frame_time);
            }
            eng.step();
            if (rec) rec->after_step(eng);
        }
    }
    // Rate plus invert turns the frame total into time per frame: 1800 frames in 0.9 s give 0.0005
    // s.
    state.counters["frame_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFramesPerIteration,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
    if (rec) {
        // The recorder is finished before its file is measured. Minutes assume 60 frames a second,
        // so 3600 frames count as one.
        rec->finish();
        const double minutes = frame / 60.0 / 60.0;
        state.counters["kB_per_min"] =
            static_cast<double>(std::filesystem::file_size(file)) / 1024.0 / minutes;
    }
    engine::Prefs::reset_memory();
}
// Argument 0 is the plain frame and 1 the recorded one, so their difference is the recording cost.
// Wall time also counts any waiting on the disk.
BENCHMARK(BM_LevelFrameRecorded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace
