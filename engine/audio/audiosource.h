#pragma once
// "AudioSource": plays clips from its object.
//
//   src->set_clip(clip); src->loop = true; src->play();   // the source's own clip
//   src->play_one_shot(jump);                              // on top; the source's clip is unchanged
//   if (!src->is_playing()) ...
//
// Clock: while it plays, a source advances by the frame's unscaled time x pitch (the time scale does
// not stop sounds; pause, and the global pause of AudioListener::set_pause, do). A clip of length L at
// pitch p therefore ends L / p seconds after it started, unless it loops. The clock is advanced by the
// AudioSystem after the frame's updates, invocations and timed sequences.
//
// is_playing() is true while the source's own clip plays (not paused by pause(), not past its end
// unless looping) or while a one-shot started on it still sounds. The global pause holds the clocks
// where they are but does not change is_playing(): the sources go on where they stopped when it
// lifts. Changing the clip to another one stops the source's own clip (one-shots go on); setting the
// same clip again changes nothing. Disabling the component or deactivating its object stops it.
// Every start of a clip (play, a one-shot) writes {"ev":"sound","path":...,"clip":...} to the trace.
//
// Scene fields: clip, loop, pitch (1), volume (1), mute, play_on_awake (true: plays the clip each
// time the component is enabled on an active object), spatial_blend (0 2D .. 1 3D), min_distance (1),
// max_distance (500), ignore_listener_pause, music (false: an effect; the player's music and effects
// volumes scale the two kinds, AudioListener::set_music_volume / set_effects_volume).

#include <cstddef>
#include <vector>

#include "engine/audio/audiobackend.h"
#include "engine/audio/audioclip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    bool loop = false;
    float pitch = 1;    // playback rate multiplier; 0 holds the clock, below 0 counts as 0
    float volume = 1;   // 0..1
    bool mute = false;  // silent, but the clock runs
    bool play_on_awake = true;
    float spatial_blend = 0;
    float min_distance = 1;    // units
    float max_distance = 500;  // units
    bool ignore_listener_pause = false;
    bool music = false;

    const AudioClip* clip() const { return clip_; }
    void set_clip(const AudioClip* clip);

    // Starts the clip from its beginning (also when it plays or is paused).
    void play();
    void pause();
    void unpause();
    // Ends the clip and every one-shot.
    void stop();
    // Plays `clip` once, at volume x volume_scale, leaving the source's clip and its playback alone.
    void play_one_shot(const AudioClip* clip, float volume_scale = 1);

    bool is_playing() const;
    bool is_paused() const { return paused_; }
    // Seconds into the source's own clip (0 when it does not play).
    float time() const { return static_cast<float>(main_.time); }
    void set_time(float seconds);
    size_t one_shots_sounding() const { return shots_.size(); }
    // Seconds into the newest one-shot of `clip` still sounding (0 for one asked for this frame), or -1
    // when none is.
    double one_shot_time(const AudioClip* clip) const;

    void on_enable() override;
    void on_disable() override;

    // Advances the clocks by `dt` seconds of unscaled time (the AudioSystem calls it once a frame).
    void advance(double dt, bool listener_paused, AudioBackend& backend);

private:
    friend class AudioSystem;
    struct Voice {
        const AudioClip* clip = nullptr;
        double time = 0;  // seconds into the clip
        float volume_scale = 1;
        bool started = false;  // handed to the backend
        VoiceId id = 0;
        VoiceParams sent;
    };
    void start_voice(Voice& v, bool main, bool frozen);
    // `finished`: the clock reached the end; the backend lets the voice run out by itself.
    void end_voice(Voice& v, bool finished);
    bool advance_voice(Voice& v, double step, bool looping);
    VoiceParams params_for(const Voice& v, bool frozen) const;
    void trace_start(const AudioClip& clip) const;

    const AudioClip* clip_ = nullptr;
    Voice main_;
    bool main_active_ = false;
    std::vector<Voice> shots_;
    bool paused_ = false;
    AudioSystem* system_ = nullptr;
    size_t slot_ = 0;
};

}  // namespace engine
