/*
 * Keeps the type-independent side of the asset caches: a table of callbacks per cached type, and a
 * mark that counts scene changes. Entries are stamped with the mark when asked for, so after
 * begin_scene raises it, release_unused can drop those still carrying an older one.
 */
#include "engine/core/assets.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/platform/assetfiles.h"

namespace engine {

namespace {
struct CachedType {
    void (*clear)();
    void (*keep)(const std::string&);
    size_t (*release)();
    bool scene_scoped;
};
// A type joins on the first use of its cache, so the table is built on demand.
std::vector<CachedType>& types() {
    static std::vector<CachedType> t;
    return t;
}
uint64_t g_mark = 1;
int g_listeners = 0;
}  // namespace

void Assets::set_root(std::filesystem::path root) {
    if (Status s = AssetFiles::mount(root); !s) Log::error(s.message());
}

const std::filesystem::path& Assets::root() {
    return AssetFiles::source();
}

void Assets::register_type(void (*clear)(), void (*keep)(const std::string&), size_t (*release)(),
                           bool scene_scoped) {
    types().push_back({clear, keep, release, scene_scoped});
}

uint64_t Assets::mark_now() {
    return g_mark;
}

int Assets::next_listener() {
    return ++g_listeners;
}

void Assets::clear() {
    for (const CachedType& t : types()) t.clear();
}

void Assets::begin_scene() {
    // Must precede the new scene's build, or the assets it requests would keep the old mark and be
    // released.
    ++g_mark;
}

void Assets::keep_named(const std::string& name) {
    for (const CachedType& t : types())
        if (t.scene_scoped) t.keep(name);
}

size_t Assets::release_unused() {
    size_t dropped = 0;
    for (const CachedType& t : types())
        if (t.scene_scoped) dropped += t.release();
    return dropped;
}

}  // namespace engine
