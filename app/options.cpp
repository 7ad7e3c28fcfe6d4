/*
 * Turns the command line into an Options value, and supplies the help text and the default data
 * folder. The parser walks the arguments once, left to right: a flag sets a field, an option with
 * a value takes the next argument as well, and numbers go through two strict converters and a
 * range check before they are stored. The first bad argument ends the parse with a message. Rules
 * that involve two options wait until the walk is over, so the order on the command line does not
 * matter to them.
 */
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/platform/datafolder.h"

namespace app {

namespace {

// Succeeds only when the whole string is one finite number: `end` must land on the last character,
// so "5s" fails, and the isfinite test drops "inf" and "nan", which strtod itself accepts. On
// failure *out is left alone.
bool to_double(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number look bad.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Base 10 only, so "0x10" stops at the 'x' and fails, as does "1.5" at the point. A number too
// large for long long sets errno to ERANGE and is refused rather than clamped. The sign is
// accepted here; callers do their own range checks.
bool to_int(const std::string& s, int64_t* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || end != s.c_str() + s.size()) return false;
    *out = v;
    return true;
}

}  // namespace

// The defaults and exit statuses quoted here are plain text, repeated from Options and
// exitstatus.h, so a change there needs one here too.
std::string usage() {
    return "usage: nightshore [options]\n"
           "  (no options)          play in a window, from the splash scene\n"
           "  --headless            no window and no sound device; fixed frame time, as fast as it can\n"
           "  --scene NAME          start in scene NAME instead of the splash scene\n"
           "  --script FILE         drive the run from a script; it ends at the script's quit or 1 s after "
           "its\n"
           "                        last command\n"
           "  --trace FILE          write the trace (JSON lines); - is standard output\n"
           "  --seconds S           stop after S seconds of unscaled time\n"
           "  --frames N            stop after N frames\n"
           "  --seed N              seed of every random draw (default 1)\n"
           "  --data-dir DIR        where the stored keys, the settings cache and the analytics queue live\n"
           "  --settings SOURCE     remote settings: a file path, file://, http:// or https:// address, or "
           "none\n"
           "  --ads FILE            behaviour of the two ad networks (default: the bundled file)\n"
           "  --fps N               fixed frame rate of a headless run (default 60)\n"
           "  --window WxH          window size (default 1280x720)\n"
           "  --fullscreen          full screen window\n"
           "  --screenshot FILE     write a PNG of the last frame on exit\n"
           "  --demo                play the bundled scripted run of the whole level and print what happens\n"
           "  --record FILE         write a recording of this run (a windowed run always keeps its last one\n"
           "                        in the data folder as last.rec)\n"
           "  --replay FILE         play a recording back headless, to the recorded run's trace\n"
           "  --to-script OUT       with --replay: write what the player did as a script\n"
           "  --quiet               only errors on standard error\n"
           "  --verbose             more detail on standard error (each line starts with its level)\n"
           "  --version             the name and version\n"
           "  --help                this text\n"
           "exit status: 0 done, 2 bad input, 3 a replay parted from its recording, 4 the machine could not\n"
           "run it (no window, no graphics context)\n";
}

// The first match wins, and a variable that is set but empty counts as unset. With neither
// variable usable the result is a relative path, so the folder then depends on where the program
// is started.
std::string default_data_dir() {
    if (!engine::DataFolder::uses_xdg()) return engine::DataFolder::preferences_path();
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/nightshore";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/nightshore";
    return ".nightshore";
}

// An option given twice keeps its last value. --help and --version only set a flag and the walk
// goes on, so a bad argument after them still fails the parse.
engine::Result<Options> parse_options(const std::vector<std::string>& args) {
    Options o;
    std::string error;  // why value() found no value
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after `a` and moves `i` past it, so the loop does not read the value
        // as an option. A following argument that starts with "--" counts as a missing value:
        // "--trace --demo" fails instead of tracing to a file called "--demo". A single "-"
        // passes, which --trace needs for standard output, and so does "-5", left to the number
        // checks.
        auto value = [&](std::string* v) {
            if (i + 1 >= args.size() || (args[i + 1].rfind("--", 0) == 0 && args[i + 1] != "-")) {
                error = "option " + a + " needs a value (see --help)";
                return false;
            }
            *v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--scene") {
            if (!value(&o.scene)) return engine::Status::fail(error);
            // The name becomes part of an asset path ("scenes/" + name + ".json"), so separators
            // and ".." are refused here, before any lookup.
            if (o.scene.empty() || o.scene.find('/') != std::string::npos ||
                o.scene.find("..") != std::string::npos) {
                return engine::Status::fail("--scene: '" + o.scene + "' is not a scene name");
            }
        } else if (a == "--script") {
            if (!value(&o.script)) return engine::Status::fail(error);
        } else if (a == "--trace") {
            if (!value(&o.trace)) return engine::Status::fail(error);
        } else if (a == "--seconds") {
            if (!value(&v)) return engine::Status::fail(error);
            double s = 0;
            if (!to_double(v, &s) || s <= 0) {
                return engine::Status::fail("--seconds: '" + v + "' is not a positive number of seconds");
            }
            o.seconds = s;
        } else if (a == "--frames") {
            if (!value(&v)) return engine::Status::fail(error);
            int64_t n = 0;
            if (!to_int(v, &n) || n <= 0) {
                return engine::Status::fail("--frames: '" + v + "' is not a positive whole number");
            }
            o.frames = n;
        } else if (a == "--seed") {
            if (!value(&v)) return engine::Status::fail(error);
            int64_t n = 0;
            if (!to_int(v, &n) || n < 0) {
                return engine::Status::fail("--seed: '" + v + "' is not a whole number of 0 or more");
            }
            // The value was read as signed and is known not to be negative, so the cast keeps it;
            // the largest seed that can be given is therefore the int64_t maximum.
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--data-dir") {
            if (!value(&o.data_dir)) return engine::Status::fail(error);
            // An empty data_dir in Options means the default folder, so an empty name given on
            // purpose has to be refused or it would silently select that one.
            if (o.data_dir.empty()) {
                return engine::Status::fail("--data-dir: the folder name is empty");
            }
        } else if (a == "--settings") {
            if (!value(&o.settings)) return engine::Status::fail(error);
        } else if (a == "--ads") {
            if (!value(&o.ads)) return engine::Status::fail(error);
        } else if (a == "--fps") {
            if (!value(&v)) return engine::Status::fail(error);
            int64_t n = 0;
            if (!to_int(v, &n) || n < 1 || n > 1000) {
                return engine::Status::fail("--fps: '" + v + "' is not a frame rate from 1 to 1000");
            }
            o.fps = static_cast<int>(n);
        } else if (a == "--window") {
            if (!value(&v)) return engine::Status::fail(error);
            // Splits at the first 'x': "1280x720" gives "1280" and "720". "1280x" leaves an empty
            // height and "1280x720x2" leaves "720x2", and to_int refuses both. The npos test must
            // come first, since the substr calls rely on a real position. The bounds also keep
            // both numbers well inside int for the casts below.
            auto x = v.find('x');
            int64_t w = 0, h = 0;
            if (x == std::string::npos || !to_int(v.substr(0, x), &w) || !to_int(v.substr(x + 1), &h) ||
                w < 160 || h < 120 || w > 16384 || h > 16384) {
                return engine::Status::fail("--window: '" + v +
                                            "' is not a size WIDTHxHEIGHT (at least 160x120)");
            }
            o.window_width = static_cast<int>(w);
            o.window_height = static_cast<int>(h);
        } else if (a == "--screenshot") {
            if (!value(&o.screenshot)) return engine::Status::fail(error);
        } else if (a == "--record") {
            if (!value(&o.record)) return engine::Status::fail(error);
        } else if (a == "--replay") {
            if (!value(&o.replay)) return engine::Status::fail(error);
        } else if (a == "--to-script") {
            if (!value(&o.to_script)) return engine::Status::fail(error);
        } else {
            return engine::Status::fail("unknown option '" + a + "' (see --help)");
        }
    }
    // Checked after the loop so that --to-script may come before --replay.
    if (!o.to_script.empty() && o.replay.empty()) {
        return engine::Status::fail(
            "--to-script: it turns a recording into a script; give the recording with --replay");
    }
    if (o.quiet && o.verbose) return engine::Status::fail("--quiet and --verbose: choose one of them");
    if (!o.replay.empty() && !o.record.empty()) {
        return engine::Status::fail(
            "--record: a replay is not recorded again (it gives the recorded run's trace)");
    }
    return o;
}

}  // namespace app
