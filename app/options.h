#pragma once
// The command line of nightshore.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/status.h"

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool demo = false;
    bool fullscreen = false;
    std::string scene;  // empty: the splash scene
    std::string script;
    std::string trace;
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    uint64_t seed = 1;
    std::string data_dir;  // empty: the user's data folder
    std::string settings;  // empty: the bundled settings
    std::string ads;       // empty: the bundled ads file
    int fps = 60;
    int window_width = 1280;
    int window_height = 720;
    std::string screenshot;
    std::string record;     // --record: write a recording of this run
    std::string replay;     // --replay: play a recording back
    std::string to_script;  // --to-script: with --replay, write what the player did as a script
    bool quiet = false;     // --quiet: only errors on standard error
    bool verbose = false;   // --verbose: detail lines too
};

// Parses argv; bad input fails with one line that names the option.
engine::Result<Options> parse_options(const std::vector<std::string>& args);
std::string usage();
// The user's data folder: on Linux $XDG_DATA_HOME/nightshore, else ~/.local/share/nightshore;
// elsewhere the folder SDL gives for the game's preferences (a phone's app storage).
std::string default_data_dir();

}  // namespace app
