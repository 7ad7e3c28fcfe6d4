#pragma once
// Runs of the ads check scene (tests/services/data/AdsCheck.json: the services template and a
// Ui_manager stand-in), driven in process as the command line drives a headless run: its own data
// folder, settings source and ads file, an optional script, and calls into the game at given times.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace adstest {

// The Ui_manager stand-in's revives since the run started, and whether each came on the game thread.
struct Revives {
    int count = 0;
    bool all_on_game_thread = true;
};

// The stand-in's revives: every run starts them again; tests that build their own engine call
// reset_stand_in on the game thread first.
void reset_stand_in();
const Revives& stand_in_revives();

struct RunSpec {
    std::string settings = "{}";  // a settings document, written to a file, unless `source` is set
    std::string source;           // a settings source as --settings takes it
    double settings_timeout = 5.0;
    std::string ads;  // the ads file's text; empty: the bundled file
    std::string script;
    double seconds = 0;  // at least this long (a script also runs to its end plus 1 s)
    // Called in the frame at or after each time, right after the script's commands.
    std::vector<std::pair<double, std::function<void()>>> calls;
    std::filesystem::path data_dir;  // empty: a fresh folder
};

struct AdOp {
    double t = 0;
    int64_t frame = 0;
    std::string net, kind, op, unit;
    std::string text() const { return net + " " + kind + " " + op + " " + unit; }
};

struct RunResult {
    std::vector<nlohmann::json> trace;
    std::vector<std::string> log;
    Revives revives;

    // The `ad` events from time `from` (inclusive) to `to` (exclusive).
    std::vector<AdOp> ads(double from = 0, double to = 1e9) const;
    // Only those with this op (and kind, when given).
    std::vector<AdOp> ads_with(const std::string& op, const std::string& kind = "", double from = 0,
                               double to = 1e9) const;
    // The time of the first log line holding `part`, or -1.
    double logged_at(const std::string& part) const;
    size_t log_count(const std::string& part) const;
    // The same, for the lines written from time `from` (inclusive) to `to` (exclusive).
    size_t log_count(const std::string& part, double from, double to) const;
};

RunResult run(const RunSpec& spec);

// Unscaled time of a headless frame at 60 frames a second.
inline double frame_time(int64_t frame) {
    return static_cast<double>(frame) / 60.0;
}

}  // namespace adstest
