#pragma once
// Internal to engine/physics: the Bullet side of the physics world. Included by the physics .cpp
// files only; nothing outside engine/physics sees Bullet.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/guarded.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

#include "engine/physics/collider.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/querygrid.h"

namespace engine {
class Rigidbody;
class CharacterController;
}  // namespace engine

namespace engine::detail {

// Broadphase groups. Masks are symmetric, so a pair meets only when both sides accept each other.
enum Group : int {
    kStaticSolid = 1 << 6,     // collider without a body
    kDynamicSolid = 1 << 7,    // solid collider of a moving body
    kKinematicSolid = 1 << 8,  // solid collider of a kinematic body, the capsule mover
    kBodyTrigger = 1 << 9,     // trigger that moves with a body
    kStaticTrigger = 1 << 10,  // trigger without a body
};
inline constexpr int kSolidGroups = kStaticSolid | kDynamicSolid | kKinematicSolid;
inline constexpr int kAllGroups = kSolidGroups | kBodyTrigger | kStaticTrigger;
int mask_for(int group);

// Contacts closer than this count as touching for collision reports (units).
inline constexpr float kContactOffset = 0.01f;

enum class RecKind { Static, BodyChild, BodyTrigger, Controller };
// Tags in btCollisionObject::getUserIndex(); the user pointer is the record.
inline constexpr int kTagCollider = 1;
inline constexpr int kTagBody = 2;

struct BodyRec;

struct ColliderRec {
    Collider* collider = nullptr;
    uint64_t order = 0;   // creation order of the component: contact ordering
    uint64_t serial = 0;  // order of joining the world: query result ordering
    RecKind kind = RecKind::Static;
    bool trigger = false;
    ColliderShape shape;
    std::unique_ptr<btCollisionShape> bt_shape;
    std::vector<btScalar> mesh_vertices;  // scaled copy for Bullet's triangle mesh
    std::vector<int> mesh_indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_array;
    std::unique_ptr<btCollisionObject> object;  // own object (not for a body's solid child)
    BodyRec* body = nullptr;
    int child_index = -1;  // in the body's compound shape
    uint64_t synced_version = 0;
    math::Vec3 synced_scale{1.0f};
    int group = 0;
    GridEntry grid;  // of its own object
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    uint64_t order = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> members;  // every collider attached to it, in joining order
    std::vector<ColliderRec*> solids;   // the compound's children, by child index
    bool dirty = true;
    bool in_world = false;
    uint64_t synced_version = 0;
    math::Vec3 synced_scale{1.0f};
    btVector3 pre_velocity{0, 0, 0};
    GridEntry grid;
};

// A pair of colliders that touched in the last step. a is the one created first.
struct Pair {
    uint64_t ka = 0, kb = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    bool operator<(const Pair& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
};

btVector3 to_bt(math::Vec3 v);
math::Vec3 to_vec(const btVector3& v);
btQuaternion to_bt(math::Quat q);
math::Quat to_quat(const btQuaternion& q);
btTransform to_bt(const ShapePose& p);

// The result of a sweep of the mover's capsule.
struct SweepHit {
    bool hit = false;
    float distance = 0;  // along the sweep, units
    math::Vec3 point{0.0f};
    math::Vec3 normal{0.0f};
    Collider* collider = nullptr;
};

}  // namespace engine::detail

namespace engine {

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // Bullet keeps pools of contact records and pair algorithms, 4,096 of each by default (3.6 MB);
    // a level's contacts need far fewer, and past the pools Bullet takes from the heap.
    static btDefaultCollisionConstructionInfo pool_sizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    btDefaultCollisionConfiguration config{pool_sizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<detail::ColliderRec>> colliders;
    std::vector<std::unique_ptr<detail::BodyRec>> bodies;
    std::vector<detail::Pair> pairs;  // sorted
    detail::QueryGrid grid;
    uint64_t next_serial = 1;
    bool any_dirty = false;
    bool suppress_callbacks = false;
    float step = 0.02f;  // the last fixed step, seconds

    // Records.
    detail::ColliderRec* rec_of(const btCollisionObject* o, int child_index) const;
    detail::BodyRec* registered_body_for(const GameObject& o, const Rigidbody* exclude) const;
    void build_shape(detail::ColliderRec& r);
    void attach(detail::ColliderRec& r);  // puts the record into the world as its kind says
    void detach(detail::ColliderRec& r);  // takes it out of the world (pairs stay)
    void resolve_owner(detail::ColliderRec& r, const Rigidbody* exclude);
    void rebuild_body(detail::BodyRec& b);
    void ensure_built();
    void wake_around(const btCollisionObject& o);
    // Puts a Bullet object into the query grid at its current box, or moves it there.
    void grid_put(detail::GridEntry& e, const btCollisionObject& o);

    // Transforms.
    void sync();
    void write_back();

    // Contacts.
    void remove_pairs_of(Collider& c);
    void collect_and_report();

    // Mover support.
    detail::SweepHit sweep(const detail::ColliderRec& self, const btConvexShape& shape, math::Vec3 from,
                           math::Vec3 dir, float distance);
    // Deepest penetration of the capsule at `at` into solid colliders (push-out vector, or zero).
    math::Vec3 penetration(const detail::ColliderRec& self, const btConvexShape& shape, math::Vec3 at);
    void place_controller(detail::ColliderRec& r, math::Vec3 centre);
    // A ray against solid colliders outside the mover's own hierarchy; `normal` of the nearest hit.
    bool solid_ray(const detail::ColliderRec& self, math::Vec3 origin, math::Vec3 dir, float length,
                   math::Vec3* normal);
};

}  // namespace engine
