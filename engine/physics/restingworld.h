#pragma once
// Internal to engine/physics: Bullet's dynamics world, with the bodies that are asleep taken out of
// the per-body passes of the step (gravity, damping, prediction, integration, sleep bookkeeping,
// clearing forces), so that a resting body costs the step next to nothing.

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::detail {

// Bullet walks its list of moving bodies in every pass of a step. Here that list holds only the
// bodies that may be awake ("the awake list"); a dynamic body found asleep when a step ends leaves
// it and rests until something wakes it (a force, a velocity, a teleport, a collider change, a
// contact with an awake body, which Bullet's islands report by waking it). The awake list is always
// the bodies of the full list, in the full list's order, that are not resting: every pass sees the
// bodies it would see in Bullet's own world, in the same order, so a step gives the same results.
//
// What a resting body skips is a no-op for it in Bullet's own step: its velocity was cleared when
// it fell asleep and nothing changes it without waking it, its forces are cleared, and the passes
// that move a body act only on awake ones.
class RestingWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::addRigidBody;
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void setGravity(const btVector3& gravity) override;

    // Moves the resting bodies that were woken since back into the awake list.
    void take_woken();
    // take_woken, right before stepSimulation (which then need not look again).
    void begin_step() {
        take_woken();
        taken_ = true;
    }
    // The bodies that may be awake, in the full list's order.
    const btAlignedObjectArray<btRigidBody*>& awake() const { return m_nonStaticRigidBodies; }
    // The bodies that went to rest at the end of the last step (they were awake when it began).
    const std::vector<btRigidBody*>& just_rested() const { return just_rested_; }
    // The dispatcher's pair callback: Bullet's own, but a pair of two sleeping objects (most pairs
    // while things rest) is passed over at once, as Bullet's own would after a virtual call.
    static void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info);

protected:
    // Only kinematic bodies save their state, and they never rest: the awake list holds them all.
    void saveKinematicState(btScalar step) override;
    void applyGravity() override;
    // A body asleep when the step begins is not predicted ahead (the prediction is only read for
    // awake bodies, and an asleep body is predicted again in the first step it is awake for).
    void predictUnconstraintMotion(btScalar step) override;
    void integrateTransforms(btScalar step) override;
    void clearForces() override;

private:
    void rebuild_awake();

    btAlignedObjectArray<btRigidBody*> all_;  // Bullet's full list, kept as Bullet keeps it
    std::vector<btRigidBody*> resting_;       // out of the awake list
    std::vector<btRigidBody*> just_rested_;
    bool taken_ = false;  // begin_step looked already
};

}  // namespace engine::detail
