#pragma once
// Plays a recording back (--replay FILE): the run is started again with the recorded command line,
// seed, stored keys and files, every frame gets its recorded time step and the devices' recorded
// input, other threads' answers arrive at the frames they arrived at, and the settings source and
// the local clock answer as they did. The trace is then the recorded run's, byte for byte. The
// player's position is compared with the recorded one where the recording noted it; the first
// difference is reported with its frame.
//
// With --to-script OUT the replay also writes a script of what the game read (buttons pressed and
// let go, axes the devices set, interface buttons clicked), as far as scripts can say it.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "engine/automation/recording.h"
#include "engine/core/status.h"

namespace engine {
class Engine;
class UiControl;
}  // namespace engine

namespace app {

class RunReplayer {
public:
    // Reads and checks the recording: one made by another version of the game is refused.
    static engine::Status load(const std::string& path, std::unique_ptr<RunReplayer>* out);
    ~RunReplayer();
    RunReplayer(const RunReplayer&) = delete;
    RunReplayer& operator=(const RunReplayer&) = delete;

    // The recorded run's options, headless, with this run's trace, screenshot and script output,
    // and a fresh data folder that holds the recorded stored keys and kept files.
    engine::Status prepare(const Options& replay, Options* run);
    // The recorded run counted fixed frames (a headless run) rather than summing their lengths.
    bool recorded_headless() const { return rec_.header.value("headless", true); }
    // A file the recorded run read at start ("script", "ads"), or null.
    const std::string* file(const std::string& name) const;

    // Hands the dispatcher the recorded delivery frames and the clock and settings source their
    // recorded answers.
    void attach(engine::Engine& engine);
    // Plays every recorded frame. Returns 0, or 3 once the run parted from the recording (after a
    // line on standard error naming the frame).
    int play(engine::Engine& engine);

private:
    RunReplayer() = default;
    void check_probe(const engine::RecordedEvent& e, int64_t frame);
    void write_script_line(double t, const std::string& line);
    void finish_script();
    void note_input(engine::Engine& engine, double t);
    void note_pointer(engine::Engine& engine, const engine::RecordedEvent& e, double t);

    std::string path_;
    engine::Recording rec_;
    std::filesystem::path data_dir_;
    std::string to_script_;
    std::ofstream script_out_;
    std::vector<std::pair<double, std::string>> script_lines_;
    float scale_x_ = 1, scale_y_ = 1;  // drawable pixels per window coordinate
    std::map<std::string, float> axes_seen_;
    std::map<std::string, bool> buttons_seen_;
    std::map<int, engine::UiControl*> pressed_;  // pointer -> button it went down on
    bool diverged_ = false;
};

}  // namespace app
