// The devices' input in a window taller than wide: the game's screen is a 16:9 band across the middle,
// touches and clicks are taken inside it, and each kind of use tells the input layer the device used
// last.

#include <gtest/gtest.h>

#include "engine/input/inputsystem.h"
#include "engine/platform/deviceinput.h"
#include "engine/render/renderworld.h"
#include "ui/uifixture.h"

namespace uitest {
namespace {

using engine::InputDevice;

class Letterbox : public UiFixture {};

TEST_F(Letterbox, TouchesAndClicksLandOnTheControlUnderThemInsideTheBand) {
    engine::DeviceInput devices(*engine_);
    devices.screen(720, 1280, 1, 1);
    EXPECT_EQ(ui_->screen_size(), Vec2(720, 405));
    engine::GameObject* b = &button("Btn", canvas_, Vec2(300, 100))->game_object();
    const Vec2 c = centre(b);
    const engine::ScreenFrame frame = engine::RenderWorld::frame_in_window(720, 1280);
    ASSERT_EQ(frame.y, 437);
    // Where the band's point is in the window: a touch there presses the control.
    devices.touch_down(1, c.x / 720, (c.y + frame.y) / 1280);
    devices.touch_up(1, c.x / 720, (c.y + frame.y) / 1280);
    step();
    EXPECT_EQ(target_->calls.size(), 1u);
    // The same point taken as the window's own misses it (it lies in the bar above).
    devices.touch_down(2, c.x / 720, c.y / 1280);
    devices.touch_up(2, c.x / 720, c.y / 1280);
    step();
    EXPECT_EQ(target_->calls.size(), 1u);
    // A mouse click at the window point does what the touch did.
    devices.mouse_button(1, true, c.x, c.y + static_cast<float>(frame.y));
    devices.mouse_button(1, false, c.x, c.y + static_cast<float>(frame.y));
    step();
    EXPECT_EQ(target_->calls.size(), 2u);
}

TEST_F(Letterbox, EachKindOfUseMakesItsDeviceTheLastOne) {
    engine::DeviceInput devices(*engine_);
    devices.screen(1280, 720, 1, 1);
    EXPECT_EQ(input_->last_device(), InputDevice::Touch);
    devices.key("Space", "Space", true);
    EXPECT_EQ(input_->last_device(), InputDevice::Keyboard);
    devices.key("Space", "Space", false);
    devices.touch_down(1, 0.5f, 0.5f);
    EXPECT_EQ(input_->last_device(), InputDevice::Touch);
    devices.stick(0, 0.1f, 0);  // inside the dead zone
    EXPECT_EQ(input_->last_device(), InputDevice::Touch);
    devices.stick(0, 0.9f, 0);
    EXPECT_EQ(input_->last_device(), InputDevice::Gamepad);
    devices.stick(0, 0, 0);
    devices.mouse_button(1, true, 10, 10);
    EXPECT_EQ(input_->last_device(), InputDevice::Keyboard);
    devices.trigger("Pad Right Trigger", 0.3f);  // not pulled far enough
    EXPECT_EQ(input_->last_device(), InputDevice::Keyboard);
    devices.trigger("Pad Right Trigger", 0.9f);
    EXPECT_EQ(input_->last_device(), InputDevice::Gamepad);
    devices.key("C", "C", true);
    devices.pad_button("Pad A", true);
    EXPECT_EQ(input_->last_device(), InputDevice::Gamepad);
}

}  // namespace
}  // namespace uitest
