/*
 * Counts the pointers on the control and holds the named button from the first press to the last
 * lift, through a channel registered with the input system while enabled.
 */
#include "engine/ui/touchbutton.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/inputsystem.h"

namespace engine {

bool TouchButton::on_pointer_down(const PointerEvent&) {
    if (pointers_++ == 0) channel_.set_button(button, true);
    return true;
}

void TouchButton::on_pointer_up(const PointerEvent&) {
    // on_disable sets the count to 0, so a later lift must not take it below.
    if (pointers_ == 0) return;
    if (--pointers_ == 0) channel_.set_button(button, false);
}

void TouchButton::on_enable() {
    if (InputSystem* in = InputSystem::find()) in->add_source(&channel_, {}, {button});
}

void TouchButton::on_disable() {
    pointers_ = 0;
    channel_.clear();
    if (InputSystem* in = InputSystem::find()) in->remove_source(&channel_);
    UiControl::on_disable();
}

NS_REGISTER_AS(engine::TouchButton, "TouchButton") {
    c.base("UiControl");
    c.field("button", &TouchButton::button);
}

}  // namespace engine
