/*
 * Holds the enabled sources and listeners and drives them once per frame. advance() moves the
 * sources first, then sends the listener's placement and the master volume if they changed, then
 * pumps the backend. Each component's system_ pointer records its registration and is null while
 * it belongs to no system.
 */
#include "engine/audio/audiosystem.h"

#include <algorithm>

#include "engine/audio/audiolistener.h"
#include "engine/audio/audiosource.h"
#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<SilentBackend>();
}

AudioSystem::~AudioSystem() {
    // Components that outlive the system (they should not) forget it.
    for (AudioSource* s : sources_) s->system_ = nullptr;
    for (AudioListener* l : listeners_) l->system_ = nullptr;
}

void AudioSystem::add(AudioSource* s) {
    if (s->system_) return;
    s->system_ = this;
    s->slot_ = sources_.size();
    sources_.push_back(s);
}

void AudioSystem::remove(AudioSource* s) {
    if (s->system_ != this) return;
    s->system_ = nullptr;
    // Removal takes constant time: the last source moves into the freed place and its slot_ is
    // corrected. With A, B, C, removing A leaves C, B.
    size_t i = s->slot_;
    sources_[i] = sources_.back();
    sources_[i]->slot_ = i;
    sources_.pop_back();
}

void AudioSystem::add(AudioListener* l) {
    if (l->system_) return;
    l->system_ = this;
    listeners_.push_back(l);
}

void AudioSystem::remove(AudioListener* l) {
    if (l->system_ != this) return;
    l->system_ = nullptr;
    // Keeps the order of the rest, since listener() takes the last entry.
    std::erase(listeners_, l);
}

void AudioSystem::scene_loaded(Scene&, const nlohmann::json&) {
    for (AudioSource* s : sources_) {
        if (s->clip_) Assets::keep(s->clip_);
        if (s->main_active_ && s->main_.clip) Assets::keep(s->main_.clip);
        for (const auto& v : s->shots_)
            if (v.clip) Assets::keep(v.clip);
    }
}

void AudioSystem::after_update() {
    advance(Time::unscaled_delta_time());
}

void AudioSystem::advance(double dt) {
    for (AudioSource* s : sources_) s->advance(dt, listener_paused_, *backend_, app_paused_);

    // Without a listener, sounds are heard from the origin, unrotated.
    math::Vec3 pos{0.0f};
    math::Quat rot = math::identity();
    if (AudioListener* l = listener()) {
        pos = l->transform().position();
        rot = l->transform().rotation();
    }
    float gain = volume_;
    // The flag forces the first send, which the comparison would skip if the values equalled the
    // initial sent_ ones; later calls send only changes.
    if (!listener_sent_ || pos != sent_position_ || rot != sent_rotation_ || gain != sent_gain_) {
        backend_->set_listener(pos, rot, gain);
        listener_sent_ = true;
        sent_position_ = pos;
        sent_rotation_ = rot;
        sent_gain_ = gain;
    }
    backend_->pump();
}

}  // namespace engine
