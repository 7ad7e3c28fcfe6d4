#pragma once
// The level generator's parts: models, templates, animations, the interface and the scene.

#include <string>
#include <utility>
#include <vector>

#include "kit.h"

namespace lg {

using Files = std::vector<std::pair<std::string, J>>;  // asset name (without .json) and document

Files Models();          // assets/models/level/
Files Templates();       // assets/templates/level/
Files Anims();           // assets/anims/level/
J Hud();                 // the interface canvas of the scene
J UiManagerComponent();  // the interface manager, with the dialog lines and its references into Hud()
J Scene();               // assets/scenes/GamePlay.json
J SettingsTemplate();    // assets/templates/ui/settings.json: the settings panel of the menu and the level

// The monster, as the scene holds it (also used for the figure of the ending, without its mind).
Node Creature(const std::string& name, bool alive);

}  // namespace lg
