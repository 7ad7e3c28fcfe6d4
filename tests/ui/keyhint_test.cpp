// The key names the on-screen controls show: the bound key of the device used last, short and in
// capitals, nothing by touch, and a control's own name for a stick or a group of keys.

#include <gtest/gtest.h>

#include "engine/ui/keyhint.h"
#include "ui/uifixture.h"

namespace uitest {
namespace {

using engine::InputDevice;
using engine::KeyHint;

// Tests the label lookup by itself and then the component on live text. The first test calls
// KeyHint::label_for with the fixture's input config; the second puts a KeyHint beside a Text,
// changes the last device and runs a frame with step() before reading the text again.
class KeyHintTest : public UiFixture {};

TEST_F(KeyHintTest, TheBundledBindingsGiveShortNamesPerDevice) {
    struct Case {
        const char* button;
        InputDevice device;
        const char* label;
    };
    // An empty label, not an error, is expected for touch, for Gun on the gamepad and for the
    // unknown NoSuchButton.
    const std::vector<Case> cases = {
        {"Jump", InputDevice::Keyboard, "SPACE"},
        {"Jump", InputDevice::Gamepad, "A"},
        {"Fire2", InputDevice::Keyboard, "SHIFT"},
        {"Fire2", InputDevice::Gamepad, "LS"},
        {"Fire1", InputDevice::Keyboard, "CLICK"},
        {"Fire1", InputDevice::Gamepad, "RT"},
        {"Crouch", InputDevice::Keyboard, "C"},
        {"ThrowGrenade", InputDevice::Gamepad, "LB"},
        {"Submit", InputDevice::Keyboard, "ENTER"},
        {"Pause", InputDevice::Gamepad, "BACK"},
        {"Jump", InputDevice::Touch, ""},
        {"Gun", InputDevice::Gamepad, ""},
        {"NoSuchButton", InputDevice::Keyboard, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyHint::label_for(input_->config(), c.button, c.device), c.label)
            << c.button << " on device " << static_cast<int>(c.device);
}

TEST_F(KeyHintTest, TheLabelFollowsTheDeviceUsedLastAndAControlsOwnNamesWin) {
    engine::GameObject* jump = rect("Jump", canvas_, Vec2(0), Vec2(100, 20));
    auto* jump_text = jump->add_component<engine::Text>();
    // Only `button` is set here, so the label has to come from the bindings.
    jump->add_component<KeyHint>()->button = "Jump";
    engine::GameObject* stick = rect("Stick", canvas_, Vec2(0, 40), Vec2(100, 20));
    auto* stick_text = stick->add_component<engine::Text>();
    auto* hint = stick->add_component<KeyHint>();
    // This hint names no button: its own text for each device is shown as written.
    hint->keyboard = "WASD";
    hint->gamepad = "L STICK";
    // No device has been set yet, so this also checks that the fixture starts out on touch.
    step();
    EXPECT_EQ(jump_text->text(), "") << "nothing while playing by touch";
    EXPECT_EQ(stick_text->text(), "");
    input_->set_last_device(InputDevice::Keyboard);
    step();
    EXPECT_EQ(jump_text->text(), "SPACE");
    EXPECT_EQ(stick_text->text(), "WASD");
    input_->set_last_device(InputDevice::Gamepad);
    step();
    EXPECT_EQ(jump_text->text(), "A");
    EXPECT_EQ(stick_text->text(), "L STICK");
    // Returning to touch must clear a label already shown, which the empty start above does not
    // prove.
    input_->set_last_device(InputDevice::Touch);
    step();
    EXPECT_EQ(jump_text->text(), "");
}

}  // namespace
}  // namespace uitest
