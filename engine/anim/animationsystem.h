#pragma once
// The animation system: after the frame's updates, invocations and timed sequences, it advances
// every enabled Animation and Animator by the frame's scaled time (nothing moves at time scale 0) and
// writes their poses. Add it to the engine once:
//   engine.add_system(std::make_unique<engine::AnimationSystem>());
// Components without the system do nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {

class AnimationSystem;

// What the animation system drives: a component that advances and writes its pose once a frame.
class AnimatedComponent : public Component {
public:
    // Advances playback by `dt` seconds of scaled game time and writes the pose.
    virtual void animate(float dt) = 0;
    // Writes any part of the last pose that animate() left unwritten (see Animator::defer_mesh_pose).
    virtual void write_pose() {}

protected:
    // Joins / leaves the running engine's animation system (no-ops without one).
    void join_animation_system();
    void leave_animation_system();

private:
    friend class AnimationSystem;
    AnimationSystem* system_ = nullptr;
    size_t slot_ = 0;
};

class AnimationSystem : public System {
public:
    ~AnimationSystem() override;
    void after_update() override;
    // Advances every member by `dt` seconds (after_update uses the frame's scaled time).
    void advance(float dt);
    size_t member_count() const { return count_; }
    // Every member writes the parts of its pose it left unwritten: call before reading the transforms
    // of animated meshes in a headless run.
    void write_poses();
    static AnimationSystem* find();

private:
    friend class AnimatedComponent;
    void add(AnimatedComponent* c);
    void remove(AnimatedComponent* c);

    // Members that leave while the list is walked leave a null slot, removed after the walk.
    std::vector<AnimatedComponent*> members_;
    size_t count_ = 0;
    bool walking_ = false;
    bool holes_ = false;
};

}  // namespace engine
