// Navigation: what the bake takes and leaves out, paths around obstacles, agents that walk them,
// stop and brake, and the follower that drives an animated character mover.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/nav/navcharacter.h"
#include "engine/nav/navfollower.h"
#include "engine/nav/navmeshagent.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/rigidbody.h"
#include "support/enginefixture.h"

namespace {

using engine::NavMeshAgent;
using engine::math::Vec3;

class Nav : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine_->add_system(std::make_unique<engine::PhysicsWorld>());
        nav_ = engine_->add_system(std::make_unique<engine::NavMeshSystem>());
    }
    engine::GameObject* box(const std::string& name, Vec3 pos, Vec3 size, float yaw = 0) {
        auto* o = make(name);
        o->transform().set_position(pos);
        o->transform().set_euler_angles({0, yaw, 0});
        o->add_component<engine::BoxCollider>()->set_size(size);
        return o;
    }
    // A 30 x 30 floor with its top at y = 0, and a wall across the middle (x -6 to 6, z -0.5 to 0.5).
    void floor_and_wall() {
        box("Floor", {0, -0.5f, 0}, {30, 1, 30});
        box("Wall", {0, 1.5f, 0}, {12, 3, 1});
    }
    NavMeshAgent* agent_at(Vec3 p) {
        auto* o = make("Agent");
        o->transform().set_position(p);
        return o->add_component<NavMeshAgent>();
    }
    // Runs frames of 1/60 s until `done` holds or `seconds` pass; returns whether it held.
    template <class F>
    bool run_until(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            step();
            if (done()) return true;
        }
        return false;
    }
    static bool inside_wall(Vec3 p, float margin) {
        return std::abs(p.x) < 6 + margin && std::abs(p.z) < 0.5f + margin;
    }

    engine::NavMeshSystem* nav_ = nullptr;
};

TEST_F(Nav, BakesTheFloorAndFindsPointsOnIt) {
    box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    ASSERT_TRUE(nav_->bake());
    EXPECT_TRUE(nav_->has_mesh());
    EXPECT_GT(nav_->polygon_count(), 0);
    Vec3 p;
    ASSERT_TRUE(nav_->sample_position({3, 1, 4}, 1.5f, &p));
    EXPECT_NEAR(p.y, 0.0f, 0.25f);
    EXPECT_NEAR(p.x, 3.0f, 0.01f);
    EXPECT_FALSE(nav_->sample_position({3, 1, 40}, 1.5f, &p));
    // The mesh keeps the agent radius from the floor's edge.
    EXPECT_FALSE(nav_->sample_position({14.8f, 0, 0}, 0.1f, &p));
}

TEST_F(Nav, NothingWalkableMeansNoMesh) {
    EXPECT_FALSE(nav_->bake());
    EXPECT_FALSE(nav_->has_mesh());
    auto* a = agent_at({0, 0, 0});
    EXPECT_FALSE(a->set_destination({5, 0, 5}));
    step(10);
    EXPECT_EQ(a->desired_velocity(), Vec3(0.0f));
    EXPECT_FALSE(a->is_on_nav_mesh());
}

TEST_F(Nav, SolidBoxesHaveNoWalkableInside) {
    box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    box("Crate", {0, 1.5f, 0}, {4, 3, 4});  // tall enough to stand inside if it were hollow
    ASSERT_TRUE(nav_->bake());
    Vec3 p;
    // Inside the crate at floor height: nothing (its inner floor would be an island otherwise).
    EXPECT_FALSE(nav_->sample_position({0, 0, 0}, 0.6f, &p));
    // Its top is walkable, the floor around it too.
    ASSERT_TRUE(nav_->sample_position({0, 3.2f, 0}, 0.5f, &p));
    EXPECT_NEAR(p.y, 3.0f, 0.25f);
    EXPECT_TRUE(nav_->sample_position({5, 0, 0}, 0.5f, &p));
}

TEST_F(Nav, BakeTakesStaticCollidersOnly) {
    box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    auto* crate = box("Loose", {5, 1, 5}, {2, 2, 2});
    crate->add_component<engine::Rigidbody>();  // moves: not part of the level
    auto* pinned = box("Pinned", {-5, 1, -5}, {2, 2, 2});
    pinned->add_component<engine::Rigidbody>()->set_is_kinematic(true);
    pinned->set_static(true);  // marked static: baked although it has a body
    auto* trigger = box("Volume", {5, 1, -5}, {2, 2, 2});
    trigger->get_component<engine::BoxCollider>()->set_is_trigger(true);
    auto* monster = make("Monster");
    monster->transform().set_position({-5, 0, 5});
    monster->add_component<NavMeshAgent>();
    auto* hitbox = make("Hitbox", monster);
    hitbox->transform().set_local_position({0, 1, 0});
    hitbox->add_component<engine::BoxCollider>()->set_size({1.5f, 2, 1.5f});
    ASSERT_TRUE(nav_->bake());
    Vec3 p;
    EXPECT_TRUE(nav_->sample_position({5, 0, 5}, 0.3f, &p));     // under the loose crate: floor
    EXPECT_FALSE(nav_->sample_position({-5, 0, -5}, 0.3f, &p));  // under the static one: none
    EXPECT_TRUE(nav_->sample_position({5, 0, -5}, 0.3f, &p));    // a trigger is no obstacle
    EXPECT_TRUE(nav_->sample_position({-5, 0, 5}, 0.3f, &p));    // the agent's own colliders neither
}

TEST_F(Nav, PathsGoAroundObstacles) {
    floor_and_wall();
    ASSERT_TRUE(nav_->bake());
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav_->calculate_path({0, 0, -5}, {0, 0, 5}, &corners));
    ASSERT_GE(corners.size(), 3u);  // start, at least one corner past the wall's end, goal
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) {
        length += glm::length(corners[i] - corners[i - 1]);
        // No leg crosses the wall: sample each leg finely.
        for (int k = 0; k <= 50; ++k) {
            Vec3 q = glm::mix(corners[i - 1], corners[i], k / 50.0f);
            EXPECT_FALSE(inside_wall(q, 0.2f)) << q.x << " " << q.z;
        }
    }
    EXPECT_GT(length, 2 * std::sqrt(6.5f * 6.5f + 5 * 5) - 0.5f);
    EXPECT_NEAR(corners.back().z, 5.0f, 0.05f);
}

TEST_F(Nav, TheBakeDoesNotDependOnTheNumberOfThreads) {
    // A floor wider than one tile, with a few obstacles across tile borders.
    box("Floor", {0, -0.5f, 0}, {200, 1, 200});
    for (int i = 0; i < 12; ++i)
        box("Block", {-90.0f + 15.0f * i, 1.5f, 20.0f - 3.0f * i}, {3, 3, 30}, 10.0f * i);
    std::vector<std::vector<Vec3>> paths[2];
    int polygons[2];
    for (int run = 0; run < 2; ++run) {
        nav_->settings().threads = run == 0 ? 1 : 4;
        ASSERT_TRUE(nav_->bake());
        EXPECT_GT(nav_->tile_count(), 4);
        polygons[run] = nav_->polygon_count();
        for (int k = 0; k < 4; ++k) {
            std::vector<Vec3> corners;
            ASSERT_TRUE(nav_->calculate_path({-95.0f + k, 0, -60}, {95, 0, 60.0f - 7 * k}, &corners));
            paths[run].push_back(corners);
        }
    }
    EXPECT_EQ(polygons[0], polygons[1]);
    EXPECT_EQ(paths[0], paths[1]);
}

TEST_F(Nav, AgentWalksAroundTheWallToItsDestination) {
    floor_and_wall();
    ASSERT_TRUE(nav_->bake());
    NavMeshAgent* a = agent_at({1, 0, -5});
    ASSERT_TRUE(a->set_destination({1, 0, 5}));
    EXPECT_TRUE(a->has_path());
    EXPECT_GT(a->remaining_distance(), 14.0f);  // the way round, not the 10 straight through
    bool touched_wall = false;
    float top_speed = 0;
    bool arrived = run_until(
        [&] {
            Vec3 p = a->transform().position();
            touched_wall |= inside_wall(p, 0.2f);
            top_speed = std::max(top_speed, glm::length(a->velocity()));
            return glm::length(Vec3(p.x, 0, p.z) - Vec3(1, 0, 5)) < 0.05f;
        },
        15);
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(touched_wall);
    EXPECT_NEAR(top_speed, a->speed, 0.05f);
    EXPECT_NEAR(a->remaining_distance(), 0.0f, 0.05f);
    EXPECT_NEAR(a->transform().position().y, 0.0f, 1e-4f);  // on the floor itself, not the mesh's rounding
    // It faces where it went: last heading was +z, coming round the wall's end.
    EXPECT_GT(a->transform().forward().z, 0.5f);
}

TEST_F(Nav, StoppedAgentStandsStillAndResumes) {
    floor_and_wall();
    ASSERT_TRUE(nav_->bake());
    NavMeshAgent* a = agent_at({0, 0, -5});
    a->set_destination({0, 0, 5});
    step(30);
    Vec3 p = a->transform().position();
    EXPECT_GT(glm::length(p - Vec3(0, 0, -5)), 1.0f);
    a->set_stopped(true);
    step(60);
    EXPECT_EQ(a->transform().position(), p);
    EXPECT_EQ(a->desired_velocity(), Vec3(0.0f));
    EXPECT_EQ(a->velocity(), Vec3(0.0f));
    EXPECT_TRUE(a->has_path());
    // A new destination while stopped still does not move it.
    a->set_destination({10, 0, -10});
    step(30);
    EXPECT_EQ(a->transform().position(), p);
    a->set_stopped(false);
    step(30);
    EXPECT_GT(glm::length(a->transform().position() - p), 1.0f);
}

TEST_F(Nav, AgentStopsAtItsStoppingDistanceAndBrakes) {
    box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    ASSERT_TRUE(nav_->bake());
    NavMeshAgent* a = agent_at({0, 0, -8});
    a->stopping_distance = 2;
    a->set_destination({0, 0, 8});
    run_until([&] { return false; }, 8);
    EXPECT_NEAR(a->transform().position().z, 6.0f, 0.1f);
    EXPECT_NEAR(glm::length(a->velocity()), 0.0f, 0.05f);
    // Accelerating from rest takes speed / acceleration seconds.
    NavMeshAgent* b = agent_at({5, 0, -8});
    b->set_destination({5, 0, 8});
    step(6);  // 0.1 s
    EXPECT_NEAR(glm::length(b->velocity()), b->acceleration * 0.1f, 0.15f);
}

TEST_F(Nav, FollowerDrivesTheCharacterMoverAndItsAnimator) {
    floor_and_wall();
    auto* target = make("Target");
    target->transform().set_position({2, 0, 6});
    auto* monster = make("Monster");
    monster->transform().set_position({2, 0, -6});
    auto* cc = monster->add_component<engine::CharacterController>();
    cc->set_center({0, 1, 0});
    auto* agent = monster->add_component<NavMeshAgent>();
    agent->stopping_distance = 1.5f;
    auto* mover = monster->add_component<engine::NavCharacter>();
    mover->move_speed_multiplier = 0.5f;
    mover->anim_speed_multiplier = 0.7f;
    mover->forward_damp_time = 0;
    auto* animator = monster->add_component<engine::Animator>();
    auto* follower = monster->add_component<engine::NavFollower>();
    follower->target = &target->transform();
    ASSERT_TRUE(nav_->bake());
    EXPECT_FALSE(agent->update_position);  // the mover drives the agent

    bool touched_wall = false;
    float forward_max = 0;
    bool close = run_until(
        [&] {
            Vec3 p = monster->transform().position();
            touched_wall |= inside_wall(p, 0.2f);
            forward_max = std::max(forward_max, animator->get_float("Forward"));
            return glm::length(p - target->transform().position()) < 1.6f;
        },
        30);
    EXPECT_TRUE(close);
    EXPECT_FALSE(touched_wall);
    // Half the agent's 3.5 at a reference speed of 3.5.
    EXPECT_NEAR(forward_max, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(animator->speed, 0.7f);
    EXPECT_TRUE(cc->is_grounded());
    // Within its stopping distance it stands.
    step(30);
    EXPECT_NEAR(animator->get_float("Forward"), 0.0f, 1e-4f);
    Vec3 rest = monster->transform().position();
    step(30);
    EXPECT_LT(glm::length(monster->transform().position() - rest), 0.02f);
    // The target moves on: it follows.
    target->transform().set_position({-8, 0, 10});
    EXPECT_TRUE(
        run_until([&] { return glm::length(monster->transform().position() - Vec3(-8, 0, 10)) < 1.6f; }, 20));
}

// Steering asks the mesh for the next corners only; the path's length must still be the whole way.
TEST_F(Nav, RemainingDistanceIsTheWholeWayRoundManyCorners) {
    box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    // Three walls with their gaps on alternate sides: the way through turns at least four times.
    box("WallA", {-3, 1.5f, -6}, {24, 3, 1});
    box("WallB", {3, 1.5f, 0}, {24, 3, 1});
    box("WallC", {-3, 1.5f, 6}, {24, 3, 1});
    ASSERT_TRUE(nav_->bake());
    const Vec3 goal(0, 0, 11);
    NavMeshAgent* a = agent_at({0, 0, -11});
    ASSERT_TRUE(a->set_destination(goal));
    for (int frame : {0, 40, 80}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame > 0) step(40);
        std::vector<Vec3> corners;
        ASSERT_TRUE(nav_->calculate_path(a->transform().position(), goal, &corners));
        ASSERT_GE(corners.size(), 5u);
        float length = 0;
        for (size_t i = 1; i < corners.size(); ++i) length += glm::length(corners[i] - corners[i - 1]);
        EXPECT_NEAR(a->remaining_distance(), length, 0.05f);
        EXPECT_TRUE(a->remaining_exceeds(length - 0.1f));
        EXPECT_FALSE(a->remaining_exceeds(length + 0.1f));
        // It heads for the first corner of that way.
        EXPECT_LT(glm::length(a->steering_target() - corners[1]), 0.05f);
    }
}

// A destination that stays put is looked up once; one that moves, by a little or a lot, is followed.
TEST_F(Nav, AgentWhoseTargetMovesGoesToWhereItIsNow) {
    floor_and_wall();
    auto* target = make("Target");
    target->transform().set_position({2, 0, 6});
    NavMeshAgent* a = agent_at({2, 0, -6});
    auto* follower = a->game_object().add_component<engine::NavFollower>();
    follower->target = &target->transform();
    ASSERT_TRUE(nav_->bake());
    step(30);
    const Vec3 moves[] = {{2.6f, 0, 6}, {-9, 0, -9}, {-9, 0, -9.5f}};  // slid, planned again, slid
    for (const Vec3& to : moves) {
        SCOPED_TRACE(std::to_string(to.x) + " " + std::to_string(to.z));
        target->transform().set_position(to);
        step();
        EXPECT_EQ(a->destination(), to);
        EXPECT_TRUE(run_until(
            [&] {
                Vec3 p = a->transform().position();
                return glm::length(Vec3(p.x, 0, p.z) - to) < 0.05f;
            },
            15));
        EXPECT_NEAR(a->remaining_distance(), 0.0f, 0.05f);
    }
}

TEST_F(Nav, CharacterWithoutControllerKeepsToTheGroundAndTurns) {
    box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    box("Step", {0, 0.1f, 5}, {6, 0.2f, 4});  // a low platform from z 3 to 7
    auto* walker = make("Walker");
    auto* mover = walker->add_component<engine::NavCharacter>();
    for (int i = 0; i < 120; ++i) {
        mover->move({0, 0, 3});
        step();
    }
    Vec3 p = walker->transform().position();
    EXPECT_NEAR(p.z, 6.0f, 0.05f);
    EXPECT_NEAR(p.y, 0.2f, 1e-3f);  // on the platform
    EXPECT_TRUE(mover->is_grounded());
    for (int i = 0; i < 60; ++i) {
        mover->move({3, 0, 0});
        step();
    }
    EXPECT_NEAR(walker->transform().forward().x, 1.0f, 1e-3f);  // turned to face +x
    EXPECT_NEAR(mover->forward_amount(), 3.0f / 3.5f, 1e-3f);
}

}  // namespace

namespace {

// Kept on the ground by its ray: up onto a slope and down it, onto a raised floor, through a
// trigger above the ground and past its own body's colliders round the ray.
TEST_F(Nav, CharacterWithoutControllerFollowsASlopeAndAnotherFloor) {
    box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    box("Slope", {4, 0, 0}, {4, 0.2f, 4})->transform().set_euler_angles({0, 0, 5.0f});  // rises to +x
    box("Upper", {-4, 0.15f, 0}, {4, 0.2f, 4});                                         // top at 0.25
    box("Mist", {0, 0.15f, 0}, {30, 0.1f, 30})->get_component<engine::BoxCollider>()->set_is_trigger(true);
    auto* walker = make("Walker");
    walker->transform().set_position({7, 0, 0});
    auto* body = box("Body", {7, 0.9f, 0}, {0.6f, 1.8f, 0.6f});  // the ray starts inside it
    body->transform().set_parent(&walker->transform(), true);
    auto* foot = box("Foot", {7, 0.15f, 0}, {0.4f, 0.1f, 0.4f});  // under the ray's start
    foot->transform().set_parent(&body->transform(), true);
    auto* mover = walker->add_component<engine::NavCharacter>();
    mover->ground_snap = 0.3f;
    const float a = 5.0f * engine::math::kDeg2Rad;
    int on_slope = 0;
    for (int i = 0; i < 240; ++i) {
        mover->move({-3, 0, 0});
        step();
        const Vec3 p = walker->transform().position();
        if (p.x > 3.0f && p.x < 5.8f) {
            ++on_slope;
            ASSERT_NEAR(p.y, (p.x - 4) * std::tan(a) + 0.1f / std::cos(a), 2e-3f) << "at x " << p.x;
        }
    }
    EXPECT_GT(on_slope, 10);
    const Vec3 p = walker->transform().position();
    EXPECT_LT(p.x, -3.0f);
    EXPECT_NEAR(p.y, 0.25f, 1e-3f);  // on the raised floor, not on the trigger nor its own foot
    EXPECT_TRUE(mover->is_grounded());
}

}  // namespace
