#include "engine/audio/audiolistener.h"

#include <algorithm>

#include "engine/audio/audiosystem.h"
#include "engine/core/registry.h"

namespace engine {

namespace {
// The global pause and volume, reset whenever another engine is the running one.
struct GlobalAudio {
    const Engine* owner = nullptr;
    bool paused = false;
    float volume = 1;
};
GlobalAudio& global() {
    static GlobalAudio g;
    if (g.owner != Engine::current()) g = GlobalAudio{Engine::current(), false, 1.0f};
    return g;
}
}  // namespace

void AudioListener::set_pause(bool paused) {
    global().paused = paused;
}
bool AudioListener::paused() {
    return global().paused;
}
void AudioListener::set_volume(float volume) {
    global().volume = std::clamp(volume, 0.0f, 1.0f);
}
float AudioListener::volume() {
    return global().volume;
}

void AudioListener::on_enable() {
    if (Engine* e = Engine::current())
        if (AudioSystem* s = e->system<AudioSystem>()) s->add(this);
}

void AudioListener::on_disable() {
    if (system_) system_->remove(this);
}

NS_REGISTER_AS(engine::AudioListener, "AudioListener") {}

}  // namespace engine
