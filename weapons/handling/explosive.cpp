/*
 * Damage only lowers the hit points; update polls them and does the bursting, so several hits in
 * one frame still give one explosion.
 */
#include "weapons/handling/explosive.h"

#include "weapons/handling/blast.h"

NS_REGISTER(explosive) {
    c.field("hitpoints", &explosive::hitpoints);
    c.field("spawnobject", &explosive::spawnobject);
    c.field("explosion", &explosive::explosion);
    c.field("radius", &explosive::radius);
    c.field("power", &explosive::power);
    c.op("Damage", &explosive::Damage);
}

void explosive::update() {
    if (hitpoints > 0 || exploded_) return;
    // Set before the spawning, so that a later update cannot leave a second wreck.
    exploded_ = true;
    const engine::math::Vec3 p = transform().position();
    engine::instantiate(spawnobject, p, transform().rotation());
    engine::instantiate(explosion, p, engine::math::identity());
    PushBodiesAround(p, radius, power);
    engine::destroy(&game_object());
}
