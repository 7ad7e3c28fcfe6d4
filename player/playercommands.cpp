/*
 * Moves and turns the player for scripts. Two command handlers turn their arguments into a point,
 * then hand it to functions that can also be called directly. Teleporting sets the transform,
 * syncs physics, probes for ground and last resets the controller's fall state. Looking splits the
 * direction to the point into a yaw for the body and a pitch for the camera. The player is looked
 * up by name on every call, so no pointer is kept between commands.
 */
#include "player/playercommands.h"

#include <cmath>
#include <cstdlib>

#include "engine/automation/script.h"
#include "engine/core/core.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/physics.h"
#include "player/camerarotate.h"
#include "player/gunsway.h"
#include "player/playercontroller.h"
#include "player/playerrotate.h"

using engine::GameObject;
using engine::math::Vec3;

namespace playercommands {

namespace {

constexpr const char* kPlayerName = "playerController";
// A body put at most this far above the ground is set down on it.
constexpr float kSettle = 0.3f;

engine::Result<GameObject*> find_player() {
    if (GameObject* p = engine::ScriptCommands::find_object(kPlayerName)) return p;
    return engine::Status::fail(std::string("no object '") + kPlayerName + "'");
}

// Succeeds only if the whole string is a number: "1.5" passes, "1.5m" and "" fail. `out` is
// written even on failure, so test the result before using it.
bool parse_float(const std::string& s, float* out) {
    char* end = nullptr;
    *out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && end != s.c_str();
}

engine::Status teleport_command(const engine::ScriptCommand& c) {
    Vec3 point;
    // Three numbers are tried first and anything else falls through to the object form, so "1 2 x"
    // ends up looking for an object named "1".
    if (c.args.size() == 3 && parse_float(c.args[0], &point.x) && parse_float(c.args[1], &point.y) &&
        parse_float(c.args[2], &point.z))
        return teleport_player(point);
    GameObject* target = engine::ScriptCommands::find_object(c.args[0]);
    if (!target) return engine::Status::fail("no object '" + c.args[0] + "'");
    float dist = 0;
    if (c.args.size() == 2 && !parse_float(c.args[1], &dist))
        return engine::Status::fail("DIST must be a number, got '" + c.args[1] + "'");
    engine::Result<GameObject*> player = find_player();
    if (!player) return player.status();
    point = target->transform().position();
    if (dist > 0) point = short_of(point, **player, dist);
    return teleport_player(point);
}

engine::Status lookat_command(const engine::ScriptCommand& c) {
    GameObject* target = engine::ScriptCommands::find_object(c.args[0]);
    if (!target) return engine::Status::fail("no object '" + c.args[0] + "'");
    return look_player_at(target->transform().position());
}

}  // namespace

// Keeps the target's height. With the player at (0, 0, 10), the target at (0, 2, 0) and `dist` 3,
// the flattened direction is (0, 0, 1) and the result (0, 2, 3).
Vec3 short_of(Vec3 target, const GameObject& player, float dist) {
    Vec3 away = player.transform().position() - target;
    away.y = 0;
    if (glm::length(away) <= engine::math::kEpsilonNormal) {
        // Straight above or below it: stand in front of it, as the player faces now.
        away = -player.transform().forward();
        away.y = 0;
        // A player facing straight up or down has no horizontal direction either; a fixed one
        // keeps normalize() from dividing by zero.
        if (glm::length(away) <= engine::math::kEpsilonNormal) away = Vec3(0, 0, -1);
    }
    return target + glm::normalize(away) * dist;
}

engine::Status teleport_player(Vec3 point) {
    engine::Result<GameObject*> found = find_player();
    if (!found) return found.status();
    GameObject* player = *found;
    engine::Transform& t = player->transform();
    t.set_position(point);
    // The physics world takes the new place now, so no step in between pushes the body back.
    engine::Physics::sync_transforms();
    bool grounded = false;
    auto* mover = player->get_component<engine::CharacterController>();
    if (mover && mover->is_active_and_enabled()) {
        // The short downward move both sets the body down and refreshes is_grounded(). A point 0.2
        // above a floor ends on it; one a full unit above does not reach it.
        mover->move(Vec3(0, -kSettle, 0));
        grounded = mover->is_grounded();
        if (!grounded) {
            // Nothing to stand on close below: back to the point itself, at rest in the air.
            t.set_position(point);
            engine::Physics::sync_transforms();
            mover->move(Vec3(0.0f));
        }
    }
    // Without this, air time and falling speed from before the teleport would carry on at the new
    // place.
    if (auto* pc = player->get_component<playercontroller>()) pc->placed(grounded);
    return engine::Status::ok();
}

engine::Status look_player_at(Vec3 point) {
    engine::Result<GameObject*> found = find_player();
    if (!found) return found.status();
    GameObject* player = *found;
    camerarotate* pitch = nullptr;
    if (auto* pc = player->get_component<playercontroller>(); pc && engine::alive(pc->recoilCamera))
        pitch = pc->recoilCamera->get_component<camerarotate>();
    // Falls back to a search below the body when the controller names no usable recoil camera.
    if (!pitch) pitch = player->get_component_in_children<camerarotate>();
    const Vec3 eye = pitch ? pitch->transform().position() : player->transform().position();
    const Vec3 to = point - eye;
    const float flat = std::sqrt(to.x * to.x + to.z * to.z);

    // A point straight above or below gives no yaw, so the body keeps its heading and only the
    // pitch changes.
    if (flat > engine::math::kEpsilonNormal) {
        // The yaw in the body's parent frame.
        engine::math::Quat world = engine::math::euler(0, std::atan2(to.x, to.z) * engine::math::kRad2Deg, 0);
        // With a parent yawed 90 degrees, a world yaw of 120 becomes a local yaw of 30.
        if (engine::Transform* parent = player->transform().parent())
            world = glm::inverse(parent->rotation()) * world;
        const float yaw = engine::math::euler_angles(world).y;
        // playerrotate eases towards its own stored angle every frame, so a rotation written past
        // it would be pulled back.
        if (auto* body = player->get_component<playerrotate>())
            body->face_yaw(yaw);
        else
            player->transform().set_local_rotation(engine::math::euler(0, yaw, 0));
    }
    // A point 3 units away and 3 units above the eye gives 45 degrees; up is positive.
    if (pitch) pitch->face_pitch(std::atan2(to.y, flat) * engine::math::kRad2Deg);
    // The weapon holders take the new view as their rest, so the weapon does not swing from the turn.
    for (gunsway* sway : player->get_components_in_children<gunsway>(true)) sway->start();
    return engine::Status::ok();
}

void install() {
    engine::ScriptCommands::set("teleport", teleport_command);
    engine::ScriptCommands::set("lookat", lookat_command);
}

namespace {
// Initializing this constant runs install(), so the commands register themselves without a caller.
[[maybe_unused]] const bool kInstalled = (install(), true);
}  // namespace

}  // namespace playercommands
