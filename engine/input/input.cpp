/*
 * Forwards static input calls to the current input system, with neutral results when there is
 * none. The system is looked up on each call and no pointer is kept, so it may appear or go away
 * between calls.
 */
#include "engine/input/input.h"

#include "engine/input/inputsystem.h"

namespace engine {

namespace {
InputSystem* input() {
    return InputSystem::find();
}
}  // namespace

float Input::get_axis(std::string_view name) {
    InputSystem* s = input();
    return s ? s->axis(name) : 0.0f;
}

float Input::get_axis_raw(std::string_view name) {
    InputSystem* s = input();
    return s ? s->axis_raw(name) : 0.0f;
}

bool Input::get_button(std::string_view name) {
    InputSystem* s = input();
    return s && s->button(name);
}

bool Input::get_button_down(std::string_view name) {
    InputSystem* s = input();
    return s && s->button_down(name);
}

bool Input::get_button_up(std::string_view name) {
    InputSystem* s = input();
    return s && s->button_up(name);
}

CursorLockMode Input::cursor_lock_mode() {
    InputSystem* s = input();
    return s ? s->cursor_lock_mode() : CursorLockMode::None;
}

void Input::set_cursor_lock_mode(CursorLockMode mode) {
    if (InputSystem* s = input()) s->set_cursor_lock_mode(mode);
}

// Without an input system the cursor counts as visible, unlike the button reads, which fall back
// to false; this matches the unlocked default of cursor_lock_mode().
bool Input::cursor_visible() {
    InputSystem* s = input();
    return s ? s->cursor_visible() : true;
}

void Input::set_cursor_visible(bool visible) {
    if (InputSystem* s = input()) s->set_cursor_visible(visible);
}

}  // namespace engine
