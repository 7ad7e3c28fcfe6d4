#include "engine/platform/buildinfo.h"

// Written by the build (cmake/version.cmake) at every build; rewritten only when it changes.
#include "nsversion.h"

namespace engine {

const char* BuildInfo::name() {
    return "nightshore";
}

const char* BuildInfo::version() {
    return NS_VERSION;
}

const char* BuildInfo::commit() {
    return NS_COMMIT;
}

std::string BuildInfo::line() {
    std::string s = std::string(name()) + " " + version();
    if (*commit()) s += std::string(" (commit ") + commit() + ")";
    return s;
}

}  // namespace engine
