#pragma once
// "ArrowPoint": an objective marker that faces the player and shrinks as the player comes near.
// After every frame's updates it turns its forward axis to the player (world up kept up) and sets
// its size to (distance - HideDistance) x 0.01, so it is 1 at HideDistance + 100 units and grows
// without bound beyond. Closer than HideDistance it keeps the size it last had.

#include "engine/core/core.h"

class ArrowPoint : public engine::Component {
public:
    engine::Transform* Player = nullptr;  // set in the scene; else the object tagged "Player"
    int HideDistance = 25;                // below this the size no longer changes
    float dis = 0;                        // distance to the player, this frame
    float scale = 0;                      // size factor, this frame

    void start() override;
    void late_update() override;
};
