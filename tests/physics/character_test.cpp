// The capsule mover: ground, steps, slopes, walls, ledges, ceilings, contact reports, triggers and
// its presence for other bodies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physicsfixture.h"

namespace {

using engine::CharacterController;
using engine::CollisionFlags;
using engine::math::Vec3;
using nstest::ContactLog;

class Mover : public nstest::PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        floor_box();
    }
    // A standing player: height 2, radius 0.5, feet at the object's origin.
    CharacterController* player(Vec3 feet) {
        auto* o = make("Player");
        o->transform().set_position(feet);
        auto* cc = o->add_component<CharacterController>();
        cc->set_center({0, 1, 0});
        log_ = o->add_component<ContactLog>();
        return cc;
    }
    // Walks at `velocity` (units per second, horizontal) for `frames` frames of 0.02 s, falling
    // under gravity as the game's movement does; returns the highest feet height seen.
    float walk(CharacterController* cc, Vec3 velocity, int frames) {
        float top = -1e9f;
        for (int i = 0; i < frames; ++i) {
            vy_ = cc->is_grounded() ? -1.0f : vy_ - 20.0f * 0.02f;
            cc->move(Vec3(velocity.x, vy_, velocity.z) * 0.02f);
            steps(1);
            top = std::max(top, feet(cc).y);
        }
        return top;
    }
    static Vec3 feet(CharacterController* cc) { return cc->transform().position(); }
    // A ramp rising along +z from the floor at z = z0, `degrees` steep.
    engine::GameObject* ramp(float z0, float degrees) {
        const float len = 30;
        engine::math::Quat q = engine::math::euler(-degrees, 0, 0);
        auto* r = make("Ramp");
        r->transform().set_rotation(q);
        r->transform().set_position(Vec3(0, 0, z0) - q * Vec3(0, 0.5f, -len / 2));
        r->add_component<engine::BoxCollider>()->set_size({8, 1, len});
        return r;
    }

    ContactLog* log_ = nullptr;
    float vy_ = 0;
};

TEST_F(Mover, FallsLandsAndWalksOnTheGround) {
    auto* cc = player({0, 1, 0});
    EXPECT_FALSE(cc->is_grounded());
    walk(cc, {0, 0, 0}, 30);
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(feet(cc).y, 0.0f, 0.02f);
    Vec3 before = feet(cc);
    walk(cc, {0, 0, 4}, 50);
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(feet(cc).z - before.z, 4.0f, 0.01f);
    EXPECT_NEAR(feet(cc).y, 0.0f, 0.02f);
    EXPECT_NEAR(cc->velocity().z, 4.0f, 0.01f);
    EXPECT_NEAR(cc->velocity().x, 0.0f, 1e-4f);
}

TEST_F(Mover, ClimbsStepsUpToItsStepOffsetOnly) {
    struct Case {
        float height;
        bool climbs;
    };
    for (Case c :
         {Case{0.1f, true}, Case{0.25f, true}, Case{0.29f, true}, Case{0.35f, false}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.height);
        engine_->load_empty_scene("Steps");
        floor_box();
        box("Step", {0, c.height / 2, 5}, {8, c.height, 6});  // front face at z = 2
        auto* cc = player({0, 0, 0});
        walk(cc, {0, 0, 0}, 5);
        walk(cc, {0, 0, 4}, 50);
        if (c.climbs) {
            EXPECT_GT(feet(cc).z, 3.5f);
            EXPECT_NEAR(feet(cc).y, c.height, 0.02f);
            EXPECT_TRUE(cc->is_grounded());
        } else {
            // Stopped where the capsule's round bottom meets the step's top edge.
            EXPECT_LT(feet(cc).z, 1.53f);
            EXPECT_NEAR(feet(cc).y, 0.0f, 0.02f);
            EXPECT_TRUE(cc->collision_flags() & CollisionFlags::sides);
        }
    }
}

TEST_F(Mover, WalksUpWalkableSlopesButNotSteepOnes) {
    for (float degrees : {20.0f, 40.0f, 50.0f, 65.0f}) {
        SCOPED_TRACE(degrees);
        engine_->load_empty_scene("Slopes");
        floor_box();
        ramp(2, degrees);
        auto* cc = player({0, 0, 0});
        walk(cc, {0, 0, 0}, 5);
        float top = walk(cc, {0, 0, 4}, 100);
        if (degrees <= 45) {
            // Two seconds at 4 units a second: most of the ramp's length, well up.
            EXPECT_GT(feet(cc).y, 2.0f);
            EXPECT_NEAR(feet(cc).y, (feet(cc).z - 2) * std::tan(degrees * engine::math::kDeg2Rad), 0.6f);
        } else {
            EXPECT_LT(top, 0.3f);
            EXPECT_LT(feet(cc).z, 2.0f);
        }
    }
}

TEST_F(Mover, SlidesAlongWallsInsteadOfSticking) {
    box("Wall", {1.5f, 2, 0}, {1, 4, 40});  // face at x = 1
    auto* cc = player({0, 0, 0});
    walk(cc, {0, 0, 0}, 5);
    walk(cc, {4, 0, 4}, 50);
    EXPECT_LT(feet(cc).x, 0.5f);
    EXPECT_GT(feet(cc).x, 0.45f);
    EXPECT_NEAR(feet(cc).z, 4.0f, 0.05f);  // the part along the wall is kept
    // Pressed into the wall in the air it still falls.
    cc->transform().set_position({0.49f, 3, 10});
    vy_ = 0;
    walk(cc, {4, 0, 0}, 5);
    EXPECT_FALSE(cc->is_grounded());
    walk(cc, {4, 0, 0}, 50);
    EXPECT_NEAR(feet(cc).y, 0.0f, 0.02f);
    EXPECT_TRUE(cc->is_grounded());
    // Into a corner: it stops.
    box("Back", {0, 2, 21}, {8, 4, 1});  // face at z = 20.5
    cc->transform().set_position({0, 0, 18});
    walk(cc, {4, 0, 4}, 50);
    EXPECT_NEAR(feet(cc).z, 20.0f, 0.05f);
    EXPECT_NEAR(feet(cc).x, 0.5f, 0.05f);
}

// Distance from the capsule of a standing player to a box collider's surface, by sampling the
// capsule's axis (the box is convex, so the nearest axis point is found closely enough).
float gap_to_box(CharacterController* cc, engine::BoxCollider* box) {
    engine::math::Vec3 base = cc->transform().position() + Vec3(0, 0.5f, 0);
    engine::ShapePose pose = box->world_pose();
    engine::math::Vec3 half = box->shape().half_extents;
    float best = 1e9f;
    for (int i = 0; i <= 100; ++i) {
        Vec3 p = base + Vec3(0, 0.01f * i, 0);
        Vec3 local = glm::inverse(pose.rotation) * (p - pose.position);
        Vec3 q = pose.position + pose.rotation * glm::clamp(local, -half, half);
        best = std::min(best, glm::length(p - q));
    }
    return best - cc->radius();
}

TEST_F(Mover, StopsTheSkinWidthShortOfWallsAtAnyTurnAndTilt) {
    // Upright walls turned about y, and walls leaning back, met head on and at a slant.
    struct Case {
        float yaw, lean, approach;
    };
    const Case cases[] = {{0, 0, 0}, {30, 0, 0}, {45, 0, 20}, {-60, 0, -35}, {0, 10, 0}, {25, 20, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.lean << " " << c.approach);
        engine_->load_empty_scene("Walls");
        floor_box();
        auto* wall = make("Wall");
        engine::math::Quat q = engine::math::euler(0, c.yaw, 0) * engine::math::euler(-c.lean, 0, 0);
        wall->transform().set_rotation(q);
        wall->transform().set_position(q * Vec3(0, 0, 0.5f) + Vec3(0, 1.5f, 3) * 1.0f);
        auto* col = wall->add_component<engine::BoxCollider>();
        col->set_size({12, 3, 1});
        auto* cc = player({0, 0, 0});
        walk(cc, {0, 0, 0}, 3);
        float a = (c.yaw + c.approach) * engine::math::kDeg2Rad;
        walk(cc, Vec3(std::sin(a), 0, std::cos(a)) * 4.0f, 60);
        EXPECT_NEAR(gap_to_box(cc, col), cc->skin_width, 0.004f);
    }
}

TEST_F(Mover, IsNotGroundedAfterWalkingOffALedge) {
    box("Ledge", {0, 1, 0}, {4, 2, 4});  // top at y = 2, edge at z = 2
    auto* cc = player({0, 2, 0});
    walk(cc, {0, 0, 0}, 5);
    ASSERT_TRUE(cc->is_grounded());
    bool airborne_high = false;
    for (int i = 0; i < 60; ++i) {
        walk(cc, {0, 0, 3}, 1);
        if (!cc->is_grounded() && feet(cc).y > 0.5f && feet(cc).z > 2.5f) airborne_high = true;
        if (feet(cc).y > 0.5f && feet(cc).z > 2.6f) {
            EXPECT_FALSE(cc->is_grounded()) << i;
        }
    }
    EXPECT_TRUE(airborne_high);
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(feet(cc).y, 0.0f, 0.02f);
}

TEST_F(Mover, DoesNotPassUnderACeilingLowerThanItsHeight) {
    box("Beam", {0, 2.5f, 4}, {8, 2, 2});  // underside at y = 1.5, from z = 3 to 5
    auto* cc = player({0, 0, 0});
    walk(cc, {0, 0, 0}, 5);
    walk(cc, {0, 0, 4}, 60);
    EXPECT_LT(feet(cc).z, 3.0f);
    EXPECT_NEAR(feet(cc).y, 0.0f, 0.02f);
    // Crouched (height 1) it fits.
    cc->set_height(1);
    cc->set_center({0, 0.5f, 0});
    walk(cc, {0, 0, 4}, 60);
    EXPECT_GT(feet(cc).z, 6.0f);
    // Standing up again under the beam is the caller's business; a jump into it is stopped.
    cc->transform().set_position({0, 0, 4});
    walk(cc, {0, 0, 0}, 3);
    uint32_t flags = cc->move({0, 0.8f, 0});
    EXPECT_TRUE(flags & CollisionFlags::above);
    EXPECT_LT(feet(cc).y, 0.51f);  // the crouched top (1) met the beam (1.5)
}

TEST_F(Mover, ReportsEachTouchedColliderWithTheMoveDirection) {
    auto* crate = box("Crate", {0, 0.5f, 3}, {1, 1, 1});
    auto* crate_rb = crate->add_component<engine::Rigidbody>();
    crate_rb->set_is_kinematic(true);
    auto* cc = player({0, 0, 0});
    walk(cc, {0, 0, 0}, 5);
    log_->clear();
    walk(cc, {0, 0, 4}, 30);
    const ContactLog::Entry* on_crate = nullptr;
    const ContactLog::Entry* on_floor = nullptr;
    for (const auto& e : log_->entries) {
        if (&e.other->game_object() == crate && !on_crate) on_crate = &e;
        if (e.other->game_object().name() == "Floor" && !on_floor) on_floor = &e;
    }
    ASSERT_NE(on_crate, nullptr);
    ASSERT_NE(on_floor, nullptr);
    EXPECT_NEAR(on_crate->hit.move_direction.z, 1.0f, 1e-4f);
    EXPECT_NEAR(on_crate->hit.move_direction.y, 0.0f, 1e-4f);
    EXPECT_NEAR(on_crate->hit.normal.z, -1.0f, 1e-2f);
    EXPECT_EQ(on_crate->hit.rigidbody, crate_rb);
    EXPECT_EQ(on_crate->hit.controller, cc);
    EXPECT_NEAR(on_floor->hit.move_direction.y, -1.0f, 1e-4f);
    EXPECT_NEAR(on_floor->hit.normal.y, 1.0f, 1e-3f);
    // Once per collider per move.
    size_t per_move = log_->entries.size();
    EXPECT_LE(per_move, 60u);
    log_->clear();
    cc->move({0, -0.02f, 0.08f});
    EXPECT_EQ(log_->count("hit", crate->get_component<engine::BoxCollider>()), 1);
}

TEST_F(Mover, MeetsTriggerVolumesAsABodyDoes) {
    auto* v = box("Volume", {0, 1, 4}, {4, 2, 2}, true);
    auto* vlog = v->add_component<ContactLog>();
    auto* cc = player({0, 0, 0});
    walk(cc, {0, 0, 4}, 100);
    for (ContactLog* log : {vlog, log_}) {
        EXPECT_EQ(log->count("enter"), 1);
        EXPECT_EQ(log->count("exit"), 1);
        // 3 units of contact (z 2.5 to 5.5) at 4 units a second.
        EXPECT_NEAR(log->count("stay"), 37, 2);
    }
    EXPECT_EQ(vlog->entries.front().other, cc);
    EXPECT_GT(feet(cc).z, 7.0f);  // the volume does not block it
}

TEST_F(Mover, OtherBodiesMeetItAsAKinematicCapsule) {
    auto* cc = player({0, 0, 0});
    walk(cc, {0, 0, 0}, 5);
    auto* rock = ball("Rock", {0, 4, 0}, 0.3f);
    steps(40);
    // Without the capsule it would have fallen below 1 by now; it met the capsule's top at 2.
    EXPECT_GT(rock->transform().position().y, 2.2f);
    // A dropped body's contact reaches the mover's object.
    EXPECT_GE(log_->count("collision"), 1);
}

}  // namespace
