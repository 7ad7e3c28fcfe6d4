/*
 * Supplies the shared steps of a projectile shot and its reload. A subclass spawns the projectile
 * with launch() and calls finish_shot(), which spends a round and asks for a reload at zero.
 */
#include "weapons/family/launcher.h"

#include <algorithm>

Launcher::Launcher() {
    recoil = 5;
}

engine::GameObject* Launcher::launch() {
    if (!projectile || !projectilePos) return nullptr;
    return engine::instantiate(projectile, projectilePos->position(), projectilePos->rotation());
}

void Launcher::show_loaded(engine::Transform* loaded, bool on) {
    if (loaded) loaded->game_object().set_active(on);
}

void Launcher::finish_shot() {
    play_shot_sound();
    if (myanimation && fireAnim) {
        if (engine::AnimationState* s = myanimation->state(fireAnim)) s->speed = fireAnimSpeed;
        myanimation->play(fireAnim);
    }
    currentammo -= 1;
    if (currentammo <= 0) reload();
}

void Launcher::reload() {
    if (animating() || !canreload || isreloading) return;
    const float t = clip_length(reloadAnim);
    start_routine("setreload", setreload(t));
    // The magazine object returns at half the animation, whatever transfer_at_ says.
    if (clipShell) start_routine("deactivateShell", deactivateShell(t * 0.5f));
    play_on(myAudioSource, reloadSound);
    if (myanimation && reloadAnim) myanimation->play(reloadAnim);
}

// With a 2 s animation and transfer_at_ at 0.25, rounds arrive after 0.5 s and the weapon is
// released 1.5 s later. Rounds left in the magazine are lost: 2 loaded, 10 in reserve and a clip
// size of 6 become 6 and 4.
engine::Routine Launcher::setreload(float waitTime) {
    playercontrol().set_canclimb(false);
    if (inventory) inventory->canswitch = false;
    const int oldammo = currentammo;
    isreloading = true;
    canaim = false;
    co_await engine::wait_seconds(waitTime * transfer_at_);
    const int taken = std::min(clipSize, ammo);
    currentammo = clipSize - oldammo > clipSize ? clipSize - oldammo : taken;
    ammo -= taken;
    show_loaded(loaded_, true);
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    co_await engine::wait_seconds(waitTime * (1 - transfer_at_));
    isreloading = false;
    canaim = true;
    if (inventory) inventory->canswitch = true;
    playercontrol().set_canclimb(true);
}

engine::Routine Launcher::deactivateShell(float waitTime) {
    if (!clipShell) co_return;
    clipShell->game_object().set_active(false);
    co_await engine::wait_seconds(waitTime);
    clipShell->game_object().set_active(true);
}
