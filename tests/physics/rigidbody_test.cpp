// Rigid bodies: force modes, body axes, forces at a point, explosions, gravity, kinematic bodies,
// bodies added and removed at run time, sleeping.

#include <gtest/gtest.h>

#include <cmath>

#include "physicsfixture.h"

namespace {

using engine::ForceMode;
using engine::Rigidbody;
using engine::math::Vec3;

class Bodies : public nstest::PhysicsFixture {
protected:
    // A free-floating ball with its body.
    Rigidbody* floating(Vec3 pos, float mass = 1.0f) {
        // Gravity and angular drag are switched off so that the velocities read later come from
        // the test's own pushes.
        auto* rb = get<Rigidbody>(ball("Ball", pos, 0.25f, mass));
        rb->set_use_gravity(false);
        rb->set_angular_drag(0);
        return rb;
    }
};

TEST_F(Bodies, ForceModesChangeTheVelocityByTheirOwnRule) {
    struct Case {
        ForceMode mode;
        float mass;
        float dv;  // after one 0.02 s step, for a push of 10
    };
    // Force and Impulse divide by the mass, while Force and Acceleration also multiply by the step
    // time. For a mass of 2 a push of 10 gives 10 / 2 * 0.02 = 0.1 as a Force, 0.2 as an
    // Acceleration, 5 as an Impulse and 10 as a VelocityChange.
    const Case cases[] = {
        {ForceMode::Force, 2, 10.0f / 2 * 0.02f}, {ForceMode::Force, 5, 10.0f / 5 * 0.02f},
        {ForceMode::Acceleration, 2, 10 * 0.02f}, {ForceMode::Acceleration, 5, 10 * 0.02f},
        {ForceMode::Impulse, 2, 10.0f / 2},       {ForceMode::Impulse, 5, 10.0f / 5},
        {ForceMode::VelocityChange, 2, 10.0f},    {ForceMode::VelocityChange, 5, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SCOPED_TRACE(c.mass);
        engine_->load_empty_scene("Force");
        Rigidbody* rb = floating({0, 0, 0}, c.mass);
        rb->add_force({10, 0, 0}, c.mode);
        steps(1);
        EXPECT_NEAR(rb->velocity().x, c.dv, 1e-4f);
        // The body already moves with its new velocity in the step that changes it: an impulse
        // giving 5 units a second moves it 5 * 0.02 = 0.1.
        EXPECT_NEAR(rb->transform().position().x, c.dv * 0.02f, 1e-5f);
        // A continuous force lasts one step only.
        steps(1);
        EXPECT_NEAR(rb->velocity().x, c.dv, 1e-4f);
    }
}

TEST_F(Bodies, RelativeForcesFollowTheBodyAxes) {
    Rigidbody* rb = floating({0, 0, 0});
    rb->transform().set_euler_angles({0, 90, 0});  // forward is now +x
    // Lets the world take up the new rotation before pushes are given in the body's axes.
    steps(1);
    rb->add_relative_force({0, 0, 10}, ForceMode::VelocityChange);
    // Both pushes are made before the next step and add up: local (0, 3, 10) becomes (10, 3, 0) in
    // the world.
    rb->add_relative_force({0, 3, 0}, ForceMode::VelocityChange);
    steps(1);
    EXPECT_NEAR(rb->velocity().x, 10, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, 3, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 0, 1e-3f);

    Rigidbody* spin = floating({0, 0, 10});
    spin->transform().set_euler_angles({0, 0, 90});  // up is now -x
    steps(1);
    // The axis is turned like a direction: a spin of 2 about the body's up becomes (-2, 0, 0) in
    // the world.
    spin->add_relative_torque({0, 2, 0}, ForceMode::VelocityChange);
    steps(1);
    EXPECT_NEAR(spin->angular_velocity().x, -2, 1e-3f);
    EXPECT_NEAR(spin->angular_velocity().y, 0, 1e-3f);
}

TEST_F(Bodies, AForceAtAPointPushesAndTurns) {
    Rigidbody* rb = floating({0, 0, 0});
    // The point is a world position 1 to the right of the centre. The turn follows the cross
    // product of arm and force, (1, 0, 0) x (0, 0, 10) = (0, -10, 0), which is why only y changes.
    rb->add_force_at_position({0, 0, 10}, {1, 0, 0}, ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(rb->velocity().z, 10, 1e-3f);
    // Pushing the right side forward turns the body to the left: negative about y.
    EXPECT_LT(rb->angular_velocity().y, -1.0f);
    EXPECT_NEAR(rb->angular_velocity().x, 0, 1e-3f);
    // Through the centre there is no turn.
    Rigidbody* straight = floating({0, 0, 10});
    straight->add_force_at_position({0, 0, 10}, {0, 0, 10}, ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(glm::length(straight->angular_velocity()), 0, 1e-4f);
}

TEST_F(Bodies, ExplosionFallsOffLinearlyAndStopsAtItsRadius) {
    const float distances[] = {0.5f, 1.5f, 2.5f, 2.999f, 3.0f, 4.0f};
    std::vector<Rigidbody*> bodies;
    // Each ball has its own explosion centre, 5 further along z, so the balls never touch and
    // differ only in their distance along x.
    for (int i = 0; i < 6; ++i) bodies.push_back(floating({distances[i], 0, 5.0f * i}));
    for (int i = 0; i < 6; ++i)
        bodies[i]->add_explosion_force(100, {0, 0, 5.0f * i}, 3, 0, ForceMode::Impulse);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(distances[i]);
        // With a mass of 1 the impulse equals the speed: 83.3 at 0.5, 50 at 1.5 and 0.03 at 2.999.
        // At 4 the formula gives -33, which is cut to 0, so the blast never pulls.
        float expected = std::max(0.0f, 100 * (1 - distances[i] / 3));
        // Read without a step in between: an impulse shows in the velocity at once.
        Vec3 v = bodies[i]->velocity();
        EXPECT_NEAR(v.x, expected, 1e-2f);
        EXPECT_NEAR(v.y, 0, 1e-4f);
        EXPECT_NEAR(v.z, 0, 1e-4f);
    }
    // The upward lift tilts the push up without changing its strength.
    Rigidbody* lifted = floating({1.5f, 0, 50});
    // Lowering the centre by 1.5 changes only the direction. The strength still comes from the
    // true distance of 1.5, giving 50, whereas the lowered centre is 2.12 away and would give
    // about 29.
    lifted->add_explosion_force(100, {0, 0, 50}, 3, 1.5f, ForceMode::Impulse);
    Vec3 v = lifted->velocity();
    EXPECT_NEAR(v.x, v.y, 1e-3f);  // from 1.5 below the centre: 45 degrees up
    EXPECT_NEAR(glm::length(v), 50, 1e-2f);
    // As a force it acts over one step.
    Rigidbody* pushed = floating({1.5f, 0, 60});
    // The default mode is a continuous force, so the strength of 50 is spread over time and one
    // step yields 50 * 0.02 = 1.
    pushed->add_explosion_force(100, {0, 0, 60}, 3);
    steps(1);
    EXPECT_NEAR(pushed->velocity().x, 50 * 0.02f, 1e-3f);
}

TEST_F(Bodies, GravityAndItsSwitch) {
    auto* falling = get<Rigidbody>(ball("Falling", {0, 0, 0}, 0.25f));
    Rigidbody* hovering = floating({5, 0, 0});
    steps(50);
    // Fifty steps make one second. Moving step by step with the updated velocity falls about 5.00
    // instead of the exact 4.905, so the tolerance must be wider than 0.1.
    EXPECT_NEAR(falling->transform().position().y, -0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(falling->velocity().y, -9.81f, 0.01f);
    EXPECT_FLOAT_EQ(hovering->transform().position().y, 0.0f);
    hovering->set_use_gravity(true);
    steps(10);
    EXPECT_LT(hovering->transform().position().y, -0.1f);
}

TEST_F(Bodies, KinematicBodiesFollowCodeAndPushOthers) {
    auto* pusher = box("Pusher", {0, 0, 0}, {1, 1, 1});
    auto* krb = pusher->add_component<Rigidbody>();
    krb->set_is_kinematic(true);
    // The ball's near side is at 1.25 and the pusher's face starts at 0.5, so they are 0.75 apart
    // and do not touch while the ignored force is tested.
    Rigidbody* target = floating({1.5f, 0, 0});
    krb->add_force({0, 100, 0}, ForceMode::VelocityChange);  // ignored
    steps(5);
    EXPECT_FLOAT_EQ(pusher->transform().position().y, 0.0f);
    for (int i = 1; i <= 20; ++i) {
        // Steps of 0.05 in 0.02 s make 2.5 units a second. The face meets the ball after about 15
        // of the 20 moves and ends at 1.5, having pushed the ball ahead of it.
        pusher->transform().set_position({0.05f * i, 0, 0});
        steps(1);
    }
    // The contact does not hold the pusher back: a kinematic body ends exactly where code put it.
    EXPECT_FLOAT_EQ(pusher->transform().position().x, 1.0f);
    EXPECT_GT(target->velocity().x, 1.0f);
    EXPECT_GT(target->transform().position().x, 1.6f);
}

TEST_F(Bodies, RemovingTheBodyStopsTheObjectAtOnceAndLeavesItsCollider) {
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate);
        engine_->load_empty_scene("Arrow");
        Rigidbody* rb = floating({0, 0, 0});
        rb->set_velocity({10, 0, 0});
        steps(5);
        auto* arrow = &rb->game_object();
        if (immediate)
            engine::destroy_immediate(rb);
        else
            engine::destroy(rb);  // at the end of this frame
        float x = arrow->transform().position().x;
        steps(10);
        // A deferred destroy leaves the body in place for one more frame, so the object still
        // moves 10 * 0.02 = 0.2. An immediate one stops it where it is.
        EXPECT_FLOAT_EQ(arrow->transform().position().x, immediate ? x : x + 10 * 0.02f);
        EXPECT_EQ(arrow->get_component<Rigidbody>(), nullptr);
        auto* col = arrow->get_component<engine::SphereCollider>();
        EXPECT_EQ(col->attached_rigidbody(), nullptr);
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::raycast({arrow->transform().position().x, 5, 0}, {0, -1, 0}, 10, &hit));
        EXPECT_EQ(hit.collider, col);
        EXPECT_EQ(hit.rigidbody, nullptr);
        // A static collider follows its parent.
        auto* target = make("Target");
        arrow->transform().set_parent(&target->transform());
        // The ray below starts at y 25 and ends at 15, so it can only find the collider at its new
        // height, not at the old one near 0.
        target->transform().set_position({0, 20, 0});
        steps(1);
        EXPECT_TRUE(engine::Physics::raycast({arrow->transform().position().x, 25, 0}, {0, -1, 0}, 10));
    }
}

TEST_F(Bodies, ABodyAddedAtRunTimeTakesTheCollidersAndFalls) {
    floor_box();
    auto* crate = box("Crate", {0, 3, 0}, {1, 1, 1});
    auto* part = make("Part", crate);
    part->transform().set_local_position({0, 1, 0});
    part->add_component<engine::BoxCollider>();
    // Without a body the boxes are static and must not fall.
    steps(10);
    EXPECT_FLOAT_EQ(crate->transform().position().y, 3.0f);
    auto* rb = crate->add_component<Rigidbody>();
    // The child's collider belongs to the new body as soon as the component is added, before any
    // step.
    EXPECT_EQ(part->get_component<engine::BoxCollider>()->attached_rigidbody(), rb);
    // Three seconds, while the fall of 2.5 to the floor takes about 0.7, which leaves time to tip
    // over and settle.
    steps(150);
    // It lies on the floor on one of its two boxes (the tall shape may tip over).
    EXPECT_LT(crate->transform().position().y, 1.6f);
    EXPECT_GT(crate->transform().position().y, 0.4f);
    EXPECT_GT(part->transform().position().y, 0.4f);
}

TEST_F(Bodies, RestingBodiesSleepAndWakeWhenTheirSupportGoes) {
    auto* floor = floor_box();
    // The centre is one radius above the floor's top at y 0, so the ball starts in contact and has
    // no drop to settle from.
    auto* rb = get<Rigidbody>(ball("Ball", {0, 0.25f, 0}, 0.25f));
    steps(200);
    EXPECT_TRUE(rb->is_sleeping());
    // A sleeping body is at rest until something wakes it, so losing its support must do so or the
    // ball would hang in the air. In the 20 steps that follow it falls about 0.8, well past y 0.
    floor->set_active(false);
    steps(20);
    EXPECT_FALSE(rb->is_sleeping());
    EXPECT_LT(rb->transform().position().y, 0.0f);
}

}  // namespace
