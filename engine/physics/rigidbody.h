#pragma once
// A rigid body: makes its object move under gravity, forces and contacts. The colliders on its
// object and on descendants without a body of their own give it its shape. A kinematic body is
// moved by code only (set its transform) and pushes other bodies out of its way.
//
// The body's centre of mass is its object's origin. Removing the component (destroy_immediate)
// stops the object at once; its colliders become static colliders.

#include "engine/core/component.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodyRec;
}

class Rigidbody : public Component {
public:
    float mass() const { return mass_; }  // kilograms
    void set_mass(float kg);
    float drag() const { return drag_; }  // share of the velocity lost per second
    void set_drag(float d);
    float angular_drag() const { return angular_drag_; }
    void set_angular_drag(float d);
    bool use_gravity() const { return use_gravity_; }
    void set_use_gravity(bool g);
    bool is_kinematic() const { return is_kinematic_; }
    void set_is_kinematic(bool k);

    math::Vec3 velocity() const;  // units per second
    void set_velocity(math::Vec3 v);
    math::Vec3 angular_velocity() const;  // radians per second about each world axis
    void set_angular_velocity(math::Vec3 w);
    math::Vec3 position() const;  // of the centre of mass (the object's origin), world

    void add_force(math::Vec3 force, ForceMode mode = ForceMode::Force);
    // A force given along the body's own axes (x right, y up, z forward).
    void add_relative_force(math::Vec3 force, ForceMode mode = ForceMode::Force);
    void add_torque(math::Vec3 torque, ForceMode mode = ForceMode::Force);
    void add_relative_torque(math::Vec3 torque, ForceMode mode = ForceMode::Force);
    // A force applied at a world point: pushes and turns the body.
    void add_force_at_position(math::Vec3 force, math::Vec3 position, ForceMode mode = ForceMode::Force);
    // A push away from `centre`: `strength` at the centre, falling off linearly with the distance
    // from the centre to the body's origin, to nothing at `radius` (0: no fall-off); it acts along
    // the direction from a point `upwards_modifier` units below the centre to the body. Nothing
    // happens at or beyond the radius.
    void add_explosion_force(float strength, math::Vec3 centre, float radius, float upwards_modifier = 0.0f,
                             ForceMode mode = ForceMode::Force);

    bool is_sleeping() const;
    void wake_up();

    void on_enable() override;
    void on_disable() override;

    detail::BodyRec* physics_record() const { return rec_; }

private:
    friend class PhysicsWorld;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angular_drag_ = 0.05f;
    bool use_gravity_ = true;
    bool is_kinematic_ = false;
    // Held while the body is outside a world, and handed to it on joining.
    math::Vec3 velocity_{0.0f};
    math::Vec3 angular_velocity_{0.0f};
    detail::BodyRec* rec_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
