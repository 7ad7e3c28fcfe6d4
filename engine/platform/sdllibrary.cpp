/*
 * Loads SDL2 at run time and fills a table of function pointers that the SDL_ macros call through.
 * The first get() does the work; its outcome, table or reason, holds for the rest of the run, so a
 * failed load is not tried again.
 */
#include "engine/platform/sdllibrary.h"

#include <mutex>

#include "engine/core/sharedlibrary.h"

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
        if (Status s = lib.load(); s)
            loaded = &lib;
        else
            g_why = s.message();
    });
    return loaded;
}

const std::string& SdlLibrary::why() {
    return g_why;
}

Status SdlLibrary::load() {
    // Kept loaded to the end of the process: its threads and the OpenGL driver live as long.
    SharedLibrary lib;
    if (Status s = lib.open(kSoname, "the window library"); !s) return s;
// The member CreateWindow, for example, is bound to the symbol SDL_CreateWindow.
#define NS_SDL_BIND(name) lib.bind(name, "SDL_" #name);
    NS_SDL_FUNCTIONS(NS_SDL_BIND)
#undef NS_SDL_BIND
    if (!lib.missing().empty()) {
        // Members already bound are never called after this, since get() then returns null.
        lib.close();
        return Status::fail("the window library " + std::string(kSoname) + " lacks " + lib.missing() +
                            " (too old)");
    }
    return Status::ok();
}

}  // namespace engine
