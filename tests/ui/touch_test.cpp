// The on-screen touch controls: the move stick, the look pad and the held button, driven through
// the pointer calls the desktop build makes, and through the script's click.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/touchbutton.h"
#include "engine/ui/touchjoystick.h"
#include "engine/ui/touchlookpad.h"
#include "uifixture.h"

namespace {

using engine::Input;
using uitest::Vec2;

class TouchControls : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        controls_ = rect("ControlPanel", nullptr, {0, 0}, {0, 0});
        auto* rt = controls_->get_component<engine::RectTransform>();
        rt->anchor_min = {0, 0};
        rt->anchor_max = {1, 1};
        group_ = controls_->add_component<engine::CanvasGroup>();

        // Stick: a 200 x 200 square whose centre is 150 units from the lower left corner.
        auto* stick = rect("MoveStick", controls_, {150, 150}, {200, 200}, {0, 0});
        stick->add_component<engine::Image>();
        auto* knob = rect("Knob", stick, {0, 0}, {60, 60});
        knob->add_component<engine::Image>()->raycast_target = false;
        stick_ = stick->add_component<engine::TouchJoystick>();
        stick_->knob = knob->get_component<engine::RectTransform>();

        // Look pad: the right half of the screen, drawn transparent.
        auto* pad = rect("LookPad", controls_, {0, 0}, {0, 0});
        auto* prt = pad->get_component<engine::RectTransform>();
        prt->anchor_min = {0.5f, 0};
        prt->anchor_max = {1, 1};
        pad->add_component<engine::Image>()->color.a = 0;
        pad_ = pad->add_component<engine::TouchLookPad>();

        // Fire control on top of the pad.
        auto* fire = rect("Shotbtn", controls_, {-100, 100}, {120, 120}, {1, 0});
        fire->add_component<engine::Image>();
        fire_ = fire->add_component<engine::TouchButton>();
        step();
    }
    Vec2 stick_centre() const { return {150, 720 - 150}; }

    engine::GameObject* controls_ = nullptr;
    engine::CanvasGroup* group_ = nullptr;
    engine::TouchJoystick* stick_ = nullptr;
    engine::TouchLookPad* pad_ = nullptr;
    engine::TouchButton* fire_ = nullptr;
};

TEST_F(TouchControls, StickDeflectionFeedsTheMoveAxesWithinItsRadius) {
    struct Case {
        Vec2 drag;  // screen pixels from the centre (y down)
        float h, v;
        Vec2 knob;  // canvas units (y up)
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{32, 0}, 0.5f, 0.0f, {32, 0}},         {{0, -64}, 0.0f, 1.0f, {0, 64}},
        {{0, 128}, 0.0f, -1.0f, {0, -64}},  // beyond the radius: held at the rim
        {{300, 300}, d, -d, {64 * d, -64 * d}}, {{-16, -16}, -0.25f, 0.25f, {-16, 16}},
    };
    ui_->pointer_down(0, stick_centre());
    EXPECT_EQ(ui_->pointer_control(0), stick_);
    for (const Case& c : cases) {
        ui_->pointer_move(0, stick_centre() + c.drag);
        EXPECT_NEAR(Input::get_axis_raw("Horizontal"), c.h, 1e-5f) << c.drag.x << "," << c.drag.y;
        EXPECT_NEAR(Input::get_axis_raw("Vertical"), c.v, 1e-5f);
        EXPECT_NEAR(stick_->knob->anchored_position.x, c.knob.x, 1e-3f);
        EXPECT_NEAR(stick_->knob->anchored_position.y, c.knob.y, 1e-3f);
    }
    // The smoothed axis follows the stick over frames and reaches it.
    ui_->pointer_move(0, stick_centre() + Vec2(64, 0));
    step();
    EXPECT_NEAR(Input::get_axis("Horizontal"), 0.05f, 1e-5f);
    step(30);
    EXPECT_EQ(Input::get_axis("Horizontal"), 1.0f);

    ui_->pointer_up(0, stick_centre() + Vec2(64, 0));
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), 0.0f);
    EXPECT_EQ(stick_->knob->anchored_position, Vec2(0, 0));
}

TEST_F(TouchControls, OneFingerSteersTheStickAndOthersAreIgnored) {
    ui_->pointer_down(0, stick_centre() + Vec2(32, 0));
    ui_->pointer_down(1, stick_centre() + Vec2(-32, 0));
    EXPECT_EQ(ui_->pointer_control(1), nullptr);
    ui_->pointer_move(1, stick_centre() + Vec2(0, -64));
    ui_->pointer_up(1, stick_centre());
    EXPECT_NEAR(Input::get_axis_raw("Horizontal"), 0.5f, 1e-5f);
    EXPECT_EQ(Input::get_axis_raw("Vertical"), 0.0f);
}

TEST_F(TouchControls, HidingOrLockingThePanelLetsGoOfHeldControls) {
    ui_->pointer_down(0, stick_centre() + Vec2(64, 0));
    ui_->pointer_down(1, centre(&fire_->game_object()));
    step();
    ASSERT_EQ(Input::get_axis_raw("Horizontal"), 1.0f);
    ASSERT_TRUE(Input::get_button("Fire1"));

    // A dialog hides the panel: both let go at once, and the lifts that follow do nothing.
    controls_->set_active(false);
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), 0.0f);
    EXPECT_FALSE(Input::get_button("Fire1"));
    ui_->pointer_up(0, stick_centre());
    ui_->pointer_up(1, stick_centre());
    controls_->set_active(true);
    step();
    EXPECT_FALSE(Input::get_button("Fire1"));

    // The ending makes the panel non-interactive while a finger rests on the stick.
    ui_->pointer_down(0, stick_centre() + Vec2(64, 0));
    step();
    ASSERT_EQ(Input::get_axis_raw("Horizontal"), 1.0f);
    group_->alpha = 0;
    group_->interactable = false;
    step();
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), 0.0f);
    EXPECT_EQ(ui_->pointer_control(0), nullptr);
    ui_->pointer_down(2, stick_centre());
    EXPECT_EQ(ui_->pointer_control(2), nullptr);
}

TEST_F(TouchControls, LookPadGivesEachFramesDragTimesSensitivity) {
    const Vec2 start{900, 360};
    ui_->pointer_down(0, start);
    ASSERT_EQ(ui_->pointer_control(0), pad_);
    ui_->pointer_move(0, start + Vec2(10, -5));
    ui_->pointer_move(0, start + Vec2(20, -10));      // 20 right, 10 up in all
    EXPECT_EQ(Input::get_axis_raw("Mouse X"), 0.0f);  // published when the next frame begins
    step();
    EXPECT_NEAR(Input::get_axis("Mouse X"), 20 * 0.02f, 1e-6f);
    EXPECT_NEAR(Input::get_axis("Mouse Y"), 10 * 0.02f, 1e-6f);
    step();
    EXPECT_EQ(Input::get_axis("Mouse X"), 0.0f);  // no movement this frame
    ui_->pointer_move(0, start + Vec2(0, 0));
    ui_->pointer_up(0, start + Vec2(-5, 0));
    step();
    EXPECT_NEAR(Input::get_axis("Mouse X"), -25 * 0.02f, 1e-6f);
    EXPECT_NEAR(Input::get_axis("Mouse Y"), -10 * 0.02f, 1e-6f);
}

// Records whether "Fire1" was held and went down in each frame.
class FireReader : public engine::Component {
public:
    std::string frames;
    void update() override {
        frames += Input::get_button_down("Fire1") ? 'D' : Input::get_button("Fire1") ? 'H' : '-';
    }
};
NS_REGISTER(FireReader) {}

TEST_F(TouchControls, FireControlHoldsItsButtonWhilePressed) {
    auto* reader = make("Reader")->add_component<FireReader>();
    const Vec2 at = centre(&fire_->game_object());
    ASSERT_EQ(ui_->control_at(at), fire_);
    ui_->pointer_down(0, at);
    step(3);
    ui_->pointer_move(0, at + Vec2(300, 0));  // sliding off keeps holding
    step();
    ui_->pointer_up(0, at + Vec2(300, 0));
    step(2);
    // A script's click holds it for exactly one frame.
    std::string detail;
    ASSERT_EQ(ui_->click("Shotbtn", &detail), engine::UiSystem::ClickResult::Clicked) << detail;
    step(3);
    EXPECT_EQ(reader->frames, "DHHH--D--");
}

}  // namespace

namespace {

// The controls the touch gate looks at are kept between frames: a control made or destroyed later
// must still count, or the keyboard would stay shut out (or let through) after it.
TEST_F(TouchControls, ControlsMadeOrDestroyedDuringPlayCountForTheTouchGate) {
    EXPECT_TRUE(ui_->touch_controls_usable());
    group_->alpha = 0;  // the panel put away: no control a touch can reach
    step();
    EXPECT_FALSE(ui_->touch_controls_usable());

    auto* extra = rect("ExtraButton", nullptr, {100, 100}, {120, 120}, {0, 0});
    extra->add_component<engine::Image>();
    extra->add_component<engine::TouchButton>();
    step();
    EXPECT_TRUE(ui_->touch_controls_usable()) << "a control made after the first frame is seen";

    engine::destroy_immediate(extra);
    step();
    EXPECT_FALSE(ui_->touch_controls_usable()) << "a destroyed control no longer counts";

    // Moved under the put-away panel, a new control is hidden with it.
    auto* late = rect("LateButton", nullptr, {100, 100}, {120, 120}, {0, 0});
    late->add_component<engine::Image>();
    late->add_component<engine::TouchButton>();
    step();
    ASSERT_TRUE(ui_->touch_controls_usable());
    late->transform().set_parent(&controls_->transform(), false);
    step();
    EXPECT_FALSE(ui_->touch_controls_usable());
}

}  // namespace
