#include "engine/physics/worldstep.h"

#include <algorithm>
#include <vector>

#include "engine/physics/charactercontroller.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/worldimpl.h"

namespace engine {

using math::Vec3;
using namespace detail;

void PhysicsWorld::Impl::watch(Transform& t, BodyRec* b, ColliderRec* r) {
    Watched& w = watched[&t];
    if (b) w.bodies.push_back(b);
    if (r) w.colliders.push_back(r);
    t.watch();
}

void PhysicsWorld::Impl::unwatch(Transform& t, BodyRec* b, ColliderRec* r) {
    auto it = watched.find(&t);
    if (it == watched.end()) return;
    Watched& w = it->second;
    if (b) w.bodies.erase(std::remove(w.bodies.begin(), w.bodies.end(), b), w.bodies.end());
    if (r) w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), r), w.colliders.end());
    if (w.bodies.empty() && w.colliders.empty()) watched.erase(it);
    t.unwatch();
}

void PhysicsWorld::Impl::sync_body(BodyRec& b) {
    Transform& t = b.rb->transform();
    if (t.version() == b.synced_version) return;
    if (t.lossy_scale() != b.synced_scale) {
        for (ColliderRec* m : std::vector<ColliderRec*>(b.members)) {
            detach(*m);
            m->body = &b;
            build_shape(*m);
            attach(*m);
        }
        ensure_built();
        return;
    }
    btTransform tf(to_bt(t.rotation()), to_bt(t.position()));
    btRigidBody& body = *b.body;
    body.setWorldTransform(tf);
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

void PhysicsWorld::Impl::sync_controller(ColliderRec& r) {
    Transform& t = r.collider->transform();
    auto* cc = static_cast<CharacterController*>(r.collider);
    if (t.version() == cc->placed_version()) return;
    if (t.lossy_scale() != r.synced_scale) {
        detach(r);
        build_shape(r);
        attach(r);
        return;
    }
    Vec3 centre = cc->world_pose().position;
    if (glm::distance(centre, cc->placed_centre()) <= 1e-5f) {
        // Turned, not moved: the upright capsule is where it was.
        cc->set_placed(centre, t.version());
        return;
    }
    btTransform tf(btQuaternion::getIdentity(), to_bt(centre));
    auto* body = btRigidBody::upcast(r.object.get());
    body->setWorldTransform(tf);
    body->setInterpolationWorldTransform(tf);  // a teleport: no push from the jump
    world.updateSingleAabb(body);
    grid_put(r.grid, *body);
    cc->set_placed(centre, t.version());
}

void PhysicsWorld::Impl::sync_collider(ColliderRec& r) {
    if (!r.object) return;
    if (r.kind == RecKind::Controller) {
        sync_controller(r);
        return;
    }
    Transform& t = r.collider->transform();
    if (t.version() == r.synced_version) return;
    if (t.lossy_scale() != r.synced_scale) {
        BodyRec* b = r.body;
        detach(r);
        r.body = b;
        build_shape(r);
        attach(r);
        return;
    }
    r.object->setWorldTransform(to_bt(r.collider->world_pose()));
    world.updateSingleAabb(r.object.get());
    grid_put(r.grid, *r.object);
    if (r.kind == RecKind::Static && !r.trigger) wake_around(*r.object);
    r.synced_version = t.version();
}

// The records under the changed transforms, each once, in the order they joined the world (the
// order a full pass visits them in, so Bullet sees the same updates in the same order).
void PhysicsWorld::Impl::changed_records(std::vector<BodyRec*>& out_bodies,
                                         std::vector<ColliderRec*>& out_colliders) {
    ++sync_pass;
    std::vector<Transform*> stack = Transform::take_changes();
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (!t->watched_below()) continue;
        if (t->watched())
            if (auto it = watched.find(t); it != watched.end()) {
                for (BodyRec* b : it->second.bodies)
                    if (b->sync_pass != sync_pass) {
                        b->sync_pass = sync_pass;
                        out_bodies.push_back(b);
                    }
                for (ColliderRec* r : it->second.colliders)
                    if (r->sync_pass != sync_pass) {
                        r->sync_pass = sync_pass;
                        out_colliders.push_back(r);
                    }
            }
        for (size_t i = 0; i < t->child_count(); ++i) stack.push_back(t->child(i));
    }
    std::sort(out_bodies.begin(), out_bodies.end(),
              [](const BodyRec* a, const BodyRec* b) { return a->serial < b->serial; });
    std::sort(out_colliders.begin(), out_colliders.end(),
              [](const ColliderRec* a, const ColliderRec* b) { return a->serial < b->serial; });
}

void PhysicsWorld::Impl::sync() {
    ensure_built();
    if (live_worlds == 1) {
        // Only what moved: the change notes of the watched transforms.
        std::vector<BodyRec*> moved_bodies;
        std::vector<ColliderRec*> moved_colliders;
        changed_records(moved_bodies, moved_colliders);
        for (BodyRec* b : moved_bodies) sync_body(*b);
        for (ColliderRec* r : moved_colliders) sync_collider(*r);
    } else {
        // The notes are shared by every world: with more than one, each compares all it has.
        Transform::take_changes();
        for (auto& b : bodies) sync_body(*b);
        for (auto& r : colliders) sync_collider(*r);
    }
    ensure_built();
}

// The awake bodies' records, in the order they joined the world.
std::vector<BodyRec*> PhysicsWorld::Impl::awake_bodies() const {
    std::vector<BodyRec*> out;
    const auto& awake = world.awake();
    for (int i = 0; i < awake.size(); ++i)
        if (awake[i]->getUserIndex() == kTagBody)
            out.push_back(static_cast<BodyRec*>(awake[i]->getUserPointer()));
    std::sort(out.begin(), out.end(),
              [](const BodyRec* a, const BodyRec* b) { return a->serial < b->serial; });
    return out;
}

// Resting bodies did not move: only the awake ones are written back.
void PhysicsWorld::Impl::write_back() {
    for (BodyRec* bp : awake_bodies()) {
        BodyRec& b = *bp;
        if (!b.in_world || b.rb->is_kinematic() || !b.body->isActive()) continue;
        const btTransform& tf = b.body->getWorldTransform();
        Transform& t = b.rb->transform();
        t.set_position(to_vec(tf.getOrigin()));
        t.set_rotation(glm::normalize(to_quat(tf.getRotation())));
        b.synced_version = t.version();
        if (b.grid.in_grid) grid_put(b.grid, *b.body);
    }
}

namespace detail {

void step_world(PhysicsWorld::Impl& im, float step) {
    if (step != im.step) {
        im.step = step;
        for (auto& b : im.bodies) {
            b->dirty = true;
            im.any_dirty = true;
        }
    }
    im.sync();
    // What each body was when the step began. A resting body stays as it was noted in the step it
    // went to rest in (asleep, still), until it wakes and joins the awake list again.
    im.world.begin_step();
    auto note = [](BodyRec& b) {
        b.active_before = b.body->isActive();
        if (b.in_world && !b.rb->is_kinematic()) b.pre_velocity = b.body->getLinearVelocity();
    };
    for (btRigidBody* body : im.world.just_rested())
        if (body->getUserIndex() == kTagBody) note(*static_cast<BodyRec*>(body->getUserPointer()));
    const auto& awake = im.world.awake();
    for (int i = 0; i < awake.size(); ++i)
        if (awake[i]->getUserIndex() == kTagBody) note(*static_cast<BodyRec*>(awake[i]->getUserPointer()));
    im.world.stepSimulation(step, 0, step);
    im.write_back();
    im.collect_and_report();
}

}  // namespace detail

}  // namespace engine
