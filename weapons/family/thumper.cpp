/*
 * Fires two barrels in turn and reloads the empty ones, with currentammo deciding the barrel, the
 * reload clip and the number of cases. reload() starts ejectcases() and setreload() side by side,
 * and setreload() calls load_barrel() once or twice.
 */
#include "weapons/family/thumper.h"

#include <algorithm>

NS_REGISTER(Thumper) {
    RegisterFirearm(c, {"muzzle", "muzzlesmoke"});
    RegisterMagazine(c, {"clipShell"});
    c.field("reload2Sound", &Thumper::reload2Sound);
    c.field("reload2Anim", &Thumper::reload2Anim);
    c.field("muzzleLeft", &Thumper::muzzleLeft);
    c.field("muzzlesmokeleft", &Thumper::muzzlesmokeleft);
    c.field("muzzleRight", &Thumper::muzzleRight);
    c.field("muzzlesmokeright", &Thumper::muzzlesmokeright);
}

void Thumper::fire() {
    if (animating()) return;
    kick();
    // Must be read before the decrement: 2 loaded gives the left barrel, 1 the right.
    const bool right = currentammo == 1;
    start_routine("flashthemuzzle",
                  flash(right ? muzzleRight : muzzleLeft, right ? muzzlesmokeright : muzzlesmokeleft));
    shoot_rays(right ? muzzleRight : muzzleLeft);
    play_shot_sound();
    play_fire_anim(fireAnim);
    currentammo -= 1;
    if (currentammo <= 0) reload();
}

void Thumper::reload() {
    if (animating() || !canreload || isreloading) return;
    start_routine("ejectshell", ejectcases(shellejectdelay));
    const bool both = currentammo <= 0;
    const engine::AnimationClip* clip = both ? reloadAnim : reload2Anim;
    start_routine("setreload", setreload(clip_length(clip), both));
    play_on(myAudioSource, both ? reloadSound : reload2Sound);
    play_clip(clip);
}

engine::Routine Thumper::ejectcases(float waitTime) {
    // The cases are counted after this wait, from currentammo. The delay must therefore end before
    // load_barrel() first runs at half the reload clip, or fewer cases would fall.
    co_await engine::wait_seconds(waitTime);
    if (!shell || !shellPos) co_return;
    // One case for each fired barrel; they drop out of the open breech.
    for (int i = 0; i < clipSize - currentammo; ++i)
        engine::instantiate(shell, shellPos->position(), shellPos->rotation());
}

void Thumper::load_barrel() {
    // With clipSize 2 this is 1 cartridge, or 0 when the reserve is empty. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    const int loaded = std::clamp(clipSize / 2, 0, std::max(ammo, 0));
    currentammo += loaded;
    ammo -= loaded;
    store_reserve();
}

engine::Routine Thumper::setreload(float waitTime, bool both) {
    begin_reload_flags();
    co_await engine::wait_seconds(0.5f * waitTime);
    load_barrel();
    if (both) {
        // The three waits add up to the whole clip: for 2 s the barrels load at 1.0 s and 1.4 s
        // and the flags clear at 2.0 s. With one cartridge in reserve the second load adds
        // nothing.
        co_await engine::wait_seconds(0.2f * waitTime);
        load_barrel();
        co_await engine::wait_seconds(0.3f * waitTime);
    } else {
        co_await engine::wait_seconds(0.5f * waitTime);
    }
    end_reload_flags();
}
