// nightshore: reads the command line, checks every input before the run starts, then plays in a
// window or runs headless.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/buildinfo.h"
#include "app/demo.h"
#include "app/exitstatus.h"
#include "app/options.h"
#include "app/runreplayer.h"
#include "app/systems.h"
#include "engine/audio/clipprefetch.h"
#include "engine/automation/runrecorder.h"
#include "engine/automation/script.h"
#include "engine/automation/trace.h"
#include "engine/core/core.h"
#include "engine/core/wallclock.h"
#include "engine/platform/assetfiles.h"
#include "engine/platform/buildinfo.h"
#include "engine/platform/heaptuning.h"
#include "engine/platform/startclock.h"
#include "engine/sdk/remoteconfig.h"
#include "engine/storage/prefs.h"
#include "game/gamesettings.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFirstScene = "Splash";
constexpr const char* kDemoScript = "demo/demo.script";
// The object whose position a recording notes, so a replay can tell where it parts from it.
constexpr const char* kPlayerBody = "playerController";
// A headless run's local clock starts here (2026-06-01 20:00 UTC, a summer night), so date rules repeat.
constexpr double kHeadlessEpoch = 1780344000.0;

// One line on standard error, however the message came to hold a line break or other control
// byte (an option or a file name given with one): those are shown escaped.
std::string one_line(const std::string& message) {
    std::string line;
    for (unsigned char c : message) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            line += hex;
        } else {
            line += static_cast<char>(c);
        }
    }
    return line;
}

// Bad input: one error line, exit status 2.
int fail(const std::string& message) {
    engine::Log::report(engine::LogLevel::error, one_line(message));
    return app::kExitBadInput;
}

// The machine cannot run what was asked (no display for a window): one error line, exit status 4.
int cannot_run(const std::string& message) {
    engine::Log::report(engine::LogLevel::error, one_line(message));
    return app::kExitRunFailure;
}

// Makes the folder and proves it can be written by really writing a file, which also finds a full
// disk or a read-only mount. An existing folder is no error: create_directories then leaves ec
// clear.
engine::Status check_data_dir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec))
        return engine::Status::fail(dir.string() + ": the data folder cannot be made (" + ec.message() + ")");
    fs::path probe = dir / ".write-test";
    {
        std::ofstream out(probe);
        // The flush matters: two bytes would otherwise sit in the stream's buffer, and a failed
        // write would show only on closing, where nobody looks. The inner block closes the file
        // before it is removed.
        if (!out || !(out << "ok") || !out.flush())
            return engine::Status::fail(dir.string() + ": the data folder is not writable");
    }
    fs::remove(probe, ec);
    return engine::Status::ok();
}

// The assets come from NS_ASSETS, the source tree (a development build) or the installed archive.
engine::Status mount_assets() {
    engine::Result<fs::path> source = engine::AssetFiles::find_default();
    if (!source) return source.status();
    if (engine::Status s = engine::AssetFiles::mount(*source); !s) return s;
    engine::Log::detail("assets from " + one_line(source->string()));
    if (engine::AssetFiles::list("scenes", ".json").empty())
        return engine::Status::fail(source->string() + ": no assets with scenes there");
    return engine::Status::ok();
}

bool read_text(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

// The command line a recording keeps: everything but where the recording itself goes.
std::vector<std::string> recorded_args(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--record") {
            ++i;
            continue;
        }
        out.push_back(args[i]);
    }
    return out;
}

// Everything a recorded run starts from: the version, the command line, the stored keys and the
// files it read.
nlohmann::json recording_header(const std::vector<std::string>& args, const app::Options& opt,
                                const std::string& script_text, const fs::path& data_dir) {
    nlohmann::json h;
    h["version"] = app::game_version();
    h["headless"] = opt.headless;
    h["probed"] = kPlayerBody;
    h["args"] = recorded_args(args);
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& [key, value] : engine::Prefs::all()) prefs[key] = value;
    h["prefs"] = prefs;
    nlohmann::json files = nlohmann::json::object();
    if (!script_text.empty()) files["script"] = script_text;  // --script, or the demo's
    std::string text;
    if (!opt.ads.empty() && read_text(opt.ads, &text)) files["ads"] = text;
    if (read_text((data_dir / engine::RemoteConfig::kCacheFile).string(), &text))
        files["settings-cache.json"] = text;
    // The player's own key bindings decide what each recorded key does.
    if (read_text((data_dir / "input.json").string(), &text)) files["input.json"] = text;
    h["files"] = files;
    return h;
}

// A variable that is set but empty counts as no display.
bool display_available() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char* argv[]) {
    engine::tune_heap_for_frames();
    engine::StartClock::mark("main");
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::Result<app::Options> parsed = app::parse_options(args);
    if (!parsed) return fail(parsed.message());
    app::Options opt = std::move(parsed).value();
    engine::Log::set_verbosity(opt.quiet     ? engine::LogLevel::error
                               : opt.verbose ? engine::LogLevel::detail
                                             : engine::LogLevel::info);
    if (opt.help) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }

    if (opt.version) {
        std::printf("%s\n", engine::BuildInfo::line().c_str());
        return 0;
    }

    // A replay runs the recorded command line, with the recorded data.
    std::unique_ptr<app::RunReplayer> replayer;
    if (!opt.replay.empty()) {
        if (engine::Status s = app::RunReplayer::load(opt.replay, &replayer); !s) return fail(s.message());
        app::Options run;
        if (engine::Status s = replayer->prepare(opt, &run); !s) return fail(s.message());
        opt = run;
    }

    if (engine::Status s = mount_assets(); !s) return fail(s.message());

    if (opt.demo && !display_available()) opt.headless = true;
    if (!opt.headless && !app::windowed_available())
        return cannot_run("this build cannot open a window here; run with --headless (or --demo)");

    // Every input is checked before anything runs or is written.
    engine::Script script;
    std::string script_text;
    const bool scripted = !opt.script.empty() || opt.demo;
    if (scripted) {
        const std::string* kept = replayer ? replayer->file("script") : nullptr;
        std::string label = opt.script.empty() ? engine::AssetFiles::label(kDemoScript) : opt.script;
        if (kept) {
            script_text = *kept;
        } else if (opt.script.empty()) {
            if (engine::Status s = engine::AssetFiles::read(kDemoScript, &script_text); !s)
                return fail(s.message());
        } else if (!read_text(opt.script, &script_text)) {
            return fail(opt.script + ": cannot be read");
        }
        engine::Status s = engine::Script::parse(script_text, label, &script);
        if (!s) return fail(s.message());
    }
    std::string first = opt.scene.empty() ? kFirstScene : opt.scene;
    if (engine::Status s = engine::check_asset_name(first); !s) return fail("--scene: " + s.message());
    if (!engine::AssetFiles::check_name(first) || !engine::AssetFiles::exists("scenes/" + first + ".json"))
        return fail("--scene: there is no scene '" + first + "' (" + engine::AssetFiles::label("scenes") +
                    ")");
    // The first scene is built as it is checked, and started later without being built again.
    std::unique_ptr<engine::BuiltScene> built;
    {
        // The Ogg clips the check loads are read and looked at ahead on worker threads.
        engine::ClipPrefetch clips(engine::AssetFiles::list("sounds", ".ogg"));
        if (engine::Status s = engine::validate_all_assets(first, &built); !s) return fail(s.message());
    }
    engine::StartClock::mark("assets checked");
    fs::path data_dir = opt.data_dir.empty() ? fs::path(app::default_data_dir()) : fs::path(opt.data_dir);
    if (engine::Status s = check_data_dir(data_dir); !s) return fail(s.message());
    engine::Log::detail("data folder " + one_line(data_dir.string()) + ", first scene " + first + ", seed " +
                        std::to_string(opt.seed) + (opt.headless ? ", headless" : ", windowed"));
    // A replay's settings answers are in the recording; its source need not be there any more.
    if (engine::Status s = app::check_service_inputs(opt, !replayer); !s) return fail(s.message());
    if (!opt.trace.empty()) {
        if (engine::Status s = engine::Trace::open(opt.trace); !s) return fail(s.message());
    }
    if (engine::Status s = engine::Prefs::open(data_dir); !s) {
        engine::Trace::close();
        return fail(s.message());
    }

    // A windowed session always keeps its last recording, so a player can send it after a fault.
    std::unique_ptr<engine::RunRecorder> recorder;
    {
        const bool keep_last = !opt.headless && opt.record.empty() && !replayer;
        const std::string record_path = keep_last ? (data_dir / "last.rec").string() : opt.record;
        if (!record_path.empty()) {
            engine::Status s;
            recorder = engine::RunRecorder::start(
                record_path, recording_header(args, opt, script_text, data_dir), kPlayerBody, &s);
            if (!recorder && !keep_last) {
                engine::Prefs::close();
                engine::Trace::close();
                return fail("--record: " + s.message());
            }
            if (!recorder) engine::Log::report(engine::LogLevel::warning, one_line(s.message()));
        }
    }

    engine::EngineConfig cfg;
    cfg.headless = opt.headless;
    cfg.summed_clock = replayer && !replayer->recorded_headless();
    cfg.repeatable = opt.headless;
    cfg.frame_time = 1.0 / opt.fps;
    cfg.seed = opt.seed;
    cfg.data_dir = data_dir;
    if (opt.headless)
        engine::WallClock::use_run_clock(kHeadlessEpoch);
    else
        engine::WallClock::use_system_clock();

    int status = 0;
    if (opt.demo) app::start_demo_report();
    {
        engine::Engine eng(cfg);
        if (recorder) recorder->attach(eng);
        if (replayer) replayer->attach(eng);
        engine::install_core_script_commands();
        engine::ScriptRunner* runner = nullptr;
        if (scripted) runner = eng.add_system(std::make_unique<engine::ScriptRunner>(script));
        engine::Status s = app::install_systems(eng, opt);
        // The player's settings hold from the first scene on.
        if (s) GameSettings::apply();
        if (s) eng.load_built_scene(std::move(built));
        engine::StartClock::mark("scene loaded");
        if (!s) {
            status = fail(s.message());
        } else if (replayer) {
            status = replayer->play(eng);
            if (!opt.screenshot.empty()) app::write_final_screenshot(eng, opt.screenshot);
        } else if (opt.headless) {
            const double script_end = runner ? script.end_time() + 1.0 : -1.0;
            for (;;) {
                if (eng.quit_requested()) break;
                if (opt.frames && eng.clock().frame >= *opt.frames) break;
                if (opt.seconds && eng.clock().unscaled >= *opt.seconds - 1e-9) break;
                if (runner && runner->finished() && eng.clock().unscaled >= script_end - 1e-9) break;
                if (recorder) recorder->before_step(cfg.frame_time);
                eng.step();
                engine::StartClock::report("first frame");
                if (recorder) recorder->after_step(eng);
            }
            if (!opt.screenshot.empty()) app::write_final_screenshot(eng, opt.screenshot);
        } else {
            status = app::run_windowed(eng, opt, runner, recorder.get());
        }
        engine::Log::detail("the run ended at frame " + std::to_string(eng.clock().frame) + ", " +
                            std::to_string(eng.clock().unscaled) + " s, exit status " +
                            std::to_string(status));
        if (recorder) recorder->finish();
        // The trace records the run, not the teardown that follows it.
        if (opt.demo) app::end_demo_report();
        engine::Trace::close();
    }
    engine::Prefs::close();
    engine::Trace::close();
    return status;
}
