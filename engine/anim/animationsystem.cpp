/*
 * Keeps the list of animated components and drives them once a frame. after_update() passes the
 * frame's delta time to advance(), which calls animate() on the members. A component stores its
 * own index in the list, so leaving needs no search; add(), remove() and the compaction must keep
 * that index right.
 */
#include "engine/anim/animationsystem.h"

#include <algorithm>

#include "engine/core/time.h"

namespace engine {

void AnimatedComponent::join_animation_system() {
    if (system_) return;
    Engine* e = Engine::current();
    if (AnimationSystem* s = e ? e->system<AnimationSystem>() : nullptr) s->add(this);
}

void AnimatedComponent::leave_animation_system() {
    if (system_) system_->remove(this);
}

AnimationSystem::~AnimationSystem() {
    // Members that outlive the system (they should not) forget it.
    for (AnimatedComponent* c : members_)
        if (c) c->system_ = nullptr;
}

void AnimationSystem::add(AnimatedComponent* c) {
    c->system_ = this;
    c->slot_ = members_.size();
    members_.push_back(c);
    count_++;
}

void AnimationSystem::remove(AnimatedComponent* c) {
    if (c->system_ != this) return;
    c->system_ = nullptr;
    count_--;
    // Erasing here would move members under the index loop in advance(), so the slot is only
    // nulled until the walk ends.
    if (walking_) {
        members_[c->slot_] = nullptr;
        holes_ = true;
        return;
    }
    size_t i = c->slot_;
    // The last member fills the gap and learns its new slot: removing slot 1 of A B C D leaves A D
    // C.
    members_[i] = members_.back();
    members_[i]->slot_ = i;
    members_.pop_back();
}

AnimationSystem* AnimationSystem::find() {
    Engine* e = Engine::current();
    return e ? e->system<AnimationSystem>() : nullptr;
}

void AnimationSystem::write_poses() {
    for (AnimatedComponent* c : members_)
        if (c) c->write_pose();
}

void AnimationSystem::after_update() {
    advance(Time::delta_time());
}

void AnimationSystem::advance(float dt) {
    walking_ = true;
    // Members added during the walk (an animation that activates an animated child) start next frame.
    size_t n = members_.size();
    for (size_t i = 0; i < n; ++i)
        if (AnimatedComponent* c = members_[i]) c->animate(dt);
    walking_ = false;
    if (!holes_) return;
    holes_ = false;
    // Compact, keeping the order of the remaining members.
    size_t out = 0;
    for (size_t i = 0; i < members_.size(); ++i) {
        if (!members_[i]) continue;
        members_[out] = members_[i];
        members_[out]->slot_ = out;
        out++;
    }
    members_.resize(out);
}

}  // namespace engine
