// The look components: pitch limits, recoil, aim sensitivity, easing, kickback, the cursor toggle,
// the weapon sway and the smooth look-at.

#include <cmath>

#include "engine/core/time.h"
#include "player/gunsway.h"
#include "player/smoothlookat.h"
#include "playerground.h"

namespace {

using engine::math::Quat;
using engine::math::Vec3;
using nstest::PlayerGround;

const Vec3 kOpen(25, 0, -25);

class Look : public PlayerGround {
protected:
    void SetUp() override {
        PlayerGround::SetUp();
        place(kOpen);
        step();
    }
    float body_yaw() const { return engine::math::delta_angle(0, body_->transform().euler_angles().y); }
    // Degrees the view looks up (the holder's local pitch).
    float view_pitch() const {
        return -engine::math::delta_angle(0, pitch_->transform().local_euler_angles().x);
    }
};

TEST_F(Look, PitchStopsAtTheLimitsAndRecoilPastThemIsClampedNextFrame) {
    for (float dir : {1.0f, -1.0f}) {
        in().set_axis("Mouse Y", 5 * dir);
        step(30);
        EXPECT_NEAR(pitch_->rotationY, 70 * dir, 0.05f);  // the limit, plus a frame of idle sway at most
        in().set_axis("Mouse Y", 0);
        step(120);
        EXPECT_NEAR(view_pitch(), 70 * dir, 0.5f);
    }
    engine_->step(0.02);
    pitch_->rotationY = 69;
    pitch_->dorecoil(10);  // 10 x 20 / 60, whatever the frame time
    EXPECT_NEAR(pitch_->rotationY, 69 + 10 * 20.0f / 60, 1e-4f);
    engine_->step(0.02);
    EXPECT_NEAR(pitch_->rotationY, 70, 0.02f);
}

TEST_F(Look, AimDividesTheLookSpeedByThreeAndStopsTheIdleSway) {
    struct Case {
        bool aim;
        float degrees;  // per axis unit
        float sway;
    };
    for (const Case& c : {Case{false, 6, 0.01f}, Case{true, 2, 0}}) {
        in().set_button("Aim", c.aim);
        step();
        const float yaw0 = yaw_->rotationX, pitch0 = pitch_->rotationY;
        const float sway = std::sin(static_cast<float>(engine_->clock().time)) * c.sway;
        in().set_axis("Mouse X", 1);
        in().set_axis("Mouse Y", 1);
        step();
        in().set_axis("Mouse X", 0);
        in().set_axis("Mouse Y", 0);
        EXPECT_NEAR(yaw_->rotationX - yaw0, c.degrees, 1e-4f) << c.aim;
        EXPECT_NEAR(pitch_->rotationY - pitch0, c.degrees + sway, 1e-4f) << c.aim;
        EXPECT_FLOAT_EQ(pitch_->idleSway, c.sway) << c.aim;
    }
}

TEST_F(Look, WithoutKickbackTurningFollowsTheInputEasedAt12Point5PerSecond) {
    const float start = body_yaw();
    in().set_axis("Mouse X", 1);  // 6 degrees
    step();
    in().set_axis("Mouse X", 0);
    EXPECT_NEAR(body_yaw() - start, 6 * 12.5f / 60, 1e-3f);
    step(120);
    EXPECT_NEAR(body_yaw() - start, 6, 1e-3f);
    EXPECT_FLOAT_EQ(yaw_->totalOffsetX, 0);
    // The walking axes follow the view's yaw: forward is now 6 degrees to the right.
    EXPECT_NEAR(pc_->forward.x, std::sin(6 * engine::math::kDeg2Rad), 1e-4f);
}

TEST_F(Look, KickbackIsTakenBackAtTheResetSpeedAfterTheDelay) {
    pitch_->maxKickback = 3;
    pitch_->offsetY = 1;
    pitch_->resetSpeed = 6;
    step();  // kicks 1 degree; the total reaches 1
    EXPECT_FLOAT_EQ(pitch_->totalOffsetY, 1);
    step(2);  // two more kicks, each frame taking back 6 x frame time
    EXPECT_FLOAT_EQ(pitch_->totalOffsetY, 3 - 2 * 6.0f / 60);
    pitch_->offsetY = 0;
    pitch_->resetDelay = 0.5f;
    const float held = pitch_->totalOffsetY;
    step(29);
    EXPECT_FLOAT_EQ(pitch_->totalOffsetY, held);  // nothing taken back during the delay
    step(60);
    EXPECT_FLOAT_EQ(pitch_->totalOffsetY, 0);
}

TEST_F(Look, EscapeTogglesTheCursorOncePerPress) {
    step();
    EXPECT_EQ(engine::Input::cursor_lock_mode(), engine::CursorLockMode::Locked);
    EXPECT_FALSE(engine::Input::cursor_visible());
    in().set_button("Escape", true);
    step(4);  // held for several frames: one flip
    in().set_button("Escape", false);
    step();
    EXPECT_TRUE(yaw_->stop);
    EXPECT_TRUE(pitch_->stop);
    EXPECT_EQ(engine::Input::cursor_lock_mode(), engine::CursorLockMode::Confined);
    EXPECT_TRUE(engine::Input::cursor_visible());
    in().tap("Escape");
    step(2);
    EXPECT_EQ(engine::Input::cursor_lock_mode(), engine::CursorLockMode::Locked);
    // Time standing still (an end panel) frees the cursor; time going on locks it again.
    engine::Time::set_time_scale(0.0f);
    step();
    EXPECT_EQ(engine::Input::cursor_lock_mode(), engine::CursorLockMode::None);
    EXPECT_TRUE(engine::Input::cursor_visible());
    engine::Time::set_time_scale(1.0f);
    step();
    EXPECT_EQ(engine::Input::cursor_lock_mode(), engine::CursorLockMode::Locked);
    EXPECT_FALSE(engine::Input::cursor_visible());
}

TEST_F(Look, TheWeaponSwaysAgainstAQuickTurnAndSettles) {
    auto* sway = body_->get_component_in_children<gunsway>();
    ASSERT_NE(sway, nullptr);
    engine::Transform& holder = sway->transform();
    step(30);
    EXPECT_NEAR(glm::angle(holder.local_rotation()), 0, 1e-4f);  // a still view leaves it at rest
    in().set_axis("Mouse X", 5);
    step(3);
    in().set_axis("Mouse X", 0);
    // Turning right swings it about +y by the view's change over 150 (a third of a degree per degree).
    const Quat q = holder.local_rotation();
    EXPECT_GT(glm::angle(q), 0.01f);
    EXPECT_GT(glm::axis(q).y, 0.99f);
    step(240);
    EXPECT_NEAR(glm::angle(holder.local_rotation()), 0, 1e-3f);
}

// The same second of play moves the view and the weapon alike at 30, 60 and 120 frames a second:
// a shot's kick, kickback, the idle sway, the easing of a turn and the weapon's swing.
TEST_F(Look, ViewAndWeaponMotionDoNotDependOnTheFrameRate) {
    auto* sway = body_->get_component_in_children<gunsway>();
    ASSERT_NE(sway, nullptr);
    struct Measure {
        float kick, kickback, idle, idle_expected, eased, swing;
    };
    auto measure = [&](int fps) {
        const double dt = 1.0 / fps;
        auto frames = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(std::lround(seconds * fps)); ++i) engine_->step(dt);
        };
        Measure m{};
        pitch_->rotationY = 0;
        pitch_->maxKickback = 0;
        pitch_->offsetY = 0;
        pitch_->totalOffsetY = 0;
        frames(0.5);
        float before = pitch_->rotationY;
        pitch_->dorecoil(5);  // one shotgun shot from the hip
        m.kick = pitch_->rotationY - before;
        // Kickback of 0.2 a frame of 1/60 s, held for half a second (aiming: no idle sway).
        in().set_button("Aim", true);
        engine_->step(dt);
        pitch_->maxKickback = 100;
        pitch_->offsetY = 0.2f;
        before = pitch_->rotationY;
        frames(0.5);
        pitch_->offsetY = 0;
        m.kickback = pitch_->rotationY - before;
        in().set_button("Aim", false);
        engine_->step(dt);
        pitch_->maxKickback = 0;
        pitch_->totalOffsetY = 0;
        // The idle sway over two seconds from the same moment of the clock.
        before = pitch_->rotationY;
        const double t0 = engine_->clock().time;
        frames(2.0);
        m.idle = pitch_->rotationY - before;
        // sin(game time) x 0.01 every 1/60 s, summed: 0.6 x the integral of sin over the window.
        m.idle_expected = static_cast<float>(0.6 * (std::cos(t0) - std::cos(t0 + 2.0)));
        // A turn of 6 degrees given in one frame, eased for a fifth of a second.
        const float start = body_yaw();
        yaw_->rotationX += 6;
        frames(0.2);
        m.eased = engine::math::delta_angle(start, body_yaw());
        // The weapon's swing a second into a steady turn of 60 degrees a second.
        frames(1.0);
        for (int i = 0; i < fps; ++i) {
            yaw_->rotationX += static_cast<float>(60 * dt);
            engine_->step(dt);
        }
        m.swing = glm::angle(sway->transform().local_rotation());
        frames(2.0);
        return m;
    };
    const Measure at60 = measure(60);
    EXPECT_NEAR(at60.kick, 5 * 20.0f / 60, 1e-4f);
    for (int fps : {30, 60, 120}) {
        SCOPED_TRACE(fps);
        const Measure m = measure(fps);
        EXPECT_NEAR(m.kick, at60.kick, 0.05f * at60.kick);
        EXPECT_NEAR(m.kickback, at60.kickback, 0.05f * std::fabs(at60.kickback));
        EXPECT_NEAR(m.idle, m.idle_expected, 0.05f * std::fabs(m.idle_expected) + 1e-3f);
        EXPECT_NEAR(m.eased, at60.eased, 0.05f * at60.eased);
        EXPECT_NEAR(m.swing, at60.swing, 0.05f * at60.swing);
    }
}

TEST_F(Look, SmoothLookAtTurnsTowardsItsTargetAtTheDampingRate) {
    engine::GameObject* turner = engine::create_object("Turner");
    engine::GameObject* target = engine::create_object("target");
    turner->transform().set_position(Vec3(0, 10, 0));
    target->transform().set_position(Vec3(10, 10, 0));  // 90 degrees to the right
    auto* look = turner->add_component<smoothLookAt>();
    look->target = &target->transform();
    step();
    EXPECT_NEAR(engine::math::delta_angle(0, turner->transform().euler_angles().y), 90 * 6.0f / 60, 0.05f);
    step(120);
    EXPECT_NEAR(turner->transform().euler_angles().y, 90, 0.01f);
    look->target = nullptr;  // nothing to look at: it stays
    step();
    EXPECT_NEAR(turner->transform().euler_angles().y, 90, 0.01f);
}

}  // namespace
