#include "app/systems.h"

#include <filesystem>

#include "engine/core/core.h"
#include "engine/core/scene_builder.h"

namespace app {

void install_systems(engine::Engine& engine, const Options& options) {
    (void)engine;
    (void)options;
}

engine::Status check_service_inputs(const Options& options) {
    if (!options.ads.empty()) {
        engine::Json doc;
        engine::Status s = engine::read_json_file(options.ads, &doc);
        if (!s) return engine::Status::fail("--ads: " + s.message());
        if (!doc.is_object())
            return engine::Status::fail("--ads: " + options.ads + ": expected a JSON object");
    }
    const std::string& src = options.settings;
    bool address = src == "none" || src.rfind("http://", 0) == 0 || src.rfind("https://", 0) == 0 ||
                   src.rfind("file://", 0) == 0;
    if (!src.empty() && !address && !std::filesystem::is_regular_file(src))
        return engine::Status::fail("--settings: " + src + ": cannot be read");
    return engine::Status::ok();
}

bool windowed_available() {
    return false;
}

int run_windowed(engine::Engine&, const Options&, engine::ScriptRunner*) {
    return 2;
}

void write_final_screenshot(engine::Engine&, const std::string& path) {
    engine::Log::error("screenshot " + path + ": this build has no renderer that can draw");
}

}  // namespace app
