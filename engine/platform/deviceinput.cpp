/*
 * Records each device call, then turns it into a change in an input source, a pointer on the
 * interface or an engine setting. A call builds its RecordedEvent and passes it to note() before
 * any check can return early, so a recording also holds input that had no effect; apply() unpacks
 * the same fields and makes the same call. Calls share the route of each mouse button, the pointer
 * id of each finger and the window's scale: a press fixes where its moves and release go, and
 * screen() sets the scale that later mouse positions use.
 */
#include "engine/platform/deviceinput.h"

#include "engine/core/engine.h"
#include "engine/input/controlsource.h"
#include "engine/input/gamepadsource.h"
#include "engine/input/inputsystem.h"
#include "engine/input/mousesource.h"
#include "engine/platform/platformservices.h"
#include "engine/render/renderworld.h"
#include "engine/ui/uisystem.h"

namespace engine {

namespace {

using Kind = RecordedEvent::Kind;

// Null for a button without a name. Only a named button can take Route::Source, which is why the
// release in mouse_button() passes the result on without a test.
const char* mouse_control(int button) {
    switch (button) {
        case 1:
            return "Mouse Left";
        case 2:
            return "Mouse Middle";
        case 3:
            return "Mouse Right";
        case 4:
            return "Mouse X1";
        case 5:
            return "Mouse X2";
        default:
            return nullptr;
    }
}

RecordedEvent event(Kind kind) {
    RecordedEvent e;
    e.kind = kind;
    return e;
}

}  // namespace

// Without an input system the three sources stay null, so the other methods test them before use.
// The input system gets plain pointers, while ownership stays with this object.
DeviceInput::DeviceInput(Engine& engine) : engine_(engine), input_(engine.system<InputSystem>()) {
    if (!input_) return;
    keyboard_ = std::make_unique<ControlSource>(input_->config());
    mouse_ = std::make_unique<MouseSource>(input_->config());
    gamepad_ = std::make_unique<GamepadSource>(input_->config());
    input_->add_source(keyboard_.get());
    input_->add_source(mouse_.get());
    input_->add_source(gamepad_.get());
    // The player's devices: while the on-screen controls cannot be touched, they pass the gate only
    // with what could be pressed.
    input_->set_device(keyboard_.get());
    input_->set_device(mouse_.get());
    input_->set_device(gamepad_.get());
}

// Defined here because the header only declares the source classes by name, and unique_ptr needs
// the full types to delete them.
DeviceInput::~DeviceInput() = default;

bool DeviceInput::locked() const {
    return input_ && input_->cursor_lock_mode() == CursorLockMode::Locked;
}

// Mouse use is reported as InputDevice::Keyboard, so the two count as one device.
void DeviceInput::used(InputDevice device) {
    if (input_) input_->set_last_device(device);
}

void DeviceInput::key(std::string_view layout_name, std::string_view place_name, bool down) {
    RecordedEvent e = event(Kind::Key);
    e.name = layout_name;
    e.alt = place_name;
    e.on = down;
    note(e);
    if (!keyboard_) return;
    if (down) used(InputDevice::Keyboard);
    // The result of set_control decides the fallback, on release as on press. With only "Q" bound,
    // a key that the layout names "A" and its place names "Q" acts as "Q".
    if (!keyboard_->set_control(layout_name, down)) keyboard_->set_control(place_name, down);
}

// A release follows the route its press took, not the current cursor mode. A button pressed on the
// interface therefore still lifts its pointer when the cursor was locked in between.
void DeviceInput::mouse_button(int button, bool down, float x, float y) {
    RecordedEvent e = event(Kind::MouseButton);
    e.id = button;
    e.on = down;
    e.x = x;
    e.y = y;
    note(e);
    // The array has six entries and index 0 stays unused, so buttons 1 to 5 pass. Others are
    // recorded but go no further.
    if (button < 1 || button >= static_cast<int>(std::size(mouse_routes_))) return;
    Route& route = mouse_routes_[button];
    const int pointer = kMousePointer + button - 1;
    const math::Vec2 at = to_pixels(x, y);
    UiSystem* ui = engine_.system<UiSystem>();
    if (down) {
        used(InputDevice::Keyboard);
        // A second press without a release in between lifts the old pointer first, so the
        // interface does not get two downs in a row for one id.
        if (route == Route::Pointer && ui) ui->pointer_up(pointer, at);
        if (locked()) {
            // The route becomes Source only if the mouse source accepts the control; otherwise the
            // later release has nothing to undo.
            route = Route::None;
            if (const char* name = mouse_control(button); name && mouse_ && mouse_->set_control(name, true))
                route = Route::Source;
        } else if (ui && button <= 3) {
            // Only buttons 1 to 3 act as pointers. A side button pressed while the cursor is free
            // reaches neither the interface nor the mouse source.
            ui->pointer_down(pointer, at);
            route = Route::Pointer;
        }
        return;
    }
    if (route == Route::Source && mouse_) mouse_->set_control(mouse_control(button), false);
    if (route == Route::Pointer && ui) ui->pointer_up(pointer, at);
    route = Route::None;
}

void DeviceInput::mouse_motion(float x, float y, float dx, float dy) {
    RecordedEvent e = event(Kind::MouseMove);
    e.x = x;
    e.y = y;
    e.z = dx;
    e.w = dy;
    note(e);
    // While locked, only the relative movement counts, and an event with no movement does not
    // change the last used device.
    if (locked()) {
        if (mouse_) mouse_->move(dx, dy);
        if (dx != 0 || dy != 0) used(InputDevice::Keyboard);
        return;
    }
    UiSystem* ui = engine_.system<UiSystem>();
    if (!ui) return;
    const math::Vec2 at = to_pixels(x, y);
    // A free mouse reaches the interface only as a drag: with no button routed there, no move is
    // sent.
    for (int b = 1; b <= 3; ++b)
        if (mouse_routes_[b] == Route::Pointer) ui->pointer_move(kMousePointer + b - 1, at);
}

void DeviceInput::touch_down(int64_t finger, float x, float y) {
    RecordedEvent e = event(Kind::TouchDown);
    e.id = finger;
    e.x = x;
    e.y = y;
    note(e);
    used(InputDevice::Touch);
    UiSystem* ui = engine_.system<UiSystem>();
    if (!ui) return;
    auto taken = [this](int id) {
        for (const auto& [f, pointer] : fingers_)
            if (pointer == id) return true;
        return false;
    };
    // Takes the lowest id no finger holds: with 10 and 12 in use, the new finger gets 11. An id is
    // free again once touch_up() erases its finger.
    int id = kFirstTouchPointer;
    while (taken(id)) ++id;
    fingers_[finger] = id;
    ui->pointer_down(id, fraction_to_pixels(x, y));
}

void DeviceInput::touch_move(int64_t finger, float x, float y) {
    RecordedEvent e = event(Kind::TouchMove);
    e.id = finger;
    e.x = x;
    e.y = y;
    note(e);
    UiSystem* ui = engine_.system<UiSystem>();
    auto it = fingers_.find(finger);
    // A finger whose press was not seen has no pointer id, so its move is dropped.
    if (!ui || it == fingers_.end()) return;
    ui->pointer_move(it->second, fraction_to_pixels(x, y));
}

void DeviceInput::touch_up(int64_t finger, float x, float y) {
    RecordedEvent e = event(Kind::TouchUp);
    e.id = finger;
    e.x = x;
    e.y = y;
    note(e);
    UiSystem* ui = engine_.system<UiSystem>();
    auto it = fingers_.find(finger);
    if (!ui || it == fingers_.end()) return;
    ui->pointer_up(it->second, fraction_to_pixels(x, y));
    fingers_.erase(it);
}

void DeviceInput::stick(int which, float x, float y) {
    RecordedEvent e = event(Kind::Stick);
    e.id = which;
    e.x = x;
    e.y = y;
    note(e);
    if (!gamepad_) return;
    const auto which_stick = which == 0 ? GamepadSource::Stick::Left : GamepadSource::Stick::Right;
    // Set first, because the test below reads the stick back from the source rather than using the
    // raw x and y.
    gamepad_->set_stick(which_stick, x, y);
    // Out of its dead zone the stick is in use.
    if (gamepad_->stick(which_stick) != math::Vec2(0.0f)) used(InputDevice::Gamepad);
}

void DeviceInput::trigger(std::string_view control, float pull) {
    RecordedEvent e = event(Kind::Trigger);
    e.name = control;
    e.x = pull;
    note(e);
    if (!gamepad_) return;
    gamepad_->set_trigger(control, pull);
    // A slight pull still reaches the source, but only one past the threshold makes the gamepad
    // the last used device.
    if (pull > gamepad_->trigger_threshold) used(InputDevice::Gamepad);
}

void DeviceInput::pad_button(std::string_view control, bool down) {
    RecordedEvent e = event(Kind::PadButton);
    e.name = control;
    e.on = down;
    note(e);
    if (!gamepad_) return;
    gamepad_->set_control(control, down);
    if (down) used(InputDevice::Gamepad);
}

void DeviceInput::pad_reset() {
    note(event(Kind::PadReset));
    if (gamepad_) gamepad_->reset();
}

void DeviceInput::release_all() {
    note(event(Kind::ReleaseAll));
    if (keyboard_) keyboard_->release_all();
    if (mouse_) mouse_->release_all();
    // Only Source routes are cleared, as their controls were just released. A Pointer route stays,
    // so the button's later release still lifts its pointer.
    for (auto& r : mouse_routes_)
        if (r == Route::Source) r = Route::None;
}

void DeviceInput::screen(int pixels_w, int pixels_h, float scale_x, float scale_y) {
    RecordedEvent e = event(Kind::Screen);
    // The event has no fields of its own for a size: the width travels in id, the height in x and
    // the scales in y and z. apply() must unpack them in the same order.
    e.id = pixels_w;
    e.x = static_cast<float>(pixels_h);
    e.y = scale_x;
    e.z = scale_y;
    note(e);
    pixels_w_ = pixels_w;
    pixels_h_ = pixels_h;
    scale_x_ = scale_x;
    scale_y_ = scale_y;
    // The game's picture takes a frame within the window. The interface and the world's screen get
    // the frame's size, and the world is told the whole window's size as well.
    const ScreenFrame frame = RenderWorld::frame_in_window(pixels_w, pixels_h);
    frame_x_ = frame.x;
    frame_y_ = frame.y;
    if (auto* world = engine_.system<RenderWorld>()) {
        world->set_screen_size(frame.width, frame.height);
        world->set_window_size(pixels_w, pixels_h);
    }
    if (auto* ui = engine_.system<UiSystem>())
        ui->set_screen_size(math::Vec2(static_cast<float>(frame.width), static_cast<float>(frame.height)));
}

void DeviceInput::set_paused(bool paused) {
    RecordedEvent e = event(Kind::Pause);
    e.on = paused;
    note(e);
    engine_.set_application_paused(paused);
}

void DeviceInput::close() {
    note(event(Kind::Quit));
    // Skips the request when a quit is already under way; the event is recorded either way.
    if (!engine_.quit_requested()) Platform::quit();
}

// Replayed events go through the public methods, so an observer set during a replay hears them
// too.
void DeviceInput::apply(const RecordedEvent& e) {
    switch (e.kind) {
        case Kind::Key:
            key(e.name, e.alt, e.on);
            break;
        case Kind::MouseButton:
            mouse_button(static_cast<int>(e.id), e.on, e.x, e.y);
            break;
        case Kind::MouseMove:
            mouse_motion(e.x, e.y, e.z, e.w);
            break;
        case Kind::TouchDown:
            touch_down(e.id, e.x, e.y);
            break;
        case Kind::TouchMove:
            touch_move(e.id, e.x, e.y);
            break;
        case Kind::TouchUp:
            touch_up(e.id, e.x, e.y);
            break;
        case Kind::Stick:
            stick(static_cast<int>(e.id), e.x, e.y);
            break;
        case Kind::Trigger:
            trigger(e.name, e.x);
            break;
        case Kind::PadButton:
            pad_button(e.name, e.on);
            break;
        case Kind::PadReset:
            pad_reset();
            break;
        case Kind::ReleaseAll:
            release_all();
            break;
        case Kind::Screen:
            screen(static_cast<int>(e.id), static_cast<int>(e.x), e.y, e.z);
            break;
        case Kind::Pause:
            set_paused(e.on);
            break;
        case Kind::Quit:
            close();
            break;
        // Named one by one instead of under a default, so a compiler can warn when a new kind is
        // not handled here.
        case Kind::Delivery:
        case Kind::SourceRead:
        case Kind::WallClock:
        case Kind::Probe:
            break;
    }
}

}  // namespace engine
