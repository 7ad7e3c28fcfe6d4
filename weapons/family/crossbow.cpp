/*
 * Shows a bolt while the crossbow is loaded, hides it in the same call that launches the shot, and
 * leaves the draw out when begin_ready has restarted a reload.
 */
#include "weapons/family/crossbow.h"

#include "weapons/family/weaponmotion.h"

NS_REGISTER(crossbow) {
    RegisterLauncher(c, {NS_NO_HITSCAN, NS_NO_CASES, "muzzle", "muzzlesmoke"});
    c.field("arrow", &crossbow::arrow);
}

crossbow::crossbow() {
    manual_reload_ = false;
    retract_rate_ = 5;
    transfer_at_ = 0.6f;
}

void crossbow::onstart() {
    if (!FirstReadyThisFrame(ready_frame_)) return;
    loaded_ = arrow;
    if (begin_ready()) return;
    show_loaded(arrow, true);
    play_ready();
}

void crossbow::fire() {
    if (animating()) return;
    kick();
    show_loaded(arrow, false);
    launch();
    finish_shot();
}
