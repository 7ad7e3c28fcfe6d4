#include "weapons/family/genericshooter.h"

#include <algorithm>

NS_REGISTER(genericShooter) {
    RegisterFirearm(c);
    c.field("reloadSound", &genericShooter::reloadSound);
    c.field("fireAnimSpeed", &genericShooter::fireAnimSpeed);
    c.field("reloadAnim", &genericShooter::reloadAnim);
    c.field("clipShell", &genericShooter::clipShell);
}

void genericShooter::onstart() {
    if (begin_ready()) return;
    if (clipShell) clipShell->game_object().set_active(true);
    play_ready();
    if (inventory) inventory->showAIM(true);
}

void genericShooter::fire() {
    if (animating()) return;
    kick();
    start_routine("flashthemuzzle", flashthemuzzle());
    shoot_rays();
    play_shot_sound();
    if (myanimation && fireAnim) {
        if (engine::AnimationState* s = myanimation->state(fireAnim)) s->speed = fireAnimSpeed;
        myanimation->play(fireAnim);
    }
    currentammo -= 1;
    start_routine("ejectshell", ejectshell(shellejectdelay));
    if (currentammo <= 0) reload();
}

void genericShooter::reload() {
    if (animating() || !canreload || isreloading) return;
    const float t = clip_length(reloadAnim);
    start_routine("setreload", setreload(t));
    start_routine("deactivateShell", deactivateShell(t * 0.5f));
    play_on(myAudioSource, reloadSound);
    if (myanimation && reloadAnim) myanimation->play(reloadAnim);
}

engine::Routine genericShooter::setreload(float waitTime) {
    playercontrol().set_canclimb(false);
    if (inventory) inventory->canswitch = false;
    const int oldammo = currentammo;
    isreloading = true;
    canaim = false;
    co_await engine::wait_seconds(waitTime * 0.5f);
    // A reload takes up to a whole magazine from the reserve; what was left in the magazine is lost.
    const int taken = std::min(clipSize, ammo);
    currentammo = clipSize - oldammo > clipSize ? clipSize - oldammo : taken;
    ammo -= taken;
    store_reserve();
    co_await engine::wait_seconds(waitTime * 0.5f);
    isreloading = false;
    canaim = true;
    if (inventory) inventory->canswitch = true;
    playercontrol().set_canclimb(true);
}

engine::Routine genericShooter::deactivateShell(float waitTime) {
    if (!clipShell) co_return;
    clipShell->game_object().set_active(false);
    co_await engine::wait_seconds(waitTime);
    clipShell->game_object().set_active(true);
}
