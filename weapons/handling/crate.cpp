/*
 * Gathers damage in `hitpoints` and bursts from update(), so several hits between frames cause one
 * burst.
 */
#include "weapons/handling/crate.h"

#include "weapons/handling/blast.h"

NS_REGISTER(crate) {
    c.field("hitpoints", &crate::hitpoints);
    c.field("spawnobject", &crate::spawnobject);
    c.field("radius", &crate::radius);
    c.field("power", &crate::power);
    c.op("Damage", &crate::Damage);
}

void crate::update() {
    if (hitpoints > 0 || broken_) return;
    // Set first, so a further update() cannot spawn a second broken crate.
    broken_ = true;
    engine::instantiate(spawnobject, transform().position(), transform().rotation());
    PushBodiesAround(transform().position(), radius, power);
    engine::destroy(&game_object());
}
