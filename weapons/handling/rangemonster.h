#pragma once
// "RangeMonster": the firing range's stand-in for the monster. It takes the monster's hit reaction
// (`GetHit`, which bullets in "flesh" call), counts it and writes "GetHit N" to the log. The game's
// scenes do not use it: a bullet there reaches the level's "AI_Controller".

#include "engine/core/core.h"

class RangeMonster : public engine::Component {
public:
    int hits = 0;

    void GetHit();
};
