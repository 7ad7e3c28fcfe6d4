/*
 * Projects the player onto the line between two markers and writes the result into the player's
 * movement controller. start() fixes the climbing direction once, while the trigger callback reads
 * the marker positions afresh at each contact, so markers moved later shift the line but not the
 * direction.
 */
#include "player/ladder.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "player/playercontroller.h"

using engine::math::Vec3;

NS_REGISTER(Ladder) {
    c.field("ladderTop", &Ladder::ladderTop);
    c.field("ladderBottom", &Ladder::ladderBottom);
    c.field("direction", &Ladder::direction);
    c.field("ControllerY", &Ladder::ControllerY);
    c.field("delta", &Ladder::delta);
    c.field("lengthDiagonal", &Ladder::lengthDiagonal);
    c.field("lengthB", &Ladder::lengthB);
    c.field("wantedX", &Ladder::wantedX);
    c.field("wantedZ", &Ladder::wantedZ);
    c.field("wantedLadderposition", &Ladder::wantedLadderposition);
}

namespace {
// Null unless the collider's own object has both the tag and the controller, so other bodies in
// the volume are ignored.
playercontroller* player_of(engine::Collider& other) {
    engine::GameObject& o = other.game_object();
    if (!o.compare_tag("Player")) return nullptr;
    return o.get_component<playercontroller>();
}
}  // namespace

void Ladder::start() {
    if (!engine::alive(ladderTop) || !engine::alive(ladderBottom)) return;
    const Vec3 d = ladderTop->position() - ladderBottom->position();
    direction = glm::length(d) > 0.00001f ? glm::normalize(d) : Vec3(0.0f);
}

void Ladder::on_trigger_stay(engine::Collider& other, float) {
    playercontroller* pc = player_of(other);
    if (!pc || !engine::alive(ladderTop) || !engine::alive(ladderBottom)) return;
    const Vec3 top = ladderTop->position();
    const Vec3 bottom = ladderBottom->position();
    const Vec3 player = other.transform().position();
    ControllerY = player.y;
    delta = top - bottom;
    lengthDiagonal = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    // The other branches divide by this length, so zero needs its own case.
    if (lengthDiagonal == 0) {
        // A vertical ladder: its line is above the bottom marker at every height.
        wantedX = bottom.x;
        wantedZ = bottom.z;
    } else if (std::fabs(delta.y) <= 0.00001f) {
        // A level line has no point at the player's height: take the point nearest the player.
        const float along =
            ((player.x - bottom.x) * delta.x + (player.z - bottom.z) * delta.z) / lengthDiagonal;
        // Not clamped: negative before the bottom marker, beyond lengthDiagonal past the top one.
        lengthB = along;
        wantedX = bottom.x + delta.x * along / lengthDiagonal;
        wantedZ = bottom.z + delta.z * along / lengthDiagonal;
    } else {
        // The point of the line (extended past the markers) at the player's height.
        lengthB = lengthDiagonal * (ControllerY - bottom.y) / delta.y;
        // With bottom (0, 0, 0), top (3, 10, 4) and the player at height 5, lengthDiagonal is 5
        // and lengthB 2.5, giving x 1.5 and z 2.
        wantedX = bottom.x + delta.x * lengthB / lengthDiagonal;
        wantedZ = bottom.z + delta.z * lengthB / lengthDiagonal;
    }
    wantedLadderposition = Vec3(wantedX, ControllerY, wantedZ);
    pc->climbdirection = direction;
    pc->climbladder = true;
    pc->ladderposition = wantedLadderposition;
    // The player faces against this object's forward axis, so that axis must point out toward the
    // climber.
    pc->ladderforward = -transform().forward();
}

void Ladder::on_trigger_exit(engine::Collider& other) {
    if (playercontroller* pc = player_of(other)) pc->climbladder = false;
}
