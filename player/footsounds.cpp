#include "player/footsounds.h"

#include "common/shared.h"
#include "engine/audio/audiosource.h"

NS_REGISTER(footsounds) {
    c.field("Sounds", &footsounds::Sounds);
}

void footsounds::start() {
    myaudio = get_component<engine::AudioSource>();
}

void footsounds::on_collision_enter(const engine::Collision&) {
    if (!myaudio || myaudio->is_playing() || Sounds.empty()) return;
    // With a single clip that clip plays every time; slot 0 is only skipped when there is a choice.
    const engine::AudioClip* clip = PickWithoutRepeat(Sounds);
    if (!clip) return;
    myaudio->set_clip(clip);
    myaudio->pitch = RandomPitch();
    myaudio->play();
}
