/*
 * Replaces the bomb with its explosion after a delay. The routine's name, "explode", doubles as
 * the mark of a countdown in progress, so whoever starts it must use that same name.
 */
#include "weapons/handling/remotebomb.h"

NS_REGISTER(remotebomb) {
    c.field("waitdetonate", &remotebomb::waitdetonate);
    c.field("explosion", &remotebomb::explosion);
    c.op("detonate", &remotebomb::detonate);
}

void remotebomb::detonate() {
    if (is_routine_running("explode")) return;  // already counting down: one explosion only
    start_routine("explode", explode(waitdetonate));
}

engine::Routine remotebomb::explode(float waittime) {
    co_await engine::wait_seconds(waittime);
    engine::instantiate(explosion, transform().position(), transform().rotation());
    engine::destroy(&game_object());
}
