/*
 * Readies the weapon at most once per frame and fires by launching a projectile, with the flash
 * and the case running as separate routines. When begin_ready() returns true, the draw is left
 * out.
 */
#include "weapons/family/slugger.h"

#include "weapons/family/weaponmotion.h"

NS_REGISTER(slugger) {
    RegisterLauncher(c, {NS_NO_HITSCAN}, true);
}

slugger::slugger() {
    retract_rate_ = 5;
}

void slugger::onstart() {
    if (!FirstReadyThisFrame(ready_frame_)) return;
    if (begin_ready()) return;
    if (clipShell) clipShell->game_object().set_active(true);
    play_ready();
}

void slugger::fire() {
    if (animating()) return;
    kick();
    start_routine("flashthemuzzle", flashthemuzzle());
    launch();
    start_routine("ejectshell", ejectshell(shellejectdelay));
    finish_shot();
}
