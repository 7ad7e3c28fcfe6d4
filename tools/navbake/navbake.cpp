// navbake: loads a scene as the game does and writes its navigation mesh, baked, as the file the
// scene then loads instead of baking (assets/nav/SCENE.nav). Run by tools/levelgen/build.sh.
//
//   navbake ASSETS_DIR SCENE OUTPUT

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/systems.h"
#include "engine/core/core.h"
#include "engine/core/wallclock.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/platform/assetfiles.h"
#include "engine/storage/prefs.h"

namespace {

constexpr double kHeadlessEpoch = 1780344000.0;  // as a headless run of the game

// Returning the exit status lets main end with return fail(...); 2 is also what a wrong argument
// count gives.
int fail(const std::string& message) {
    std::fprintf(stderr, "navbake: %s\n", message.c_str());
    return 2;
}

// Runs the scene load on a local engine that is destroyed on return, so the result leaves through
// bytes. main mounts the assets and opens Prefs before calling this.
engine::Status bake(const std::string& scene, const std::filesystem::path& data, std::string* bytes) {
    app::Options opt;
    opt.headless = true;
    opt.settings = "none";
    opt.data_dir = data.string();
    engine::EngineConfig cfg;
    cfg.headless = true;
    cfg.repeatable = true;
    // Seconds per frame: an fps of 50 gives 0.02. The 1.0 keeps the division in floating point.
    cfg.frame_time = 1.0 / opt.fps;
    cfg.seed = opt.seed;
    cfg.data_dir = data;
    // Set before the engine is constructed, so startup already runs on the fixed time.
    engine::WallClock::use_run_clock(kHeadlessEpoch);
    engine::Engine eng(cfg);
    engine::Status s = app::install_systems(eng, opt);
    if (s) s = eng.load_first_scene(scene);
    if (!s) return s;
    engine::NavMeshSystem* nav = engine::NavMeshSystem::current();
    if (!nav) return engine::Status::fail("no navigation system");
    return nav->baked_file(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: navbake ASSETS_DIR SCENE OUTPUT\n");
        return 2;
    }
    if (engine::Status s = engine::AssetFiles::mount(argv[1]); !s) return fail(s.message());
    // The process id keeps parallel runs apart: process 4242 gets navbake-4242.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("navbake-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    std::string bytes;
    engine::Status s = engine::Prefs::open(data);
    if (s) s = bake(argv[2], data, &bytes);
    // Reached on failure too, so the scratch directory goes either way; s still holds the first
    // error for the check below.
    engine::Prefs::close();
    std::filesystem::remove_all(data);
    if (!s) return fail(s.message());
    const std::filesystem::path out = argv[3];
    std::filesystem::create_directories(out.parent_path());
    // Opened only after a successful bake, because trunc would otherwise wipe an earlier output.
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    // The stream buffers, so a full disk may only show at the flush.
    if (!f || !f.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !f.flush())
        return fail(out.string() + ": cannot be written");
    return 0;
}
