/*
 * Carries a body's settings and velocity between the component and its Bullet counterpart. Outside
 * a world the setters only fill fields and forces are dropped; on_enable joins the current
 * PhysicsWorld, and rec_ and world_ then lead to the live body. Setting changes go on through
 * body_changed, whereas velocities are written straight to Bullet. Forces first pass live_body,
 * which has pending rebuilds done, and end by waking the body. The registration at the end exposes
 * the same getters and setters as named properties.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/physics/worldimpl.h"

namespace engine {

using math::Vec3;
using namespace detail;

namespace {

// The Bullet body of a registered body, ready for forces (its mass and shape up to date).
btRigidBody* live_body(BodyRec* rec, PhysicsWorld* world) {
    if (!rec || !world) return nullptr;
    world->impl().ensure_built();
    return rec->body.get();
}

}  // namespace

// The field is stored first because body_changed is passed this component, not the value; outside
// a world the field is all there is to update.
void Rigidbody::set_mass(float kg) {
    mass_ = kg;
    if (world_) world_->body_changed(*this);
}

void Rigidbody::set_drag(float d) {
    drag_ = d;
    if (world_) world_->body_changed(*this);
}

void Rigidbody::set_angular_drag(float d) {
    angular_drag_ = d;
    if (world_) world_->body_changed(*this);
}

void Rigidbody::set_use_gravity(bool g) {
    use_gravity_ = g;
    if (world_) world_->body_changed(*this);
}

void Rigidbody::set_is_kinematic(bool k) {
    if (k == is_kinematic_) return;
    is_kinematic_ = k;
    if (world_) {
        // Motion from its time as a dynamic body is cleared in Bullet; the stored velocity_ is
        // left alone.
        if (k) {
            rec_->body->setLinearVelocity(btVector3(0, 0, 0));
            rec_->body->setAngularVelocity(btVector3(0, 0, 0));
        }
        world_->body_changed(*this);
    }
}

Vec3 Rigidbody::velocity() const {
    return rec_ ? to_vec(rec_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::set_velocity(Vec3 v) {
    velocity_ = v;
    // Setting a velocity does not wake a sleeping Bullet body, hence the activate. A kinematic
    // body only stores the value.
    if (rec_ && !is_kinematic_) {
        rec_->body->setLinearVelocity(to_bt(v));
        rec_->body->activate(true);
    }
}

Vec3 Rigidbody::angular_velocity() const {
    return rec_ ? to_vec(rec_->body->getAngularVelocity()) : angular_velocity_;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    angular_velocity_ = w;
    if (rec_ && !is_kinematic_) {
        rec_->body->setAngularVelocity(to_bt(w));
        rec_->body->activate(true);
    }
}

Vec3 Rigidbody::position() const {
    if (rec_ && rec_->in_world) return to_vec(rec_->body->getWorldTransform().getOrigin());
    return transform().position();
}

void Rigidbody::add_force(Vec3 f, ForceMode mode) {
    if (is_kinematic_) return;
    btRigidBody* b = live_body(rec_, world_);
    if (!b) return;
    // Bullet divides by mass, so the two mass-independent modes multiply by it first: at mass 2 an
    // acceleration of 3 becomes a force of 6, and 6 / 2 gives 3 back. The floor keeps a zero or
    // negative mass_ from cancelling or reversing the push.
    btScalar m = std::max(mass_, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(to_bt(f));
            break;
        case ForceMode::Acceleration:
            b->applyCentralForce(to_bt(f * m));
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(to_bt(f));
            break;
        case ForceMode::VelocityChange:
            b->applyCentralImpulse(to_bt(f * m));
            break;
    }
    b->activate(true);
}

void Rigidbody::add_relative_force(Vec3 f, ForceMode mode) {
    add_force(transform().rotation() * f, mode);
}

void Rigidbody::add_torque(Vec3 t, ForceMode mode) {
    if (is_kinematic_) return;
    btRigidBody* b = live_body(rec_, world_);
    if (!b) return;
    // Turns a wanted angular change into the torque that causes it, by undoing Bullet's inverse
    // inertia.
    auto inertia = [&](const btVector3& w) { return b->getInvInertiaTensorWorld().inverse() * w; };
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(to_bt(t));
            break;
        case ForceMode::Acceleration:
            b->applyTorque(inertia(to_bt(t)));
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(to_bt(t));
            break;
        case ForceMode::VelocityChange:
            b->applyTorqueImpulse(inertia(to_bt(t)));
            break;
    }
    b->activate(true);
}

void Rigidbody::add_relative_torque(Vec3 t, ForceMode mode) {
    add_torque(transform().rotation() * t, mode);
}

void Rigidbody::add_force_at_position(Vec3 f, Vec3 at, ForceMode mode) {
    if (is_kinematic_) return;
    btRigidBody* b = live_body(rec_, world_);
    if (!b) return;
    // Bullet takes the point as an offset from the centre of mass: a force (0, 2, 0) at offset (1,
    // 0, 0) also gives a torque (0, 0, 2).
    btVector3 rel = to_bt(at) - b->getWorldTransform().getOrigin();
    btScalar m = std::max(mass_, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(to_bt(f), rel);
            break;
        case ForceMode::Acceleration:
            b->applyForce(to_bt(f * m), rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(to_bt(f), rel);
            break;
        case ForceMode::VelocityChange:
            b->applyImpulse(to_bt(f * m), rel);
            break;
    }
    b->activate(true);
}

void Rigidbody::add_explosion_force(float strength, Vec3 centre, float radius, float upwards_modifier,
                                    ForceMode mode) {
    Vec3 p = position();
    float dist = glm::length(p - centre);
    float falloff = 1.0f;
    // With radius 5 and distance 2, 1 - 2/5 = 0.6 of the strength is left; a negative radius
    // counts as 0.
    if (radius > 0) {
        if (dist >= radius) return;
        falloff = 1.0f - dist / radius;
    }
    // Only the direction uses the lowered centre: centre at the origin, body at (3, 0, 0) and
    // modifier 4 push along (0.6, 0.8, 0).
    Vec3 dir = math::normalized(p - (centre - Vec3(0, upwards_modifier, 0)));
    add_force(dir * (strength * falloff), mode);
}

bool Rigidbody::is_sleeping() const {
    return rec_ && rec_->in_world && !rec_->body->isActive();
}

void Rigidbody::wake_up() {
    if (rec_) rec_->body->activate(true);
}

void Rigidbody::on_enable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->add_body(*this);
}

void Rigidbody::on_disable() {
    // Leaves the world it joined, whichever one is current by now.
    if (world_) world_->remove_body(*this);
}

NS_REGISTER_AS(engine::Rigidbody, "Rigidbody") {
    c.property<float>(
        "mass", [](const Rigidbody& r) { return r.mass(); },
        [](Rigidbody& r, const float& v) { r.set_mass(v); });
    c.property<float>(
        "drag", [](const Rigidbody& r) { return r.drag(); },
        [](Rigidbody& r, const float& v) { r.set_drag(v); });
    c.property<float>(
        "angular_drag", [](const Rigidbody& r) { return r.angular_drag(); },
        [](Rigidbody& r, const float& v) { r.set_angular_drag(v); });
    c.property<bool>(
        "use_gravity", [](const Rigidbody& r) { return r.use_gravity(); },
        [](Rigidbody& r, const bool& v) { r.set_use_gravity(v); });
    c.property<bool>(
        "is_kinematic", [](const Rigidbody& r) { return r.is_kinematic(); },
        [](Rigidbody& r, const bool& v) { r.set_is_kinematic(v); });
    c.property<math::Vec3>(
        "velocity", [](const Rigidbody& r) { return r.velocity(); },
        [](Rigidbody& r, const math::Vec3& v) { r.set_velocity(v); });
    c.property<math::Vec3>(
        "angular_velocity", [](const Rigidbody& r) { return r.angular_velocity(); },
        [](Rigidbody& r, const math::Vec3& v) { r.set_angular_velocity(v); });
}

}  // namespace engine
