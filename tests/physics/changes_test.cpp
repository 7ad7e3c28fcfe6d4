// What the world follows between steps: colliders moved through their ancestors, re-parented or
// destroyed after moving; pairs of bodies asleep through a step; a mover standing still when
// something is put where it stands.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "physicsfixture.h"

namespace {

using engine::math::Vec3;
using nstest::ContactLog;

class Changes : public nstest::PhysicsFixture {
protected:
    // Whether a ray straight down at x finds the collider `c`.
    bool ray_finds(float x, const engine::Collider* c) {
        engine::RaycastHit hit;
        return engine::Physics::raycast({x, 10, 0}, {0, -1, 0}, 20, &hit) && hit.collider == c;
    }
};

TEST_F(Changes, CollidersFollowEveryWayTheirTransformOrAnAncestorsChanges) {
    struct Case {
        const char* what;
        std::function<void(engine::GameObject* grand, engine::GameObject* parent, engine::GameObject* other)>
            change;
        float x;  // where the collider is afterwards
    };
    const Case cases[] = {
        {"grandparent moved",
         [](auto* g, auto*, auto*) {
             g->transform().set_position({6, 0, 0});
         },
         6},
        {"parent turned about the grandparent",
         [](auto*, auto* p, auto*) {
             p->transform().set_local_euler_angles({0, 0, 180});
         },
         0},
        {"parent re-parented to a moved object",
         [](auto*, auto* p, auto* o) { p->transform().set_parent(&o->transform(), false); }, -8},
        {"grandparent scaled",
         [](auto* g, auto*, auto*) {
             g->transform().set_local_scale({2, 2, 2});
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* grand = make("Grand");
        auto* parent = make("Parent");
        parent->transform().set_parent(&grand->transform(), false);
        auto* child = box("Child", {0, 0, 0}, {1, 1, 1});
        child->transform().set_parent(&parent->transform(), false);
        auto* other = make("Other");
        other->transform().set_position({-8, 0, 0});
        steps(1);
        auto* col = get<engine::BoxCollider>(child);
        ASSERT_TRUE(ray_finds(0, col));
        c.change(grand, parent, other);
        steps(1);
        EXPECT_TRUE(ray_finds(c.x, col));
        if (c.x != 0) {
            EXPECT_FALSE(ray_finds(0, col));
        }
        engine::destroy_immediate(grand);
        engine::destroy_immediate(other);
        steps(1);
    }
}

TEST_F(Changes, AColliderMovedAndDestroyedBeforeTheStepIsGone) {
    auto* parent = make("Parent");
    auto* child = box("Child", {0, 0, 0}, {1, 1, 1});
    child->transform().set_parent(&parent->transform(), false);
    steps(1);
    auto* col = get<engine::BoxCollider>(child);
    parent->transform().set_position({3, 0, 0});
    engine::destroy_immediate(child);
    parent->transform().set_position({4, 0, 0});
    steps(2);
    engine::RaycastHit hit;
    EXPECT_FALSE(engine::Physics::raycast({3, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_FALSE(engine::Physics::raycast({4, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_FALSE(engine::alive(col));
}

// A ball resting on the floor inside a trigger volume falls asleep; the volume is still told it is
// there every step, and told once when it goes, however it goes.
TEST_F(Changes, ABodyAsleepInAVolumeStaysEveryStepAndExitsOnceWhenTheVolumeGoes) {
    struct Case {
        const char* what;
        std::function<void(engine::GameObject* volume)> end;
    };
    const Case cases[] = {
        {"volume destroyed", [](auto* v) { engine::destroy(v); }},
        {"volume disabled", [](auto* v) { get<engine::BoxCollider>(v)->set_enabled(false); }},
        {"volume moved away",
         [](auto* v) {
             v->transform().set_position({20, 1, 0});
         }},
    };
    floor_box();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* volume = box("Volume", {0, 1, 0}, {4, 2, 4}, true);
        auto* vlog = volume->add_component<ContactLog>();
        auto* ball = this->ball("Ball", {0, 0.5f, 0}, 0.5f);
        steps(300);
        ASSERT_TRUE(get<engine::Rigidbody>(ball)->is_sleeping());
        vlog->clear();
        steps(50);
        EXPECT_EQ(vlog->count("stay"), 50);
        EXPECT_TRUE(get<engine::Rigidbody>(ball)->is_sleeping());
        c.end(volume);
        steps(5);
        EXPECT_EQ(vlog->count("exit"), 1);
        ASSERT_FALSE(vlog->entries.empty());
        EXPECT_EQ(vlog->entries.back().kind, "exit") << "no stay after the exit";
        engine::destroy(ball);
        if (engine::alive(volume)) engine::destroy(volume);
        steps(1);
    }
}

// Two balls asleep side by side: one woken by a push meets the other with a collision enter.
TEST_F(Changes, ABodyWokenFromRestCollidesWithItsSleepingNeighbour) {
    floor_box();
    auto* a = ball("A", {0, 0.5f, 0}, 0.5f);
    auto* b = ball("B", {2, 0.5f, 0}, 0.5f);
    auto* blog = b->add_component<ContactLog>();
    steps(300);
    ASSERT_TRUE(get<engine::Rigidbody>(a)->is_sleeping());
    ASSERT_TRUE(get<engine::Rigidbody>(b)->is_sleeping());
    blog->clear();
    get<engine::Rigidbody>(a)->set_velocity({4, 0, 0});
    steps(50);
    EXPECT_GE(blog->count("collision", get<engine::SphereCollider>(a)), 1);
}

// A mover standing still is pushed out of whatever is put where it stands, however it gets there.
TEST_F(Changes, AMoverStandingStillIsPushedOutOfWhatIsPutWhereItStands) {
    struct Case {
        const char* what;
        std::function<void(engine::GameObject* crate)> put;
    };
    const Case cases[] = {
        {"a box made over it",
         [this](auto*) {
             box("Made", {0.9f, 1, 0}, {1, 2, 4});
         }},
        {"a box moved over it",
         [](auto* crate) {
             crate->transform().set_position({0.9f, 1, 0});
         }},
        {"a collider grown over it",
         [](auto* crate) {
             crate->transform().set_position({1.2f, 1, 0});
             get<engine::BoxCollider>(crate)->set_size({1.6f, 2, 4});
         }},
    };
    floor_box();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* crate = box("Crate", {10, 1, 0}, {1, 2, 4});
        auto* o = make("Player");
        auto* cc = o->add_component<engine::CharacterController>();
        cc->set_center({0, 1, 0});
        for (int i = 0; i < 30; ++i) {
            cc->move({0, -0.02f, 0});
            steps(1);
        }
        ASSERT_NEAR(o->transform().position().x, 0, 1e-4f);
        c.put(crate);
        steps(1);  // the world follows moves at its next step
        cc->move({0, -0.02f, 0});
        // The box's face is at x 0.4 and the capsule's radius 0.5: pushed to x -0.1 or beyond.
        EXPECT_LT(o->transform().position().x, -0.09f);
        for (auto* made : {engine::find_object("Made"), crate, o})
            if (made) engine::destroy_immediate(made);
        steps(1);
    }
}

}  // namespace
