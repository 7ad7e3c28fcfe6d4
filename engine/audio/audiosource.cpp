/*
 * Keeps a clock for each sounding clip and mirrors it to the audio backend. Play calls only queue
 * a voice: the next advance() starts it in the backend, and later ones send changed parameters.
 * The clock kept here, not the backend, decides when a voice ends. The source's own clip uses
 * main_ with main_active_, while one-shots collect in shots_; both share the pause flag, pitch and
 * volume. A voice id of zero means there is nothing in the backend to update, seek or end.
 */
#include "engine/audio/audiosource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audiosystem.h"
#include "engine/automation/trace.h"
#include "engine/core/registry.h"

namespace engine {

namespace {
// Clock values within this of the end count as the end (sums of frame times are not exact).
constexpr double kEndSlack = 1e-9;
}  // namespace

void AudioSource::set_clip(const AudioClip* clip) {
    if (clip == clip_) return;
    if (main_active_) {
        end_voice(main_, false);
        main_active_ = false;
    }
    clip_ = clip;
}

void AudioSource::trace_start(const AudioClip& clip) const {
    if (!Trace::enabled()) return;
    OrderedJson j;
    j["path"] = game_object().path();
    j["clip"] = clip.name();
    Trace::event("sound", j);
}

void AudioSource::start_voice(Voice& v, bool main, bool frozen) {
    v.started = true;
    if (!system_) return;
    v.sent = params_for(v, frozen);
    // params_for() leaves loop alone, so it is set here and again in advance(); only the main
    // voice may loop.
    v.sent.loop = main && loop;
    v.id = system_->backend().start(*v.clip, v.time, v.sent);
}

void AudioSource::end_voice(Voice& v, bool finished) {
    if (v.id && system_) {
        if (finished)
            system_->backend().release(v.id);
        else
            system_->backend().stop(v.id);
    }
    // Resetting the voice drops its id and puts its clock at zero, so time() reads 0 once the main
    // clip ends.
    v = Voice{};
}

void AudioSource::play() {
    paused_ = false;
    if (main_active_) end_voice(main_, false);
    main_active_ = false;
    if (!clip_) return;
    main_.clip = clip_;
    main_.time = 0;
    main_active_ = true;
    trace_start(*clip_);
}

// Sets a flag only; the next advance() passes it to the backend and holds the clocks of the main
// clip and the one-shots alike.
void AudioSource::pause() {
    paused_ = true;
}

void AudioSource::unpause() {
    paused_ = false;
}

void AudioSource::stop() {
    if (main_active_) end_voice(main_, false);
    main_active_ = false;
    for (auto& v : shots_) end_voice(v, false);
    shots_.clear();
    paused_ = false;
}

void AudioSource::play_one_shot(const AudioClip* clip, float volume_scale) {
    if (!clip) return;
    Voice v;
    v.clip = clip;
    v.volume_scale = volume_scale;
    shots_.push_back(v);
    trace_start(*clip);
}

double AudioSource::one_shot_time(const AudioClip* clip) const {
    // The one-shots of a source advance by the same step, so the smallest time belongs to the
    // latest start.
    double newest = -1;
    for (const Voice& v : shots_)
        if (v.clip == clip && (newest < 0 || v.time < newest)) newest = v.time;
    return newest;
}

bool AudioSource::is_playing() const {
    if (paused_) return false;
    return main_active_ || !shots_.empty();
}

void AudioSource::set_time(float seconds) {
    if (!main_active_) return;
    // A voice not yet started has no id, so it skips the seek and starts from this time instead.
    // Setting a non-looping clip to its full length makes the next advance() end it.
    main_.time = std::clamp(static_cast<double>(seconds), 0.0, main_.clip->length_precise());
    if (main_.id && system_) system_->backend().seek(main_.id, main_.time);
}

VoiceParams AudioSource::params_for(const Voice& v, bool frozen) const {
    VoiceParams p;
    p.spatial_blend = spatial_blend;
    if (spatial_blend > 0) p.position = transform().position();
    p.min_distance = min_distance;
    p.max_distance = max_distance;
    p.pitch = std::max(pitch, 0.0f);
    // Clamped before the category volume: volume 0.8 at scale 2 gives 1, and an effects volume of
    // 0.5 then brings it to 0.5.
    p.gain = mute ? 0.0f : std::clamp(volume * v.volume_scale, 0.0f, 1.0f);
    if (system_) p.gain *= music ? system_->music_volume_ : system_->effects_volume_;
    p.paused = frozen;
    return p;
}

bool AudioSource::advance_voice(Voice& v, double step, bool looping) {
    double len = v.clip->length_precise();
    v.time += step;
    // A looping clip of length 0 cannot wrap and falls through to the end test, which ends it. In
    // a 2 second clip, 2.2 wraps to 0.2, so the overshoot is kept.
    if (looping && len > 0) {
        if (v.time >= len) v.time = std::fmod(v.time, len);
        return true;
    }
    return v.time < len - kEndSlack;
}

void AudioSource::advance(double dt, bool listener_paused, AudioBackend& backend) {
    bool frozen = paused_ || (listener_paused && !ignore_listener_pause);
    double step = frozen ? 0.0 : dt * std::max(pitch, 0.0f);
    // Voices reach the backend at the clock time they start from, then the clock moves on.
    auto sync = [&](Voice& v, bool main) {
        if (!v.started) {
            start_voice(v, main, frozen);
            return;
        }
        if (!v.id) return;
        VoiceParams p = params_for(v, frozen);
        p.loop = main && loop;
        if (!(p == v.sent)) {
            backend.update(v.id, p);
            v.sent = p;
        }
    };
    if (main_active_) {
        sync(main_, true);
        if (!advance_voice(main_, step, loop)) {
            end_voice(main_, true);
            main_active_ = false;
        }
    }
    for (size_t i = 0; i < shots_.size();) {
        sync(shots_[i], false);
        if (advance_voice(shots_[i], step, false)) {
            ++i;
        } else {
            // Erasing shifts the next voice into index i, so i stays put.
            end_voice(shots_[i], true);
            shots_.erase(shots_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void AudioSource::on_enable() {
    if (Engine* e = Engine::current())
        if (AudioSystem* s = e->system<AudioSystem>()) s->add(this);
    if (play_on_awake && clip_) play();
}

void AudioSource::on_disable() {
    // Stopping must come first: remove() clears system_, and without it end_voice() could not
    // reach the backend.
    stop();
    if (system_) system_->remove(this);
}

NS_REGISTER_AS(engine::AudioSource, "AudioSource") {
    // Goes through set_clip() so that a new clip stops the old one; the plain fields below are
    // picked up by the next advance().
    c.property<const AudioClip*>(
        "clip", [](const AudioSource& s) { return s.clip(); },
        [](AudioSource& s, const AudioClip* const& v) { s.set_clip(v); });
    c.field("loop", &AudioSource::loop);
    c.field("pitch", &AudioSource::pitch);
    c.field("volume", &AudioSource::volume);
    c.field("music", &AudioSource::music);
    c.field("mute", &AudioSource::mute);
    c.field("play_on_awake", &AudioSource::play_on_awake);
    c.field("spatial_blend", &AudioSource::spatial_blend);
    c.field("min_distance", &AudioSource::min_distance);
    c.field("max_distance", &AudioSource::max_distance);
    c.field("ignore_listener_pause", &AudioSource::ignore_listener_pause);
    c.op("play", &AudioSource::play);
    c.op("pause", &AudioSource::pause);
    c.op("unpause", &AudioSource::unpause);
    c.op("stop", &AudioSource::stop);
}

}  // namespace engine
