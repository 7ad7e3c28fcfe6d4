#include "engine/physics/restingworld.h"

#include <algorithm>

namespace engine::detail {

namespace {

bool goes_to_rest(const btRigidBody* body) {
    return !body->isStaticOrKinematicObject() && body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace

void RestingWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    // Bullet lists it last when it is not static; the awake list stays the full list's filter.
    if (m_nonStaticRigidBodies.size() != before) all_.push_back(body);
}

void RestingWorld::removeRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    // Bullet's own removal swaps the last body into the hole: the full list does the same, and the
    // awake list is filtered from it again.
    all_.remove(body);
    std::erase(resting_, body);
    std::erase(just_rested_, body);
    rebuild_awake();
}

void RestingWorld::setGravity(const btVector3& gravity) {
    // Bullet sets it on the bodies of its list as it finds them: on the resting ones as well.
    btAlignedObjectArray<btRigidBody*> awake;
    awake.copyFromArray(m_nonStaticRigidBodies);
    m_nonStaticRigidBodies.copyFromArray(all_);
    btDiscreteDynamicsWorld::setGravity(gravity);
    m_nonStaticRigidBodies.copyFromArray(awake);
}

void RestingWorld::take_woken() {
    auto woken = std::partition(resting_.begin(), resting_.end(), goes_to_rest);
    if (woken == resting_.end()) return;
    resting_.erase(woken, resting_.end());
    rebuild_awake();
}

void RestingWorld::rebuild_awake() {
    std::sort(resting_.begin(), resting_.end());
    m_nonStaticRigidBodies.resize(0);
    for (int i = 0; i < all_.size(); ++i)
        if (!std::binary_search(resting_.begin(), resting_.end(), all_[i]))
            m_nonStaticRigidBodies.push_back(all_[i]);
}

void RestingWorld::near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->isActive() && !b->isActive()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void RestingWorld::saveKinematicState(btScalar step) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isKinematicObject() && body->getActivationState() != ISLAND_SLEEPING)
            body->saveKinematicState(step);
    }
}

void RestingWorld::applyGravity() {
    if (!taken_) take_woken();  // by the game since the last step
    taken_ = false;
    btDiscreteDynamicsWorld::applyGravity();
}

void RestingWorld::predictUnconstraintMotion(btScalar step) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        body->applyDamping(step);
        if (body->isActive()) body->predictIntegratedTransform(step, body->getInterpolationWorldTransform());
    }
}

void RestingWorld::integrateTransforms(btScalar step) {
    take_woken();  // by the islands of the solver: touched by an awake body
    btDiscreteDynamicsWorld::integrateTransforms(step);
}

void RestingWorld::clearForces() {
    btDiscreteDynamicsWorld::clearForces();
    // Bullet has cleared the velocity of a body that fell asleep in this step, and now its forces.
    just_rested_.clear();
    int kept = 0;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (goes_to_rest(body)) {
            just_rested_.push_back(body);
            resting_.push_back(body);
        } else {
            m_nonStaticRigidBodies[kept++] = body;
        }
    }
    m_nonStaticRigidBodies.resize(kept);
}

}  // namespace engine::detail
