/*
 * Runs a button's click actions and keeps its graphic tinted to match its state. Pointer events
 * change a count of held pointers and refresh the tint, while a click goes through press(), which
 * code may also call directly. Enabling and disabling add the button to and remove it from the UI
 * system, when there is one.
 */
#include "engine/ui/button.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/uisystem.h"

namespace engine {

void Button::add_listener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void Button::remove_all_listeners() {
    listeners_.clear();
}

bool Button::press() {
    if (!clickable()) return false;
    // Copies: a binding may change the button (or destroy it) while the click runs.
    auto calls = on_click;
    // A listener added or removed during the click takes effect from the next one.
    auto listeners = listeners_;
    for (const UiCall& call : calls) call.invoke();
    for (const auto& l : listeners) {
        // One listener's exception is logged and the rest still run; the bindings above are
        // outside this guard.
        try {
            l();
        } catch (const std::exception& e) {
            Log::error(std::string("click listener failed: ") + e.what());
        }
    }
    return true;
}

Color Button::state_color() const {
    // Disabled wins over pressed, even while a pointer is held.
    if (!interactable_in_hierarchy()) return disabled_color;
    return pressed() ? pressed_color : normal_color;
}

void Button::refresh_tint() {
    if (alive(target_graphic)) target_graphic->set_tint(state_color());
}

bool Button::on_pointer_down(const PointerEvent&) {
    pointers_++;
    refresh_tint();
    return true;
}

void Button::on_pointer_up(const PointerEvent&) {
    // on_disable clears the count while a finger may still be down. Without the floor, its late
    // lift would give -1 and the next press would only reach 0, showing as not pressed.
    if (pointers_ > 0) pointers_--;
    refresh_tint();
}

void Button::on_pointer_click(const PointerEvent&) {
    press();
}

void Button::awake() {
    if (!target_graphic) target_graphic = get_component<Graphic>();
}

void Button::on_enable() {
    if (UiSystem* ui = UiSystem::find()) ui->add_button(this);
    refresh_tint();
}

void Button::on_disable() {
    pointers_ = 0;
    if (alive(target_graphic)) target_graphic->set_tint(Color());
    if (UiSystem* ui = UiSystem::find()) ui->remove_button(this);
    UiControl::on_disable();
}

// listeners_ and pointers_ are not registered; a new field needs its own line here.
NS_REGISTER_AS(engine::Button, "Button") {
    c.base("UiControl");
    c.field("target_graphic", &Button::target_graphic);
    c.field("normal_color", &Button::normal_color);
    c.field("pressed_color", &Button::pressed_color);
    c.field("disabled_color", &Button::disabled_color);
    c.field("on_click", &Button::on_click);
    c.field("shortcut", &Button::shortcut);
}

}  // namespace engine
