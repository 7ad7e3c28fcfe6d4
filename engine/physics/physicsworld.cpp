/*
 * Connects callers of the static Physics functions to the physics world of the running engine.
 * Each static call looks that world up afresh and forwards to its member of the same name; with no
 * world, queries find nothing, setters do nothing and getters give defaults. The world in turn
 * keeps the simulation, bodies and colliders in Impl.
 */
#include "engine/physics/physicsworld.h"

#include "engine/physics/rigidbody.h"
#include "engine/physics/worldimpl.h"
#include "engine/physics/worldstep.h"

namespace engine {

using math::Vec3;
using namespace detail;

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::current() {
    Engine* e = Engine::current();
    return e ? e->system<PhysicsWorld>() : nullptr;
}

Vec3 PhysicsWorld::gravity() const {
    return to_vec(impl_->world.getGravity());
}

void PhysicsWorld::set_gravity(Vec3 g) {
    // Woken first: Bullet gives the new gravity only to the bodies that are awake.
    for (auto& b : impl_->bodies) b->body->activate(true);
    impl_->world.setGravity(to_bt(g));
}

void PhysicsWorld::sync_transforms() {
    impl_->sync();
}

void PhysicsWorld::fixed_step(float step) {
    step_world(*impl_, step);
}

// The flag stays set until scene_loaded clears it, so it covers the whole change of scene.
void PhysicsWorld::scene_unloading(Scene&) {
    impl_->suppress_callbacks = true;
}

void PhysicsWorld::scene_loaded(Scene&, const nlohmann::json&) {
    impl_->suppress_callbacks = false;
}

size_t PhysicsWorld::collider_count() const {
    return impl_->colliders.size();
}

size_t PhysicsWorld::body_count() const {
    return impl_->bodies.size();
}

// Without a world, `hit` is left exactly as the caller passed it.
bool Physics::raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit, LayerMask mask) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w && w->raycast(origin, direction, max_distance, hit, mask);
}

std::vector<RaycastHit> Physics::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                             LayerMask mask) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->raycast_all(origin, direction, max_distance, mask) : std::vector<RaycastHit>{};
}

bool Physics::raycast_solid(Vec3 origin, Vec3 direction, float max_distance, const Transform& exclude,
                            RaycastHit* hit, LayerMask mask) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w && w->raycast_solid(origin, direction, max_distance, exclude, hit, mask);
}

std::vector<Collider*> Physics::overlap_sphere(Vec3 centre, float radius, LayerMask mask) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->overlap_sphere(centre, radius, mask) : std::vector<Collider*>{};
}

// Without a world the value is dropped, not kept for a world created later.
void Physics::set_queries_hit_triggers(bool hit) {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->set_queries_hit_triggers(hit);
}

bool Physics::queries_hit_triggers() {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->queries_hit_triggers() : true;
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::set_gravity(Vec3 g) {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->set_gravity(g);
}

void Physics::sync_transforms() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->sync_transforms();
}

// The body comes first because the collider may sit on a child: hitting the lid of a crate whose
// body is on the crate gives the crate.
GameObject* Collision::game_object() const {
    if (rigidbody) return &rigidbody->game_object();
    return other ? &other->game_object() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* g = game_object();
    return g ? &g->transform() : nullptr;
}

// Unlike Collision, this gives the collider's own object even when `rigidbody` is set.
GameObject* ControllerHit::game_object() const {
    return collider ? &collider->game_object() : nullptr;
}

}  // namespace engine
