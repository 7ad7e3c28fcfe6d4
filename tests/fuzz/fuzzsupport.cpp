/*
 * Sets the engine up once and gives loaders real files to read, in a folder named after the
 * process id so that parallel fuzz processes do not overwrite each other's.
 */
#include "fuzzsupport.h"

#include <unistd.h>

#include <fstream>

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace nsfuzz {

void init() {
    // A static's initialiser runs once, so every input can call this.
    static bool done = [] {
        engine::Assets::set_root(std::filesystem::path(NS_SOURCE_DIR) / "assets");
        engine::Log::set_stderr_enabled(false);
        return true;
    }();
    (void)done;
}

const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("nsfuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::filesystem::path write_scratch(const std::string& name, std::string_view bytes) {
    auto p = scratch() / name;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, before the path is returned.
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

}  // namespace nsfuzz
