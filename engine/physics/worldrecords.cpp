/*
 * Brings colliders and bodies into the Bullet world, changes them there and takes them out again.
 * A collider's kind decides its form: static colliders, triggers and controllers get a Bullet
 * object of their own, while a body's solid colliders become children of its compound shape.
 * Changes to a body only take it out of the world and mark it dirty; ensure_built later rebuilds
 * it once, however many changes there were. Adding or removing a body makes the colliders under it
 * look for their owner again. Bullet holds raw pointers to shapes and objects, so they leave the
 * world before they are freed or replaced.
 */
#include "engine/physics/worldrecords.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/charactercontroller.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/worldimpl.h"

namespace engine {

using math::Vec3;
using namespace detail;

namespace {

// Bullet's linear damping that loses `drag` of the velocity per second, at a step of `dt` seconds.
btScalar damping_for(float drag, float dt) {
    if (drag <= 0) return 0;
    // Bullet keeps (1 - damping)^dt of the velocity in a step, so the root taken here makes each
    // step keep exactly 1 - drag * dt. Drag 1 at 0.02 s keeps 0.98 a step, 0.98^50 = 0.364 a
    // second, giving a damping of about 0.636.
    float keep = 1.0f - drag * dt;
    // A drag of 60 at 0.02 s gives keep = -0.2, which has no real power; full damping stops the
    // body instead.
    if (keep <= 0) return 1;
    return 1.0f - std::pow(keep, 1.0f / dt);
}

}  // namespace

// Walks from the object up through its parents, so the nearest registered body owns the collider.
// Null means that the collider is static.
BodyRec* PhysicsWorld::Impl::registered_body_for(const GameObject& o, const Rigidbody* exclude) const {
    for (const GameObject* g = &o; g; g = g->parent())
        for (Rigidbody* rb : g->get_components<Rigidbody>())
            if (rb != exclude && rb->physics_record()) return rb->physics_record();
    return nullptr;
}

// The record must be out of the world, since the old shape is freed here, and its kind must
// already be set, since a mesh takes its form from it.
void PhysicsWorld::Impl::build_shape(ColliderRec& r) {
    r.shape = r.collider->shape();
    r.synced_scale = r.collider->transform().lossy_scale();
    r.mesh_array.reset();
    r.bt_shape.reset();
    const ColliderShape& s = r.shape;
    switch (s.kind) {
        case ShapeKind::Box: {
            Vec3 half = glm::max(s.half_extents, Vec3(0.001f));
            auto box = std::make_unique<btBoxShape>(to_bt(half));
            // The margin shrinks with thin boxes: a smallest half extent of 0.5 gives 0.04, one of
            // 0.05 gives 0.01.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            r.bt_shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere:
            r.bt_shape = std::make_unique<btSphereShape>(std::max(s.radius, 0.001f));
            break;
        case ShapeKind::Capsule: {
            // Bullet's capsule height is the distance between the centres of the caps, without the
            // caps, hence twice half_segment.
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
            if (!s.mesh || s.mesh->positions.empty() || s.mesh->indices.size() < 3) {
                // An empty shape keeps bt_shape non-null, so the collider can be attached as usual
                // and simply meets nothing.
                r.bt_shape = std::make_unique<btEmptyShape>();
                break;
            }
            for (const Vec3& v : s.mesh->positions) {
                // Baking the scale into the vertices leaves only rotation and position in the
                // pose, which the queries rely on.
                Vec3 w = v * s.mesh_scale;
                r.mesh_vertices.insert(r.mesh_vertices.end(), {w.x, w.y, w.z});
            }
            // Drops an incomplete last triangle: 11 indices give 9.
            size_t n = s.mesh->indices.size() / 3 * 3;
            for (size_t i = 0; i < n; ++i) r.mesh_indices.push_back(static_cast<int>(s.mesh->indices[i]));
            // A body's mesh is its convex hull: moving triangle soups do not collide with each other.
            if (s.convex || r.kind == RecKind::BodyChild) {
                auto hull = std::make_unique<btConvexHullShape>(r.mesh_vertices.data(),
                                                                static_cast<int>(s.mesh->positions.size()),
                                                                static_cast<int>(3 * sizeof(btScalar)));
                hull->setMargin(0.01f);
                r.bt_shape = std::move(hull);
            } else {
                // Bullet does not copy these arrays. The vectors in the record must stay unchanged
                // for as long as the shape is in use.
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

// Expects kind, body and bt_shape to be set. The transform version is noted so that later changes
// can be told from the pose used here.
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
            int flags = r.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
            if (r.kind == RecKind::Static) {
                // Both forms carry no mass. A static collider is put to sleep below, while a
                // body's trigger is kinematic and kept awake because it moves with its body.
                obj->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
                r.group = r.trigger ? kStaticTrigger : kStaticSolid;
            } else {
                obj->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                r.group = kBodyTrigger;
                r.body->members.push_back(&r);
            }
            world.addCollisionObject(obj.get(), r.group, mask_for(r.group));
            obj->forceActivationState(r.kind == RecKind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
            grid_put(r.grid, *obj);
            r.object = std::move(obj);
            break;
        }
        case RecKind::BodyChild:
            r.body->members.push_back(&r);
            // The compound no longer matches the members, so the body stays out of the world until
            // ensure_built has rebuilt it. Nothing is added to Bullet for the collider itself.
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
            // Zero mass makes Bullet mark the body static, so that flag is swapped for the
            // kinematic one.
            body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            btTransform tf = to_bt(r.collider->world_pose());
            body->setWorldTransform(tf);
            // Bullet works out a kinematic body's velocity from the change between these two
            // transforms; setting both keeps the placement from counting as motion.
            body->setInterpolationWorldTransform(tf);
            body->setUserPointer(&r);
            body->setUserIndex(kTagCollider);
            r.group = kKinematicSolid;
            world.addRigidBody(body.get(), r.group, mask_for(r.group));
            body->forceActivationState(DISABLE_DEACTIVATION);
            auto* cc = static_cast<CharacterController*>(r.collider);
            cc->set_placed(to_vec(tf.getOrigin()), t.version());
            grid_put(r.grid, *body);
            r.object = std::move(body);
            break;
        }
    }
}

// Undoes attach, using the kind and body that the record had then, so callers change those only
// afterwards. On return r.body is null.
void PhysicsWorld::Impl::detach(ColliderRec& r) {
    forget_clear(r);
    grid.remove(r.grid);
    if (r.object) {
        // Bodies resting on a solid that goes away would otherwise stay asleep in mid-air. Nothing
        // rests on a trigger, so it wakes no one.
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
        if (r.kind == RecKind::BodyChild) {
            // The compound still points to this collider's shape. Taking the body out now lets the
            // caller free or rebuild that shape before the next rebuild_body.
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

void PhysicsWorld::Impl::resolve_owner(ColliderRec& r, const Rigidbody* exclude) {
    if (r.kind == RecKind::Controller) return;
    BodyRec* b = registered_body_for(r.collider->game_object(), exclude);
    RecKind kind = b ? (r.trigger ? RecKind::BodyTrigger : RecKind::BodyChild) : RecKind::Static;
    // Nothing changed, so the collider keeps its object and no body has to be rebuilt.
    if (kind == r.kind && b == r.body) return;
    // Has to run before kind and body are replaced, since it cleans up by the old values. The
    // shape is then rebuilt because a static triangle mesh turns into a hull when it joins a body.
    detach(r);
    r.kind = kind;
    r.body = b;
    build_shape(r);
    attach(r);
}

// Makes the Bullet body match the Rigidbody and its member colliders. The btRigidBody itself is
// kept, and with it the velocities. It leaves the world first because its group and mask are given
// when it is added.
void PhysicsWorld::Impl::rebuild_body(BodyRec& b) {
    btRigidBody& body = *b.body;
    if (b.in_world) {
        world.removeRigidBody(&body);
        b.in_world = false;
    }
    Rigidbody& rb = *b.rb;
    Transform& t = rb.transform();
    btTransform body_tf(to_bt(t.rotation()), to_bt(t.position()));
    // Takes world poses into the body's space: with the body at (10, 0, 0), unrotated, a collider
    // at (12, 1, 0) becomes a child at (2, 1, 0).
    btTransform inv = body_tf.inverse();
    b.solids.clear();
    b.compound = std::make_unique<btCompoundShape>(false);
    for (ColliderRec* m : b.members) {
        // Triggers that move with the body have Bullet objects of their own and stay out of the
        // compound.
        if (m->kind != RecKind::BodyChild) continue;
        m->child_index = static_cast<int>(b.solids.size());
        b.compound->addChildShape(inv * to_bt(m->collider->world_pose()), m->bt_shape.get());
        b.solids.push_back(m);
    }
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    bool kinematic = rb.is_kinematic();
    // Bullet reads zero mass as immovable, so a moving body gets at least a tiny mass.
    btScalar mass = kinematic ? 0 : std::max(rb.mass(), 1e-4f);
    btVector3 inertia(1, 1, 1);
    if (!kinematic) {
        if (!b.solids.empty())
            b.compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (mass * 0.1f);
    }
    body.setCollisionShape(b.solids.empty() ? static_cast<btCollisionShape*>(b.empty.get())
                                            : b.compound.get());
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    // Comes after setMassProps, which sets the static flag when the mass is zero.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setWorldTransform(body_tf);
    body.setInterpolationWorldTransform(body_tf);
    body.setDamping(damping_for(rb.drag(), step), damping_for(rb.angular_drag(), step));
    if (rb.use_gravity() && !kinematic) {
        // The flag must be right before addRigidBody, which gives the world's gravity to bodies
        // that do not have it disabled.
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
        // Half of the thinnest side: an arrow with half extents 0.02, 0.02 and 0.4 is swept once
        // it moves more than 0.02 in a step, with a sphere of radius 0.016.
        btScalar r = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
        body.setCcdMotionThreshold(r);
        body.setCcdSweptSphereRadius(r * 0.8f);
    } else {
        // A threshold of zero turns sweeping off.
        body.setCcdMotionThreshold(0);
    }
    int group = kinematic ? kKinematicSolid : kDynamicSolid;
    // With no solids the mask is 0, so the body moves but collides with nothing.
    world.addRigidBody(&body, group, b.solids.empty() ? 0 : mask_for(group));
    if (kinematic)
        body.forceActivationState(DISABLE_DEACTIVATION);
    else {
        // A plain state change does not get a body out of DISABLE_DEACTIVATION, so one that was
        // kinematic has to be forced back. activate then restarts its sleep timer.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    b.in_world = true;
    b.dirty = false;
    if (b.solids.empty())
        grid.remove(b.grid);
    else
        grid_put(b.grid, body);
    b.synced_version = t.version();
    b.synced_scale = t.lossy_scale();
}

// any_dirty is the quick way out when nothing changed, so code that marks a body dirty must set it
// as well.
void PhysicsWorld::Impl::ensure_built() {
    if (!any_dirty) return;
    any_dirty = false;
    for (auto& b : bodies)
        if (b->dirty) rebuild_body(*b);
}

void PhysicsWorld::add_collider(Collider& c) {
    if (c.rec_) return;
    Impl& im = *impl_;
    auto rec = std::make_unique<ColliderRec>();
    ColliderRec& r = *rec;
    r.collider = &c;
    r.order = c.id();
    r.serial = im.next_serial++;
    r.trigger = c.is_trigger();
    if (dynamic_cast<CharacterController*>(&c)) {
        r.kind = RecKind::Controller;
        // A controller is solid whatever its trigger setting says, and no body owns it.
        r.trigger = false;
    } else {
        r.body = im.registered_body_for(c.game_object(), nullptr);
        r.kind = r.body ? (r.trigger ? RecKind::BodyTrigger : RecKind::BodyChild) : RecKind::Static;
    }
    im.build_shape(r);
    im.attach(r);
    // The record is held by unique_ptr, so this pointer stays valid while the colliders list grows
    // or shrinks.
    c.rec_ = &r;
    c.world_ = this;
    im.watch(c.transform(), nullptr, &r);
    im.colliders.push_back(std::move(rec));
}

void PhysicsWorld::remove_collider(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    Impl& im = *impl_;
    im.detach(*r);
    im.unwatch(c.transform(), nullptr, r);
    c.rec_ = nullptr;
    c.world_ = nullptr;
    auto it = std::find_if(im.colliders.begin(), im.colliders.end(), [&](auto& p) { return p.get() == r; });
    if (it != im.colliders.end()) im.colliders.erase(it);
    // detach leaves the collider's touching pairs in place, so they are dropped here.
    im.remove_pairs_of(c);
}

void PhysicsWorld::collider_changed(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    Impl& im = *impl_;
    // detach clears the body, so it is kept here and put back before attach. The record itself
    // stays, and with it its serial and its place in the colliders list.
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
    b.serial = im.next_serial++;
    b.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.empty.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kTagBody);
    // Starts from the velocities kept in the Rigidbody, which remove_body saves there.
    b.body->setLinearVelocity(to_bt(rb.velocity_));
    b.body->setAngularVelocity(to_bt(rb.angular_velocity_));
    // Must be set before the colliders look for an owner below, as the search accepts only bodies
    // with a record.
    rb.rec_ = &b;
    rb.world_ = this;
    im.watch(rb.transform(), &b, nullptr);
    im.bodies.push_back(std::move(rec));
    b.dirty = true;
    im.any_dirty = true;
    // Colliders already registered move over to this body, except where a nearer body below it
    // owns them.
    for (Collider* col : rb.game_object().get_components_in_children<Collider>(true))
        if (col->rec_) im.resolve_owner(*col->rec_, nullptr);
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    Impl& im = *impl_;
    // Read before the Bullet body is freed, so that the motion carries on if the Rigidbody is
    // added again.
    rb.velocity_ = to_vec(b->body->getLinearVelocity());
    rb.angular_velocity_ = to_vec(b->body->getAngularVelocity());
    im.grid.remove(b->grid);
    if (b->in_world) {
        im.wake_around(*b->body);
        im.world.removeRigidBody(b->body.get());
        b->in_world = false;
    }
    im.unwatch(rb.transform(), b, nullptr);
    rb.rec_ = nullptr;
    rb.world_ = nullptr;
    // Loops over a copy because resolve_owner takes each collider out of members. The colliders go
    // to the next body up the hierarchy or become static.
    for (ColliderRec* m : std::vector<ColliderRec*>(b->members)) im.resolve_owner(*m, &rb);
    auto it = std::find_if(im.bodies.begin(), im.bodies.end(), [&](auto& p) { return p.get() == b; });
    // Freed last, since detaching the members above still writes to this record.
    if (it != im.bodies.end()) im.bodies.erase(it);
}

void PhysicsWorld::body_changed(Rigidbody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    // Out of the world until ensure_built runs, so the body is not simulated with outdated
    // settings.
    if (b->in_world) {
        impl_->world.removeRigidBody(b->body.get());
        b->in_world = false;
    }
    b->dirty = true;
    impl_->any_dirty = true;
}

}  // namespace engine
