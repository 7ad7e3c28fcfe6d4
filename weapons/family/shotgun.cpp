/*
 * Runs firing and reloading as timed routines paced by the lengths of their clips. fire() starts
 * setfire(), which shoots, waits out the fire clip and then pumps; reload() starts setreload(),
 * which moves shells one at a time from ammo to currentammo. The reload flags stay set from the
 * opening clip to the closing one.
 */
#include "weapons/family/shotgun.h"

NS_REGISTER(shotgun) {
    RegisterFirearm(c);
    c.field("handshell", &shotgun::handshell);
    c.field("pumpSound", &shotgun::pumpSound);
    c.field("reloadonceSound", &shotgun::reloadonceSound);
    c.field("reloadlastSound", &shotgun::reloadlastSound);
    c.field("toreloadAnim", &shotgun::toreloadAnim);
    c.field("reloadonceAnim", &shotgun::reloadonceAnim);
    c.field("reloadlastAnim", &shotgun::reloadlastAnim);
    c.field("pumpAnim", &shotgun::pumpAnim);
}

void shotgun::onstart() {
    if (readied_this_frame()) return;
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    if (handshell) handshell->game_object().set_active(false);
    if (begin_ready()) return;
    play_ready();
}

void shotgun::fire() {
    if (animating()) return;
    kick();
    start_routine("setfire", setfire());
    if (currentammo <= 0) reload();
}

engine::Routine shotgun::setfire() {
    // Read before the count drops below: with 2 shells left the pump follows, with 1 it does not.
    const bool last = currentammo <= 1;
    if (currentammo < 1) reload();
    start_routine("flashthemuzzle", flashthemuzzle());
    shoot_rays();
    play_shot_sound();
    play_clip(fireAnim);
    currentammo -= 1;
    co_await engine::wait_seconds(clip_length(fireAnim));
    // The pump throws out the case; after the last shell there is nothing to pump.
    if (last) co_return;
    play_on(myAudioSource, pumpSound);
    play_clip(pumpAnim);
    start_routine("ejectshell", ejectshell(shellejectdelay));
    co_await engine::wait_seconds(clip_length(pumpAnim));
}

void shotgun::reload() {
    if (animating() || !canreload || isreloading) return;
    start_routine("setreload", setreload());
}

engine::Routine shotgun::setreload() {
    begin_reload_flags();
    play_clip(toreloadAnim);
    co_await engine::wait_seconds(clip_length(toreloadAnim));
    // Both counts are read again on each pass. With clipSize 8, currentammo 5 and ammo 2, two
    // passes run and leave 7 loaded and 0 in reserve.
    while (currentammo != clipSize && ammo > 0) {
        play_clip(reloadonceAnim);
        play_on(myAudioSource, reloadonceSound);
        if (handshell) handshell->game_object().set_active(true);
        const float once = clip_length(reloadonceAnim);
        // The shell counts as loaded at 40% of the clip, when the hand shell disappears; the
        // remaining 60% completes the motion. Both counts change with no wait between them, so no
        // shell is counted twice or missing while the routine is suspended.
        co_await engine::wait_seconds(0.4f * once);
        ammo -= 1;
        currentammo += 1;
        if (handshell) handshell->game_object().set_active(false);
        store_reserve();
        co_await engine::wait_seconds(0.6f * once);
    }
    play_on(myAudioSource, reloadlastSound);
    play_clip(reloadlastAnim);
    start_routine("ejectshell", ejectshell(shellejectdelay * 1.5f));
    co_await engine::wait_seconds(clip_length(reloadlastAnim));
    end_reload_flags();
}
