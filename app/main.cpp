// nightshore: reads the command line, checks every input before the run starts, then plays in a
// window or runs headless.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/options.h"
#include "app/systems.h"
#include "engine/automation/script.h"
#include "engine/automation/trace.h"
#include "engine/core/core.h"
#include "engine/core/wallclock.h"
#include "engine/platform/assetfiles.h"
#include "engine/platform/buildinfo.h"
#include "engine/platform/heaptuning.h"
#include "engine/storage/prefs.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFirstScene = "Splash";
constexpr const char* kDemoScript = "demo/demo.script";
// A headless run's local clock starts here (2026-06-01 20:00 UTC, a summer night), so date rules repeat.
constexpr double kHeadlessEpoch = 1780344000.0;

int fail(const std::string& message) {
    std::fprintf(stderr, "nightshore: %s\n", message.c_str());
    return 2;
}

engine::Status check_data_dir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec))
        return engine::Status::fail(dir.string() + ": the data folder cannot be made (" + ec.message() + ")");
    fs::path probe = dir / ".write-test";
    {
        std::ofstream out(probe);
        if (!out || !(out << "ok") || !out.flush())
            return engine::Status::fail(dir.string() + ": the data folder is not writable");
    }
    fs::remove(probe, ec);
    return engine::Status::ok();
}

// The assets come from NS_ASSETS, the source tree (a development build) or the installed archive.
engine::Status mount_assets() {
    std::string why;
    const fs::path source = engine::AssetFiles::find_default(&why);
    if (source.empty()) return engine::Status::fail(why);
    if (engine::Status s = engine::AssetFiles::mount(source); !s) return s;
    if (engine::AssetFiles::list("scenes", ".json").empty())
        return engine::Status::fail(source.string() + ": no assets with scenes there");
    return engine::Status::ok();
}

bool display_available() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char* argv[]) {
    engine::tune_heap_for_frames();
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Options opt;
    std::string error;
    if (!app::parse_options(args, &opt, &error)) return fail(error);
    if (opt.help) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }

    if (opt.version) {
        std::printf("%s\n", engine::BuildInfo::line().c_str());
        return 0;
    }

    if (engine::Status s = mount_assets(); !s) return fail(s.message());

    if (opt.demo && !display_available()) opt.headless = true;
    if (!opt.headless && !app::windowed_available())
        return fail("this build cannot open a window here; run with --headless (or --demo)");

    // Every input is checked before anything runs or is written.
    engine::Script script;
    const bool scripted = !opt.script.empty() || opt.demo;
    if (scripted) {
        engine::Status s = opt.script.empty() ? engine::Script::load_asset(kDemoScript, &script)
                                              : engine::Script::load(opt.script, &script);
        if (!s) return fail(s.message());
    }
    std::string first = opt.scene.empty() ? kFirstScene : opt.scene;
    if (!engine::AssetFiles::check_name(first) || !engine::AssetFiles::exists("scenes/" + first + ".json"))
        return fail("--scene: there is no scene '" + first + "' (" + engine::AssetFiles::label("scenes") +
                    ")");
    if (engine::Status s = engine::validate_all_assets(); !s) return fail(s.message());
    fs::path data_dir = opt.data_dir.empty() ? fs::path(app::default_data_dir()) : fs::path(opt.data_dir);
    if (engine::Status s = check_data_dir(data_dir); !s) return fail(s.message());
    if (engine::Status s = app::check_service_inputs(opt); !s) return fail(s.message());
    if (!opt.trace.empty()) {
        if (!engine::Trace::open(opt.trace, &error)) return fail(error);
    }
    if (engine::Status s = engine::Prefs::open(data_dir); !s) {
        engine::Trace::close();
        return fail(s.message());
    }

    engine::EngineConfig cfg;
    cfg.headless = opt.headless;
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
        engine::install_core_script_commands();
        engine::ScriptRunner* runner = nullptr;
        if (scripted) runner = eng.add_system(std::make_unique<engine::ScriptRunner>(script));
        engine::Status s = app::install_systems(eng, opt);
        if (s) s = eng.load_first_scene(first);
        if (!s) {
            status = fail(s.message());
        } else if (opt.headless) {
            const double script_end = runner ? script.end_time() + 1.0 : -1.0;
            for (;;) {
                if (eng.quit_requested()) break;
                if (opt.frames && eng.clock().frame >= *opt.frames) break;
                if (opt.seconds && eng.clock().unscaled >= *opt.seconds - 1e-9) break;
                if (runner && runner->finished() && eng.clock().unscaled >= script_end - 1e-9) break;
                eng.step();
            }
            if (!opt.screenshot.empty()) app::write_final_screenshot(eng, opt.screenshot);
        } else {
            status = app::run_windowed(eng, opt, runner);
        }
        // The trace records the run, not the teardown that follows it.
        if (opt.demo) app::end_demo_report();
        engine::Trace::close();
    }
    engine::Prefs::close();
    engine::Trace::close();
    return status;
}
