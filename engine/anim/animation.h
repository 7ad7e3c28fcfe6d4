#pragma once
// "Animation": plays clips on its object and its children by name, one state per clip.
//
//   anim->state("fire")->speed = 1.1f;   // state() is null for a name it does not have
//   anim->play("fire");                  // stops the others; a clip already playing goes on
//   if (!anim->is_playing()) ...         // any clip / is_playing("reload"): that one
//   anim->cross_fade("idle", 0.3f);      // fades the others out over 0.3 s
//   anim->play_queued("reload");         // starts when everything playing now has ended
//
// Time: states advance by the frame's scaled time x their speed (at time scale 0 they freeze), so a
// clip of length L played at speed s plays for L / s seconds: a "once" clip then writes its last pose
// and stops; a "loop" clip wraps; a "clamp" clip holds its last pose and keeps playing until stopped.
// Stopping leaves the pose as it is. The pose is written by the animation system after the frame's
// updates, invocations and timed sequences.
//
// Scene fields: "clips" (list of clip asset names or inline clips; each gives a state named after the
// clip), "clip" (the default clip, also added to the states), "play_automatically" (true: the default
// clip starts at the first animation step after the component is enabled, unless something was played
// in between).

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animationclip.h"
#include "engine/anim/animationsystem.h"
#include "engine/anim/pose.h"

namespace engine {

class AnimationState {
public:
    // Playback speed multiplier (1: as authored; 0 holds the clip where it is).
    float speed = 1.0f;
    WrapMode wrap_mode = WrapMode::Once;

    const std::string& name() const { return name_; }
    const AnimationClip* clip() const { return clip_; }
    float length() const { return clip_->length(); }  // seconds of the clip, whatever the speed
    // Seconds of clip time since the state started (grows past the length while looping).
    float time() const { return static_cast<float>(time_); }
    void set_time(float seconds) { time_ = seconds; }
    float normalized_time() const { return length() > 0 ? static_cast<float>(time_ / length()) : 0.0f; }
    void set_normalized_time(float t) { time_ = static_cast<double>(t) * length(); }
    bool playing() const { return enabled_; }
    float weight() const { return weight_; }

private:
    friend class Animation;
    std::string name_;
    const AnimationClip* clip_ = nullptr;
    double time_ = 0;
    bool enabled_ = false;
    float weight_ = 0;
    float fade_rate_ = 0;  // weight per second; negative fades out, then stops
};

class Animation : public AnimatedComponent {
public:
    bool play_automatically = true;

    const std::vector<const AnimationClip*>& clips() const { return clips_; }
    void set_clips(const std::vector<const AnimationClip*>& clips);
    const AnimationClip* clip() const { return default_clip_; }
    void set_clip(const AnimationClip* clip);
    // Adds a state for `clip` under `name` (the clip's name when empty); replaces a state of that name.
    void add_clip(const AnimationClip* clip, std::string_view name = {});

    // Plays the state of that name from its start (a state already playing goes on), stopping every
    // other state. False, with a log line, when there is no such state.
    bool play(std::string_view name);
    bool play(const AnimationClip* clip);
    bool play();  // the default clip
    void stop();  // every state; their times go back to 0
    void stop(std::string_view name);
    bool is_playing() const;
    bool is_playing(std::string_view name) const;
    // Starts (or goes on with) the state, raising its weight to 1 over `fade` seconds while the others
    // fade out and stop.
    void cross_fade(std::string_view name, float fade = 0.3f);
    // Starts the state from its beginning once every state playing now has stopped (at once when none
    // plays). Queued states start in the order queued.
    void play_queued(std::string_view name);
    AnimationState* state(std::string_view name);
    AnimationState* state(const AnimationClip* clip);
    size_t state_count() const { return states_.size(); }

    void on_enable() override;
    void on_disable() override;
    void animate(float dt) override;

private:
    AnimationState* find(std::string_view name);
    const AnimationState* find(std::string_view name) const;
    void begin_state(AnimationState& s);
    void rebuild_states();

    std::vector<const AnimationClip*> clips_;
    const AnimationClip* default_clip_ = nullptr;
    std::deque<AnimationState> states_;  // stable addresses for state()
    std::vector<AnimationState*> queue_;
    bool autoplay_pending_ = false;
    anim::BindingCache bindings_;
    anim::PoseBlender blender_;
};

}  // namespace engine
