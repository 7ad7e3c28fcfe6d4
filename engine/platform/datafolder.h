#pragma once
// Where the player's data (stored keys, settings cache, analytics queue) lives by default.

#include <string>

namespace engine {

class DataFolder {
public:
    // True on desktop Linux, where the XDG folders are the rule; elsewhere (a phone, Windows, macOS)
    // the folder comes from SDL's preferences path.
    static bool uses_xdg();
    // SDL's folder for this game's preferences, without a trailing separator; empty when SDL has none.
    static std::string preferences_path();
};

}  // namespace engine
