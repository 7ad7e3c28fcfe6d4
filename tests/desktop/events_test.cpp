// The window's events as the engine gets them: keys to their bound buttons, focus and minimising as
// the application's pause, closing, touches on the interface and a gamepad.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "desktop/desktopfixture.h"
#include "engine/audio/audiosystem.h"
#include "engine/input/gamepadsource.h"
#include "engine/input/inputsystem.h"
#include "engine/ui/sprite.h"

namespace {

using engine::Input;
using engine::math::Vec2;

// Starts each test in the Night scene with one frame already run. The tests then post synthetic
// events and call step before looking, because an event has no effect on the engine until the pump
// polls it.
class Events : public desktoptest::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // A skip in the base SetUp returns only from that function; going on to load would use an
        // engine that was never built.
        if (IsSkipped()) return;
        ASSERT_TRUE(load("Night").is_ok());
        step();
    }
};

TEST_F(Events, KeysHoldTheButtonsTheKeyBindingsGiveThem) {
    struct Case {
        const char* key;
        std::function<bool()> held;
    };
    // Movement keys are read through their axis, which also checks the sign: W is +1 and S is -1
    // on Vertical. The other keys are read as buttons.
    const Case cases[] = {
        {"W", [] { return Input::get_axis_raw("Vertical") == 1.0f; }},
        {"S", [] { return Input::get_axis_raw("Vertical") == -1.0f; }},
        {"A", [] { return Input::get_axis_raw("Horizontal") == -1.0f; }},
        {"Right", [] { return Input::get_axis_raw("Horizontal") == 1.0f; }},
        {"Space", [] { return Input::get_button("Jump"); }},
        {"C", [] { return Input::get_button("Crouch"); }},
        {"Left Shift", [] { return Input::get_button("Fire2"); }},
        {"R", [] { return Input::get_button("Reload"); }},
        {"F", [] { return Input::get_button("Melee"); }},
        {"G", [] { return Input::get_button("ThrowGrenade"); }},
        {"Tab", [] { return Input::get_button("Inventory"); }},
        {"E", [] { return Input::get_button("Action"); }},
        {"Escape", [] { return Input::get_button("Escape"); }},
    };
    // Each key is released and seen to be released before the next one goes down. W and S share an
    // axis, so a key left held would disturb the following case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(events_->key(c.key, true));
        step();
        EXPECT_TRUE(c.held());
        events_->key(c.key, false);
        step();
        EXPECT_FALSE(c.held());
    }
}

TEST_F(Events, LosingFocusPausesTheApplicationAndLetsGoOfKeys) {
    events_->key("W", true);
    step();
    ASSERT_TRUE(Input::get_button("Up"));
    // No key-up for W is ever posted in this test, so the button can only drop because the focus
    // went.
    events_->focus(false);
    step();
    EXPECT_TRUE(engine_->application_paused());
    EXPECT_FALSE(Input::get_button("Up")) << "a key held while the focus went would stay down";
    events_->focus(true);
    step();
    EXPECT_FALSE(engine_->application_paused());

    // Minimising is tried after the focus has come back and the pause has ended, so the second
    // pause is its own doing.
    events_->minimize(true);
    step();
    EXPECT_TRUE(engine_->application_paused());
    events_->minimize(false);
    step();
    EXPECT_FALSE(engine_->application_paused());
}

TEST_F(Events, APhonesLifecycleEventsPauseResumeFreeMemoryAndEndTheRun) {
    // The fixture adds no audio system, so this test adds one to see the pause reach it. The
    // engine owns it.
    auto* audio = engine_->add_system(std::make_unique<engine::AudioSystem>());
    events_->key("W", true);
    step();
    events_->background(true);
    step();
    EXPECT_TRUE(engine_->application_paused());
    EXPECT_TRUE(audio->application_paused()) << "sounds go on in the background";
    EXPECT_FALSE(Input::get_button("Up"));
    events_->background(false);
    step();
    EXPECT_FALSE(engine_->application_paused());
    EXPECT_FALSE(audio->application_paused());

    // Low memory: a picture no scene has asked for since the last scene change is let go.
    std::filesystem::copy_file(std::filesystem::path(NS_SOURCE_DIR) / "assets/icons/nightshore.png",
                               engine::Assets::root() / "spare.png");
    int released = 0;
    // The listener counts into a local variable, so it is removed below before that variable goes
    // out of scope. The name check keeps other released sprites out of the count.
    const int listener = engine::Assets::on_release<engine::Sprite>([&](const engine::Sprite& s) {
        if (s.name() == "spare.png") ++released;
    });
    ASSERT_TRUE(engine::Assets::get<engine::Sprite>("spare.png"));
    // Asking for the sprite before this call makes it one that the new scene has not used. The
    // count is still 0 after a frame, which shows that the scene change alone does not release it.
    engine::Assets::begin_scene();
    step();
    EXPECT_EQ(released, 0);
    events_->low_memory();
    step();
    engine::Assets::remove_release_listener<engine::Sprite>(listener);
    EXPECT_EQ(released, 1);

    EXPECT_FALSE(pump_->close_requested());
    // The end of the run is only requested: step returns as usual and the flag is read from the
    // pump.
    events_->terminating();
    step();
    EXPECT_TRUE(pump_->close_requested());
}

TEST_F(Events, ClosingTheWindowAsksTheRunToEnd) {
    EXPECT_FALSE(pump_->close_requested());
    events_->close();
    step();
    EXPECT_TRUE(pump_->close_requested());
}

TEST_F(Events, TouchesPressInterfaceControls) {
    engine::GameObject* lamp = named("Lamp");
    // The centre is in pixels while touches take fractions of the window, hence the division:
    // pixel (320, 180) of 640 by 360 is sent as (0.5, 0.5).
    const Vec2 at = centre_pixels("LampBtn");
    events_->touch(7, true, at.x / kWidth, at.y / kHeight);
    // Press and release carry the same finger number and place, and both wait for the same poll,
    // so a whole tap fits in one frame.
    events_->touch(7, false, at.x / kWidth, at.y / kHeight);
    step();
    EXPECT_FALSE(lamp->active_self());
}

TEST_F(Events, GamepadSticksAndButtonsDriveTheNamedInputs) {
    if (!events_->attach_gamepad()) GTEST_SKIP() << "SDL cannot make a virtual gamepad here";
    // The pump learns of the new gamepad when it polls, so a frame has to pass before it is
    // counted.
    step();
    ASSERT_EQ(pump_->gamepad_count(), 1);
    events_->gamepad_axis("leftx", 1.0f);
    events_->gamepad_axis("righttrigger", 1.0f);
    events_->gamepad_button("a", true);
    step();
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Horizontal"), 1.0f);
    EXPECT_TRUE(Input::get_button("Fire1"));
    EXPECT_TRUE(Input::get_button("Jump"));
    // The stick's sideways axis is centred first, so that the push forwards alone gives exactly 1
    // and 0.
    events_->gamepad_axis("leftx", 0.0f);
    events_->gamepad_axis("lefty", -1.0f);  // pushed away from the player: forwards
    step();
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Horizontal"), 0.0f);
    // lefty is still at -1, so the raw stick vector is (1, -1) with length about 1.41. It has to
    // come out scaled to length 1, about 0.71 on each axis.
    events_->gamepad_axis("leftx", 1.0f);
    step();
    EXPECT_NEAR(
        glm::length(engine::math::Vec2(Input::get_axis_raw("Horizontal"), Input::get_axis_raw("Vertical"))),
        1.0f, 1e-5f)
        << "a diagonal stays within the unit circle, as the on-screen stick";
    events_->gamepad_axis("rightx", 1.0f);
    step(2);
    // A full deflection gives look_speed per second, so one frame of 1/60 s gets a sixtieth of it.
    // The value is the same after two frames because it is not summed between them.
    EXPECT_NEAR(Input::get_axis_raw("Mouse X"), pump_->gamepad()->look_speed / 60.0f, 1e-4f);
    // The stick, the trigger and the a button are all still held here, so the zeros below come
    // from the detaching itself.
    events_->detach_gamepad();
    step();
    EXPECT_EQ(pump_->gamepad_count(), 0);
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Horizontal"), 0.0f) << "an unplugged pad lets go";
    EXPECT_FALSE(Input::get_button("Fire1"));
}

// The on-screen controls name the keys of the device used last: a key press makes it the keyboard, a
// touch the touch screen, a gamepad button or a stick out of its dead zone the gamepad.
TEST_F(Events, TheDeviceUsedLastIsTheOneOfTheLastPressTouchOrDeflection) {
    engine::InputSystem* in = engine::InputSystem::find();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->last_device(), engine::InputDevice::Touch) << "until another is used";
    events_->key("W", true);
    step();
    EXPECT_EQ(in->last_device(), engine::InputDevice::Keyboard);
    // The key-up is posted ahead of the touch, so the touch is the latest use in this batch.
    events_->key("W", false);
    events_->touch(3, true, 0.5f, 0.5f);
    events_->touch(3, false, 0.5f, 0.5f);
    step();
    EXPECT_EQ(in->last_device(), engine::InputDevice::Touch);
    // The keyboard and touch checks above have already run when a missing virtual gamepad ends the
    // test here.
    if (!events_->attach_gamepad()) GTEST_SKIP() << "SDL cannot make a virtual gamepad here";
    step();
    events_->gamepad_axis("leftx", 0.1f);  // inside the dead zone: not a use
    step();
    EXPECT_EQ(in->last_device(), engine::InputDevice::Touch);
    events_->gamepad_axis("leftx", 0.9f);
    step();
    EXPECT_EQ(in->last_device(), engine::InputDevice::Gamepad);
    // The stick goes back to its centre before the key press; left at 0.9 it would still be out of
    // its dead zone in that frame.
    events_->gamepad_axis("leftx", 0.0f);
    events_->key("Space", true);
    step();
    EXPECT_EQ(in->last_device(), engine::InputDevice::Keyboard);
    events_->key("Space", false);
    events_->gamepad_button("a", true);
    step();
    EXPECT_EQ(in->last_device(), engine::InputDevice::Gamepad);
    // Lets go of the button and unplugs the virtual gamepad, with a frame for the pump to notice,
    // before the fixture is torn down.
    events_->gamepad_button("a", false);
    events_->detach_gamepad();
    step();
}

}  // namespace
