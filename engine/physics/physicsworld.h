#pragma once
// The physics system: colliders, rigid bodies, the capsule mover and their contacts, on Bullet.
//
// Each physics step (PhysicsWorld::fixed_step, 50 a second of game time) it
//   1. follows transforms that code moved since the last step (kinematic bodies, static colliders,
//      teleported bodies),
//   2. advances the simulation by one step,
//   3. writes the moving bodies back to their transforms,
//   4. reports contacts: trigger enter / stay (every step) / exit, and collision enter. Each goes to
//      the enabled components of the collider's object and, when different, of its body's object.
// A callback never sees a destroyed object, and contacts are delivered in a fixed order (by the
// creation order of the two colliders), so the same inputs give the same run.
//
// Add it to the engine before any scene loads: engine.add_system(std::make_unique<PhysicsWorld>()).

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;

class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world of the running engine, or null.
    static PhysicsWorld* current();

    void fixed_step(float step) override;
    void scene_unloading(Scene& scene) override;
    void scene_loaded(Scene& scene, const nlohmann::json& settings) override;

    math::Vec3 gravity() const;
    void set_gravity(math::Vec3 g);
    bool queries_hit_triggers() const { return queries_hit_triggers_; }
    void set_queries_hit_triggers(bool hit) { queries_hit_triggers_ = hit; }

    // Follows transforms moved by code (also done at the start of every step).
    void sync_transforms();

    bool raycast(math::Vec3 origin, math::Vec3 direction, float max_distance, RaycastHit* hit,
                 LayerMask mask);
    std::vector<RaycastHit> raycast_all(math::Vec3 origin, math::Vec3 direction, float max_distance,
                                        LayerMask mask);
    bool raycast_solid(math::Vec3 origin, math::Vec3 direction, float max_distance, const Transform& exclude,
                       RaycastHit* hit, LayerMask mask);
    std::vector<Collider*> overlap_sphere(math::Vec3 centre, float radius, LayerMask mask);

    // Registered colliders and bodies, in the order they joined.
    size_t collider_count() const;
    size_t body_count() const;

    // Internal: used by the physics components.
    struct Impl;
    Impl& impl() { return *impl_; }
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void collider_changed(Collider& c);
    void add_body(Rigidbody& rb);
    void remove_body(Rigidbody& rb);
    void body_changed(Rigidbody& rb);

private:
    std::unique_ptr<Impl> impl_;
    bool queries_hit_triggers_ = true;
};

}  // namespace engine
