/*
 * Turns collisions into knocks: awake finds the audio source, and each contact passes the speed,
 * source and clip checks before a sound starts.
 */
#include "weapons/handling/impactaudio.h"

#include "common/shared.h"
#include "engine/physics/physics.h"

NS_REGISTER(ImpactAudio) {
    c.field("myaudio", &ImpactAudio::myaudio);
    c.field("impactSounds", &ImpactAudio::impactSounds);
}

namespace {
constexpr float kHardHit = 2.0f;  // relative speed, units per second
}

void ImpactAudio::awake() {
    myaudio = get_component<engine::AudioSource>();
}

void ImpactAudio::on_collision_enter(const engine::Collision& collision) {
    // A speed of exactly 2 stays silent, and a knock still sounding is left to finish.
    if (glm::length(collision.relative_velocity) <= kHardHit || !myaudio || myaudio->is_playing()) return;
    if (impactSounds.size() < 2) return;
    myaudio->set_clip(PickWithoutRepeat(impactSounds));
    myaudio->pitch = RandomPitch();
    myaudio->play();
}
