#pragma once
// Records a run as it goes (--record FILE, and every windowed session into <data-dir>/last.rec):
// the header at start, then a chunk of frames about every second, so a game that is killed keeps
// all but its last second; the end when the run is over. See engine/automation/recording.h.
//
// While it lives it listens to what other threads hand the game (the dispatcher's deliveries),
// to the settings source's answers and to the local clock the game reads.

#include <cstdio>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/automation/recording.h"
#include "engine/core/status.h"

namespace engine {
class Engine;
}

namespace app {

class RunRecorder {
public:
    // Every `kProbeEvery` frames the player's position is noted, so a replay can tell where it
    // parts from the recorded run.
    static constexpr int kProbeEvery = 60;
    static constexpr const char* kProbed = "playerController";

    // Opens `path` (replacing it) and writes the header.
    static std::unique_ptr<RunRecorder> start(const std::string& path, const nlohmann::json& header,
                                              engine::Status* error);
    ~RunRecorder();  // finish() if not done
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Listens to the engine's dispatcher, the clock and the settings source until finish().
    void attach(engine::Engine& engine);
    // What the devices handed the game (game thread).
    void device(const engine::RecordedEvent& e);
    // Around each frame: the step's time, then the probe.
    void before_step(double dt);
    void after_step(engine::Engine& engine);
    // Writes what is left and the end; stops listening.
    void finish();

private:
    RunRecorder() = default;
    void note(engine::RecordedEvent e);  // any thread
    void flush_chunk();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::mutex mu_;
    std::vector<engine::RecordedEvent> pending_;  // since the last step
    std::vector<engine::RecordedFrame> chunk_;
    uint64_t frames_ = 0;
    engine::Engine* engine_ = nullptr;
    bool finished_ = false;
};

}  // namespace app
