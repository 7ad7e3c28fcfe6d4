// The shake of the death camera, the objective marker and the flickering light.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/automation/trace.h"
#include "engine/render/light.h"
#include "game/arrowpoint.h"
#include "game/camerashake.h"
#include "game/lightflicker.h"
#include "support/enginefixture.h"

namespace {

using engine::math::Vec3;

// Runs three effect components frame by frame and checks what they write to a transform or a
// light. The tests set a component's fields or call it, step the engine and read the result, using
// the transform's version counter to tell frames that wrote to it from frames that did not. A
// trace listener installed for each test counts vibration events in vibrations_. It goes on after
// the engine has started and comes off before the engine shuts down.
class Effects : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Trace::set_listener([this](const std::string& line) {
            if (line.find("\"ev\":\"vibrate\"") != std::string::npos) ++vibrations_;
        });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be gone before the fixture is destroyed,
        // or a later trace line would call into a dead object.
        engine::Trace::set_listener(nullptr);
        EngineFixture::TearDown();
    }
    int vibrations_ = 0;
};

// ---------------- CameraShake ----------------

TEST_F(Effects, AShakeLastsSixteenFramesAtAnyFrameRateAndStaysWithinItsIntensity) {
    // The same frame counts are expected at 60, 30 and 120 frames a second, so the shake is
    // counted in frames and not in seconds.
    for (double frame : {1.0 / 60, 1.0 / 30, 1.0 / 120}) {
        SCOPED_TRACE("frame time " + std::to_string(frame));
        engine::GameObject* cam = make("DeathCam");
        cam->transform().set_rotation(engine::math::euler(10, 30, 0));  // at the origin: tiny offsets show
        auto* shake = cam->add_component<CameraShake>();
        engine_->step(frame);
        const engine::math::Quat start = cam->transform().rotation();
        // The counter runs on through the three rounds, so each compares with its value just
        // before the call.
        const int before = vibrations_;

        shake->DoShake();
        EXPECT_EQ(vibrations_, before + 1);
        EXPECT_TRUE(shake->Shaking);
        int moved = 0;
        // This follows the intensity the shake should have, falling by 0.02 for each frame that
        // moves. In float arithmetic fifteen steps from 0.3 leave about 3e-8 and not zero, which
        // fits the sixteenth moving frame expected below.
        float intensity = 0.3f;
        // Forty frames outlast the shake, so the count of moving frames also shows that it stops.
        for (int f = 0; f < 40; ++f) {
            const uint64_t version = cam->transform().version();
            engine_->step(frame);
            if (cam->transform().version() == version) continue;
            ++moved;
            EXPECT_LE(glm::length(cam->transform().position()), intensity + 1e-6f) << "frame " << f;
            const engine::math::Quat q = cam->transform().rotation();
            // The dot product of two unit quaternions is the cosine of half the angle between
            // them, and its sign is dropped because q and -q are the same rotation. At intensity
            // 0.3 the lower bound below is 0.85.
            EXPECT_LE(std::abs(glm::dot(q, start)), 1.0f + 1e-5f);
            EXPECT_GE(std::abs(glm::dot(q, start)), 1.0f - 0.5f * intensity) << "a small turn only";
            const glm::mat4& m = cam->transform().local_to_world();
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(glm::length(Vec3(m[axis])), 1.0f, 1e-4f) << "a rotation, not a stretch";
            intensity -= 0.02f;
        }
        EXPECT_EQ(moved, 16);
        EXPECT_FALSE(shake->Shaking);
        EXPECT_LE(shake->ShakeIntensity, 0.0f);
        // The camera goes at once, so the next round starts with a new one and no old shake beside
        // it.
        engine::destroy_immediate(cam);
    }
}

TEST_F(Effects, ASecondShakeStartsAgainFromWhereTheFirstHadGot) {
    engine::GameObject* cam = make("DeathCam");
    cam->transform().set_position({4, 2, -3});
    auto* shake = cam->add_component<CameraShake>();
    // The instance is set as soon as the component is added, before a frame has run, and is null
    // again once the camera is destroyed.
    EXPECT_EQ(CameraShake::instance, shake);
    step();
    shake->DoShake();
    step(5);
    const Vec3 shaken = cam->transform().position();
    ASSERT_GT(glm::length(shaken - Vec3(4, 2, -3)), 0.0f);
    // Five frames have brought the intensity down to about 0.2. The second call puts it back to
    // 0.3 and takes the shaken position as its new origin, so the camera does not return to (4, 2,
    // -3).
    shake->DoShake();
    EXPECT_EQ(shake->OriginalPos, shaken);
    EXPECT_FLOAT_EQ(shake->ShakeIntensity, 0.3f);
    int moved = 0;
    for (int f = 0; f < 30; ++f) {
        const uint64_t version = cam->transform().version();
        step();
        moved += cam->transform().version() != version;
        EXPECT_LE(glm::length(cam->transform().position() - shaken), 0.3f + 1e-5f);
    }
    // The first shake had 11 of its 16 frames left; they are replaced and not added, or the count
    // would be 27.
    EXPECT_EQ(moved, 16);
    EXPECT_EQ(vibrations_, 2);
    engine::destroy_immediate(cam);
    EXPECT_EQ(CameraShake::instance, nullptr);
}

// ---------------- ArrowPoint ----------------

TEST_F(Effects, TheMarkerShrinksTowardsItsHideDistanceAndThenKeepsItsSize) {
    struct Case {
        int hide;
        float distance;
        float scale;  // expected local scale afterwards
    };
    // The scale is (distance - hide) x 0.01, so 125 with 25 gives 1.0. The rows run in order on
    // one marker: at 20 and at 5 it keeps the 0.05 that distance 30 gave it, so moving a row
    // changes what the next ones expect.
    const Case path[] = {
        {25, 125, 1.0f}, {25, 225, 2.0f}, {25, 1025, 10.0f}, {25, 75, 0.5f},
        {25, 30, 0.05f}, {25, 20, 0.05f},  // closer than 25: the size it had
        {25, 5, 0.05f},  {25, 26, 0.01f}, {10, 60, 0.5f},    {10, 8, 0.5f},
    };
    engine::GameObject* marker = make("Arrow");
    marker->transform().set_position({10, 3, -4});
    engine::GameObject* player = make("playerController");
    auto* arrow = marker->add_component<ArrowPoint>();
    arrow->Player = &player->transform();
    const Vec3 heading = glm::normalize(Vec3(2, 0.5f, 1));  // the player stands off to one side, a bit higher
    for (const Case& c : path) {
        SCOPED_TRACE(std::to_string(c.distance) + " with HideDistance " + std::to_string(c.hide));
        arrow->HideDistance = c.hide;
        player->transform().set_position(marker->transform().position() + heading * c.distance);
        step();
        EXPECT_NEAR(arrow->dis, c.distance, 1e-3f);
        // The field follows the formula even inside the hide distance, where it turns negative: at
        // 20 it is (20 - 25) x 0.01 = -0.05 while the transform stays at 0.05.
        EXPECT_NEAR(arrow->scale, (c.distance - c.hide) * 0.01f, 1e-4f);
        const Vec3 s = marker->transform().local_scale();
        EXPECT_NEAR(s.x, c.scale, 1e-4f);
        EXPECT_NEAR(s.y, c.scale, 1e-4f);
        EXPECT_NEAR(s.z, c.scale, 1e-4f);
        EXPECT_NEAR(glm::dot(marker->transform().forward(), heading), 1.0f, 1e-4f) << "faces the player";
        // A level right axis means no roll. The marker may still tilt up towards the higher
        // player, so its up axis is only required to point above the horizon.
        EXPECT_NEAR(marker->transform().right().y, 0.0f, 1e-4f) << "stays upright";
        EXPECT_GT(marker->transform().up().y, 0.0f);
    }
}

TEST_F(Effects, TheMarkerFindsThePlayerByItsTagWhenTheSceneGivesNone) {
    engine::GameObject* player = make("playerController");
    player->set_tag("Player");
    player->transform().set_position({0, 0, 225});
    auto* arrow = make("Arrow")->add_component<ArrowPoint>();
    step();
    EXPECT_EQ(arrow->Player, &player->transform());
    // HideDistance is left at its default here, and the expected 2.0 = (225 - 25) x 0.01 relies on
    // that being 25.
    EXPECT_NEAR(arrow->game_object().transform().local_scale().x, 2.0f, 1e-4f);
}

// ---------------- Lightflicker ----------------

TEST_F(Effects, AFlickeringLightStaysInItsRangeMovesSmoothlyAndDiffersFromItsNeighbour) {
    struct Case {
        float lo, hi;
    };
    for (const Case& c : {Case{0.5f, 2.5f}, Case{1.0f, 4.0f}}) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        Lightflicker* flicker[2];
        engine::Light* light[2];
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* lamp = make("Lamp" + std::to_string(i));
            light[i] = lamp->add_component<engine::Light>();
            flicker[i] = lamp->add_component<Lightflicker>();
            flicker[i]->minFlickerIntensity = c.lo;
            flicker[i]->maxFlickerIntensity = c.hi;
        }
        // The values read below are checked after one frame, once both components have had a
        // chance to run.
        step();
        for (auto* f : flicker) {
            EXPECT_GE(f->randomintensity, 0.0f);
            EXPECT_LE(f->randomintensity, 6.0f);
            EXPECT_EQ(f->mylight, f->get_component<engine::Light>());
        }
        // This is fatal because two lights with the same random value could flicker in step, and
        // the comparison between them further down would then say nothing.
        ASSERT_NE(flicker[0]->randomintensity, flicker[1]->randomintensity);
        // The last value starts from the intensity after the first frame, so the first difference
        // is a true frame-to-frame change.
        float seen_lo = 1e9f, seen_hi = -1e9f, last = light[0]->intensity, jump = 0, apart = 0;
        // At 60 frames a second this is 20 seconds, long enough for a slow change to cover a good
        // part of the range.
        for (int f = 0; f < 1200; ++f) {
            step();
            for (auto* l : light) {
                EXPECT_GE(l->intensity, c.lo);
                EXPECT_LE(l->intensity, c.hi);
            }
            seen_lo = std::min(seen_lo, light[0]->intensity);
            seen_hi = std::max(seen_hi, light[0]->intensity);
            jump = std::max(jump, std::abs(light[0]->intensity - last));
            apart = std::max(apart, std::abs(light[0]->intensity - light[1]->intensity));
            last = light[0]->intensity;
        }
        // The limits scale with the range. For 0.5 to 2.5 the light must span more than 0.5,
        // change by less than 0.2 in a frame and differ from its neighbour by more than 0.1 at
        // some point.
        EXPECT_GT(seen_hi - seen_lo, 0.25f * (c.hi - c.lo)) << "it flickers";
        EXPECT_LT(jump, 0.1f * (c.hi - c.lo)) << "smoothly, frame to frame";
        EXPECT_GT(apart, 0.05f * (c.hi - c.lo)) << "each light on its own";
        for (int i = 0; i < 2; ++i) engine::destroy_immediate(&flicker[i]->game_object());
    }
}

TEST_F(Effects, AFlickeringLightHoldsWhileTimeIsStopped) {
    engine::GameObject* lamp = make("Lamp");
    auto* light = lamp->add_component<engine::Light>();
    lamp->add_component<Lightflicker>();
    step(30);
    engine::Time::set_time_scale(0);
    // One frame passes with time stopped before the value is taken, so the comparison starts from
    // a stopped frame. The following 120 must then match it exactly.
    step();
    const float held = light->intensity;
    for (int f = 0; f < 120; ++f) {
        step();
        EXPECT_EQ(light->intensity, held);
    }
    engine::Time::set_time_scale(1);
    step(60);
    EXPECT_NE(light->intensity, held);
}

}  // namespace
