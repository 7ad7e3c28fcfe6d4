#pragma once
// A navigation agent: plans a path on the navigation mesh to its destination and steers along it.
//
//   agent->set_destination(target);   // plans at once; remaining_distance() is known right away
//   agent->set_stopped(true);         // stands still, keeps the path
//
// Each frame (after the per-frame hooks) the agent accelerates its velocity towards the desired
// velocity (along the path at `speed`, braking into the destination), and moves its object along
// the mesh surface. With update_position off it plans and steers but leaves the object alone, and
// follows wherever the object was moved instead: that is how a character mover drives it
// (NavCharacter). The mesh is baked for one agent size (the bake settings); `radius` and `height`
// describe the agent but do not change its paths.

#include <memory>

#include "engine/core/component.h"
#include "engine/math/mathf.h"

namespace engine {

class NavMeshSystem;

class NavMeshAgent : public Component {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    float speed = 3.5f;              // units per second
    float angular_speed = 120.0f;    // degrees per second (turning the object to its motion)
    float acceleration = 8.0f;       // units per second squared
    float stopping_distance = 0.0f;  // stops this far short of the destination (units)
    float radius = 0.5f;
    float height = 2.0f;
    float base_offset = 0.0f;  // the object's origin sits this far above the mesh (units)
    bool auto_braking = true;
    bool update_position = true;
    bool update_rotation = true;

    // Plans a path to the point of the mesh nearest to `target`; false when it is off the mesh.
    bool set_destination(math::Vec3 target);
    math::Vec3 destination() const { return destination_; }
    bool has_path() const { return has_path_; }
    bool path_pending() const { return false; }  // paths are planned at once
    void reset_path();

    bool is_stopped() const { return stopped_; }
    void set_stopped(bool stopped);

    // Where the path wants the agent to go now, and how fast (units per second).
    math::Vec3 desired_velocity() const { return desired_; }
    math::Vec3 velocity() const { return velocity_; }
    // Along the path to the destination (units); 0 without a path.
    float remaining_distance() const;
    // remaining_distance() > distance, measuring no more of the path than it takes to tell.
    bool remaining_exceeds(float distance) const;
    // The next corner of the path, or the agent's position.
    math::Vec3 steering_target() const { return steering_target_; }
    // The agent's own position on the mesh.
    math::Vec3 next_position() const { return position_; }
    bool is_on_nav_mesh() const;
    // Puts the agent (and its object) on the mesh at `position` at once, dropping its path.
    bool warp(math::Vec3 position);

    void on_enable() override;
    void on_disable() override;

    // Internal: the frame's steering, called by the navigation system.
    void tick(float dt);

private:
    struct Nav;
    bool place(math::Vec3 at);
    math::Vec3 on_ground(math::Vec3 p) const;
    bool plan();
    void refresh_corners();
    void full_corners() const;
    void ensure_current();

    std::unique_ptr<Nav> nav_;
    NavMeshSystem* system_ = nullptr;
    math::Vec3 destination_{0.0f};
    bool has_destination_ = false;
    bool has_path_ = false;
    bool stopped_ = false;
    math::Vec3 desired_{0.0f};
    math::Vec3 velocity_{0.0f};
    math::Vec3 position_{0.0f};
    // Steering state from the corridor's corners. remaining_ is the whole path when remaining_known_,
    // else the part up to the corners found so far.
    mutable math::Vec3 steering_target_{0.0f};
    mutable float remaining_ = 0.0f;
    mutable bool remaining_known_ = true;
    mutable bool final_corner_ = false;  // the steering target is the end of the path
};

}  // namespace engine
