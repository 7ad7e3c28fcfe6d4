#include "app/buildinfo.h"

#include "engine/platform/buildinfo.h"

namespace app {

std::string game_version() {
    const std::string commit = engine::BuildInfo::commit();
    const std::string version = engine::BuildInfo::version();
    return commit.empty() ? version : version + " (" + commit + ")";
}

}  // namespace app
