#pragma once
// "pushbodies": next to the capsule mover on the player's body, shoves loose rigid bodies that the
// player walks into out of the way (never one the player stands on, never a kinematic one).

#include "engine/core/core.h"

namespace engine {
struct ControllerHit;
}

class pushbodies : public engine::Component {
public:
    float pushPower = 2;  // speed given to a pushed body per unit of move direction

    void on_controller_hit(const engine::ControllerHit& hit) override;
};
