/*
 * Contact and lost hit points both lead to explode, whose flag makes the burst happen once even
 * when both occur together or several contacts arrive.
 */
#include "weapons/handling/molotovcocktail.h"

NS_REGISTER(molotovcocktail) {
    c.field("explosion", &molotovcocktail::explosion);
    c.field("brokenmodel", &molotovcocktail::brokenmodel);
    c.field("hitpoints", &molotovcocktail::hitpoints);
    c.op("Damage", &molotovcocktail::Damage);
    c.op("explode", &molotovcocktail::explode);
}

void molotovcocktail::update() {
    if (hitpoints <= 0) explode();
}

void molotovcocktail::on_collision_enter(const engine::Collision&) {
    explode();
}

void molotovcocktail::explode() {
    if (exploded_) return;
    exploded_ = true;
    // Both spawned objects share the bottle's last pose, so the broken model lies as the bottle
    // did.
    const engine::math::Vec3 p = transform().position();
    const engine::math::Quat r = transform().rotation();
    engine::instantiate(explosion, p, r);
    engine::instantiate(brokenmodel, p, r);
    engine::destroy(&game_object());
}
