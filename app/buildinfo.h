#pragma once
// What this build is: the game's version, and the commit it was built from when built from git.

#include <string>

namespace app {

// "0.1", or "0.1 (1a2b3c4)" when the commit is known.
std::string game_version();

}  // namespace app
