#pragma once
// The script commands that move the player: `teleport X Y Z`, `teleport OBJECT [DIST]` and
// `lookat OBJECT`. They act on the object named "playerController". Installed with the game.

#include <string>

#include "engine/core/status.h"
#include "engine/math/mathf.h"

namespace engine {
class GameObject;
}

namespace playercommands {

// Puts the player's body at `point` at once, where the physics world sees it before its next step;
// a body put on (or just above) the ground stands on it. Fails without a player.
engine::Status teleport_player(engine::math::Vec3 point);
// The point `dist` units short of `target` on the horizontal line from it towards the player.
engine::math::Vec3 short_of(engine::math::Vec3 target, const engine::GameObject& player, float dist);
// Turns the body and the view to face `point`, and keeps them so.
engine::Status look_player_at(engine::math::Vec3 point);

void install();

}  // namespace playercommands
