/*
 * Damage() only lowers the count and update() acts on it, so several hits before a frame still
 * leave one broken model.
 */
#include "weapons/handling/breakablelight.h"

NS_REGISTER(breakablelight) {
    c.field("hitpoints", &breakablelight::hitpoints);
    c.field("brokenobject", &breakablelight::brokenobject);
    c.op("Damage", &breakablelight::Damage);
}

void breakablelight::update() {
    if (hitpoints > 0 || broken_) return;
    broken_ = true;
    engine::instantiate(brokenobject, transform().position(), transform().rotation());
    engine::destroy(&game_object());
}
