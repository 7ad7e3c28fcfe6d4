#pragma once
// The integers the game keeps between launches, and the scenes it loads by name.
//
// Every key reads 0 until it is written, and every write stores 0 or 1. The spellings are the stored
// ones and must not change: a renamed key would forget what earlier launches stored.

#include <array>

namespace keys {

inline constexpr const char* MenuSound = "MenuSound";              // 1: the menu music is muted
inline constexpr const char* CrossProOnetime = "CrossProOnetime";  // 1: the menu has been shown before
inline constexpr const char* LoadinCrossPro = "LoadinCrossPro";    // 1: the next menu shows the second pair
inline constexpr const char* ReviveFuction = "ReviveFuction";  // 1: the gameplay scene starting is a revive

// The quest progress, one key a step, in step order (steps 1 to 7).
inline constexpr std::array<const char*, 7> Progress = {
    "GunInHand",       "DetectObjIndex2", "DetectObjIndex3", "DetectObjIndex4",
    "DetectObjIndex5", "DetectObjIndex6", "DetectObjIndex7",
};

}  // namespace keys

namespace scenes {

inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* GamePlay = "GamePlay";

}  // namespace scenes

// Writes 0 to every progress key, in step order: a run that is started again starts from the beginning.
void ResetProgress();
