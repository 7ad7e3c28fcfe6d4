/*
 * Keeps one playback state per name and turns the playing ones into a pose at each step. The play,
 * fade, queue and stop calls only change flags, times, weights and the queue; animate() then
 * advances the times, retires what has ended, starts the next queued state and gives the samples
 * to the blender, which is applied once at the end. queue_ holds raw pointers into states_, so
 * code that clears the states must clear the queue too.
 */
#include "engine/anim/animation.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {

void Animation::set_clips(const std::vector<const AnimationClip*>& clips) {
    clips_ = clips;
    rebuild_states();
}

void Animation::set_clip(const AnimationClip* clip) {
    default_clip_ = clip;
    if (clip && !state(clip)) add_clip(clip);
}

void Animation::add_clip(const AnimationClip* clip, std::string_view name) {
    if (!clip) return;
    std::string n = name.empty() ? clip->name() : std::string(name);
    AnimationState* s = find(n);
    // A state of the same name is reset in place: its address stays good for the queue and for
    // callers of state(), but it stops and its speed goes back to 1. Adding at the end of a deque
    // does not move the other states.
    if (!s) s = &states_.emplace_back();
    *s = AnimationState{};
    s->name_ = n;
    s->clip_ = clip;
    s->wrap_mode = clip->wrap_mode();
}

// Ends all playback and invalidates every state pointer handed out before. States that add_clip()
// made for clips outside clips_ are lost, except the default clip's.
void Animation::rebuild_states() {
    states_.clear();
    queue_.clear();
    bindings_.clear();
    for (const AnimationClip* c : clips_) add_clip(c);
    if (default_clip_ && !state(default_clip_)) add_clip(default_clip_);
}

AnimationState* Animation::find(std::string_view name) {
    for (auto& s : states_)
        if (s.name_ == name) return &s;
    return nullptr;
}

const AnimationState* Animation::find(std::string_view name) const {
    for (const auto& s : states_)
        if (s.name_ == name) return &s;
    return nullptr;
}

AnimationState* Animation::state(std::string_view name) {
    if (AnimationState* s = find(name)) return s;
    // A clip loaded from a file also answers to its asset name.
    for (auto& s : states_)
        if (s.clip_->asset_name() == name && !name.empty()) return &s;
    return nullptr;
}

AnimationState* Animation::state(const AnimationClip* clip) {
    if (!clip) return nullptr;
    for (auto& s : states_)
        if (s.clip_ == clip) return &s;
    return state(clip->name());
}

void Animation::begin_state(AnimationState& s) {
    // A running state keeps its time, but its weight jumps to 1 and a fade in progress is dropped.
    if (!s.enabled_) s.time_ = 0;
    s.enabled_ = true;
    s.weight_ = 1;
    s.fade_rate_ = 0;
}

bool Animation::play(std::string_view name) {
    AnimationState* s = state(name);
    if (!s) {
        Log::warning("Animation on " + game_object().path() + ": no clip '" + std::string(name) + "'");
        return false;
    }
    autoplay_pending_ = false;
    queue_.clear();
    for (auto& other : states_)
        if (&other != s) {
            other.enabled_ = false;
            other.time_ = 0;
        }
    begin_state(*s);
    return true;
}

bool Animation::play(const AnimationClip* clip) {
    AnimationState* s = state(clip);
    if (!s) {
        Log::warning("Animation on " + game_object().path() + ": no clip '" + (clip ? clip->name() : "null") +
                     "'");
        return false;
    }
    return play(s->name_);
}

bool Animation::play() {
    if (!default_clip_) return false;
    return play(default_clip_);
}

void Animation::stop() {
    autoplay_pending_ = false;
    queue_.clear();
    for (auto& s : states_) {
        s.enabled_ = false;
        s.time_ = 0;
    }
}

void Animation::stop(std::string_view name) {
    AnimationState* s = state(name);
    if (!s) return;
    s->enabled_ = false;
    s->time_ = 0;
    std::erase(queue_, s);
}

bool Animation::is_playing() const {
    for (const auto& s : states_)
        if (s.enabled_) return true;
    return false;
}

bool Animation::is_playing(std::string_view name) const {
    const AnimationState* s = const_cast<Animation*>(this)->state(name);
    return s && s->enabled_;
}

void Animation::cross_fade(std::string_view name, float fade) {
    AnimationState* s = state(name);
    if (!s) {
        Log::warning("Animation on " + game_object().path() + ": no clip '" + std::string(name) + "'");
        return;
    }
    if (fade <= 0) {
        play(name);
        return;
    }
    autoplay_pending_ = false;
    queue_.clear();
    if (!s->enabled_) {
        s->time_ = 0;
        s->weight_ = 0;
        s->enabled_ = true;
    }
    s->fade_rate_ = 1.0f / fade;
    // Each state fades from its own weight, so all reach 0 together: with a fade of 0.25 s, a
    // weight of 0.5 falls at 2 per second and a weight of 1 at 4. The floor of 0.0001 keeps a zero
    // weight from giving a rate of 0, which animate() takes as no fade and which would leave the
    // state playing.
    for (auto& other : states_)
        if (&other != s && other.enabled_) other.fade_rate_ = -std::max(other.weight_, 0.0001f) / fade;
}

void Animation::play_queued(std::string_view name) {
    AnimationState* s = state(name);
    if (!s) {
        Log::warning("Animation on " + game_object().path() + ": no clip '" + std::string(name) + "'");
        return;
    }
    autoplay_pending_ = false;
    // After stop(name) the queue can hold entries while nothing plays; a new one then lines up
    // behind them.
    if (!is_playing() && queue_.empty()) {
        play(name);
        return;
    }
    queue_.push_back(s);
}

void Animation::on_enable() {
    bindings_.clear();
    autoplay_pending_ = play_automatically && default_clip_;
    join_animation_system();
}

void Animation::on_disable() {
    for (auto& s : states_) {
        s.enabled_ = false;
        s.time_ = 0;
    }
    queue_.clear();
    autoplay_pending_ = false;
    leave_animation_system();
}

void Animation::animate(float dt) {
    if (autoplay_pending_) {
        autoplay_pending_ = false;
        if (!is_playing()) play();
    }
    blender_.clear();
    Transform& root = transform();
    bool any_left = false;
    std::vector<AnimationState*> finished;
    for (auto& s : states_) {
        if (!s.enabled_) continue;
        // Time moves before sampling, so a state started by play() is first sampled at dt x speed.
        // A Once clip of 0.5 s at speed 2, in steps of 0.1 s, reaches 0.2, 0.4 and 0.6 and ends in
        // the third step.
        s.time_ += static_cast<double>(dt) * s.speed;
        if (s.fade_rate_ != 0) {
            s.weight_ += s.fade_rate_ * dt;
            if (s.fade_rate_ > 0 && s.weight_ >= 1) {
                s.weight_ = 1;
                s.fade_rate_ = 0;
            } else if (s.fade_rate_ < 0 && s.weight_ <= 0) {
                s.enabled_ = false;
                s.time_ = 0;
                continue;
            }
        }
        double len = s.clip_->length();
        // Only Once states end by themselves; a Loop or Clamp state keeps the queue waiting until
        // it is stopped or faded out. The 1e-9 s of slack absorbs rounding in the summed steps.
        bool done =
            s.wrap_mode == WrapMode::Once && ((s.speed >= 0 && s.time_ >= len - 1e-9) || s.time_ <= 0 - 1e-9);
        if (done) {
            finished.push_back(&s);
        } else {
            any_left = true;
        }
    }
    // A queued state takes over once nothing else plays.
    AnimationState* next = nullptr;
    if (!any_left && !queue_.empty()) {
        next = queue_.front();
        queue_.erase(queue_.begin());
    }
    // Without a successor, a finished state is blended once more with its time clamped to the end
    // pose. With one it is left out, so the old end pose does not mix into the new start. This has
    // to run before the loop below sets the finished times back to 0.
    for (auto& s : states_) {
        if (!s.enabled_ || (next && std::find(finished.begin(), finished.end(), &s) != finished.end()))
            continue;
        blender_.add(*s.clip_, bindings_.targets(*s.clip_, root), s.clip_->wrap_time(s.time_, s.wrap_mode),
                     s.weight_);
    }
    for (AnimationState* s : finished) {
        s->enabled_ = false;
        s->time_ = 0;
    }
    if (next) {
        next->enabled_ = false;
        // The successor is sampled at time 0 in this same step; the time by which the finished
        // clip overran its end is not carried over.
        begin_state(*next);
        blender_.add(*next->clip_, bindings_.targets(*next->clip_, root), 0.0f, 1.0f);
    }
    blender_.apply();
}

NS_REGISTER_AS(engine::Animation, "Animation") {
    // The two clip entries go through setters because a change to them also has to build states.
    c.property<std::vector<const AnimationClip*>>(
        "clips", [](const Animation& a) { return a.clips(); },
        [](Animation& a, const std::vector<const AnimationClip*>& v) { a.set_clips(v); });
    c.property<const AnimationClip*>(
        "clip", [](const Animation& a) { return a.clip(); },
        [](Animation& a, const AnimationClip* const& v) { a.set_clip(v); });
    c.field("play_automatically", &Animation::play_automatically);
    c.op("stop", static_cast<void (Animation::*)()>(&Animation::stop));
}

}  // namespace engine
