/*
 * Plays a controller's states on an object by turning them into a weighted list of clip samples.
 * animate() moves the clocks of the current state and of one fading out, lets run_transitions()
 * pick a new state through enter(), refills samples_ and has blend() write the pose. Under a
 * controller, params_ keeps the declaration order, because transitions and blends refer to
 * parameters by index. A fade runs exactly while previous_ is 0 or more, and fade_ is then above
 * 0. With deferral on, write_pose() later blends the same samples_ for the mesh tracks.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {

namespace {

// A critically damped approach of `target` (the usual smooth-damp integration): `velocity` carries
// over between calls; the result never overshoots the target.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt) {
    smooth_time = std::max(0.0001f, smooth_time);
    // Example from rest: current 0, target 1, smooth_time 2 and dt 0.1 give omega 1, x 0.1 and
    // decay about 0.905. The result is about 0.0046 and velocity rises to about 0.09, so motion
    // starts gently.
    float omega = 2.0f / smooth_time;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Holds when the step passed the target, whether rising or falling; the value then snaps to it
    // and stops.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

// Weights of a 1D blend at `value`: the two entries around it, linearly; the end ones outside.
void blend_weights(const std::vector<AnimatorBlendEntry>& blend, float value, float* w) {
    // Needs at least one entry, as front() and back() are read unchecked, and ascending
    // thresholds, which parse() sorts them into.
    size_t n = blend.size();
    std::fill(w, w + n, 0.0f);
    if (value <= blend.front().threshold) {
        w[0] = 1;
        return;
    }
    if (value >= blend.back().threshold) {
        w[n - 1] = 1;
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        float a = blend[i].threshold, b = blend[i + 1].threshold;
        if (value >= a && value <= b) {
            // With thresholds 0, 2 and 6, a value of 3 gives f = 0.25 and weights 0, 0.75, 0.25.
            // The test keeps equal thresholds from dividing by zero.
            float f = b > a ? (value - a) / (b - a) : 1.0f;
            w[i] = 1 - f;
            w[i + 1] = f;
            return;
        }
    }
}

constexpr size_t kMaxBlend = 16;

}  // namespace

void Animator::set_controller(const AnimatorController* controller) {
    controller_ = controller;
    params_.clear();
    reset_parameters();
    bindings_.clear();
    // Ends a running fade too, since previous_ is an index into the old controller's states.
    previous_ = -1;
    current_ = controller_ ? controller_->default_state() : -1;
    current_time_ = 0;
}

void Animator::reset_parameters() {
    if (!controller_) return;
    for (const auto& def : controller_->parameters()) {
        Param p;
        p.name = def.name;
        p.type = def.type;
        p.value = def.default_value;
        params_.push_back(std::move(p));
    }
}

const Animator::Param* Animator::find_param(std::string_view name) const {
    for (const auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

Animator::Param* Animator::param(std::string_view name, AnimatorParamType type, bool create) {
    Param* p = const_cast<Param*>(find_param(name));
    // Only a free parameter set may grow. With a controller, params_ must match its declarations
    // index for index, so an unknown name is reported instead.
    if (!p && create && !controller_) {
        params_.push_back(Param{std::string(name), type, 0, 0});
        return &params_.back();
    }
    std::string problem;
    if (!p)
        problem = "no parameter '" + std::string(name) + "'";
    else if (p->type != type)
        problem = "parameter '" + std::string(name) + "' has another type";
    else
        return p;
    // One warning per name for this animator, whatever the problem, so a setter called every frame
    // does not flood the log.
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.emplace_back(name);
        Log::warning("Animator on " + game_object().path() + ": " + problem);
    }
    return nullptr;
}

void Animator::set_bool(std::string_view name, bool value) {
    if (Param* p = param(name, AnimatorParamType::Bool, true)) p->value = value ? 1.0f : 0.0f;
}

bool Animator::get_bool(std::string_view name) const {
    const Param* p = find_param(name);
    return p && p->type == AnimatorParamType::Bool && p->value != 0;
}

void Animator::set_float(std::string_view name, float value) {
    if (Param* p = param(name, AnimatorParamType::Float, true)) {
        p->value = value;
        p->velocity = 0;
    }
}

void Animator::set_float(std::string_view name, float target, float damp_time, float step) {
    Param* p = param(name, AnimatorParamType::Float, true);
    if (!p) return;
    if (damp_time <= 0) {
        p->value = target;
        p->velocity = 0;
        return;
    }
    if (step <= 0) return;
    p->value = smooth_damp(p->value, target, p->velocity, damp_time, step);
}

float Animator::get_float(std::string_view name) const {
    const Param* p = find_param(name);
    return p && p->type == AnimatorParamType::Float ? p->value : 0.0f;
}

void Animator::set_integer(std::string_view name, int value) {
    if (Param* p = param(name, AnimatorParamType::Int, true)) p->value = static_cast<float>(value);
}

int Animator::get_integer(std::string_view name) const {
    const Param* p = find_param(name);
    return p && p->type == AnimatorParamType::Int ? static_cast<int>(p->value) : 0;
}

void Animator::set_trigger(std::string_view name) {
    if (Param* p = param(name, AnimatorParamType::Trigger, true)) p->value = 1;
}

void Animator::reset_trigger(std::string_view name) {
    if (Param* p = param(name, AnimatorParamType::Trigger, true)) p->value = 0;
}

bool Animator::get_trigger(std::string_view name) const {
    const Param* p = find_param(name);
    return p && p->type == AnimatorParamType::Trigger && p->value != 0;
}

bool Animator::has_parameter(std::string_view name) const {
    return find_param(name) != nullptr;
}

const std::string& Animator::current_state() const {
    static const std::string none;
    if (!controller_ || current_ < 0) return none;
    return controller_->states()[current_].name;
}

float Animator::normalized_time() const {
    return current_ < 0 ? 0.0f : current_time_;
}

void Animator::play(std::string_view state, float normalized_time) {
    int s = controller_ ? controller_->find_state(state) : -1;
    if (s < 0) {
        Log::warning("Animator on " + game_object().path() + ": no state '" + std::string(state) + "'");
        return;
    }
    enter(s, normalized_time, 0);
}

void Animator::cross_fade(std::string_view state, float duration) {
    int s = controller_ ? controller_->find_state(state) : -1;
    if (s < 0) {
        Log::warning("Animator on " + game_object().path() + ": no state '" + std::string(state) + "'");
        return;
    }
    enter(s, 0, duration);
}

void Animator::enter(int state, float normalized, float fade) {
    // Two states at most can blend. A fade started during another makes the present destination
    // the one fading out and drops the older state at once.
    if (fade > 0 && current_ >= 0) {
        previous_ = current_;
        previous_time_ = current_time_;
        fade_ = fade;
        fade_elapsed_ = 0;
    } else {
        previous_ = -1;
    }
    current_ = state;
    current_time_ = normalized;
}

float Animator::state_length(int state) const {
    const AnimatorStateDef& def = controller_->states()[state];
    if (def.clip) return def.clip->length();
    if (def.blend.empty()) return 0;
    float w[kMaxBlend];
    size_t n = std::min(def.blend.size(), kMaxBlend);
    blend_weights(def.blend, params_[def.blend_parameter].value, w);
    float len = 0;
    // A weighted mean, so the length follows the parameter smoothly: clips of 1 s and 2 s at
    // weights 0.75 and 0.25 give 1.25 s.
    for (size_t i = 0; i < n; ++i) len += w[i] * def.blend[i].clip->length();
    return len;
}

// Conditions are joined by "and"; an empty list holds, which leaves the transition to its exit
// time alone.
bool Animator::conditions_hold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        float v = params_[c.parameter].value;
        switch (c.mode) {
            case AnimatorCondition::Mode::IsSet:
                if (v == 0) return false;
                break;
            case AnimatorCondition::Mode::Equals:
                if (v != c.value) return false;
                break;
            case AnimatorCondition::Mode::Greater:
                if (!(v > c.value)) return false;
                break;
            case AnimatorCondition::Mode::Less:
                if (!(v < c.value)) return false;
                break;
        }
    }
    return true;
}

void Animator::run_transitions() {
    for (const auto& t : controller_->transitions()) {
        if (t.from < 0) {
            // Without this, an "any" transition whose condition stays true would restart its state
            // every frame.
            if (t.to == current_) continue;
        } else if (t.from != current_ || previous_ >= 0) {
            continue;  // a cross-fade in progress is interrupted only by "any" transitions
        }
        // A negative exit_time means no wait. Normalised time grows past 1, so 1.5 waits for one
        // and a half plays.
        if (t.exit_time >= 0 && current_time_ < t.exit_time) continue;
        if (!conditions_hold(t)) continue;
        // Triggers are consumed by the transition that fires; one that failed a check above leaves
        // them set.
        for (const auto& c : t.conditions)
            if (params_[c.parameter].type == AnimatorParamType::Trigger) params_[c.parameter].value = 0;
        enter(t.to, 0, t.duration);
        return;
    }
}

void Animator::sample_state(int state, float normalized, float weight) {
    const AnimatorStateDef& def = controller_->states()[state];
    auto add = [&](const AnimationClip& clip, float w) {
        // Clips of a blend share one normalised time and so stay in step: 0.5 is 0.5 s into a 1 s
        // clip and 1 s into a 2 s clip.
        double t = static_cast<double>(normalized) * clip.length();
        WrapMode mode = clip.wrap_mode() == WrapMode::Loop ? WrapMode::Loop : WrapMode::Clamp;
        samples_.push_back(Sample{&clip, clip.wrap_time(t, mode), w});
    };
    if (def.clip) {
        add(*def.clip, weight);
        return;
    }
    if (def.blend.empty()) return;
    float w[kMaxBlend];
    size_t n = std::min(def.blend.size(), kMaxBlend);
    blend_weights(def.blend, params_[def.blend_parameter].value, w);
    for (size_t i = 0; i < n; ++i)
        if (w[i] > 0) add(*def.blend[i].clip, w[i] * weight);
}

void Animator::on_enable() {
    bindings_.clear();
    if (controller_) enter(controller_->default_state(), 0, 0);
    join_animation_system();
}

void Animator::on_disable() {
    write_pose();  // the pose it freezes in is the whole last pose
    leave_animation_system();
}

void Animator::animate(float dt) {
    if (!controller_ || current_ < 0) return;
    float d = dt * speed;
    auto advance = [&](int state, float& normalized) {
        float len = state_length(state);
        // For example, 0.1 s at state speed 2 in a state 0.8 s long adds 0.1 x 2 / 0.8 = 0.25.
        if (len > 0)
            normalized += d * controller_->states()[state].speed / len;
        else
            normalized = std::max(normalized, 1.0f);  // an empty state has always played through
    };
    advance(current_, current_time_);
    if (previous_ >= 0) {
        advance(previous_, previous_time_);
        // The fade clock follows the animator's speed but not the state's: at speed 0.5 a 0.2 s
        // fade lasts 0.4 s of game time. It is settled before transitions run, so the current
        // state's own transitions can fire in the frame the fade ends.
        fade_elapsed_ += d;
        if (fade_elapsed_ >= fade_) previous_ = -1;
    }
    // Runs before sampling, so a jump shows its new state this frame. A new fade starts at weight
    // 0 and still shows the old state.
    run_transitions();

    samples_.clear();
    if (previous_ >= 0) {
        float w = std::clamp(fade_elapsed_ / fade_, 0.0f, 1.0f);
        sample_state(previous_, previous_time_, 1 - w);
        sample_state(current_, current_time_, w);
    } else {
        sample_state(current_, current_time_, 1);
    }
    const Engine* e = Engine::current();
    const bool defer = defer_mesh_pose && e && e->config().headless;
    blend(defer ? Tracks::Read : Tracks::All);
    // The next animate() refills samples_, so mesh tracks still owed from an earlier frame are
    // skipped, not caught up.
    pose_behind_ = defer;
}

void Animator::blend(Tracks which) {
    Transform& root = transform();
    blender_.clear();
    for (const Sample& s : samples_) {
        // Read and Meshes pass the same mask; the last argument tells the two passes apart.
        const std::vector<char>* mask = which == Tracks::All ? nullptr : &bindings_.mesh_only(*s.clip, root);
        blender_.add(*s.clip, bindings_.targets(*s.clip, root), s.t, s.w, mask, which == Tracks::Meshes);
    }
    blender_.apply();
}

void Animator::write_pose() {
    if (!pose_behind_) return;
    // Further calls do nothing until animate() defers again.
    pose_behind_ = false;
    blend(Tracks::Meshes);
}

NS_REGISTER_AS(engine::Animator, "Animator") {
    // Goes through set_controller() instead of a plain field, so parameters, bindings and the
    // playing state are reset with it.
    c.property<const AnimatorController*>(
        "controller", [](const Animator& a) { return a.controller(); },
        [](Animator& a, const AnimatorController* const& v) { a.set_controller(v); });
    c.field("speed", &Animator::speed);
    c.field("defer_mesh_pose", &Animator::defer_mesh_pose);
}

}  // namespace engine
