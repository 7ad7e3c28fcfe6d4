#pragma once
// Scene queries and the records that contact callbacks receive.
//
//   RaycastHit hit;
//   if (Physics::raycast(eye, forward, 3.0f, &hit)) use(hit.collider, hit.point);
//   for (Collider* c : Physics::overlap_sphere(centre, 5.0f)) ...
//
// Queries see the world as of the last physics step (or the last Physics::sync_transforms()):
// colliders added since are found at once, objects moved by code since are found where they were.
// Without a PhysicsWorld system every query finds nothing.

#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/math/mathf.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class GameObject;
class CharacterController;

// How add_force and its relatives interpret their vector.
enum class ForceMode {
    Force,           // newtons, spread over the next physics step (depends on mass)
    Acceleration,    // units per second squared over the next step (ignores mass)
    Impulse,         // newton seconds, at once (depends on mass)
    VelocityChange,  // units per second, at once (ignores mass)
};

struct RaycastHit {
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the rigid body's object, else the collider's object
    Rigidbody* rigidbody = nullptr;
    math::Vec3 point{0.0f};
    math::Vec3 normal{0.0f};  // of the surface, facing the ray
    float distance = 0.0f;    // from the origin, units
};

struct ContactPoint {
    math::Vec3 point{0.0f};
    math::Vec3 normal{0.0f};  // points away from the other collider, towards this one
    float separation = 0.0f;  // negative when the shapes overlap, units
    Collider* this_collider = nullptr;
    Collider* other_collider = nullptr;
};

// What on_collision_enter receives. `collider` is the receiver's side, `other` the collider it hit.
struct Collision {
    Collider* collider = nullptr;
    Collider* other = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other side's body, if any
    // Velocity of this side minus that of the other side just before they met (units per second).
    math::Vec3 relative_velocity{0.0f};
    std::vector<ContactPoint> contacts;
    // The object that was hit: the other side's body object, else its collider's object.
    GameObject* game_object() const;
    Transform* transform() const;
};

// What on_controller_hit receives: one per collider touched during a CharacterController::move.
struct ControllerHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the touched collider's body, if any
    math::Vec3 point{0.0f};
    math::Vec3 normal{0.0f};          // of the touched surface, towards the mover
    math::Vec3 move_direction{0.0f};  // unit direction of the part of the move that touched it
    float move_length = 0.0f;         // how far that part went before the touch, units
    GameObject* game_object() const;
};

class Physics {
public:
    // A ray from `origin` along `direction` (need not be unit length), at most `max_distance` long.
    // Rays that start inside a box, sphere or capsule do not hit it.
    static bool raycast(math::Vec3 origin, math::Vec3 direction, float max_distance,
                        RaycastHit* hit = nullptr, LayerMask mask = LayerMask::default_raycast());
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> raycast_all(math::Vec3 origin, math::Vec3 direction, float max_distance,
                                               LayerMask mask = LayerMask::default_raycast());
    // The first hit of raycast_all's list that is solid (not a trigger) and outside `exclude` and
    // everything under it: the same hit, found without listing and sorting the others.
    static bool raycast_solid(math::Vec3 origin, math::Vec3 direction, float max_distance,
                              const Transform& exclude, RaycastHit* hit = nullptr,
                              LayerMask mask = LayerMask::default_raycast());
    // Every collider touching or inside the sphere, in the order the colliders joined the world.
    static std::vector<Collider*> overlap_sphere(math::Vec3 centre, float radius,
                                                 LayerMask mask = LayerMask::everything());

    // Whether queries report trigger colliders (default true).
    static void set_queries_hit_triggers(bool hit);
    static bool queries_hit_triggers();

    // Units per second squared; default (0, -9.81, 0).
    static math::Vec3 gravity();
    static void set_gravity(math::Vec3 g);

    // Makes queries see objects moved by code since the last physics step.
    static void sync_transforms();
};

}  // namespace engine
