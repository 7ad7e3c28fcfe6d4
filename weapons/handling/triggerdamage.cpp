/*
 * Contact drives the effects: each stay call sets the emission, keeps the sound looping and sends
 * a slice of damage, while rest undoes the effects. The switch is read on every call, so other
 * code only needs to set `setOn`.
 */
#include "weapons/handling/triggerdamage.h"

#include "common/shared.h"
#include "engine/render/particlesystem.h"

NS_REGISTER(triggerdamage) {
    c.field("damage", &triggerdamage::damage);
    c.field("particles", &triggerdamage::particles);
    c.field("bloodparticles", &triggerdamage::bloodparticles);
    c.field("impactsound", &triggerdamage::impactsound);
    c.field("myAudioSource", &triggerdamage::myAudioSource);
    c.field("setOn", &triggerdamage::setOn);
}

namespace {
constexpr float kEffectRate = 10.0f;  // particles per second while something is cut
}

void triggerdamage::start() {
    if (myAudioSource) myAudioSource->stop();
}

void triggerdamage::rest() {
    if (particles) engine::set_emission_rate(*particles, 0);
    if (bloodparticles) engine::set_emission_rate(*bloodparticles, 0);
    if (myAudioSource) myAudioSource->stop();
}

void triggerdamage::update() {
    // Stay calls come only with something inside; this quiets the effects when the volume is empty
    // too.
    if (!setOn) rest();
}

void triggerdamage::on_trigger_stay(engine::Collider& other, float step) {
    if (!setOn) {
        rest();
        return;
    }
    engine::GameObject* effects = other.game_object().compare_tag("flesh") ? bloodparticles : particles;
    if (effects) engine::set_emission_rate(*effects, kEffectRate);
    // Starts the loop only when silent; otherwise every step would restart the clip.
    if (myAudioSource && !myAudioSource->is_playing()) {
        myAudioSource->set_clip(impactsound);
        myAudioSource->loop = true;
        myAudioSource->volume = 1;
        myAudioSource->play();
    }
    // Scaled by the step: 5 per second with a step of 0.02 sends 0.1 each time.
    SendDamage(other.game_object(), damage * step);
}

void triggerdamage::on_trigger_exit(engine::Collider&) {
    rest();
}
