// The movement controller on the test ground: walking and running speeds, crouching under
// ceilings, the jump interval, fall damage, hit points and their display, damage and death.

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/ui/rawimage.h"
#include "engine/ui/text.h"
#include "player/deadplayer.h"
#include "playerground.h"

namespace {

using engine::math::Vec3;
using nstest::PlayerGround;

const Vec3 kOpen(25, 0, -25);  // open floor, nothing within ten units

// Horizontal speed and direction over half a second, after a few frames to get going.
struct Gait {
    float speed;
    Vec3 direction;
};

class Movement : public PlayerGround {
protected:
    Gait measure() {
        step(12);
        Vec3 a = pos();
        step(30);
        Vec3 d = pos() - a;
        d.y = 0;
        return {glm::length(d) / 0.5f, engine::math::normalized(d)};
    }
};

TEST_F(Movement, AnyDeflectionWalksAtNormalSpeedAndDiagonalsAreNoFaster) {
    struct Case {
        float h, v;
        Vec3 direction;  // the player faces +z: forward +z, right +x
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {0, 1, {0, 0, 1}}, {0, 0.1f, {0, 0, 1}},
        {1, 1, {d, 0, d}}, {-0.2f, -0.2f, {-d, 0, -d}},
        {1, 0, {1, 0, 0}}, {0.05f, -1, engine::math::normalized(Vec3(0.05f, 0, -1))},
    };
    for (const Case& c : cases) {
        place(kOpen);
        in().set_axis("Horizontal", c.h);
        in().set_axis("Vertical", c.v);
        Gait g = measure();
        EXPECT_NEAR(g.speed, pc_->normalspeed, 0.01f) << c.h << ", " << c.v;
        EXPECT_NEAR(glm::distance(g.direction, c.direction), 0.0f, 0.001f) << c.h << ", " << c.v;
        release_all();
    }
}

TEST_F(Movement, RunsOnlyForwardsWithFire2AndNeverCrouched) {
    struct Case {
        const char* what;
        float h, v;
        bool crouched;
        float speed;
        const char* loop;  // the footstep loop that goes with the gait
    };
    const Case cases[] = {
        {"forwards", 0, 1, false, 8, "player/run_loop"},
        {"backwards", 0, -1, false, 4, "player/walk_loop"},
        {"sideways", 1, 0, false, 4, "player/walk_loop"},
        {"crouched, forwards", 0, 1, true, 1, "player/crouch_loop"},
    };
    for (const Case& c : cases) {
        place(kOpen);
        if (c.crouched) {
            in().tap("Crouch");
            step(2);
            ASSERT_TRUE(pc_->crouching) << c.what;
        }
        in().set_button("Fire2", true);
        in().set_axis("Horizontal", c.h);
        in().set_axis("Vertical", c.v);
        Gait g = measure();
        EXPECT_NEAR(g.speed, c.speed, 0.01f) << c.what;
        EXPECT_EQ(pc_->running, c.speed == pc_->runspeed) << c.what;
        ASSERT_NE(pc_->myAudioSource->clip(), nullptr) << c.what;
        EXPECT_EQ(pc_->myAudioSource->clip()->name(), c.loop) << c.what;
        EXPECT_TRUE(pc_->myAudioSource->is_playing()) << c.what;
        release_all();
        pc_->crouching = false;
    }
    // Standing still, the steps stop.
    place(kOpen);
    step(10);
    EXPECT_FALSE(pc_->myAudioSource->is_playing());
}

TEST_F(Movement, CrouchingNeedsHeadroomOf2Point2BothWays) {
    struct Case {
        const char* what;
        Vec3 at;
        bool crouched_before;
        bool crouched_after;
    };
    const Case cases[] = {
        {"standing in the open", kOpen, false, true},
        {"standing under the 2.1 ceiling", {6, 0, 2}, false, false},
        {"crouched in the 1.3 crawl space", {11, 0, 2}, true, true},
        {"crouched in the open", kOpen, true, false},
    };
    for (const Case& c : cases) {
        place(kOpen);
        pc_->crouching = c.crouched_before;
        step(2);  // the capsule takes the posture
        place(c.at);
        step(2);
        in().tap("Crouch");
        step(1);
        EXPECT_EQ(pc_->crouching, c.crouched_after) << c.what;
        step(1);
        EXPECT_FLOAT_EQ(mover_->height(), c.crouched_after ? pc_->crouchHeight : pc_->normalHeight) << c.what;
        EXPECT_FLOAT_EQ(mover_->center().y, mover_->height() / 2) << c.what;
        EXPECT_EQ(pc_->canrun && pc_->canrun2 && pc_->canclimb, !c.crouched_after) << c.what;
        // The view eases to the posture's height.
        step(120);
        EXPECT_NEAR(pc_->mycamera->local_position().y,
                    c.crouched_after ? pc_->cameralowposition : pc_->camerahighposition, 0.01f)
            << c.what;
    }
}

TEST_F(Movement, HoldingJumpJumpsAgainOnlyAnIntervalAfterTheLastAirborneFrame) {
    place(kOpen);
    pc_->jumpHeight = 8;  // about 0.8 s in the air, so the two ways of counting differ
    in().set_button("Jump", true);
    std::vector<double> jumps;
    double last_airborne = -1;
    double airborne_before_second = -1;
    for (int i = 0; i < 60 * 6 && jumps.size() < 3; ++i) {
        const double t = engine_->clock().time;  // the game time this frame runs at
        step();
        if (pc_->moveDirection.y == pc_->jumpHeight) {
            jumps.push_back(t);
            if (jumps.size() == 2) airborne_before_second = last_airborne;
        }
        if (pc_->airTime > 0) last_airborne = t;
    }
    ASSERT_GE(jumps.size(), 2u);
    const double dt = 1.0 / 60;
    const double gap = jumps[1] - airborne_before_second;
    EXPECT_GT(gap, pc_->jumpinterval);
    EXPECT_LE(gap, pc_->jumpinterval + dt + 1e-6);
    EXPECT_GT(jumps[1] - jumps[0], pc_->jumpinterval + 0.5);  // not counted from the jump itself
}

TEST_F(Movement, LandingAfterMoreThanTheThresholdOfAirTimeHurts) {
    // Falling from rest, the landing comes in the frame whose fall first covers the height.
    struct Case {
        float height;
        float falldamage;
        float air_time;  // frames / 60
        float damage;
    };
    const Case cases[] = {
        {62.5f, 50, 2.5f, 250},  // 150 frames
        {44.1f, 50, 2.1f, 210},  // 126 frames
        {40.0f, 50, 2.0f, 0},    // 120 frames: not more than 2 s
        {62.5f, 0, 2.5f, 0},     // fall damage off
    };
    for (const Case& c : cases) {
        pc_->regen = 0;
        pc_->hitpoints = 1000;
        pc_->falldamage = c.falldamage;
        place(kOpen + Vec3(0, c.height, 0));
        ASSERT_FALSE(mover_->is_grounded()) << c.height;
        float air = 0;
        for (int i = 0; i < 200 && !mover_->is_grounded(); ++i) {
            step();
            air = pc_->airTime;
        }
        ASSERT_TRUE(mover_->is_grounded()) << c.height;
        EXPECT_NEAR(air, c.air_time, 1e-4f) << c.height;
        EXPECT_NEAR(1000 - pc_->hitpoints, c.damage, 0.01f) << c.height;
    }
}

TEST_F(Movement, HealthTextShowsATenthRoundedHalfToEvenAndThePainFlashFollowsTheLoss) {
    pc_->regen = 0;
    struct Case {
        float hitpoints;
        const char* shown;
    };
    const Case cases[] = {{1000, "100"}, {25, "2"},    {35, "4"},  {45, "4"},
                          {55, "6"},     {999, "100"}, {504, "50"}};
    for (const Case& c : cases) {
        pc_->hitpoints = c.hitpoints;
        step();
        EXPECT_EQ(pc_->healthtext->text(), c.shown) << c.hitpoints;
    }
    // Each frame fades on towards 1 - hitpoints / 1000 over half a second.
    pc_->hitpoints = 1000;
    step(240);
    EXPECT_NEAR(pc_->painflashtexture->alpha(), 0.0f, 0.01f);
    pc_->hitpoints = 500;
    step(15);
    EXPECT_GT(pc_->painflashtexture->alpha(), 0.1f);
    EXPECT_LT(pc_->painflashtexture->alpha(), 0.4f);
    step(240);
    EXPECT_NEAR(pc_->painflashtexture->alpha(), 0.5f, 0.01f);
}

TEST_F(Movement, RegenerationRunsBelowTheMaximumAndMayOvershootByOneFrame) {
    pc_->hitpoints = 999.5f;
    step();
    EXPECT_NEAR(pc_->hitpoints, 999.5f + 100.0f / 60, 1e-3f);
    step();
    EXPECT_NEAR(pc_->hitpoints, 999.5f + 100.0f / 60, 1e-3f);  // at the maximum: no more
}

TEST_F(Movement, DamageKicksTheViewAndPlaysHurtSoundsThatNeverRepeat) {
    pc_->regen = 0;
    const float before = pitch_->rotationY;
    pc_->Damage(30);  // "dorecoil" with 10: 10 x (1 / 60) x 20 degrees
    EXPECT_NEAR(pitch_->rotationY - before, 10.0f / 60 * 20, 1e-4f);
    EXPECT_FLOAT_EQ(pc_->hitpoints, 970);

    std::vector<std::string> played;
    for (int i = 0; i < 30; ++i) {
        pc_->myAudioSource->stop();
        pc_->Damage(1);
        ASSERT_NE(pc_->myAudioSource2->clip(), nullptr);
        played.push_back(pc_->myAudioSource2->clip()->name());
    }
    for (size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << i;

    // The message reaches it from a child, as a bullet's would.
    engine::GameObject& child = pc_->myAudioSource->game_object();
    ASSERT_EQ(child.parent(), body_);
    child.send_message_upwards("Damage", 100.0f);
    EXPECT_FLOAT_EQ(pc_->hitpoints, 840);

    // No hurt sound once the hit points are below zero.
    pc_->hitpoints = -1;
    pc_->myAudioSource2->stop();
    pc_->Damage(5);
    EXPECT_FALSE(pc_->myAudioSource2->is_playing());
    EXPECT_FLOAT_EQ(pc_->hitpoints, -6);
}

// Stands in for the level's interface: counts the calls of its operation.
class DeathListener : public engine::Component {
public:
    int calls = 0;
    void Died() { ++calls; }
};
NS_REGISTER(DeathListener) {
    c.op("Died", &DeathListener::Died);
}

TEST_F(Movement, RunningOutOfHitPointsLeavesTheDeadPlayerWhichTellsTheInterface) {
    auto* listener = object("Floor")->add_component<DeathListener>();
    place(kOpen);
    step(2);
    const Vec3 at = pos();
    pc_->regen = 0;
    pc_->Damage(1000);
    step();
    EXPECT_TRUE(body_->destroyed());
    engine::GameObject* dead = engine::find_object("DeadPlayer");
    ASSERT_NE(dead, nullptr);
    EXPECT_LT(glm::distance(dead->transform().position(), at), 0.05f);
    auto* notice = dead->get_component<deadplayer>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->uiclass, "Ui_manager");
    EXPECT_EQ(notice->operation, "PlayerDied");
    notice->uiclass = "DeathListener";
    notice->operation = "Died";
    // The interface is free to take the mouse again.
    EXPECT_EQ(engine::Input::cursor_lock_mode(), engine::CursorLockMode::None);
    EXPECT_TRUE(engine::Input::cursor_visible());

    step(60);
    EXPECT_EQ(listener->calls, 0);
    step(70);
    EXPECT_EQ(listener->calls, 1);
    step(200);
    EXPECT_EQ(listener->calls, 1);
    ASSERT_NE(engine::find_with_tag("MainCamera"), nullptr);
    EXPECT_EQ(engine::find_with_tag("MainCamera")->name(), "DeadCamera");
}

}  // namespace
