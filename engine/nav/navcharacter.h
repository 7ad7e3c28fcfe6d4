#pragma once
// A character mover for animated characters on the navigation mesh. move() walks the object by a
// velocity times move_speed_multiplier, under gravity and kept on the ground (through the
// CharacterController on the object when there is one, else by a ray to the ground), turns it
// towards its motion, and drives its animator: the float "Forward" is the speed along the object's
// forward axis divided by reference_speed, and the animator's speed is anim_speed_multiplier.
//
// A NavMeshAgent on the same object is set to follow the object (update_position and
// update_rotation off) so that this mover drives it.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/mathf.h"

namespace engine {

class Animator;
class CharacterController;
class NavMeshAgent;

class NavCharacter : public Component {
public:
    float move_speed_multiplier = 1.0f;
    float anim_speed_multiplier = 1.0f;
    float turn_speed = 360.0f;       // degrees per second
    float reference_speed = 3.5f;    // units per second that make "Forward" 1
    float forward_damp_time = 0.1f;  // seconds for "Forward" to follow the speed (0: at once)
    float gravity = 20.0f;           // units per second squared
    float ground_snap = 0.5f;        // without a controller: highest step up or down followed (units)

    // Moves by `velocity` (units per second, world space; its height is ignored) for this frame.
    void move(math::Vec3 velocity);
    void stand() { move(math::Vec3(0.0f)); }

    bool is_grounded() const { return grounded_; }
    // The horizontal velocity of the last move (units per second).
    math::Vec3 velocity() const { return velocity_; }
    float forward_amount() const { return forward_; }

    void awake() override;

private:
    void find_parts();
    void snap_to_ground(math::Vec3& p, float dt);
    CharacterController* controller_ = nullptr;
    Animator* animator_ = nullptr;
    uint64_t parts_version_ = ~0ull;  // the hierarchy version the parts were last looked for at
    float fall_speed_ = 0.0f;
    bool grounded_ = false;
    math::Vec3 velocity_{0.0f};
    float forward_ = 0.0f;
};

}  // namespace engine
