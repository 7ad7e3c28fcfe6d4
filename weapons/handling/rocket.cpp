/*
 * The removal timer starts in start, update keeps pushing, and a contact before the timer ends
 * brings the explosion instead.
 */
#include "weapons/handling/rocket.h"

#include "engine/physics/rigidbody.h"

NS_REGISTER(rocket) {
    c.field("speed", &rocket::speed);
    c.field("explosion", &rocket::explosion);
    c.field("waitTime", &rocket::waitTime);
}

void rocket::start() {
    engine::destroy(&game_object(), waitTime);
}

void rocket::update() {
    if (auto* rb = get_component<engine::Rigidbody>())
        rb->add_relative_force(engine::math::Vec3(0, 0, speed));
}

void rocket::on_collision_enter(const engine::Collision&) {
    // One impact can report several contacts; only the first spawns an explosion.
    if (hit_) return;
    hit_ = true;
    engine::instantiate(explosion, transform().position(), engine::math::identity());
    engine::destroy(&game_object());
}
