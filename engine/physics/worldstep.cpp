#include "engine/physics/worldstep.h"

#include <vector>

#include "engine/physics/charactercontroller.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/worldimpl.h"

namespace engine {

using math::Vec3;
using namespace detail;

void PhysicsWorld::Impl::sync() {
    ensure_built();
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        Transform& t = b.rb->transform();
        if (t.version() == b.synced_version) continue;
        if (t.lossy_scale() != b.synced_scale) {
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
        if (!r.object) continue;
        Transform& t = r.collider->transform();
        if (r.kind == RecKind::Controller) {
            auto* cc = static_cast<CharacterController*>(r.collider);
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

void PhysicsWorld::Impl::write_back() {
    for (auto& bp : bodies) {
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
    for (auto& b : im.bodies)
        if (b->in_world && !b->rb->is_kinematic()) b->pre_velocity = b->body->getLinearVelocity();
    im.world.stepSimulation(step, 0, step);
    im.write_back();
    im.collect_and_report();
}

}  // namespace detail

}  // namespace engine
