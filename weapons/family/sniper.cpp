/*
 * Fires and reloads through routines that end with the bolt clip where one is due. fire() starts
 * setfire() only when a cartridge is loaded and no earlier shot is in progress. reload() starts
 * two routines side by side, one for the ammunition and one for the magazine model, timed from the
 * same clip.
 */
#include "weapons/family/sniper.h"

NS_REGISTER(sniper) {
    RegisterFirearm(c);
    RegisterMagazine(c);
    c.field("ejectshellAnim", &sniper::ejectshellAnim);
}

void sniper::fire() {
    // The routine check also covers the moment between the fire clip's end and the bolt clip's
    // start, when no clip may be playing.
    if (currentammo >= 1 && !animating() && !is_routine_running("setfire"))
        start_routine("setfire", setfire());
    if (currentammo <= 0) reload();
}

engine::Routine sniper::setfire() {
    // An empty magazine makes no shot: the reload starts instead, and the count never goes below 0.
    if (currentammo < 1) {
        reload();
        co_return;
    }
    // Taken before the decrement: 2 cartridges give a bolt cycle, 1 gives none.
    const bool bolt = currentammo >= 2;
    start_routine("flashthemuzzle", flashthemuzzle());
    shoot_rays();
    play_shot_sound();
    kick();
    play_clip(fireAnim);
    currentammo -= 1;
    co_await engine::wait_seconds(clip_length(fireAnim));
    if (!bolt) co_return;  // the last cartridge: nothing to cycle
    play_clip(ejectshellAnim);
    play_on(myAudioSource, readySound);
    start_routine("ejectshell", ejectshell(shellejectdelay));
    co_await engine::wait_seconds(clip_length(ejectshellAnim));
}

void sniper::reload() {
    if (animating() || !canreload || isreloading) return;
    const float t = clip_length(reloadAnim);
    start_routine("setreload", setreload());
    // Half the clip is also when setreload() transfers the ammunition, so the two must change
    // together.
    start_routine("deactivateShell", deactivateShell(t * 0.5f));
}

engine::Routine sniper::setreload() {
    begin_reload_flags();
    play_on(myAudioSource, reloadSound);
    play_clip(reloadAnim);
    const int oldammo = currentammo;
    const float t = clip_length(reloadAnim);
    co_await engine::wait_seconds(0.5f * t);
    transfer(oldammo);
    co_await engine::wait_seconds(0.5f * t);
    play_on(myAudioSource, readySound);
    play_clip(ejectshellAnim);
    co_await engine::wait_seconds(clip_length(ejectshellAnim));
    end_reload_flags();
}
