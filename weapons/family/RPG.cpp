/*
 * Shows the rocket in the tube on readying and hides it on firing, which is refused while an
 * animation runs.
 */
#include "weapons/family/RPG.h"

#include "weapons/family/weaponmotion.h"

NS_REGISTER(RPG) {
    RegisterLauncher(c, {NS_NO_HITSCAN, NS_NO_CASES});
    c.field("rocket", &RPG::rocket);
}

RPG::RPG() {
    transfer_at_ = 0.2f;
}

void RPG::onstart() {
    if (!FirstReadyThisFrame(ready_frame_)) return;
    loaded_ = rocket;
    // A true result ends readying here, before the rocket is shown.
    if (begin_ready()) return;
    show_loaded(rocket, true);
    play_ready();
}

void RPG::fire() {
    if (animating()) return;
    start_routine("flashthemuzzle", flashthemuzzle());
    kick();
    show_loaded(rocket, false);
    launch();
    finish_shot();
}
