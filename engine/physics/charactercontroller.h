#pragma once
// The capsule character mover: an upright capsule moved by code with collide-and-slide.
//
//   uint32_t flags = controller->move(velocity * Time::delta_time());
//   if (controller->is_grounded()) ...
//
// A move climbs steps up to step_offset high, does not climb slopes steeper than slope_limit,
// slides along walls and stops under ceilings lower than its height. After the move, the
// components of its object receive on_controller_hit once for every collider touched. To other
// bodies it is a kinematic capsule (it pushes them), and it meets trigger volumes as a body does.
// The capsule stays upright whatever the object's rotation.

#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace engine {

struct CollisionFlags {
    static constexpr uint32_t none = 0;
    static constexpr uint32_t sides = 1;
    static constexpr uint32_t above = 2;
    static constexpr uint32_t below = 4;
};

class CharacterController : public Collider {
public:
    float step_offset = 0.3f;        // highest step climbed, units
    float slope_limit = 45.0f;       // steepest walkable slope, degrees
    float skin_width = 0.01f;        // gap kept between the capsule and what it touches, units
    float min_move_distance = 0.0f;  // shorter moves are ignored, units

    // Total height including both caps, and radius (units, before the object's scale).
    float height() const { return height_; }
    void set_height(float h);
    float radius() const { return radius_; }
    void set_radius(float r);

    // Moves by `motion` (units) and returns the CollisionFlags met on the way.
    uint32_t move(math::Vec3 motion);
    bool is_grounded() const { return grounded_; }
    uint32_t collision_flags() const { return flags_; }
    // The distance of the last move divided by the frame time (units per second).
    math::Vec3 velocity() const { return velocity_; }

    ColliderShape shape() const override;
    ShapePose world_pose() const override;

    // Internal: the capsule's world centre as the physics world last placed it.
    math::Vec3 placed_centre() const { return placed_centre_; }
    void set_placed(math::Vec3 centre, uint64_t version);
    uint64_t placed_version() const { return placed_version_; }

private:
    struct Pass;
    float height_ = 2.0f;
    float radius_ = 0.5f;
    bool grounded_ = false;
    uint32_t flags_ = CollisionFlags::none;
    math::Vec3 velocity_{0.0f};
    math::Vec3 placed_centre_{0.0f};
    uint64_t placed_version_ = 0;
    std::vector<ControllerHit> hits_;
};

}  // namespace engine
