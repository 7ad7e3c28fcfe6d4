/*
 * Picks and plays a clip entirely within start; without an audio source or two clips it does
 * nothing at all.
 */
#include "weapons/handling/playrandomsound.h"

#include "common/shared.h"

NS_REGISTER(playrandomsound) {
    c.field("Sounds", &playrandomsound::Sounds);
}

void playrandomsound::start() {
    myaudio = get_component<engine::AudioSource>();
    if (!myaudio || Sounds.size() < 2) return;
    myaudio->set_clip(PickWithoutRepeat(Sounds));
    myaudio->pitch = RandomPitch();
    myaudio->play_one_shot(myaudio->clip());
}
