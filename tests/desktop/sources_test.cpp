// The keyboard, mouse and gamepad sources against the input layer, without a window; and the
// bindings that the bundled input settings give the desktop's keys, mouse and gamepad.

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/controlsource.h"
#include "engine/input/gamepadsource.h"
#include "engine/input/inputsystem.h"
#include "engine/input/mousesource.h"
#include "support/enginefixture.h"

namespace {

using engine::Input;

// Feeds key names, mouse movement and stick or trigger values into source objects and reads the
// result back through the static Input queries. SetUp gives the engine an InputSystem built from
// the bundled settings, and source<T>() makes a source over the same settings and registers it
// there. What a source gathers reaches Input when a frame runs, so the tests set controls, call
// step() and then query. State carries over from one step to the next within a test, so the order
// of its steps matters.
class Sources : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The settings must be loaded before the input system is built from them. If loading
        // fails, the fatal assertion leaves SetUp with input_ still null, and the test body is not
        // run.
        ASSERT_TRUE(engine::InputConfig::load_bundled(&config_).is_ok());
        input_ = engine_->add_system(std::make_unique<engine::InputSystem>(config_));
    }
    template <class T>
    std::unique_ptr<T> source() {
        // The system gets a raw pointer while the caller owns the source, so a test keeps the
        // returned pointer for as long as it steps frames.
        auto s = std::make_unique<T>(config_);
        input_->add_source(s.get());
        return s;
    }
    engine::InputConfig config_;
    engine::InputSystem* input_ = nullptr;
};

TEST_F(Sources, BundledBindingsCoverTheDesktopControls) {
    auto keys = source<engine::ControlSource>();
    struct Case {
        const char* control;
        const char* button;
    };
    const Case cases[] = {{"W", "Up"},
                          {"Up", "Up"},
                          {"A", "Left"},
                          {"Left", "Left"},
                          {"S", "Down"},
                          {"D", "Right"},
                          {"Space", "Jump"},
                          {"C", "Crouch"},
                          {"Left Shift", "Fire2"},
                          {"R", "Reload"},
                          {"F", "Melee"},
                          {"G", "ThrowGrenade"},
                          {"Tab", "Inventory"},
                          {"E", "Action"},
                          {"Escape", "Escape"},
                          {"Mouse Left", "Fire1"},
                          {"Mouse Right", "Aim"},
                          {"Pad Right Trigger", "Fire1"},
                          {"Pad A", "Jump"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const auto& buttons = keys->buttons_of(c.control);
        // A control may have several buttons, so the test looks for the name among them and extra
        // bindings do no harm.
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), c.button), buttons.end());
    }
}

TEST_F(Sources, KeysHoldTheirButtonsWhileAnyKeyBoundToThemIsDown) {
    auto keys = source<engine::ControlSource>();
    EXPECT_TRUE(keys->set_control("w", true)) << "names match without regard to case";
    step();
    EXPECT_TRUE(Input::get_button("Up"));
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Vertical"), 1.0f);
    // The arrow goes down before W comes up, so the button passes from one key to the other
    // without a gap.
    keys->set_control("Up", true);
    keys->set_control("W", false);
    step();
    EXPECT_TRUE(Input::get_button("Up")) << "the arrow still holds it";
    keys->set_control("Up", false);
    step();
    EXPECT_FALSE(Input::get_button("Up"));
    EXPECT_FALSE(keys->set_control("F13", true)) << "a key without a binding";

    // A tap between two frames still counts for a frame.
    keys->set_control("Space", true);
    // Press and release both come before the step. The press has to be remembered until one frame
    // has shown it, and the second step then finds the button up.
    keys->set_control("Space", false);
    step();
    EXPECT_TRUE(Input::get_button_down("Jump"));
    step();
    EXPECT_FALSE(Input::get_button("Jump"));

    keys->set_control("E", true);
    keys->set_control("R", true);
    step();
    keys->release_all();
    step();
    EXPECT_FALSE(Input::get_button("Action"));
    EXPECT_FALSE(Input::get_button("Reload"));
}

TEST_F(Sources, MouseMovementIsTheLookAxesForOneFrame) {
    auto mouse = source<engine::MouseSource>();
    mouse->move(10, 4);
    mouse->move(15, -9);  // gathered until the frame begins
    step();
    // The two moves add up: 10 + 15 = 25 across, and 4 - 9 = -5 down, which becomes +5 because the
    // vertical sign is turned round.
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Mouse X"), 25 * mouse->sensitivity);
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Mouse Y"), 5 * mouse->sensitivity) << "moving up looks up";
    step();
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Mouse X"), 0.0f);
    mouse->set_control("Mouse Right", true);
    step();
    EXPECT_TRUE(Input::get_button("Aim"));
}

TEST_F(Sources, GamepadSticksHaveADeadZoneAndTriggersHaveHysteresis) {
    auto pad = source<engine::GamepadSource>();
    struct Case {
        float x;
        float expected;
    };
    // Past the dead zone (0.2) the travel is rescaled so full deflection still reads 1.
    for (const Case& c : {Case{0.15f, 0.0f}, Case{0.6f, 0.5f}, Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}}) {
        // For 0.6 the result is (0.6 - 0.2) / (1 - 0.2) = 0.5, while 0.15 lies inside the dead
        // zone and reads 0. The sign survives the rescaling.
        SCOPED_TRACE(c.x);
        pad->set_stick(engine::GamepadSource::Stick::Left, c.x, 0);
        step();
        EXPECT_NEAR(Input::get_axis_raw("Horizontal"), c.expected, 1e-5f);
    }
    pad->set_stick(engine::GamepadSource::Stick::Left, 0, 0);

    struct Pull {
        float pull;
        bool held;
    };
    // The order of the pulls is the test: 0.45 leaves a resting trigger up but keeps a pulled one
    // down. Pressing therefore needs more than 0.45, and letting go happens somewhere between 0.45
    // and 0.35.
    for (const Pull& p : {Pull{0.45f, false}, Pull{0.55f, true}, Pull{0.45f, true}, Pull{0.35f, false}}) {
        SCOPED_TRACE(p.pull);
        pad->set_trigger("Pad Right Trigger", p.pull);
        step();
        EXPECT_EQ(Input::get_button("Fire1"), p.held);
    }

    // The right stick turns the view at look_speed a second.
    pad->set_stick(engine::GamepadSource::Stick::Right, 0, 1);
    step();
    // One step lasts a sixtieth of a second, so full deflection adds look_speed / 60. Stick up is
    // positive here, whereas mouse movement upwards comes in negative.
    EXPECT_NEAR(Input::get_axis_raw("Mouse Y"), pad->look_speed / 60.0f, 1e-5f);
    pad->reset();
    step();
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Mouse Y"), 0.0f);
}

}  // namespace
