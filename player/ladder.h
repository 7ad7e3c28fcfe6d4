#pragma once
// "Ladder": a trigger volume with markers at the bottom and the top of the climbable line. While the
// player stays inside, every physics step it tells the player's movement controller the climbing
// direction, the point of the line at the player's height and which way to face; leaving the
// volume ends the climb.

#include "engine/core/core.h"

namespace engine {
class Collider;
}

class Ladder : public engine::Component {
public:
    engine::Transform* ladderTop = nullptr;
    engine::Transform* ladderBottom = nullptr;
    engine::math::Vec3 direction{0.0f};  // unit, bottom to top (zero when the markers coincide)
    float ControllerY = 0;               // the player's height at the last contact
    engine::math::Vec3 delta{0.0f};      // top - bottom
    float lengthDiagonal = 0;            // horizontal length of delta
    float lengthB = 0;                   // horizontal distance from the bottom to the wanted point
    float wantedX = 0;
    float wantedZ = 0;
    engine::math::Vec3 wantedLadderposition{0.0f};

    void start() override;
    void on_trigger_stay(engine::Collider& other, float step) override;
    void on_trigger_exit(engine::Collider& other) override;
};
