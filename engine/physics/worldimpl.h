#pragma once
// Internal to engine/physics: the Bullet side of the physics world, shared by its parts. Included by
// the physics .cpp files only; nothing outside engine/physics sees Bullet.
//   worldrecords    bodies and colliders joining, changing and leaving the world
//   worldstep       the fixed step: transform sync, simulation, write-back
//   restingworld    Bullet's world, with the resting bodies out of its per-body passes
//   contactreport   the touching pairs and their trigger and collision reports
//   worldqueries    ray and sphere queries
//   charactersweep  the capsule mover's sweeps and penetration recovery

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/guarded.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

#include "engine/physics/charactersweep.h"
#include "engine/physics/collider.h"
#include "engine/physics/contactreport.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/querygrid.h"
#include "engine/physics/restingworld.h"
#include "engine/physics/worldrecords.h"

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

btVector3 to_bt(math::Vec3 v);
math::Vec3 to_vec(const btVector3& v);
btQuaternion to_bt(math::Quat q);
math::Quat to_quat(const btQuaternion& q);
btTransform to_bt(const ShapePose& p);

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
    detail::RestingWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<detail::ColliderRec>> colliders;
    std::vector<std::unique_ptr<detail::BodyRec>> bodies;
    // This step's touching pairs, sorted, but for the solid pairs of manifolds at rest, which are
    // in resting_pairs (sorted) and cost a step nothing until their manifold wakes.
    std::vector<detail::Pair> pairs;
    std::vector<detail::Pair> resting_pairs;
    std::vector<detail::Pair> resting_triggers;  // the trigger pairs of manifolds at rest, sorted
    detail::QueryGrid grid;
    uint64_t next_serial = 1;
    bool any_dirty = false;
    bool suppress_callbacks = false;
    float step = 0.02f;  // the last fixed step, seconds

    // Shared (worldimpl.cpp).
    detail::ColliderRec* rec_of(const btCollisionObject* o, int child_index) const;
    // Wakes the bodies whose broadphase boxes meet the object's box (padded a little).
    void wake_around(const btCollisionObject& o);
    static constexpr size_t kWakeByTreeAbove = 64;  // more bodies than this: search the tree
    // Puts a Bullet object into the query grid at its current box, or moves it there.
    void grid_put(detail::GridEntry& e, const btCollisionObject& o);

    // Records (worldrecords.cpp).
    detail::BodyRec* registered_body_for(const GameObject& o, const Rigidbody* exclude) const;
    void build_shape(detail::ColliderRec& r);
    void attach(detail::ColliderRec& r);  // puts the record into the world as its kind says
    void detach(detail::ColliderRec& r);  // takes it out of the world (pairs stay)
    void resolve_owner(detail::ColliderRec& r, const Rigidbody* exclude);
    void rebuild_body(detail::BodyRec& b);
    void ensure_built();

    // Transforms (worldstep.cpp).
    struct Watched {
        std::vector<detail::BodyRec*> bodies;
        std::vector<detail::ColliderRec*> colliders;
    };
    std::unordered_map<const Transform*, Watched> watched;  // the records at each watched transform
    uint64_t sync_pass = 0;
    static inline int live_worlds = 0;
    void watch(Transform& t, detail::BodyRec* b, detail::ColliderRec* r);
    void unwatch(Transform& t, detail::BodyRec* b, detail::ColliderRec* r);
    void changed_records(std::vector<detail::BodyRec*>& bodies, std::vector<detail::ColliderRec*>& colliders);
    void sync_body(detail::BodyRec& b);
    void sync_controller(detail::ColliderRec& r);
    void sync_collider(detail::ColliderRec& r);
    void sync();
    std::vector<detail::BodyRec*> awake_bodies() const;
    void write_back();

    // Contacts (contactreport.cpp).
    std::unordered_map<const btPersistentManifold*, detail::KeptManifold> kept_manifolds;
    std::vector<detail::KeptSlot> kept_slots;  // by index in the dispatcher's list
    uint64_t report_pass = 0;
    void remove_pairs_of(Collider& c);
    void collect_and_report();

    // Mover support (charactersweep.cpp).
    detail::SweepHit sweep(const detail::ColliderRec& self, const btConvexShape& shape, math::Vec3 from,
                           math::Vec3 dir, float distance);
    // Deepest penetration of the capsule at `at` into solid colliders (push-out vector, or zero).
    math::Vec3 penetration(const detail::ColliderRec& self, const btConvexShape& shape, math::Vec3 at);
    void place_controller(detail::ColliderRec& r, math::Vec3 centre);
    // Whether the mover's capsule at `at` is known to overlap nothing solid (a test there found
    // nothing, and nothing solid was placed near it since); note_clear records such a test.
    bool known_clear(const detail::ColliderRec& self, math::Vec3 at) const;
    void note_clear(detail::ColliderRec& self, const btConvexShape& shape, math::Vec3 at);
    void forget_clear(detail::ColliderRec& self);
    // A solid placed at lo..hi ends the clear tests whose box it overlaps (but `placed`'s own).
    void disturb_clear(const detail::GridEntry& placed, math::Vec3 lo, math::Vec3 hi);
    std::vector<detail::ColliderRec*> clear_movers;
    // A ray against solid colliders outside the mover's own hierarchy; `normal` of the nearest hit.
    bool solid_ray(const detail::ColliderRec& self, math::Vec3 origin, math::Vec3 dir, float length,
                   math::Vec3* normal);
};

}  // namespace engine
