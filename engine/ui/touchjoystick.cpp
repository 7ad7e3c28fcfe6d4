/*
 * Turns one tracked touch into a deflection from the stick's centre, moves the knob and writes
 * both axes to a channel registered with the input system while enabled. Down and drag events go
 * through follow(), lift and disable through centre().
 */
#include "engine/ui/touchjoystick.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/inputsystem.h"
#include "engine/ui/uisystem.h"

namespace engine {

bool TouchJoystick::on_pointer_down(const PointerEvent& e) {
    if (tracking_) return false;  // one finger steers the stick
    tracking_ = true;
    pointer_ = e.id;
    follow(e.canvas);
    return true;
}

void TouchJoystick::on_pointer_drag(const PointerEvent& e) {
    if (tracking_ && e.id == pointer_) follow(e.canvas);
}

void TouchJoystick::on_pointer_up(const PointerEvent& e) {
    if (!tracking_ || e.id != pointer_) return;
    tracking_ = false;
    centre();
}

void TouchJoystick::follow(math::Vec2 canvas_point) {
    UiSystem* ui = UiSystem::find();
    auto rect = ui ? ui->canvas_rect(game_object()) : std::nullopt;
    // Without an enabled canvas or a positive radius the last deflection stays, and a division by
    // zero below is avoided.
    if (!rect || radius <= 0) return;
    math::Vec2 offset = canvas_point - rect->center();
    float len = glm::length(offset);
    // With radius 64, a touch 96 units to the right is pulled back to 64, so value_.x is 1.
    if (len > radius) offset *= radius / len;
    value_ = offset / radius;
    if (alive(knob)) knob->anchored_position = knob_rest_ + offset;
    channel_.set_axis(axis_x, value_.x);
    channel_.set_axis(axis_y, value_.y);
}

void TouchJoystick::centre() {
    value_ = math::Vec2(0.0f);
    if (alive(knob)) knob->anchored_position = knob_rest_;
    channel_.set_axis(axis_x, 0.0f);
    channel_.set_axis(axis_y, 0.0f);
}

void TouchJoystick::awake() {
    // The knob's own layout position is the rest point that follow() adds to and centre() returns
    // to.
    if (knob) knob_rest_ = knob->anchored_position;
}

void TouchJoystick::on_enable() {
    if (InputSystem* in = InputSystem::find()) in->add_source(&channel_, {axis_x, axis_y});
}

void TouchJoystick::on_disable() {
    tracking_ = false;
    // The base class drops the pointer without a lift event, so a stick disabled under a finger
    // must be centred here.
    centre();
    if (InputSystem* in = InputSystem::find()) in->remove_source(&channel_);
    UiControl::on_disable();
}

NS_REGISTER_AS(engine::TouchJoystick, "TouchJoystick") {
    c.base("UiControl");
    c.field("axis_x", &TouchJoystick::axis_x);
    c.field("axis_y", &TouchJoystick::axis_y);
    c.field("radius", &TouchJoystick::radius);
    c.field("knob", &TouchJoystick::knob);
}

}  // namespace engine
