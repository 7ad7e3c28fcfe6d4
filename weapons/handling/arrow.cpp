/*
 * Uses the arrow's own rigid body as its flying state: update() pushes while the body exists, and
 * the first usable collision removes it, which ends both the push and any further hits.
 */
#include "weapons/handling/arrow.h"

#include "common/shared.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

NS_REGISTER(arrow) {
    c.field("speed", &arrow::speed);
    c.field("damage", &arrow::damage);
}

namespace {
constexpr float kStickPush = 100.0f;
}

void arrow::update() {
    if (auto* rb = get_component<engine::Rigidbody>())
        rb->add_relative_force(engine::math::Vec3(0, 0, speed));
}

void arrow::on_collision_enter(const engine::Collision& collision) {
    auto* body = get_component<engine::Rigidbody>();
    if (!body || !collision.other) return;  // already stuck
    // Without contact points the arrow sticks at its present position.
    const engine::math::Vec3 point =
        collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
    // Read before the arrow is attached to what it hit; this is the way the arrow points, not its
    // measured velocity.
    const engine::math::Vec3 flight = transform().forward();
    engine::GameObject& hit = collision.other->game_object();
    transform().set_parent(&hit.transform(), true);
    transform().set_position(point);
    if (collision.rigidbody) collision.rigidbody->add_force_at_position(flight * kStickPush, point);
    SendDamage(hit, damage);
    // Removed at once, so another collision finds no body and cannot deal damage twice.
    engine::destroy_immediate(body);
}
