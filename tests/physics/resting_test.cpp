// Bodies at rest: asleep, they are left out of the step's per-body work, and everything that must
// wake one does, so that it moves again (a push, a force, a teleport, a collider change, a change of
// gravity, a body falling on it, the character walking into it), among other resting bodies.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "physicsfixture.h"

namespace {

using engine::Rigidbody;
using engine::math::Vec3;
using nstest::ContactLog;

class Resting : public nstest::PhysicsFixture {
protected:
    void TearDown() override {
        engine::Physics::set_gravity({0, -9.81f, 0});
        nstest::PhysicsFixture::TearDown();
    }
    // Steps until every given body is asleep (at most 10 s).
    void settle(const std::vector<Rigidbody*>& bodies) {
        for (int i = 0; i < 500; ++i) {
            bool all = true;
            for (auto* rb : bodies) all = all && rb->is_sleeping();
            if (all) return;
            steps(1);
        }
        for (auto* rb : bodies) ASSERT_TRUE(rb->is_sleeping()) << rb->game_object().name();
    }
};

TEST_F(Resting, ARestingBodyMovesAgainWhateverTheGameDoesToIt) {
    struct Case {
        const char* what;
        std::function<void(engine::GameObject* ball)> disturb;
        int steps;
        std::function<bool(Vec3 at)> moved;  // where it is after those steps
        bool every_step = false;             // disturbed again before each step (a force lasts one)
    };
    const Case cases[] = {
        {"velocity set",
         [](auto* b) {
             get<Rigidbody>(b)->set_velocity({3, 0, 0});
         },
         10, [](Vec3 p) { return p.x > 0.3f; }},
        {"impulse",
         [](auto* b) {
             get<Rigidbody>(b)->add_force({0, 4, 0}, engine::ForceMode::Impulse);
         },
         5, [](Vec3 p) { return p.y > 0.7f; }},
        {"force over several steps",
         [](auto* b) {
             get<Rigidbody>(b)->add_force({20, 0, 0}, engine::ForceMode::Force);
         },
         10, [](Vec3 p) { return p.x > 0.05f; }, true},
        {"teleported up",
         [](auto* b) {
             b->transform().set_position({0, 3, 0});
         },
         15, [](Vec3 p) { return p.y < 2.8f && p.y > 0.45f; }},
        {"collider grown into the floor", [](auto* b) { get<engine::SphereCollider>(b)->set_radius(1.0f); },
         30, [](Vec3 p) { return p.y > 0.9f; }},
        {"gravity turned upwards",
         [](auto*) {
             engine::Physics::set_gravity({0, 9.81f, 0});
         },
         20, [](Vec3 p) { return p.y > 1.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* floor = floor_box();
        auto* ball = this->ball("Ball", {0, 0.5f, 0}, 0.5f);
        auto* other = this->ball("Other", {5, 0.5f, 0}, 0.5f);
        settle({get<Rigidbody>(ball), get<Rigidbody>(other)});
        Vec3 rest = ball->transform().position();
        steps(20);
        EXPECT_EQ(ball->transform().position(), rest) << "still while asleep";
        for (int i = 0; i < c.steps; ++i) {
            if (i == 0 || c.every_step) c.disturb(ball);
            steps(1);
        }
        Vec3 p = ball->transform().position();
        EXPECT_TRUE(c.moved(p)) << "at " << p.x << ", " << p.y << ", " << p.z;
        engine::Physics::set_gravity({0, -9.81f, 0});
        for (auto* o : {floor, ball, other}) engine::destroy(o);
        steps(1);
    }
}

// A ball dropped off-centre on a resting one pushes it aside, and both are told of the collision.
TEST_F(Resting, ABodyFallingOnARestingOneWakesItAndPushesItAside) {
    floor_box();
    auto* below = ball("Below", {0, 0.5f, 0}, 0.5f);
    auto* log = below->add_component<ContactLog>();
    settle({get<Rigidbody>(below)});
    log->clear();
    auto* falling = ball("Falling", {0.4f, 4, 0}, 0.5f, 5.0f);
    auto* rb = get<Rigidbody>(below);
    int hit_step = -1;
    for (int i = 0; i < 60; ++i) {
        Vec3 before = below->transform().position();
        steps(1);
        if (hit_step < 0 && glm::length(rb->velocity()) > 0.01f) {
            hit_step = i;
            // Given speed by the hit, it moves in that same step, not one later.
            EXPECT_NE(below->transform().position(), before);
        }
    }
    EXPECT_GE(hit_step, 0);
    EXPECT_GE(log->count("collision", get<engine::SphereCollider>(falling)), 1);
    EXPECT_LT(below->transform().position().x, -0.05f) << "pushed away from the side it was hit on";
}

// A body put straight into a resting one (a teleport, nothing near it the step before) wakes it and
// pushes it out in that same step: the woken body is moved by the step that woke it.
TEST_F(Resting, ABodyTeleportedIntoARestingOneMovesItInTheSameStep) {
    floor_box();
    auto* resting = ball("Resting", {0, 0.5f, 0}, 0.5f);
    auto* other = ball("Other", {6, 0.5f, 0}, 0.5f);
    settle({get<Rigidbody>(resting), get<Rigidbody>(other)});
    Vec3 before = resting->transform().position();
    other->transform().set_position({0.6f, 0.5f, 0});
    steps(1);
    EXPECT_LT(resting->transform().position().x, before.x - 0.001f) << "pushed out by that step";
}

// Contacts held through rest are not new: a body woken where it lies, still on the floor, is not
// told again that it touches it; lifted off and dropped back, it is.
TEST_F(Resting, ARestingContactIsNotReportedAgainWhenTheBodyWakesOnIt) {
    auto* floor = floor_box();
    auto* crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    auto* rb = crate->add_component<Rigidbody>();
    auto* log = crate->add_component<ContactLog>();
    settle({rb});
    const auto* ground = get<engine::BoxCollider>(floor);
    ASSERT_EQ(log->count("collision", ground), 1);
    for (int i = 0; i < 4; ++i) {
        settle({rb});
        steps(3);  // a few steps at rest
        if (i % 2)
            rb->set_velocity({0.5f, 0, 0});
        else
            rb->wake_up();
        steps(5);
    }
    EXPECT_EQ(log->count("collision", ground), 1);
    rb->set_velocity({0, 4, 0});
    steps(60);
    EXPECT_EQ(log->count("collision", ground), 2);
}

// A stack of boxes at rest: a box dropped on its top corner moves the top box, and the stack stays
// in contact with itself (no box falls through the one under it).
TEST_F(Resting, ABoxDroppedOnARestingStackMovesItsTop) {
    floor_box();
    std::vector<engine::GameObject*> stack;
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 3; ++i) {
        auto* b = box("Stack" + std::to_string(i), {0, 0.5f + static_cast<float>(i), 0}, {1, 1, 1});
        bodies.push_back(b->add_component<Rigidbody>());
        stack.push_back(b);
    }
    settle(bodies);
    Vec3 top = stack[2]->transform().position();
    auto* dropped = box("Dropped", {0.6f, 6, 0}, {1, 1, 1});
    dropped->add_component<Rigidbody>()->set_mass(4.0f);
    steps(80);
    Vec3 now = stack[2]->transform().position();
    EXPECT_GT(glm::distance(now, top), 0.05f);
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(stack[i + 1]->transform().position().y, stack[i]->transform().position().y)
            << "box " << i + 1 << " above box " << i;
}

// The character walking into a resting crate pushes it along.
TEST_F(Resting, TheCharacterWalkingIntoARestingCratePushesIt) {
    floor_box();
    auto* crate = box("Crate", {2, 0.5f, 0}, {1, 1, 1});
    auto* rb = crate->add_component<Rigidbody>();
    rb->set_mass(0.5f);
    settle({rb});
    float start = crate->transform().position().x;
    auto* player = make("Player");
    player->transform().set_position({0, 0, 0});
    auto* cc = player->add_component<engine::CharacterController>();
    cc->set_center({0, 1, 0});
    for (int i = 0; i < 120; ++i) {
        cc->move({0.05f, -0.02f, 0});
        steps(1);
    }
    EXPECT_GT(crate->transform().position().x, start + 0.2f);
}

// Resting bodies leaving the world (destroyed, or losing their collider) and joining it do not stop
// the others from waking, and woken bodies rest again once they stop.
TEST_F(Resting, RestingBodiesComeAndGoAndTheRestStillWake) {
    floor_box();
    std::vector<engine::GameObject*> crates;
    std::vector<Rigidbody*> bodies;
    auto crate = [&](const std::string& name, Vec3 at) {
        auto* o = box(name, at, {1, 1, 1});
        crates.push_back(o);
        bodies.push_back(o->add_component<Rigidbody>());
    };
    for (int i = 0; i < 6; ++i) crate("Crate" + std::to_string(i), {3.0f * static_cast<float>(i), 0.5f, 0});
    settle(bodies);
    engine::destroy(crates[1]);
    engine::destroy(crates[4]->get_component<engine::BoxCollider>());
    steps(2);
    crate("Late", {0, 0.5f, 6});
    steps(1);
    for (int i : {0, 3, 5}) {
        SCOPED_TRACE(i);
        Vec3 before = crates[i]->transform().position();
        bodies[i]->set_velocity({0, 0, 2});
        steps(10);
        EXPECT_GT(crates[i]->transform().position().z, before.z + 0.1f);
    }
    settle({bodies[0], bodies[3], bodies[5], bodies[6]});
    bodies[2]->set_velocity({0, 0, -2});
    steps(10);
    EXPECT_LT(crates[2]->transform().position().z, -0.1f);
}

}  // namespace

namespace {

// A collider without a body that moves wakes the resting bodies its box reaches and no others, with
// a few bodies in the world and with many (where the search takes another way).
TEST_F(Resting, AMovedColliderWakesTheRestingBodiesItReachesOnly) {
    for (int crowd : {0, 80}) {
        SCOPED_TRACE(crowd);
        auto* floor = floor_box();
        auto* near = ball("Near", {0, 0.5f, 0}, 0.5f);
        auto* far = ball("Far", {10, 0.5f, 0}, 0.5f);
        std::vector<engine::GameObject*> made{floor, near, far};
        std::vector<Rigidbody*> bodies{get<Rigidbody>(near), get<Rigidbody>(far)};
        for (int i = 0; i < crowd; ++i) {
            made.push_back(ball("Crowd", {-15.0f + (i % 10) * 1.5f, 0.5f, -15.0f + (i / 10) * 1.5f}, 0.5f));
            bodies.push_back(get<Rigidbody>(made.back()));
        }
        auto* wall = box("Wall", {0, 0.5f, 5}, {1, 1, 1});
        made.push_back(wall);
        settle(bodies);
        wall->transform().set_position({0, 0.5f, 1.02f});  // its box now meets Near's, not Far's
        steps(1);
        EXPECT_FALSE(get<Rigidbody>(near)->is_sleeping());
        EXPECT_TRUE(get<Rigidbody>(far)->is_sleeping());
        for (size_t i = 2; i < bodies.size(); ++i) ASSERT_TRUE(bodies[i]->is_sleeping());
        wall->transform().set_position({10, 0.5f, 1.02f});  // and now Far's
        steps(1);
        EXPECT_FALSE(get<Rigidbody>(far)->is_sleeping());
        for (auto* o : made) engine::destroy(o);
        steps(1);
    }
}

}  // namespace
