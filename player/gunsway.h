#pragma once
// "gunsway": on a weapon holder, lets the weapon lag behind and swing a little when the view
// turns, settling back at `speed` when the view is still.

#include "engine/core/core.h"

class gunsway : public engine::Component {
public:
    engine::Transform* root = nullptr;  // whose world rotation is followed (the view)
    float speed = 3;
    float x = 0;  // sway target of this frame
    float y = 0;
    float oldX = 0;  // the root's pitch and yaw last frame, degrees
    float oldY = 0;

    void start() override;
    void update() override;
};
