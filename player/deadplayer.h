#pragma once
// "deadplayer": on the dead-player copy that replaces the body when the hit points run out. A moment
// after it appears it tells the level's interface that the player died: it calls `operation` on the
// first component of class `uiclass` in the loaded scenes, when there is one, so the interface can
// offer what a kill by the monster offers.

#include <string>

#include "engine/core/core.h"

class deadplayer : public engine::Component {
public:
    float delay = 2;  // seconds of game time before the interface hears of it
    std::string uiclass = "Ui_manager";
    std::string operation = "PlayerDied";

    void NotifyDeath();

    void start() override;
};
