/*
 * Shoots one projectile per finished animation: a shot is refused while animating, otherwise it
 * kicks, flashes, launches and then finishes the shot.
 */
#include "weapons/family/pulser.h"

#include "weapons/family/weaponmotion.h"

NS_REGISTER(pulser) {
    RegisterLauncher(c, {NS_NO_HITSCAN, NS_NO_CASES, "muzzlesmoke"});
}

pulser::pulser() {
    retract_rate_ = 5;
}

void pulser::onstart() {
    if (!FirstReadyThisFrame(ready_frame_)) return;
    if (begin_ready()) return;
    play_ready();
}

void pulser::fire() {
    if (animating()) return;
    kick();
    start_routine("flashthemuzzle", flashthemuzzle());
    launch();
    finish_shot();
}
