/*
 * Each move() call works in a fixed order: refresh the cached parts, turn, translate, then feed
 * the animator. Turning comes first so that the forward amount is measured against the new facing.
 * The fall speed, positive downwards, carries over between calls, so gravity acts only in frames
 * where something calls move() or stand().
 */
#include "engine/nav/navcharacter.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/nav/navmeshagent.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/physics.h"
#include "engine/physics/physicsworld.h"

namespace engine {

using math::Vec3;

void NavCharacter::awake() {
    find_parts();
}

void NavCharacter::find_parts() {
    parts_version_ = GameObject::hierarchy_version();
    if (!alive(controller_)) controller_ = get_component<CharacterController>();
    if (!alive(animator_)) animator_ = get_component<Animator>();
    if (!animator_) animator_ = game_object().get_component_in_children<Animator>();
    if (auto* agent = get_component<NavMeshAgent>()) {
        agent->update_position = false;
        agent->update_rotation = false;
    }
}

void NavCharacter::snap_to_ground(Vec3& p, float dt) {
    if (!PhysicsWorld::current()) {
        grounded_ = true;  // no ground to look for: keep the height
        return;
    }
    // The ray starts ground_snap above the feet and ends ground_snap plus this frame's fall below
    // them. With 0.5 and no fall it spans 0.5 above to 0.5 below; adding the fall lets a fast drop
    // still find the floor it would cross.
    float reach = ground_snap * 2 + fall_speed_ * dt;
    RaycastHit hit;
    if (Physics::raycast_solid(p + Vec3(0, ground_snap, 0), Vec3(0, -1, 0), reach, transform(), &hit)) {
        p.y = hit.point.y;
        fall_speed_ = 0;
        grounded_ = true;
        return;
    }
    fall_speed_ += gravity * dt;
    p.y -= fall_speed_ * dt;
    grounded_ = false;
}

void NavCharacter::move(Vec3 v) {
    // Parts added after this component. A missing controller is looked for again only when some
    // component came or went; a missing animator every frame (one in a child may become active).
    if (!animator_ || (!controller_ && parts_version_ != GameObject::hierarchy_version())) find_parts();
    float dt = Time::delta_time();
    Vec3 h = Vec3(v.x, 0, v.z) * move_speed_multiplier;
    Transform& t = transform();
    if (dt > 0) {
        if (glm::length(h) > 1e-3f) {
            float target = std::atan2(h.x, h.z) * math::kRad2Deg;
            float yaw = t.euler_angles().y;
            float d = math::delta_angle(yaw, target);
            // Turns the shorter way by at most turn_speed * dt: 7.2 degrees for 360 degrees per
            // second and a 0.02 s frame. Pitch and roll become 0.
            t.set_rotation(math::euler(0, yaw + std::clamp(d, -turn_speed * dt, turn_speed * dt), 0));
        }
        if (alive(controller_) && controller_->is_active_and_enabled()) {
            // On the ground a constant 1 unit per second replaces the accumulated fall, pressing
            // the controller onto the floor without speed building up.
            fall_speed_ = controller_->is_grounded() ? 1.0f : fall_speed_ + gravity * dt;
            controller_->move((h - Vec3(0, fall_speed_, 0)) * dt);
            grounded_ = controller_->is_grounded();
            Vec3 moved = controller_->velocity();
            velocity_ = Vec3(moved.x, 0, moved.z);
        } else {
            Vec3 p = t.position() + h * dt;
            snap_to_ground(p, dt);
            t.set_position(p);
            velocity_ = h;
        }
    }
    // Only the part of the requested velocity along the facing counts: with a reference of 3.5,
    // 1.75 straight ahead gives 0.5 and pure sideways motion gives 0.
    forward_ = reference_speed > 0 ? glm::dot(h, t.forward()) / reference_speed : 0.0f;
    if (alive(animator_)) {
        animator_->set_float("Forward", forward_, forward_damp_time, dt);
        animator_->speed = anim_speed_multiplier;
    }
}

NS_REGISTER_AS(engine::NavCharacter, "NavCharacter") {
    c.field("move_speed_multiplier", &NavCharacter::move_speed_multiplier);
    c.field("anim_speed_multiplier", &NavCharacter::anim_speed_multiplier);
    c.field("turn_speed", &NavCharacter::turn_speed);
    c.field("reference_speed", &NavCharacter::reference_speed);
    c.field("forward_damp_time", &NavCharacter::forward_damp_time);
    c.field("gravity", &NavCharacter::gravity);
    c.field("ground_snap", &NavCharacter::ground_snap);
}

}  // namespace engine
