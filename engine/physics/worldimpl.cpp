/*
 * Sets up and empties the Bullet world and holds the helpers the other physics parts share: math
 * conversions, collision masks, the way back from a Bullet object to its record, waking and grid
 * placement. The user index and pointer on a Bullet object tell rec_of which kind of record it
 * belongs to. wake_around and grid_put work from the object's shape at its current world
 * transform, so both must be set before the call.
 */
#include "engine/physics/worldimpl.h"

namespace engine {

using math::Vec3;
using namespace detail;

namespace detail {

// A pairing has to be listed on both sides: kKinematicSolid names kStaticTrigger and
// kStaticTrigger names kKinematicSolid. Static and kinematic solids leave each other out, since
// contacts move neither. An unknown group meets nothing.
int mask_for(int group) {
    switch (group) {
        case kDynamicSolid:
            return kAllGroups;
        case kKinematicSolid:
            return kDynamicSolid | kBodyTrigger | kStaticTrigger;
        case kStaticSolid:
            return kDynamicSolid | kBodyTrigger;
        case kBodyTrigger:
            return kAllGroups;
        case kStaticTrigger:
            return kDynamicSolid | kKinematicSolid | kBodyTrigger;
        default:
            return 0;
    }
}

btVector3 to_bt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 to_vec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
btQuaternion to_bt(math::Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
// math::Quat takes w first, btQuaternion takes it last.
math::Quat to_quat(const btQuaternion& q) {
    return math::Quat(q.w(), q.x(), q.y(), q.z());
}
btTransform to_bt(const ShapePose& p) {
    return btTransform(to_bt(p.rotation), to_bt(p.position));
}

}  // namespace detail

PhysicsWorld::Impl::Impl() {
    ++live_worlds;
    world.setGravity(btVector3(0, -9.81f, 0));
    // Static colliders sleep; the world updates their boxes only when they move.
    world.setForceUpdateAllAabbs(false);
    dispatcher.setNearCallback(&RestingWorld::near_callback);
}

// The world holds raw pointers to these objects, so they leave it before the records that own them
// are freed. Colliders that are children of a body have no object of their own and go with the
// body.
PhysicsWorld::Impl::~Impl() {
    --live_worlds;
    for (auto& r : colliders) {
        if (!r->object) continue;
        if (auto* rb = btRigidBody::upcast(r->object.get()))
            world.removeRigidBody(rb);
        else
            world.removeCollisionObject(r->object.get());
    }
    for (auto& b : bodies)
        if (b->in_world) world.removeRigidBody(b->body.get());
}

ColliderRec* PhysicsWorld::Impl::rec_of(const btCollisionObject* o, int child_index) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kTagBody) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        // rebuild_body fills solids and the compound in the same order, so the compound's child
        // index is also the index into solids. An index of -1 gives null.
        if (child_index >= 0 && child_index < static_cast<int>(b->solids.size()))
            return b->solids[child_index];
    }
    return nullptr;
}

void PhysicsWorld::Impl::wake_around(const btCollisionObject& o) {
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    btVector3 pad(0.05f, 0.05f, 0.05f);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(mn - pad, mx + pad);
    // Only bodies with mass can wake. With few of them, testing each one's box in the broadphase
    // (the box a search of its tree would meet) is cheaper than walking the tree of every collider.
    if (bodies.size() > kWakeByTreeAbove) {
        struct Waker : btBroadphaseAabbCallback {
            const btCollisionObject* self;
            bool process(const btBroadphaseProxy* proxy) override {
                auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (obj != self && !obj->isStaticOrKinematicObject()) obj->activate(true);
                return true;
            }
        } waker;
        waker.self = &o;
        broadphase.aabbTest(mn - pad, mx + pad, waker);
        return;
    }
    for (auto& b : bodies) {
        btRigidBody* body = b->body.get();
        auto* proxy = body ? static_cast<const btDbvtProxy*>(body->getBroadphaseHandle()) : nullptr;
        // A body without a broadphase proxy is out of the world and has no box to test.
        if (!proxy || body == &o || body->isStaticOrKinematicObject()) continue;
        if (proxy->leaf && Intersect(proxy->leaf->volume, bounds)) body->activate(true);
    }
}

void PhysicsWorld::Impl::grid_put(GridEntry& e, const btCollisionObject& o) {
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    e.object = &o;
    if (!clear_movers.empty()) disturb_clear(e, to_vec(mn), to_vec(mx));
    if (e.in_grid)
        grid.update(e, to_vec(mn), to_vec(mx));
    else
        grid.insert(e, to_vec(mn), to_vec(mx));
}

}  // namespace engine
