#include "weapons/family/blaster.h"

NS_REGISTER(blaster) {
    RegisterFirearm(c);
    RegisterMagazine(c);
    c.field("pumpSound", &blaster::pumpSound);
    c.field("pumpAnim", &blaster::pumpAnim);
}

void blaster::fire() {
    // The pump is part of the shot: no new shot while its sequence runs, even between its two clips.
    if (animating() || is_routine_running("setfire")) return;
    kick();
    start_routine("setfire", setfire());
    if (currentammo <= 0) reload();
}

engine::Routine blaster::setfire() {
    start_routine("flashthemuzzle", flashthemuzzle());
    shoot_rays();
    play_shot_sound();
    play_clip(fireAnim);
    currentammo -= 1;
    co_await engine::wait_seconds(clip_length(fireAnim));
    play_on(myAudioSource, pumpSound);
    play_clip(pumpAnim);
    start_routine("ejectshell", ejectshell(shellejectdelay));
    co_await engine::wait_seconds(clip_length(pumpAnim));
}
