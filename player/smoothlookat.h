#pragma once
// "smoothLookAt": after the frame's updates, turns its object smoothly towards `target`.

#include "engine/core/core.h"

class smoothLookAt : public engine::Component {
public:
    engine::Transform* target = nullptr;  // required; nothing turns without it
    float damping = 6;

    void late_update() override;
};
