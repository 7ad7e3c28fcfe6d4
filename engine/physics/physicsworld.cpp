/*
 * Connects the engine's colliders and rigid bodies to a Bullet world, steps that world, reports
 * touches, and answers ray, sphere and capsule-sweep queries. Each collider and rigid body has a
 * record here. Static colliders, triggers and character controllers own a Bullet object, while the
 * solid colliders of a rigid body become children of one compound shape that is rebuilt lazily
 * through dirty flags. A fixed step pushes transforms changed by code into Bullet, simulates,
 * writes moved bodies back, and then delivers enter, stay and exit callbacks from a sorted list of
 * touching pairs. Queries read a separate grid of bounding boxes, so code that moves a Bullet
 * object must refresh its grid entry as well.
 */
#include "engine/physics/physicsworld.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/geometry.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/worldimpl.h"

namespace engine {

using math::Vec3;
using namespace detail;

// ---------------- conversions and groups ----------------

namespace detail {

// Bullet lets two objects meet only if each one's mask holds the other's group, so these rows must
// stay symmetric. A kinematic solid and a static solid, for example, leave each other out, and so
// do two kinematic solids, because neither could be pushed.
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
// The engine's quaternion constructor takes w first while Bullet's takes it last, so the order
// here differs from to_bt on purpose.
math::Quat to_quat(const btQuaternion& q) {
    return math::Quat(q.w(), q.x(), q.y(), q.z());
}
btTransform to_bt(const ShapePose& p) {
    return btTransform(to_bt(p.rotation), to_bt(p.position));
}

}  // namespace detail

namespace {

// An index outside 0 to 2 is clamped instead of writing past the vector: -1 gives the x axis and 5
// gives z.
Vec3 axis_vec(int axis) {
    Vec3 v(0.0f);
    v[std::clamp(axis, 0, 2)] = 1.0f;
    return v;
}

// True only for a solid part of a non-kinematic body. Controllers, static colliders and triggers
// on bodies all give false.
bool is_moving_body(const ColliderRec& r) {
    return r.kind == RecKind::BodyChild && r.body && !r.body->rb->is_kinematic();
}

// Bullet's linear damping that loses `drag` of the velocity per second, at a step of `dt` seconds.
btScalar damping_for(float drag, float dt) {
    if (drag <= 0) return 0;
    float keep = 1.0f - drag * dt;
    // At this point one step would take away all the velocity or more, as with drag 60 at a step
    // of 0.02 (1.2). Full damping stops the body, where a negative base would make the power below
    // meaningless.
    if (keep <= 0) return 1;
    // Bullet multiplies velocity by (1 - damping) to the power dt, so this inverts that to leave
    // exactly 1 - drag * dt after a step. With drag 1 and dt 0.02, keep is 0.98, damping is 1 -
    // 0.98^50, about 0.636, and one step gives 0.98 again.
    return 1.0f - std::pow(keep, 1.0f / dt);
}

}  // namespace

// ---------------- records ----------------

PhysicsWorld::Impl::Impl() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Static colliders sleep; the world updates their boxes only when they move.
    world.setForceUpdateAllAabbs(false);
}

// The Bullet world holds raw pointers to these objects, so whatever is still in it is taken out
// before the records that own the objects are freed. Controllers own a btRigidBody, hence the
// upcast to choose the removal call.
PhysicsWorld::Impl::~Impl() {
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

// Finds the collider behind a Bullet object by its tag. A tagged collider is its own answer and
// child_index is ignored, which matters for meshes, where Bullet passes a triangle index. For a
// body the index picks the compound child; -1 or an index past the end gives null.
ColliderRec* PhysicsWorld::Impl::rec_of(const btCollisionObject* o, int child_index) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kTagBody) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (child_index >= 0 && child_index < static_cast<int>(b->solids.size()))
            return b->solids[child_index];
    }
    return nullptr;
}

// Walks from the object itself up through its parents, so the nearest registered body wins. A
// Rigidbody that has no record yet does not count, and exclude lets a body that is being removed
// be passed over in favour of one higher up.
BodyRec* PhysicsWorld::Impl::registered_body_for(const GameObject& o, const Rigidbody* exclude) const {
    for (const GameObject* g = &o; g; g = g->parent())
        for (Rigidbody* rb : g->get_components<Rigidbody>())
            if (rb != exclude && rb->physics_record()) return rb->physics_record();
    return nullptr;
}

// Recreates the Bullet shape from the collider's current shape, with the scale built in. Set
// r.kind first, because a mesh on a body becomes a hull. Call it only while the record is detached
// or not yet attached, since Bullet objects point at the old shape, which is freed here.
void PhysicsWorld::Impl::build_shape(ColliderRec& r) {
    r.shape = r.collider->shape();
    r.synced_scale = r.collider->transform().lossy_scale();
    r.mesh_array.reset();
    r.bt_shape.reset();
    const ColliderShape& s = r.shape;
    switch (s.kind) {
        case ShapeKind::Box: {
            // A box scaled flat still gets a thickness, as Bullet cannot work with a side of zero.
            Vec3 half = glm::max(s.half_extents, Vec3(0.001f));
            auto box = std::make_unique<btBoxShape>(to_bt(half));
            // Bullet counts the collision margin as part of the box, so thin boxes need a smaller
            // one. A smallest half extent of 0.1 gives 0.02; one of 0.5 would give 0.1 and is
            // capped at 0.04.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            r.bt_shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere:
            r.bt_shape = std::make_unique<btSphereShape>(std::max(s.radius, 0.001f));
            break;
        case ShapeKind::Capsule: {
            // Bullet's capsule height is the distance between the two cap centres, without the
            // caps: a half_segment of 0.5 gives h = 1.
            float rad = std::max(s.radius, 0.001f), h = 2.0f * s.half_segment;
            if (s.axis == 0)
                r.bt_shape = std::make_unique<btCapsuleShapeX>(rad, h);
            else if (s.axis == 2)
                r.bt_shape = std::make_unique<btCapsuleShapeZ>(rad, h);
            else
                r.bt_shape = std::make_unique<btCapsuleShape>(rad, h);
            break;
        }
        case ShapeKind::Mesh: {
            r.mesh_vertices.clear();
            r.mesh_indices.clear();
            // A collider without usable triangles still needs a shape object, because attach hands
            // one to Bullet. The index list stays empty, which makes ray_collider and the sphere
            // test report nothing for it.
            if (!s.mesh || s.mesh->positions.empty() || s.mesh->indices.size() < 3) {
                r.bt_shape = std::make_unique<btEmptyShape>();
                break;
            }
            for (const Vec3& v : s.mesh->positions) {
                Vec3 w = v * s.mesh_scale;
                r.mesh_vertices.insert(r.mesh_vertices.end(), {w.x, w.y, w.z});
            }
            // Drops a trailing incomplete triangle: 8 indices become 6.
            size_t n = s.mesh->indices.size() / 3 * 3;
            for (size_t i = 0; i < n; ++i) r.mesh_indices.push_back(static_cast<int>(s.mesh->indices[i]));
            // A body's mesh is its convex hull: moving triangle soups do not collide with each other.
            if (s.convex || r.kind == RecKind::BodyChild) {
                // The hull copies its points, but the vertex and index lists are kept in the
                // record because queries still test the real triangles.
                auto hull = std::make_unique<btConvexHullShape>(r.mesh_vertices.data(),
                                                                static_cast<int>(s.mesh->positions.size()),
                                                                static_cast<int>(3 * sizeof(btScalar)));
                hull->setMargin(0.01f);
                r.bt_shape = std::move(hull);
            } else {
                // Bullet keeps pointers into mesh_indices and mesh_vertices here instead of
                // copying them. The lists must stay unchanged for as long as this shape lives, so
                // they are refilled only in this method, after the old shape is gone.
                r.mesh_array = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(n / 3), r.mesh_indices.data(), static_cast<int>(3 * sizeof(int)),
                    static_cast<int>(s.mesh->positions.size()), r.mesh_vertices.data(),
                    static_cast<int>(3 * sizeof(btScalar)));
                auto tri = std::make_unique<btBvhTriangleMeshShape>(r.mesh_array.get(), true);
                tri->setMargin(0.01f);
                r.bt_shape = std::move(tri);
            }
            break;
        }
    }
}

// Activates the dynamic bodies whose boxes lie near the object's box. Without it, bodies asleep on
// a support that goes away would hang in the air. The object must still have its shape and pose,
// so call this before it is removed or released.
void PhysicsWorld::Impl::wake_around(const btCollisionObject& o) {
    struct Waker : btBroadphaseAabbCallback {
        const btCollisionObject* self;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (obj != self && !obj->isStaticOrKinematicObject()) obj->activate(true);
            return true;
        }
    } waker;
    waker.self = &o;
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    // Resting bodies may be separated from their support by a small gap, so the box is widened by
    // 0.05 on each side to reach them.
    btVector3 pad(0.05f, 0.05f, 0.05f);
    broadphase.aabbTest(mn - pad, mx + pad, waker);
}

// Inserts the entry or moves it to the object's present world box. The object pointer is set again
// each time, because attach creates a new Bullet object for a record it reattaches.
void PhysicsWorld::Impl::grid_put(GridEntry& e, const btCollisionObject& o) {
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    e.object = &o;
    if (e.in_grid)
        grid.update(e, to_vec(mn), to_vec(mx));
    else
        grid.insert(e, to_vec(mn), to_vec(mx));
}

// Puts a record into the Bullet world according to its kind. The kind, the trigger flag, the
// Bullet shape and, for the two body kinds, r.body must be set beforehand. A BodyChild gets no
// object of its own: its body is only marked for rebuild_body to take the shape in.
void PhysicsWorld::Impl::attach(ColliderRec& r) {
    Transform& t = r.collider->transform();
    r.synced_version = t.version();
    switch (r.kind) {
        case RecKind::Static:
        case RecKind::BodyTrigger: {
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(r.bt_shape.get());
            obj->setWorldTransform(to_bt(r.collider->world_pose()));
            obj->setUserPointer(&r);
            obj->setUserIndex(kTagCollider);
            // Bullet still finds contacts for an object with this flag but applies no push, which
            // is what lets triggers report touches.
            int flags = r.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
            if (r.kind == RecKind::Static) {
                obj->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
                r.group = r.trigger ? kStaticTrigger : kStaticSolid;
            } else {
                // A trigger on a body needs its own kinematic object, because the no-response flag
                // applies to a whole Bullet object and would switch off the body's solid parts
                // too.
                obj->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                r.group = kBodyTrigger;
                r.body->members.push_back(&r);
            }
            world.addCollisionObject(obj.get(), r.group, mask_for(r.group));
            // With forced box updates turned off, a sleeping object costs nothing per step, but
            // its box goes stale unless sync updates it. Triggers on bodies are kept awake
            // instead.
            obj->forceActivationState(r.kind == RecKind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
            grid_put(r.grid, *obj);
            r.object = std::move(obj);
            break;
        }
        case RecKind::BodyChild:
            r.body->members.push_back(&r);
            // The compound no longer matches the member list, so the body leaves the world until
            // it has been rebuilt.
            if (r.body->in_world) {
                world.removeRigidBody(r.body->body.get());
                r.body->in_world = false;
            }
            r.body->dirty = true;
            any_dirty = true;
            break;
        case RecKind::Controller: {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, r.bt_shape.get());
            auto body = std::make_unique<btRigidBody>(info);
            // Bullet marks a body made with mass 0 as static. The mover has to be kinematic
            // instead, so that its motion gives it a velocity that pushes dynamic bodies.
            body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            btTransform tf = to_bt(r.collider->world_pose());
            body->setWorldTransform(tf);
            body->setInterpolationWorldTransform(tf);
            body->setUserPointer(&r);
            body->setUserIndex(kTagCollider);
            r.group = kKinematicSolid;
            world.addRigidBody(body.get(), r.group, mask_for(r.group));
            body->forceActivationState(DISABLE_DEACTIVATION);
            auto* cc = static_cast<CharacterController*>(r.collider);
            // Records where the capsule was placed and at which transform version, so that sync
            // can tell a later move by other code from this placement.
            cc->set_placed(to_vec(tf.getOrigin()), t.version());
            grid_put(r.grid, *body);
            r.object = std::move(body);
            break;
        }
    }
}

// Reverses attach and frees the Bullet object. It also clears r.body, so a caller that wants to
// attach the record to the same body again must save the pointer first and put it back.
void PhysicsWorld::Impl::detach(ColliderRec& r) {
    grid.remove(r.grid);
    if (r.object) {
        // Only a static solid can be holding up sleeping bodies; a trigger supports nothing. This
        // has to happen while the object still exists.
        if (r.kind == RecKind::Static && !r.trigger) wake_around(*r.object);
        if (auto* rb = btRigidBody::upcast(r.object.get()))
            world.removeRigidBody(rb);
        else
            world.removeCollisionObject(r.object.get());
        r.object.reset();
    }
    if (r.body) {
        auto& m = r.body->members;
        m.erase(std::remove(m.begin(), m.end(), &r), m.end());
        // The body's compound still points at this collider's shape, so the body must not stay in
        // the world until it is rebuilt without it. When several members are detached in a row,
        // only the first finds the body in the world and wakes the neighbours.
        if (r.kind == RecKind::BodyChild) {
            if (r.body->in_world) {
                wake_around(*r.body->body);
                world.removeRigidBody(r.body->body.get());
                r.body->in_world = false;
            }
            r.body->dirty = true;
            any_dirty = true;
        }
        r.body = nullptr;
    }
}

// Decides again whether a collider belongs to a body or is static, after a body above it was added
// or removed. Nothing happens when the answer is unchanged. Controllers stand on their own and
// keep their kind.
void PhysicsWorld::Impl::resolve_owner(ColliderRec& r, const Rigidbody* exclude) {
    if (r.kind == RecKind::Controller) return;
    BodyRec* b = registered_body_for(r.collider->game_object(), exclude);
    RecKind kind = b ? (r.trigger ? RecKind::BodyTrigger : RecKind::BodyChild) : RecKind::Static;
    if (kind == r.kind && b == r.body) return;
    // Detaching needs the old kind and body to undo the right registrations, so the new ones are
    // assigned only afterwards.
    detach(r);
    r.kind = kind;
    r.body = b;
    // The shape can differ by owner: a mesh that is triangles as a static collider becomes a
    // convex hull under a body.
    build_shape(r);
    attach(r);
}

// Brings the Bullet body in line with its component and members: compound, mass, flags, pose,
// damping, gravity and collision group. The body is taken out first and added again at the end,
// because Bullet reads the flags, group and mask when a body is added.
void PhysicsWorld::Impl::rebuild_body(BodyRec& b) {
    btRigidBody& body = *b.body;
    if (b.in_world) {
        world.removeRigidBody(&body);
        b.in_world = false;
    }
    Rigidbody& rb = *b.rb;
    Transform& t = rb.transform();
    btTransform body_tf(to_bt(t.rotation()), to_bt(t.position()));
    btTransform inv = body_tf.inverse();
    b.solids.clear();
    b.compound = std::make_unique<btCompoundShape>(false);
    for (ColliderRec* m : b.members) {
        if (m->kind != RecKind::BodyChild) continue;
        // The index in solids must equal the child's index in the compound. rec_of and
        // pose_of_child rely on it to turn a Bullet child index into a collider.
        m->child_index = static_cast<int>(b.solids.size());
        // Child poses are relative to the body. The inverse of the body's pose carries no scale,
        // which is already part of the member's shape.
        b.compound->addChildShape(inv * to_bt(m->collider->world_pose()), m->bt_shape.get());
        b.solids.push_back(m);
    }
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    bool kinematic = rb.is_kinematic();
    // Bullet treats mass 0 as immovable, so a dynamic body keeps at least a tiny mass.
    btScalar mass = kinematic ? 0 : std::max(rb.mass(), 1e-4f);
    btVector3 inertia(1, 1, 1);
    if (!kinematic) {
        // A body without solid colliders has no volume to compute inertia from. It gets a tenth of
        // its mass on each axis, so mass 10 gives 1, and can still turn under torque.
        if (!b.solids.empty())
            b.compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (mass * 0.1f);
    }
    body.setCollisionShape(b.solids.empty() ? static_cast<btCollisionShape*>(b.empty.get())
                                            : b.compound.get());
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    // This must follow setMassProps, which marks a body of mass 0 as static; a kinematic body
    // needs that mark cleared and its own flag set.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setWorldTransform(body_tf);
    // Setting both poses alike keeps the rebuild from looking like motion, from which Bullet would
    // work out a velocity for a kinematic body.
    body.setInterpolationWorldTransform(body_tf);
    body.setDamping(damping_for(rb.drag(), step), damping_for(rb.angular_drag(), step));
    // Bullet hands the world's gravity to a body when it is added, unless this flag is set. The
    // flag must therefore be settled before addRigidBody below, and gravity received earlier is
    // zeroed by hand.
    if (rb.use_gravity() && !kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    if (!kinematic && !b.solids.empty()) {
        // Fast small bodies (arrows, rockets) sweep instead of jumping through thin walls.
        btVector3 mn, mx;
        b.compound->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 half = (mx - mn) * 0.5f;
        // The smallest half extent is the distance a body may travel in one step before Bullet
        // sweeps it. A bolt with half extents 0.05, 0.05 and 0.5 gives 0.05, with a sweep sphere
        // of radius 0.04 that stays inside the shape.
        btScalar r = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
        body.setCcdMotionThreshold(r);
        body.setCcdSweptSphereRadius(r * 0.8f);
    } else {
        body.setCcdMotionThreshold(0);
    }
    int group = kinematic ? kKinematicSolid : kDynamicSolid;
    // A body without solids still moves under forces and gravity, but its mask of 0 keeps it from
    // colliding.
    world.addRigidBody(&body, group, b.solids.empty() ? 0 : mask_for(group));
    if (kinematic)
        body.forceActivationState(DISABLE_DEACTIVATION);
    else {
        // While kinematic, the body was set never to sleep, and Bullet's ordinary state change
        // does not leave that state, so it has to be forced.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    b.in_world = true;
    b.dirty = false;
    if (b.solids.empty())
        grid.remove(b.grid);
    else
        grid_put(b.grid, body);
    // Noting version and scale here keeps sync from taking the pose just applied for a new move.
    b.synced_version = t.version();
    b.synced_scale = t.lossy_scale();
}

// Rebuilds the bodies marked dirty since the last call, so many changes to a body between steps
// cost one rebuild. Run it before reading solids or compounds, because a dirty body may still
// refer to shapes that have been freed.
void PhysicsWorld::Impl::ensure_built() {
    if (!any_dirty) return;
    any_dirty = false;
    for (auto& b : bodies)
        if (b->dirty) rebuild_body(*b);
}

// ---------------- transforms ----------------

void PhysicsWorld::Impl::sync() {
    // Pending rebuilds go first, as they take the current poses and leave fewer bodies to move
    // below. Bodies are handled before separate colliders.
    ensure_built();
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        Transform& t = b.rb->transform();
        if (t.version() == b.synced_version) continue;
        if (t.lossy_scale() != b.synced_scale) {
            // Scale is part of each member's shape, so a rescaled body needs all its shapes made
            // again. The loop runs over a copy because detach erases from the member list and
            // attach appends to it; detach also clears m->body, hence the assignment.
            for (ColliderRec* m : std::vector<ColliderRec*>(b.members)) {
                detach(*m);
                m->body = &b;
                build_shape(*m);
                attach(*m);
            }
            ensure_built();
            continue;
        }
        btTransform tf(to_bt(t.rotation()), to_bt(t.position()));
        btRigidBody& body = *b.body;
        body.setWorldTransform(tf);
        // A dynamic body set by code is teleported, so its interpolation pose jumps along. A
        // kinematic body keeps the old one: Bullet derives its velocity from the difference and
        // passes it on to the bodies it touches.
        if (!b.rb->is_kinematic()) {
            body.setInterpolationWorldTransform(tf);
            body.activate(true);
        }
        if (b.in_world) {
            world.updateSingleAabb(&body);
            if (b.grid.in_grid) grid_put(b.grid, body);
        }
        b.synced_version = t.version();
    }
    for (auto& rp : colliders) {
        ColliderRec& r = *rp;
        // Solid children of a body have no object of their own; their place in the world follows
        // from the body's pose and the compound.
        if (!r.object) continue;
        Transform& t = r.collider->transform();
        if (r.kind == RecKind::Controller) {
            auto* cc = static_cast<CharacterController*>(r.collider);
            // An equal version means the transform has not changed since the last recorded
            // placement, so there is nothing to carry over.
            if (t.version() == cc->placed_version()) continue;
            if (t.lossy_scale() != r.synced_scale) {
                detach(r);
                build_shape(r);
                attach(r);
                continue;
            }
            Vec3 centre = cc->world_pose().position;
            if (glm::distance(centre, cc->placed_centre()) <= 1e-5f) {
                // Turned, not moved: the upright capsule is where it was.
                cc->set_placed(centre, t.version());
                continue;
            }
            btTransform tf(btQuaternion::getIdentity(), to_bt(centre));
            auto* body = btRigidBody::upcast(r.object.get());
            body->setWorldTransform(tf);
            body->setInterpolationWorldTransform(tf);  // a teleport: no push from the jump
            world.updateSingleAabb(body);
            grid_put(r.grid, *body);
            cc->set_placed(centre, t.version());
            continue;
        }
        if (t.version() == r.synced_version) continue;
        if (t.lossy_scale() != r.synced_scale) {
            // detach clears r.body, but a trigger on a body has to be attached to that same body
            // again.
            BodyRec* b = r.body;
            detach(r);
            r.body = b;
            build_shape(r);
            attach(r);
            continue;
        }
        r.object->setWorldTransform(to_bt(r.collider->world_pose()));
        world.updateSingleAabb(r.object.get());
        grid_put(r.grid, *r.object);
        if (r.kind == RecKind::Static && !r.trigger) wake_around(*r.object);
        r.synced_version = t.version();
    }
    ensure_built();
}

// Copies simulated poses back to the transforms. Kinematic bodies are skipped because code drives
// them, and sleeping bodies because they did not move, which leaves their transform versions
// untouched.
void PhysicsWorld::Impl::write_back() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.in_world || b.rb->is_kinematic() || !b.body->isActive()) continue;
        const btTransform& tf = b.body->getWorldTransform();
        Transform& t = b.rb->transform();
        t.set_position(to_vec(tf.getOrigin()));
        // Normalizing removes the small length error that conversion from Bullet's matrix can
        // leave.
        t.set_rotation(glm::normalize(to_quat(tf.getRotation())));
        // Read after both writes, so that the next sync does not mistake this result for a move by
        // code and teleport the body.
        b.synced_version = t.version();
        if (b.grid.in_grid) grid_put(b.grid, *b.body);
    }
}

// ---------------- contacts ----------------

namespace {

// Delivers `fn` to the enabled components of `self`'s object and of its body's object, as long as
// `valid()` holds; checked again before every single call, since a callback may change the world.
template <class Valid, class Fn>
void deliver(Collider& self, Valid&& valid, Fn&& fn, const char* hook) {
    // The body's object is a second target only when it differs from the collider's own, so no
    // component is called twice for one event.
    GameObject* targets[2] = {&self.game_object(), nullptr};
    if (Rigidbody* rb = self.attached_rigidbody())
        if (&rb->game_object() != targets[0]) targets[1] = &rb->game_object();
    for (GameObject* obj : targets) {
        if (!obj) continue;
        if (!alive(obj) || !obj->active_in_hierarchy()) continue;
        for (Component* c : obj->components()) {
            // When validity is lost, delivery stops for the remaining components and for the
            // body's object too, because the event's colliders may no longer exist.
            if (!valid()) return;
            if (!alive(c) || !c->is_active_and_enabled()) continue;
            guarded(*c, hook, [&] { fn(*c); });
        }
    }
}

}  // namespace

namespace {

// Tells whether the other collider hangs below the controller in the hierarchy, such as an item in
// its hand. It is asymmetric, so the caller checks both ways round.
bool carried_by_mover(const ColliderRec& mover, const ColliderRec& other) {
    return mover.kind == RecKind::Controller &&
           other.collider->transform().is_child_of(mover.collider->transform());
}

}  // namespace

// Forgets the touches of a collider that is leaving and sends on_trigger_exit for its trigger
// pairs. Solid pairs end silently, since there is no exit event for them. The pairs are erased
// before the first callback runs, so callbacks that remove further colliders work on a consistent
// list.
void PhysicsWorld::Impl::remove_pairs_of(Collider& c) {
    std::vector<Pair> gone;
    auto it = std::remove_if(pairs.begin(), pairs.end(), [&](const Pair& p) {
        if (p.a != &c && p.b != &c) return false;
        gone.push_back(p);
        return true;
    });
    // remove_if keeps the remaining pairs in order, which the merge and the binary search in
    // collect_and_report depend on.
    pairs.erase(it, pairs.end());
    if (suppress_callbacks) return;
    for (const Pair& p : gone) {
        if (!p.trigger) continue;
        auto both_alive = [&] { return alive(p.a) && alive(p.b); };
        deliver(
            *p.a, both_alive, [&](Component& k) { k.on_trigger_exit(*p.b); }, "on_trigger_exit");
        deliver(
            *p.b, both_alive, [&](Component& k) { k.on_trigger_exit(*p.a); }, "on_trigger_exit");
    }
}

// Works in four stages: gather contact points from Bullet, sort them by pair, merge them with the
// previous step's pairs into events, and deliver the events. No callback runs until the new pair
// list is in place.
void PhysicsWorld::Impl::collect_and_report() {
    struct Touch {
        Pair pair;
        ContactPoint point;  // as seen from pair.a
    };
    std::vector<Touch> touches;
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            ColliderRec* r0 = rec_of(m->getBody0(), p.m_index0);
            ColliderRec* r1 = rec_of(m->getBody1(), p.m_index1);
            if (!r0 || !r1 || r0 == r1) continue;
            // Parts of one body, or a mover and what it carries, do not touch each other.
            if (r0->body && r0->body == r1->body) continue;
            if (carried_by_mover(*r0, *r1) || carried_by_mover(*r1, *r0)) continue;
            bool trigger = r0->trigger || r1->trigger;
            // Bullet also keeps points for shapes that are close but apart, with a positive
            // distance. A trigger needs real contact, while solids count as touching up to the
            // contact offset, so a resting body with a tiny gap does not enter again and again.
            if (p.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            // Solid touches are reported only when a non-kinematic body takes part. Trigger
            // touches have no such condition.
            if (!trigger && !is_moving_body(*r0) && !is_moving_body(*r1)) continue;
            Touch t;
            Vec3 normal = to_vec(p.m_normalWorldOnB);  // towards body 0
            // Bullet may name the two objects in either order. Putting the lower order first gives
            // the same pair each step, so colliders 7 and 3 are always stored as (3, 7). The
            // normal flips with the swap, so that it keeps pointing towards pair.a.
            bool swap = r1->order < r0->order;
            if (swap) {
                std::swap(r0, r1);
                normal = -normal;
            }
            t.pair = Pair{r0->order, r1->order, r0->collider, r1->collider, trigger};
            t.point.point = to_vec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            t.point.normal = normal;
            t.point.separation = p.getDistance();
            t.point.this_collider = r0->collider;
            t.point.other_collider = r1->collider;
            touches.push_back(t);
        }
    }
    // Brings the points of a pair next to each other even when they come from several manifolds;
    // being stable, the sort keeps Bullet's order within a pair.
    std::stable_sort(touches.begin(), touches.end(),
                     [](const Touch& x, const Touch& y) { return x.pair < y.pair; });

    struct Event {
        enum Type { Enter, Stay, Exit } type;
        Pair pair;
        size_t first = 0, count = 0;  // its points in `touches`
    };
    std::vector<Pair> now;
    std::vector<Event> events;
    // Both lists are sorted, so one pass compares them. If trigger pairs (1,2) and (3,4) touched
    // before and (3,4) and (5,6) touch now, the events are exit, stay and enter in that order.
    // Solid pairs produce only the enter.
    size_t oi = 0;
    for (size_t i = 0; i < touches.size();) {
        size_t j = i;
        // Neither pair being less than the other means they are the same pair, so i to j spans its
        // contact points.
        while (j < touches.size() && !(touches[i].pair < touches[j].pair) &&
               !(touches[j].pair < touches[i].pair))
            ++j;
        const Pair& p = touches[i].pair;
        while (oi < pairs.size() && pairs[oi] < p) {
            if (pairs[oi].trigger) events.push_back({Event::Exit, pairs[oi]});
            ++oi;
        }
        bool existed = oi < pairs.size() && !(p < pairs[oi]);
        if (existed) {
            if (p.trigger) events.push_back({Event::Stay, p});
            ++oi;
        } else {
            events.push_back({Event::Enter, p, i, j - i});
        }
        now.push_back(p);
        i = j;
    }
    for (; oi < pairs.size(); ++oi)
        if (pairs[oi].trigger) events.push_back({Event::Exit, pairs[oi]});
    // Stored before any callback, so that remove_pairs_of, called from within one, edits the
    // current list and present sees the result.
    pairs = std::move(now);
    // The pair list is kept up to date even while callbacks are suppressed.
    if (suppress_callbacks) return;

    auto present = [this](const Pair& p) { return std::binary_search(pairs.begin(), pairs.end(), p); };
    auto velocity_of = [](Collider* c) -> Vec3 {
        ColliderRec* r = c->physics_record();
        if (!r) return Vec3(0.0f);
        if (r->kind == RecKind::Controller) return static_cast<CharacterController*>(c)->velocity();
        if (r->body) {
            if (r->body->rb->is_kinematic()) return to_vec(r->body->body->getLinearVelocity());
            // The solver has already changed the velocity by now, so the one saved just before the
            // step is used. A body landing at 5 units per second would otherwise seem to arrive
            // almost at rest.
            return to_vec(r->body->pre_velocity);
        }
        return Vec3(0.0f);
    };
    float dt = step;
    for (const Event& e : events) {
        const Pair& p = e.pair;
        if (e.type == Event::Exit) {
            // An ended pair is no longer in the list, so only the life of both colliders can be
            // checked, not present.
            auto both_alive = [&] { return alive(p.a) && alive(p.b); };
            deliver(
                *p.a, both_alive, [&](Component& k) { k.on_trigger_exit(*p.b); }, "on_trigger_exit");
            deliver(
                *p.b, both_alive, [&](Component& k) { k.on_trigger_exit(*p.a); }, "on_trigger_exit");
            continue;
        }
        // An earlier callback may have destroyed a collider or removed it from the world. Being
        // alive is not enough, since a removed collider can live on, so the pair must still be
        // listed as well.
        auto valid = [&] { return alive(p.a) && alive(p.b) && present(p); };
        if (!valid()) continue;
        if (p.trigger) {
            if (e.type == Event::Enter) {
                deliver(
                    *p.a, valid, [&](Component& k) { k.on_trigger_enter(*p.b); }, "on_trigger_enter");
                deliver(
                    *p.b, valid, [&](Component& k) { k.on_trigger_enter(*p.a); }, "on_trigger_enter");
            } else {
                deliver(
                    *p.a, valid, [&](Component& k) { k.on_trigger_stay(*p.b, dt); }, "on_trigger_stay");
                deliver(
                    *p.b, valid, [&](Component& k) { k.on_trigger_stay(*p.a, dt); }, "on_trigger_stay");
            }
            continue;
        }
        Collision ca;
        ca.collider = p.a;
        ca.other = p.b;
        ca.rigidbody = p.b->attached_rigidbody();
        ca.relative_velocity = velocity_of(p.a) - velocity_of(p.b);
        for (size_t k = 0; k < e.count; ++k) ca.contacts.push_back(touches[e.first + k].point);
        Collision cb;
        cb.collider = p.b;
        cb.other = p.a;
        cb.rigidbody = p.a->attached_rigidbody();
        cb.relative_velocity = -ca.relative_velocity;
        // The second side sees the same contacts mirrored. If a falls at (0, -5, 0) onto a resting
        // b, a is told that relative velocity and b is told (0, 5, 0), with each normal pointing
        // towards its receiver.
        for (ContactPoint cp : ca.contacts) {
            cp.normal = -cp.normal;
            std::swap(cp.this_collider, cp.other_collider);
            cb.contacts.push_back(cp);
        }
        deliver(
            *p.a, valid, [&](Component& k) { k.on_collision_enter(ca); }, "on_collision_enter");
        deliver(
            *p.b, valid, [&](Component& k) { k.on_collision_enter(cb); }, "on_collision_enter");
    }
}

// ---------------- queries ----------------

namespace {

btTransform pose_of_child(const BodyRec& b, int index) {
    return b.body->getWorldTransform() * b.compound->getChildTransform(index);
}

// Tests a ray against a mesh in the mesh's own space. The d vector must have unit length: hits are
// found as a fraction of the segment from o to o + d * max_t, and that fraction times max_t is the
// distance. A fraction of 0.3 with max_t 10 gives 3.
bool ray_triangles(const ColliderRec& r, const btTransform& pose, Vec3 o, Vec3 d, float max_t,
                   geom::RayResult* out) {
    btTransform inv = pose.inverse();
    btVector3 from = inv * to_bt(o);
    btVector3 to = inv * to_bt(o + d * max_t);
    if (auto* bvh = dynamic_cast<btBvhTriangleMeshShape*>(r.bt_shape.get())) {
        struct Cb : btTriangleRaycastCallback {
            Cb(const btVector3& f, const btVector3& t) : btTriangleRaycastCallback(f, t) {}
            btScalar reportHit(const btVector3& n, btScalar fraction, int, int) override {
                if (fraction < best) {
                    best = fraction;
                    normal = n;
                }
                // Returning the fraction shortens the ray for Bullet, so triangles farther away
                // are skipped from here on.
                return fraction;
            }
            // Real hits lie between 0 and 1, so 2 means nothing was hit.
            btScalar best = 2;
            btVector3 normal;
        } cb(from, to);
        bvh->performRaycast(&cb, from, to);
        if (cb.best > 1) return false;
        out->t = cb.best * max_t;
        // Scale is already in the vertices and the pose is rigid, so rotating the normal is
        // enough.
        out->normal = glm::normalize(to_vec(pose.getBasis() * cb.normal));
        return true;
    }
    // Convex hull of a body's mesh: test its triangles one by one.
    Vec3 lo = to_vec(from), ld = to_vec(to - from);
    float best = 2;
    Vec3 best_n(0.0f);
    const auto& v = r.mesh_vertices;
    // These are the original triangles, not the hull, so a ray can pass into a hollow that the
    // hull closes for collisions.
    for (size_t i = 0; i + 2 < r.mesh_indices.size(); i += 3) {
        auto at = [&](int k) { return Vec3(v[3 * k], v[3 * k + 1], v[3 * k + 2]); };
        Vec3 a = at(r.mesh_indices[i]), b = at(r.mesh_indices[i + 1]), c = at(r.mesh_indices[i + 2]);
        Vec3 e1 = b - a, e2 = c - a, pv = glm::cross(ld, e2);
        float det = glm::dot(e1, pv);
        // A determinant near zero means the ray runs parallel to the triangle or the triangle has
        // no area, and dividing by it would give useless values.
        if (std::abs(det) < 1e-12f) continue;
        float inv_det = 1.0f / det;
        Vec3 tv = lo - a;
        float u = glm::dot(tv, pv) * inv_det;
        // The values u and w are the hit's weights along the two edges from a; the point is inside
        // when both are at least 0 and their sum is at most 1.
        if (u < 0 || u > 1) continue;
        Vec3 qv = glm::cross(tv, e1);
        float w = glm::dot(ld, qv) * inv_det;
        if (w < 0 || u + w > 1) continue;
        float t = glm::dot(e2, qv) * inv_det;
        if (t >= 0 && t < best) {
            best = t;
            best_n = glm::normalize(glm::cross(e1, e2));
            // Triangles are hit from both sides, so the normal is turned to face the ray whatever
            // the winding.
            if (glm::dot(best_n, ld) > 0) best_n = -best_n;
        }
    }
    if (best > 1) return false;
    out->t = best * max_t;
    out->normal = glm::normalize(to_vec(pose.getBasis() * to_bt(best_n)));
    return true;
}

// Tests the exact shape instead of Bullet's version with margins. The pose is passed in because a
// body's child has no object of its own to take it from, and max_t limits the search.
bool ray_collider(const ColliderRec& r, const btTransform& pose, Vec3 o, Vec3 d, float max_t,
                  geom::RayResult* out) {
    const ColliderShape& s = r.shape;
    Vec3 c = to_vec(pose.getOrigin());
    math::Quat q = to_quat(pose.getRotation());
    switch (s.kind) {
        case ShapeKind::Box:
            return geom::ray_box(o, d, max_t, c, q, s.half_extents, out);
        case ShapeKind::Sphere:
            return geom::ray_sphere(o, d, max_t, c, s.radius, out);
        case ShapeKind::Capsule: {
            // The capsule is a segment with a radius; turning the local axis by the pose gives
            // half that segment, so its ends are c - axis and c + axis.
            Vec3 axis = q * axis_vec(s.axis) * s.half_segment;
            return geom::ray_capsule(o, d, max_t, c - axis, c + axis, s.radius, out);
        }
        case ShapeKind::Mesh:
            return !r.mesh_indices.empty() && ray_triangles(r, pose, o, d, max_t, out);
    }
    return false;
}

bool sphere_touches_collider(const ColliderRec& r, const btTransform& pose, Vec3 centre, float radius) {
    const ColliderShape& s = r.shape;
    Vec3 c = to_vec(pose.getOrigin());
    math::Quat q = to_quat(pose.getRotation());
    switch (s.kind) {
        case ShapeKind::Box:
            return geom::sphere_overlaps_box(centre, radius, c, q, s.half_extents);
        case ShapeKind::Sphere:
            return geom::sphere_overlaps_sphere(centre, radius, c, s.radius);
        case ShapeKind::Capsule: {
            Vec3 axis = q * axis_vec(s.axis) * s.half_segment;
            return geom::sphere_overlaps_capsule(centre, radius, c - axis, c + axis, s.radius);
        }
        case ShapeKind::Mesh: {
            // Moving the sphere into mesh space is cheaper than moving the triangles out, and the
            // radius stays valid because the pose has no scale.
            Vec3 local = to_vec(pose.inverse() * to_bt(centre));
            const auto& v = r.mesh_vertices;
            auto at = [&](int k) { return Vec3(v[3 * k], v[3 * k + 1], v[3 * k + 2]); };
            if (auto* bvh = dynamic_cast<btBvhTriangleMeshShape*>(r.bt_shape.get())) {
                struct Cb : btTriangleCallback {
                    Vec3 c;
                    float r;
                    bool found = false;
                    // Bullet has no way to end this traversal early, so after the first overlap
                    // the remaining triangles are only passed over.
                    void processTriangle(btVector3* t, int, int) override {
                        if (!found)
                            found = geom::sphere_overlaps_triangle(c, r, to_vec(t[0]), to_vec(t[1]),
                                                                   to_vec(t[2]));
                    }
                } cb;
                cb.c = local;
                cb.r = radius;
                // The box around the sphere lets the tree skip distant triangles; those it does
                // pass on get the exact test.
                bvh->processAllTriangles(&cb, to_bt(local - Vec3(radius)), to_bt(local + Vec3(radius)));
                return cb.found;
            }
            for (size_t i = 0; i + 2 < r.mesh_indices.size(); i += 3)
                if (geom::sphere_overlaps_triangle(local, radius, at(r.mesh_indices[i]),
                                                   at(r.mesh_indices[i + 1]), at(r.mesh_indices[i + 2])))
                    return true;
            return false;
        }
    }
    return false;
}

// Calls fn(rec, pose) for every collider of a broadphase object.
template <class Fn>
void for_each_collider(const btCollisionObject* obj, Fn&& fn) {
    if (obj->getUserIndex() == kTagCollider) {
        fn(*static_cast<const ColliderRec*>(obj->getUserPointer()), obj->getWorldTransform());
    } else if (obj->getUserIndex() == kTagBody) {
        const auto* b = static_cast<const BodyRec*>(obj->getUserPointer());
        for (size_t i = 0; i < b->solids.size(); ++i)
            fn(*b->solids[i], pose_of_child(*b, static_cast<int>(i)));
    }
}

// The ray direction must have unit length, so that rr.t is a distance in units and o + d * rr.t is
// the hit point.
RaycastHit make_hit(const ColliderRec& r, Vec3 o, Vec3 d, const geom::RayResult& rr) {
    RaycastHit h;
    h.collider = r.collider;
    h.rigidbody = r.body ? r.body->rb : nullptr;
    h.transform = h.rigidbody ? &h.rigidbody->transform() : &r.collider->transform();
    h.point = o + d * rr.t;
    h.normal = rr.normal;
    h.distance = rr.t;
    return h;
}

// One ray walked through the query grid, either for the nearest hit or, with all set, for every
// hit. The direction must already be of unit length. Set mask and triggers before run, as the
// constructor does not fill them in.
struct RayQuery {
    Vec3 o, d;
    float max_t;
    LayerMask mask;
    bool triggers;
    std::vector<RaycastHit>* all = nullptr;  // null: only the nearest
    const ColliderRec* mover = nullptr;      // set: solid colliders outside its hierarchy only
    RaycastHit best;
    bool hit = false;

    RayQuery(Vec3 origin, Vec3 dir, float len) : o(origin), d(dir), max_t(len) {}
    // Tests the colliders of one grid entry; returns the nearest hit distance so far.
    float visit(const GridEntry& e) {
        for_each_collider(static_cast<const btCollisionObject*>(e.object), [&](const ColliderRec& r,
                                                                               const btTransform& pose) {
            if (r.trigger && !triggers) return;
            if (!mask.contains(r.collider->game_object().layer())) return;
            if (mover && (&r == mover || r.collider->transform().is_child_of(mover->collider->transform())))
                return;
            geom::RayResult rr;
            // When only the nearest hit counts, each hit shortens the ray for later colliders.
            // Collecting needs the full length every time.
            float limit = (all || !hit) ? max_t : best.distance;
            if (!ray_collider(r, pose, o, d, limit, &rr)) return;
            // Collected hits do not set hit, so the result of a collecting run is the list, not
            // the flag.
            if (all) {
                all->push_back(make_hit(r, o, d, rr));
            } else if (!hit || rr.t < best.distance) {
                best = make_hit(r, o, d, rr);
                hit = true;
            }
        });
        // Without a nearest hit to report, the value lies beyond the end of the ray, so it cannot
        // be taken for a distance at which to stop.
        return (hit && !all) ? best.distance : max_t * 2 + 1;
    }
    void run(QueryGrid& grid) {
        grid.ray(o, d, max_t, [this](const GridEntry& e) { return visit(e); });
    }
};

}  // namespace

// ---------------- mover support ----------------

namespace {

// For a body the Rigidbody's transform is tested, not those of its colliders, so a carried body is
// left out as a whole.
bool in_own_hierarchy(const ColliderRec& self, const btCollisionObject* obj) {
    const Transform& mine = self.collider->transform();
    if (obj->getUserIndex() == kTagCollider)
        return static_cast<const ColliderRec*>(obj->getUserPointer())
            ->collider->transform()
            .is_child_of(mine);
    if (obj->getUserIndex() == kTagBody)
        return static_cast<const BodyRec*>(obj->getUserPointer())->rb->transform().is_child_of(mine);
    return false;
}

// Decides what can block a mover: solid groups only, and neither the mover's own object nor what
// hangs below it. Triggers therefore never stop a sweep.
bool mover_meets(const ColliderRec& self, const btBroadphaseProxy* proxy) {
    if (!(proxy->m_collisionFilterGroup & kSolidGroups)) return false;
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return obj != self.object.get() && !in_own_hierarchy(self, obj);
}

}  // namespace

namespace {

// The mover's capsule swept straight up, down or sideways against a box that stands upright (turned
// about y only) is a flat problem with an exact answer; this is nearly every sweep in a level of
// floors, walls and crates. Returns false when the case is not one of those (Bullet's general sweep
// decides then); true with t < 0 for a miss.
bool sweep_upright_box(const ColliderRec& self, const btCollisionObject& obj, Vec3 from, Vec3 dir, float len,
                       float* t, Vec3* normal, Vec3* point) {
    // A box on a rigid body sits inside a compound with the body's tag, so it goes to the general
    // sweep.
    if (obj.getUserIndex() != kTagCollider) return false;
    const auto& rec = *static_cast<const ColliderRec*>(obj.getUserPointer());
    if (rec.shape.kind != ShapeKind::Box) return false;
    const btTransform& tf = obj.getWorldTransform();
    const btMatrix3x3& m = tf.getBasis();
    // This matrix entry is the height of the box's own y axis. The limit allows a tilt of about a
    // quarter of a degree, and the absolute value also lets a box standing on its head pass.
    if (std::abs(m[1][1]) < 0.99999f) return false;  // tilted
    float r = self.shape.radius, hh = self.shape.half_segment;
    Vec3 c = to_vec(tf.getOrigin());
    Vec3 half = rec.shape.half_extents;
    // The box's x and z axes in the world's ground plane.
    math::Vec2 ax(m[0][0], m[2][0]), az(m[0][2], m[2][2]);
    // Projects a world vector onto the box's two ground axes. The height is dropped, which is why
    // each branch below checks it separately.
    auto local = [&](Vec3 v) { return math::Vec2(v.x * ax.x + v.z * ax.y, v.x * az.x + v.z * az.y); };
    auto world_dir = [&](math::Vec2 v) {
        return glm::normalize(Vec3(ax.x * v.x + az.x * v.y, 0, ax.y * v.x + az.y * v.y));
    };
    if (dir.x == 0 && dir.z == 0 && std::abs(dir.y) == 1) {
        // Vertical: the lowest (highest) point of the capsule meets the top (bottom) face, provided
        // the cap's centre is over the face; otherwise an edge may come first.
        bool down = dir.y < 0;
        Vec3 cap = from + Vec3(0, down ? -hh : hh, 0);
        math::Vec2 lp = local(cap - c);
        // Beyond the face's edge the round cap may meet the rim before its lowest point is level
        // with the face, so the flat formula would be wrong.
        if (std::abs(lp.x) > half.x || std::abs(lp.y) > half.z) return false;
        float face = down ? c.y + half.y : c.y - half.y;
        // For example, a capsule centred at y = 2 with half segment 0.5 and radius 0.5 moves down
        // towards a top face at 0.5. The cap's centre is at 1.5 and its lowest point at 1.0, so
        // the gap is 0.5.
        float gap = down ? (cap.y - r) - face : face - (cap.y + r);
        if (gap < 0) return false;  // already overlapping: the general sweep decides
        if (gap > len) {
            *t = -1;
            return true;
        }
        *t = gap;
        *normal = Vec3(0, down ? 1.0f : -1.0f, 0);
        *point = Vec3(cap.x, face, cap.z);
        return true;
    }
    // A slanted sweep fits neither flat problem, so it is left to the general sweep.
    if (dir.y != 0) return false;
    // Sideways: when the box spans part of the capsule's straight section, the capsule meets it as
    // a circle meets a rectangle.
    float lo = from.y - hh, hi = from.y + hh;
    // If the box ends below or above the straight section, only a round cap can meet it. With a
    // centre at y = 1 and half segment 0.5, a step whose top is at 0.3 lies under 0.5 and goes to
    // the general sweep.
    if (c.y + half.y <= lo + 1e-4f || c.y - half.y >= hi - 1e-4f) return false;
    math::Vec2 lp = local(from - c);
    math::Vec2 ld = glm::normalize(local(dir));
    float tt;
    math::Vec2 n2;
    // Seen from above, the capsule is a circle of its radius and the box a rectangle. A start
    // inside the rectangle's reach has no first touch to compute, so Bullet decides that case.
    switch (geom::circle_sweep_rect(lp, ld, len, math::Vec2(half.x, half.z), r, &tt, &n2)) {
        case geom::SweepResult::Inside:
            return false;
        case geom::SweepResult::Miss:
            *t = -1;
            return true;
        case geom::SweepResult::Hit:
            break;
    }
    *t = tt;
    *normal = world_dir(n2);
    // The touch point lies one radius from the capsule's axis, against the normal, at the height
    // of the capsule's centre.
    Vec3 centre = from + dir * tt;
    *point = centre - *normal * r;
    return true;
}

}  // namespace

// Finds the first solid that stops the mover's shape on its way from one point along a unit
// direction. Each candidate is solved exactly when it is an upright box and by Bullet otherwise.
// Both ways lower the same closest fraction, so the nearest hit wins whatever order the grid
// visits them in.
SweepHit PhysicsWorld::Impl::sweep(const ColliderRec& self, const btConvexShape& shape, Vec3 from, Vec3 dir,
                                   float distance) {
    struct Cb : btCollisionWorld::ConvexResultCallback {
        const PhysicsWorld::Impl* impl;
        const ColliderRec* self;
        btVector3 dir;
        SweepHit hit;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return mover_meets(*self, proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool world_normal) override {
            btVector3 n = world_normal
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Touches that do not oppose the motion (sliding along, moving away) do not stop it.
            if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            hit.hit = true;
            hit.normal = to_vec(n.normalized());
            // Despite the field's name, Bullet delivers this point in world space for a convex
            // sweep.
            hit.point = to_vec(r.m_hitPointLocal);
            // For a compound Bullet puts the child's index into m_triangleIndex, which rec_of
            // needs to find the collider of a body. A missing shape info gives -1.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* rec = impl->rec_of(r.m_hitCollisionObject, child);
            hit.collider = rec ? rec->collider : nullptr;
            return r.m_hitFraction;
        }
    } cb;
    cb.impl = this;
    cb.self = &self;
    cb.dir = to_bt(dir);
    // A sweep of no length hits nothing, and returning here keeps the division by distance below
    // valid.
    if (distance <= 0) return cb.hit;
    btTransform a(btQuaternion::getIdentity(), to_bt(from));
    btTransform b(btQuaternion::getIdentity(), to_bt(from + dir * distance));
    // Candidates from the query grid (the swept box), each swept against on its own.
    btVector3 mn0, mx0, mn1, mx1;
    shape.getAabb(a, mn0, mx0);
    shape.getAabb(b, mn1, mx1);
    // The union of the start box and the end box covers the whole path, since the shape moves in a
    // straight line without turning.
    mn0.setMin(mn1);
    mx0.setMax(mx1);
    // No padding: a floor the skin's gap below a sideways sweep is no candidate at all.
    grid.box(to_vec(mn0), to_vec(mx0), [&](const GridEntry& e) {
        auto* obj = const_cast<btCollisionObject*>(static_cast<const btCollisionObject*>(e.object));
        // objectQuerySingle does not ask needsCollision itself, so the filter is applied here. An
        // object without a broadphase handle is not in the world at the moment and is skipped.
        if (!obj->getBroadphaseHandle() || !mover_meets(self, obj->getBroadphaseHandle())) return;
        float t;
        Vec3 n, point;
        if (sweep_upright_box(self, *obj, from, dir, distance, &t, &n, &point)) {
            if (t < 0) return;  // misses
            float fraction = t / distance;
            // Turning the distance into a fraction makes it comparable with Bullet's results: a
            // touch at 0.5 on a sweep of 2 is 0.25.
            if (fraction < cb.m_closestHitFraction) {
                cb.m_closestHitFraction = fraction;
                cb.hit.hit = true;
                cb.hit.normal = n;
                cb.hit.point = point;
                // The cast is valid because sweep_upright_box accepts only objects that carry a
                // collider's tag.
                cb.hit.collider = static_cast<ColliderRec*>(obj->getUserPointer())->collider;
            }
            return;
        }
        btCollisionWorld::objectQuerySingle(&shape, a, b, obj, obj->getCollisionShape(),
                                            obj->getWorldTransform(), cb, 0);
    });
    if (cb.hit.hit) cb.hit.distance = cb.m_closestHitFraction * distance;
    return cb.hit;
}

// Returns the push that frees the shape from its deepest overlap at the given place, or zero when
// nothing overlaps noticeably. Only one contact is answered, so shallower overlaps with other
// colliders may remain after the push.
Vec3 PhysicsWorld::Impl::penetration(const ColliderRec& self, const btConvexShape& shape, Vec3 at) {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(at)));
    struct Cb : btCollisionWorld::ContactResultCallback {
        const ColliderRec* self;
        const btCollisionObject* probe;
        btScalar deepest = 0;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override { return mover_meets(*self, proxy); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            btScalar d = cp.getDistance();
            if (d < deepest) {
                deepest = d;
                // Bullet may hand the probe over as either object of the pair. Its normal points
                // towards the first one, so it is negated when the probe is the second, and the
                // result always leads the probe outwards.
                normal = w0->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            }
            return 0;
        }
    } cb;
    cb.self = &self;
    cb.probe = &probe;
    // Only colliders whose box overlaps the capsule's can overlap it: standing on a floor with the
    // skin's gap below costs nothing here.
    btVector3 mn, mx;
    shape.getAabb(probe.getWorldTransform(), mn, mx);
    grid.box(to_vec(mn), to_vec(mx), [&](const GridEntry& e) {
        auto* obj = const_cast<btCollisionObject*>(static_cast<const btCollisionObject*>(e.object));
        if (!obj->getBroadphaseHandle() || !mover_meets(self, obj->getBroadphaseHandle())) return;
        world.contactPairTest(&probe, obj, cb);
    });
    // Overlaps of less than 0.0001 count as none, so rounding does not cause jitter. A deepest
    // distance of -0.03 with an upward normal returns (0, 0.03, 0).
    if (cb.deepest > -1e-4f) return Vec3(0.0f);
    return to_vec(cb.normal) * static_cast<float>(-cb.deepest);
}

// Moves the controller's body and refreshes both its Bullet box and its grid entry. The
// interpolation pose is left behind on purpose, unlike in the teleport in sync, so that Bullet
// sees a velocity and pushes dynamic bodies. It does not call set_placed itself.
void PhysicsWorld::Impl::place_controller(ColliderRec& r, Vec3 centre) {
    auto* body = btRigidBody::upcast(r.object.get());
    if (!body) return;
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(centre)));
    world.updateSingleAabb(body);
    grid_put(r.grid, *body);
}

// Nearest solid hit outside the mover's own hierarchy, on any layer. Unlike run_ray it does not
// normalize, so dir must have unit length, and normal is written only when something was hit.
bool PhysicsWorld::Impl::solid_ray(const ColliderRec& self, Vec3 origin, Vec3 dir, float length,
                                   Vec3* normal) {
    RayQuery q(origin, dir, length);
    q.mask = LayerMask::everything();
    q.triggers = false;
    q.mover = &self;
    q.run(grid);
    if (q.hit && normal) *normal = q.best.normal;
    return q.hit;
}

// ---------------- PhysicsWorld ----------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::current() {
    Engine* e = Engine::current();
    return e ? e->system<PhysicsWorld>() : nullptr;
}

Vec3 PhysicsWorld::gravity() const {
    return to_vec(impl_->world.getGravity());
}

void PhysicsWorld::set_gravity(Vec3 g) {
    impl_->world.setGravity(to_bt(g));
    for (auto& b : impl_->bodies) b->body->activate(true);
}

void PhysicsWorld::sync_transforms() {
    impl_->sync();
}

// The order matters: transforms go into Bullet before the simulation, results come back after it,
// and callbacks run last so that they see the new poses.
void PhysicsWorld::fixed_step(float step) {
    Impl& im = *impl_;
    // Damping is computed from the step length in rebuild_body, so a different step makes the
    // bodies' values stale.
    if (step != im.step) {
        im.step = step;
        for (auto& b : im.bodies) {
            b->dirty = true;
            im.any_dirty = true;
        }
    }
    im.sync();
    // Saved before the solver changes it, for the relative velocity in Collision.
    for (auto& b : im.bodies)
        if (b->in_world && !b->rb->is_kinematic()) b->pre_velocity = b->body->getLinearVelocity();
    // With 0 substeps Bullet advances once by exactly this step instead of gathering time and
    // splitting it into its own fixed steps.
    im.world.stepSimulation(step, 0, step);
    im.write_back();
    im.collect_and_report();
}

// Colliders removed while a scene is torn down would otherwise send trigger exits into objects
// that are going away. Callbacks stay off until scene_loaded.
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

namespace {

// Runs a ray query; `all` collects every hit instead of the nearest. False for a zero direction or
// length.
bool run_ray(PhysicsWorld::Impl& im, Vec3 origin, Vec3 direction, float max_distance, LayerMask mask,
             bool triggers, RaycastHit* nearest, std::vector<RaycastHit>* all) {
    Vec3 d = math::normalized(direction);
    // Written as a negated comparison so that a NaN length is refused along with zero and negative
    // ones.
    if (d == Vec3(0.0f) || !(max_distance > 0)) return false;
    // Bodies changed since the last step must have valid compounds before the grid hands them to
    // the query.
    im.ensure_built();
    // The cap keeps the end point of the ray finite, so an infinite length becomes 100000 units.
    RayQuery q(origin, d, std::min(max_distance, 1e5f));
    q.mask = mask;
    q.triggers = triggers;
    q.all = all;
    q.run(im.grid);
    if (q.hit && nearest) *nearest = q.best;
    return q.hit;
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit, LayerMask mask) {
    return run_ray(*impl_, origin, direction, max_distance, mask, queries_hit_triggers_, hit, nullptr);
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                                  LayerMask mask) {
    std::vector<RaycastHit> out;
    run_ray(*impl_, origin, direction, max_distance, mask, queries_hit_triggers_, nullptr, &out);
    // The grid's visiting order says nothing about distance. Equal distances are settled by
    // collider id, so the result does not depend on that order.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->id() < b.collider->id();
    });
    return out;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 centre, float radius, LayerMask mask) {
    std::vector<Collider*> out;
    // Refuses negative and NaN radii; a radius of 0 is allowed and tests a single point.
    if (!(radius >= 0)) return out;
    impl_->ensure_built();
    bool triggers = queries_hit_triggers_;
    std::vector<const ColliderRec*> found;
    Vec3 ext(radius);
    impl_->grid.box(centre - ext, centre + ext, [&](const GridEntry& e) {
        for_each_collider(static_cast<const btCollisionObject*>(e.object),
                          [&](const ColliderRec& rec, const btTransform& pose) {
                              if (rec.trigger && !triggers) return;
                              if (!mask.contains(rec.collider->game_object().layer())) return;
                              if (sphere_touches_collider(rec, pose, centre, radius)) found.push_back(&rec);
                          });
    });
    // The serial is given once in add_collider and survives detaching and reattaching, so the
    // order stays the same after a shape or owner changes.
    std::sort(found.begin(), found.end(),
              [](const ColliderRec* a, const ColliderRec* b) { return a->serial < b->serial; });
    for (const ColliderRec* r : found) out.push_back(r->collider);
    return out;
}

// ---------------- registration ----------------

void PhysicsWorld::add_collider(Collider& c) {
    if (c.rec_) return;
    Impl& im = *impl_;
    auto rec = std::make_unique<ColliderRec>();
    ColliderRec& r = *rec;
    r.collider = &c;
    r.order = c.id();
    r.serial = im.next_serial++;
    r.trigger = c.is_trigger();
    // A controller is solid and belongs to no body, whatever its trigger flag or parents say.
    if (dynamic_cast<CharacterController*>(&c)) {
        r.kind = RecKind::Controller;
        r.trigger = false;
    } else {
        r.body = im.registered_body_for(c.game_object(), nullptr);
        r.kind = r.body ? (r.trigger ? RecKind::BodyTrigger : RecKind::BodyChild) : RecKind::Static;
    }
    // The kind must be settled before this, because it decides between hull and triangles, and
    // attach needs the finished shape.
    im.build_shape(r);
    im.attach(r);
    c.rec_ = &r;
    c.world_ = this;
    // attach has already stored the record's address in Bullet. The record lives on the heap, so
    // the address stays valid when the vector grows.
    im.colliders.push_back(std::move(rec));
}

void PhysicsWorld::remove_collider(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    Impl& im = *impl_;
    // Detaching comes first, because Bullet, the grid and the body still point into the record
    // that is erased below.
    im.detach(*r);
    c.rec_ = nullptr;
    c.world_ = nullptr;
    auto it = std::find_if(im.colliders.begin(), im.colliders.end(), [&](auto& p) { return p.get() == r; });
    if (it != im.colliders.end()) im.colliders.erase(it);
    // Last, because this runs callbacks, and by then the collider is fully unregistered.
    im.remove_pairs_of(c);
}

// Rebuilds the shape in place after a change. The record and its touching pairs stay, so a resize
// alone does not cause a second enter event.
void PhysicsWorld::collider_changed(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    Impl& im = *impl_;
    BodyRec* b = r->body;
    RecKind kind = r->kind;
    im.detach(*r);
    r->body = b;
    r->kind = kind;
    im.build_shape(*r);
    im.attach(*r);
}

void PhysicsWorld::add_body(Rigidbody& rb) {
    if (rb.rec_) return;
    Impl& im = *impl_;
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.rb = &rb;
    b.order = rb.id();
    b.empty = std::make_unique<btEmptyShape>();
    // Mass 1 and the empty shape only serve to construct the body; rebuild_body sets the real
    // values before it enters the world.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.empty.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kTagBody);
    // Velocity set on the component, or saved by remove_body, carries over into the new Bullet
    // body.
    b.body->setLinearVelocity(to_bt(rb.velocity_));
    b.body->setAngularVelocity(to_bt(rb.angular_velocity_));
    rb.rec_ = &b;
    rb.world_ = this;
    im.bodies.push_back(std::move(rec));
    b.dirty = true;
    im.any_dirty = true;
    // Colliders below may have been static or part of a body higher up. This needs rb.rec_ to be
    // set, because the owner search counts only registered bodies; a collider with a nearer body
    // keeps it.
    for (Collider* col : rb.game_object().get_components_in_children<Collider>(true))
        if (col->rec_) im.resolve_owner(*col->rec_, nullptr);
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    Impl& im = *impl_;
    // Kept in the component before the Bullet body goes, so that adding it again resumes with the
    // same motion.
    rb.velocity_ = to_vec(b->body->getLinearVelocity());
    rb.angular_velocity_ = to_vec(b->body->getAngularVelocity());
    im.grid.remove(b->grid);
    if (b->in_world) {
        im.wake_around(*b->body);
        im.world.removeRigidBody(b->body.get());
        b->in_world = false;
    }
    rb.rec_ = nullptr;
    rb.world_ = nullptr;
    // Members move to the next body above or become static. The loop uses a copy because
    // resolve_owner erases from the list, and it must finish before the record is freed, since
    // detach still reads it.
    for (ColliderRec* m : std::vector<ColliderRec*>(b->members)) im.resolve_owner(*m, &rb);
    auto it = std::find_if(im.bodies.begin(), im.bodies.end(), [&](auto& p) { return p.get() == b; });
    if (it != im.bodies.end()) im.bodies.erase(it);
}

// The body leaves the world at once but is rebuilt only before the next step, sync or query, so
// several property changes in a row cost one rebuild.
void PhysicsWorld::body_changed(Rigidbody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    if (b->in_world) {
        impl_->world.removeRigidBody(b->body.get());
        b->in_world = false;
    }
    b->dirty = true;
    impl_->any_dirty = true;
}

// ---------------- Physics ----------------

bool Physics::raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit, LayerMask mask) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w && w->raycast(origin, direction, max_distance, hit, mask);
}

std::vector<RaycastHit> Physics::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                             LayerMask mask) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->raycast_all(origin, direction, max_distance, mask) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::overlap_sphere(Vec3 centre, float radius, LayerMask mask) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->overlap_sphere(centre, radius, mask) : std::vector<Collider*>{};
}

void Physics::set_queries_hit_triggers(bool hit) {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->set_queries_hit_triggers(hit);
}

bool Physics::queries_hit_triggers() {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->queries_hit_triggers() : true;
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::current();
    // Without a world this returns the same default that a new world starts with.
    return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::set_gravity(Vec3 g) {
    // Without a world the value is dropped, not kept for a world created later.
    if (PhysicsWorld* w = PhysicsWorld::current()) w->set_gravity(g);
}

void Physics::sync_transforms() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->sync_transforms();
}

GameObject* Collision::game_object() const {
    if (rigidbody) return &rigidbody->game_object();
    return other ? &other->game_object() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* g = game_object();
    return g ? &g->transform() : nullptr;
}

GameObject* ControllerHit::game_object() const {
    // Unlike Collision, this gives the collider's own object even when the collider belongs to a
    // rigid body.
    return collider ? &collider->game_object() : nullptr;
}

}  // namespace engine
