// The windowed half of the application: the window, its loop, and screenshots.

#include "app/systems.h"
#include "engine/core/core.h"

namespace app {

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
