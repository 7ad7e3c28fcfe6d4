/*
 * Two triggers, the fuse routine begun in start and the hit point check in update, meet in
 * explode, where `exploded_` lets only the first one spawn the explosion.
 */
#include "weapons/handling/grenade.h"

NS_REGISTER(grenade) {
    c.field("explosion", &grenade::explosion);
    c.field("waitTime", &grenade::waitTime);
    c.field("hitpoints", &grenade::hitpoints);
    c.op("Damage", &grenade::Damage);
    c.op("explode", &grenade::explode);
}

void grenade::start() {
    start_routine("waitanddestroy", waitanddestroy());
}

engine::Routine grenade::waitanddestroy() {
    // The fuse runs alongside update, so damage can beat it.
    co_await engine::wait_seconds(waitTime);
    explode();
}

void grenade::update() {
    if (hitpoints <= 0) explode();
}

void grenade::explode() {
    if (exploded_) return;
    exploded_ = true;
    engine::instantiate(explosion, transform().position(), transform().rotation());
    engine::destroy(&game_object());
}
