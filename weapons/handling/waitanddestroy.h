#pragma once
// "waitAndDestroy": removes its object `waitTime` seconds after it appeared (spawned effects).

#include "engine/core/core.h"

class waitAndDestroy : public engine::Component {
public:
    float waitTime = 5;

    void start() override { engine::destroy(&game_object(), waitTime); }
};
