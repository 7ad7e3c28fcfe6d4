/*
 * Forwards the global pause and volume settings to fields of the running engine's AudioSystem,
 * which applies them when it next advances, and registers enabled listeners there so that it can
 * read their transform.
 */
#include "engine/audio/audiolistener.h"

#include <algorithm>

#include "engine/audio/audiosystem.h"
#include "engine/core/registry.h"

namespace engine {

namespace {
AudioSystem* running_system() {
    Engine* e = Engine::current();
    return e ? e->system<AudioSystem>() : nullptr;
}
}  // namespace

void AudioListener::set_pause(bool paused) {
    if (AudioSystem* s = running_system()) s->listener_paused_ = paused;
}
bool AudioListener::paused() {
    AudioSystem* s = running_system();
    return s && s->listener_paused_;
}
// Clamped on write, so 1.5 is stored as 1. The system sends this value as the listener's gain,
// while the music and effects volumes scale each source's voices.
void AudioListener::set_volume(float volume) {
    if (AudioSystem* s = running_system()) s->volume_ = std::clamp(volume, 0.0f, 1.0f);
}
float AudioListener::volume() {
    AudioSystem* s = running_system();
    return s ? s->volume_ : 1.0f;
}

void AudioListener::set_music_volume(float volume) {
    if (AudioSystem* s = running_system()) s->music_volume_ = std::clamp(volume, 0.0f, 1.0f);
}
float AudioListener::music_volume() {
    AudioSystem* s = running_system();
    return s ? s->music_volume_ : 1.0f;
}
void AudioListener::set_effects_volume(float volume) {
    if (AudioSystem* s = running_system()) s->effects_volume_ = std::clamp(volume, 0.0f, 1.0f);
}
float AudioListener::effects_volume() {
    AudioSystem* s = running_system();
    return s ? s->effects_volume_ : 1.0f;
}

void AudioListener::on_enable() {
    if (Engine* e = Engine::current())
        if (AudioSystem* s = e->system<AudioSystem>()) s->add(this);
}

// Leaves through the pointer stored at registration, which the system's destructor clears, so
// nothing is called on a system already gone.
void AudioListener::on_disable() {
    if (system_) system_->remove(this);
}

NS_REGISTER_AS(engine::AudioListener, "AudioListener") {}

}  // namespace engine
