/*
 * Asks SDL for the per-user preferences folder and trims trailing separators; an empty string
 * means SDL or the folder was unavailable.
 */
#include "engine/platform/datafolder.h"

#include "engine/platform/sdllibrary.h"

namespace engine {

bool DataFolder::uses_xdg() {
#if defined(__linux__) && !defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

std::string DataFolder::preferences_path() {
    if (!SdlLibrary::get()) return {};
    char* p = SDL_GetPrefPath("Nightshore", "nightshore");
    if (!p) return {};
    // Copied before SDL_free, which ends the life of p.
    std::string path(p);
    SDL_free(p);
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace engine
