#include "engine/core/assets.h"

#include <cstdlib>
#include <vector>

namespace engine {

namespace {
std::filesystem::path g_root;
std::vector<void (*)()>& clearers() {
    static std::vector<void (*)()> c;
    return c;
}
}  // namespace

void Assets::set_root(std::filesystem::path root) {
    g_root = std::move(root);
}

const std::filesystem::path& Assets::root() {
    if (g_root.empty()) {
        if (const char* env = std::getenv("NS_ASSETS"))
            g_root = env;
        else
            g_root = std::filesystem::path(NS_SOURCE_DIR) / "assets";
    }
    return g_root;
}

std::filesystem::path Assets::file(const std::string& name) {
    return root() / name;
}

void Assets::register_clear(void (*fn)()) {
    clearers().push_back(fn);
}

void Assets::clear() {
    for (auto fn : clearers()) fn();
}

}  // namespace engine
