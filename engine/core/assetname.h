#pragma once
// Asset names are names inside the package: relative, '/'-separated, with no ".." part. Every
// reader that turns a name from data into a file asks here first, so no name reaches a file
// outside the assets however the package is stored.

#include <string>
#include <string_view>

#include "engine/core/status.h"

namespace engine {

// Ok when `name` is a name inside the package, else fails saying why it is not
// ("'../x.json' is not a name inside the assets (it holds a '..' part)").
Status check_asset_name(std::string_view name);

}  // namespace engine
