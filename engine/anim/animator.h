#pragma once
// "Animator": runs an animator controller (engine/anim/animatorcontroller.h) on its object: parameters
// (bool, float, int, trigger) choose the state through the controller's transitions, and the state's
// clip (or blend of clips) poses the object and its children.
//
//   animator->set_bool("Attack", true);
//   animator->set_trigger("GetHit");                 // stays set until a transition consumes it
//   animator->set_float("speed", v, 2.0f, 0.1f);     // damped towards v: damping time 2 s, step 0.1 s
//   animator->speed = 0.7f;                          // playback speed of every state
//   animator->set_enabled(true);                     // starts the default state
//
// Each frame (animation system, scaled game time): the current state (and a state fading out) advances
// by dt x state speed x `speed`; then the first transition whose conditions hold fires (consuming the
// triggers among its conditions) and starts its cross-fade; then the pose is written.
// Disabling the component freezes the pose; enabling it starts the default state from its beginning
// (parameters keep their values). Without a controller the parameters are a free set of named values
// (set creates them); with one, names it does not declare are logged once and ignored.
//
// Scene fields: "controller" (asset name or inline document), "speed".

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animationsystem.h"
#include "engine/anim/animatorcontroller.h"
#include "engine/anim/pose.h"

namespace engine {

class Animator : public AnimatedComponent {
public:
    // Playback speed multiplier of every state (1: as authored).
    float speed = 1.0f;
    // In a headless run nothing draws, so tracks that only move meshes (pose.h: BindingCache::mesh_only)
    // are sampled and written only when the pose is asked for (write_pose(), AnimationSystem::
    // write_poses()); states, clip times, transitions and every other track run as always. For an
    // animator whose meshes nothing else reads.
    bool defer_mesh_pose = false;

    const AnimatorController* controller() const { return controller_; }
    // Replaces the controller: parameters take its defaults and the default state starts.
    void set_controller(const AnimatorController* controller);

    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    void set_float(std::string_view name, float value);
    // Moves the parameter towards `target` along a critically damped path that closes most of the
    // gap in about `damp_time` seconds, advancing it by `step` seconds (the caller's fixed step, not
    // necessarily the frame time). A damp_time of 0 or less sets the target at once.
    void set_float(std::string_view name, float target, float damp_time, float step);
    float get_float(std::string_view name) const;
    void set_integer(std::string_view name, int value);
    int get_integer(std::string_view name) const;
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    bool get_trigger(std::string_view name) const;  // set and not yet consumed
    bool has_parameter(std::string_view name) const;

    // The state playing (the destination while a cross-fade runs); empty without a controller.
    const std::string& current_state() const;
    bool is_in_state(std::string_view state) const { return current_state() == state; }
    // Normalised time of the current state (1 = one full play-through; grows past 1).
    float normalized_time() const;
    bool in_transition() const { return previous_ >= 0; }
    // Jumps to a state at a normalised time / cross-fades to it over `duration` seconds.
    void play(std::string_view state, float normalized_time = 0);
    void cross_fade(std::string_view state, float duration);

    void on_enable() override;
    void on_disable() override;
    void animate(float dt) override;
    // Writes the tracks the last frame left unwritten: afterwards the pose is the whole last pose.
    void write_pose() override;

private:
    struct Param {
        std::string name;
        AnimatorParamType type = AnimatorParamType::Float;
        float value = 0;
        float velocity = 0;  // of the damped float
    };
    Param* param(std::string_view name, AnimatorParamType type, bool create);
    const Param* find_param(std::string_view name) const;
    void reset_parameters();
    void enter(int state, float normalized, float fade);
    float state_length(int state) const;
    bool conditions_hold(const AnimatorTransition& t) const;
    void run_transitions();
    void sample_state(int state, float normalized, float weight);
    // The frame's clip samples: what the pose blends, kept for a deferred write.
    struct Sample {
        const AnimationClip* clip;
        float t;  // clip time, seconds
        float w;
    };
    enum class Tracks { All, Read, Meshes };  // Read: all but the mesh-only ones
    void blend(Tracks which);

    const AnimatorController* controller_ = nullptr;
    std::vector<Param> params_;
    int current_ = -1;
    float current_time_ = 0;  // normalised
    int previous_ = -1;       // the state fading out, -1 when no cross-fade runs
    float previous_time_ = 0;
    float fade_ = 0;  // seconds of the cross-fade
    float fade_elapsed_ = 0;
    mutable std::vector<std::string> warned_;
    anim::BindingCache bindings_;
    anim::PoseBlender blender_;
    std::vector<Sample> samples_;
    bool pose_behind_ = false;  // mesh tracks of the last samples are not written yet
};

}  // namespace engine
