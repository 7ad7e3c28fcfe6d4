/*
 * Adds up the movement of one tracked touch and turns the sum into axis values once a frame.
 * Pointer events only add to gathered; begin_frame() moves it to published, which report() and
 * frame_value() read, so drags within a frame do not alter its axes.
 */
#include "engine/ui/touchlookpad.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/inputsystem.h"

namespace engine {

void TouchLookPad::Source::begin_frame() {
    // A drag of 50 units to the right at sensitivity 0.02 publishes 1.0 for one frame; with no
    // further drag the next frame publishes 0.
    math::Vec2 next = gathered * pad->sensitivity;
    gathered = math::Vec2(0.0f);
    if (next == published) return;
    published = next;
    changed();
}

void TouchLookPad::Source::report(InputReport& out) const {
    if (published.x != 0.0f) out.axis(pad->axis_x, published.x);
    if (published.y != 0.0f) out.axis(pad->axis_y, published.y);
}

void TouchLookPad::Source::reset() {
    gathered = published = math::Vec2(0.0f);
    changed();
}

bool TouchLookPad::on_pointer_down(const PointerEvent& e) {
    if (tracking_) return false;  // one finger looks
    tracking_ = true;
    pointer_ = e.id;
    last_ = e.canvas;
    return true;
}

void TouchLookPad::on_pointer_drag(const PointerEvent& e) {
    if (!tracking_ || e.id != pointer_) return;
    source_.gathered += e.canvas - last_;
    last_ = e.canvas;
}

void TouchLookPad::on_pointer_up(const PointerEvent& e) {
    if (!tracking_ || e.id != pointer_) return;
    source_.gathered += e.canvas - last_;
    tracking_ = false;
}

void TouchLookPad::on_enable() {
    // begin_frame() and report() read the settings through pad, so it is set before the source is
    // added.
    source_.pad = this;
    if (InputSystem* in = InputSystem::find()) in->add_source(&source_, {axis_x, axis_y});
}

void TouchLookPad::on_disable() {
    tracking_ = false;
    source_.reset();
    if (InputSystem* in = InputSystem::find()) in->remove_source(&source_);
    UiControl::on_disable();
}

NS_REGISTER_AS(engine::TouchLookPad, "TouchLookPad") {
    c.base("UiControl");
    c.field("axis_x", &TouchLookPad::axis_x);
    c.field("axis_y", &TouchLookPad::axis_y);
    c.field("sensitivity", &TouchLookPad::sensitivity);
}

}  // namespace engine
