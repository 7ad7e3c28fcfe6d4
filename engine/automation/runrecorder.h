#pragma once
// Records a run as it goes (--record FILE, and every windowed session into <data-dir>/last.rec):
// the header at start, then a chunk of frames about every second, so a game that is killed keeps
// all but its last second; the end when the run is over. See engine/automation/recording.h.
//
// While it lives it listens to what other threads hand the game (the dispatcher's deliveries),
// to the settings source's answers and to the local clock the game reads. Events of the game
// thread are encoded at once; those of other threads wait, under a lock, for the next frame.

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/automation/recording.h"
#include "engine/core/status.h"

namespace engine {

class Engine;

class RunRecorder {
public:
    // Every `kProbeEvery` frames the player's position is noted, so a replay can tell where it
    // parts from the recorded run.
    static constexpr int kProbeEvery = 60;

    // Opens `path` (replacing it) and writes the header. `probed` names the object whose position is
    // noted (the player's body).
    static std::unique_ptr<RunRecorder> start(const std::string& path, const nlohmann::json& header,
                                              const std::string& probed, Status* error);
    ~RunRecorder();  // finish() if not done
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Listens to the engine's dispatcher, the clock and the settings source until finish().
    void attach(Engine& engine);
    // What the devices handed the game (game thread).
    void device(const RecordedEvent& e) { encoder_.event(e); }
    // Around each frame (game thread): the step's time, then the probe.
    void before_step(double dt);
    void after_step(Engine& engine);
    // Writes what is left and the end; stops listening.
    void finish();

private:
    RunRecorder() = default;
    void note(const RecordedEvent& e);  // any thread
    void take_workers_events();
    void flush_chunk();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string probed_;
    std::thread::id game_thread_;
    FrameEncoder encoder_;
    size_t chunk_frames_ = 0;
    std::mutex mu_;
    std::vector<RecordedEvent> from_workers_;
    std::atomic<bool> workers_pending_{false};
    uint64_t frames_ = 0;
    Engine* engine_ = nullptr;
    bool finished_ = false;
};

}  // namespace engine
