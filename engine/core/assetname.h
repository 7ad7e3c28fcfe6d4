#pragma once
// Asset names are names inside the package: relative, '/'-separated, with no ".." part. Every
// reader that turns a name from data into a file asks here first, so no name reaches a file
// outside the assets however the package is stored.

#include <string>
#include <string_view>

namespace engine {

// Empty when `name` is a name inside the package, else why it is not
// ("'../x.json' is not a name inside the assets (it holds a '..' part)").
std::string asset_name_fault(std::string_view name);

}  // namespace engine
