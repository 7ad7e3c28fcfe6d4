/*
 * Boots a fresh engine for each test, loads one scene and finds the player's body and the
 * components on it. A test then sets controls through in(), lets frames pass with step() and reads
 * the outcome straight from the components. Only the engine is owned here; the other pointers
 * borrow from it and dangle once TearDown has reset it.
 */
#pragma once
// A headless engine with the systems the player needs, on the player's test ground (the
// PlayerCheck scene): its floor, step, ramps, ceilings, slanted ladder, crates and tower.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animationsystem.h"
#include "engine/audio/audiosource.h"
#include "engine/audio/audiosystem.h"
#include "engine/core/core.h"
#include "engine/input/inputsystem.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/uisystem.h"
#include "player/camerarotate.h"
#include "player/playercommands.h"
#include "player/playercontroller.h"
#include "player/playerrotate.h"

namespace nstest {

class PlayerGround : public ::testing::Test {
protected:
    using Vec3 = engine::math::Vec3;

    void SetUp() override {
        engine::Log::set_stderr_enabled(false);
        engine::Log::set_listener(
            [this](std::string_view, std::string_view line) { log_.emplace_back(line); });
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
        engine::InputConfig input;
        // A failed ASSERT leaves SetUp at once; the test body is then skipped, but TearDown still
        // runs.
        ASSERT_TRUE(engine::InputConfig::load_bundled(&input));
        input_ = engine_->add_system(std::make_unique<engine::InputSystem>(std::move(input)));
        engine_->add_system(std::make_unique<engine::PhysicsWorld>());
        engine_->add_system(std::make_unique<engine::AnimationSystem>());
        engine_->add_system(std::make_unique<engine::AudioSystem>(engine::make_audio_backend(true)));
        engine_->add_system(std::make_unique<engine::UiSystem>());
        engine::Status s = engine_->load_first_scene("PlayerCheck");
        ASSERT_TRUE(s) << s.message();
        body_ = engine::find_object("playerController");
        ASSERT_NE(body_, nullptr);
        pc_ = body_->get_component<playercontroller>();
        mover_ = body_->get_component<engine::CharacterController>();
        yaw_ = body_->get_component<playerrotate>();
        pitch_ = body_->get_component_in_children<camerarotate>();
        ASSERT_TRUE(pc_ && mover_ && yaw_ && pitch_);
        step(30);  // settled on the floor
    }
    void TearDown() override {
        // The engine goes first, while the listener and log_ still exist, so lines logged during
        // shutdown have somewhere to go. Left to the destructor, it would outlive log_, which is
        // declared later and so destroyed earlier.
        engine_.reset();
        // The listener captures this, so it must not stay set once the fixture is gone.
        engine::Log::set_listener(nullptr);
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->step();
    }
    engine::InputChannel& in() { return input_->script_source(); }
    // Lets go of every control.
    void release_all() { in().clear(); }
    // Puts the player somewhere open, standing and at rest, facing +z.
    void place(Vec3 p) {
        // A failed ASSERT here ends only place(); the calling test runs on with the failure
        // recorded.
        engine::Status s = playercommands::teleport_player(p);
        ASSERT_TRUE(s) << s.message();
        yaw_->face_yaw(0);
        pitch_->face_pitch(0);
    }
    Vec3 pos() const { return body_->transform().position(); }
    // Ignores height: (0, 5, 0) and (3, 0, 4) are 5 apart.
    static float flat_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
    engine::GameObject* object(const std::string& name) {
        engine::GameObject* o = engine::find_object(name);
        // A fatal ASSERT needs a void function, so a missing object is recorded as a failure and
        // null is returned.
        EXPECT_NE(o, nullptr) << name;
        return o;
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::InputSystem* input_ = nullptr;
    engine::GameObject* body_ = nullptr;
    playercontroller* pc_ = nullptr;
    engine::CharacterController* mover_ = nullptr;
    playerrotate* yaw_ = nullptr;
    camerarotate* pitch_ = nullptr;
    std::vector<std::string> log_;
};

}  // namespace nstest
