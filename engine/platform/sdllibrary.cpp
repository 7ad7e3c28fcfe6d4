#include "engine/platform/sdllibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace engine {

namespace {

constexpr const char* kSoname = "libSDL2-2.0.so.0";

std::string g_why;

}  // namespace

const SdlLibrary* SdlLibrary::get() {
    static std::once_flag once;
    static SdlLibrary* loaded = nullptr;
    std::call_once(once, [] {
        static SdlLibrary lib;
        if (lib.load()) loaded = &lib;
    });
    return loaded;
}

const std::string& SdlLibrary::why() {
    return g_why;
}

bool SdlLibrary::load() {
    // Kept loaded to the end of the process: its threads and the OpenGL driver live as long.
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* err = dlerror();
        g_why =
            std::string("the window library ") + kSoname + " cannot be loaded (" + (err ? err : "?") + ")";
        return false;
    }
    std::string missing;
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        if (!fn && missing.empty()) missing = name;
    };
#define NS_SDL_BIND(name) bind(name, "SDL_" #name);
    NS_SDL_FUNCTIONS(NS_SDL_BIND)
#undef NS_SDL_BIND
    if (!missing.empty()) {
        dlclose(handle);
        g_why = std::string("the window library ") + kSoname + " lacks " + missing + " (too old)";
        return false;
    }
    return true;
}

}  // namespace engine
