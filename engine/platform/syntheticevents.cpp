/*
 * Builds SDL events by hand and pushes them on SDL's queue, and drives a virtual gamepad. Key,
 * mouse, touch and window events carry the id of the window given at construction; the
 * application's lifecycle events carry none. The gamepad takes another path: its calls set the
 * state of a virtual joystick, and SDL makes the events from that. attach_gamepad() has to succeed
 * first, as the axis and button calls do nothing without a joystick.
 */
#include "engine/platform/syntheticevents.h"

#include "engine/platform/sdllibrary.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/window.h"

namespace engine {

namespace {

// SDL copies the event into its queue, so callers can pass a local and change it afterwards.
void push(SDL_Event& e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

void window_event(const Window& w, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = w.id();
    e.window.event = what;
    push(e);
}

}  // namespace

bool SyntheticEvents::key(std::string_view name, bool down) const {
    // The copy supplies the terminating zero that SDL needs and a string_view may lack.
    const SDL_Keycode code = SDL_GetKeyFromName(std::string(name).c_str());
    if (code == SDLK_UNKNOWN) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window_.id();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    // The physical key is looked up from the key code under the current keyboard layout.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    push(e);
    return true;
}

void SyntheticEvents::mouse_button(int button, bool down, float x, float y) const {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_.id();
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press counts as a single click, however quickly two follow each other.
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(x);
    e.button.y = static_cast<Sint32>(y);
    push(e);
}

void SyntheticEvents::mouse_motion(float x, float y, float dx, float dy) const {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_.id();
    e.motion.x = static_cast<Sint32>(x);
    e.motion.y = static_cast<Sint32>(y);
    // The casts drop the fraction, so a step of 0.6 arrives as 0 and one of -1.7 as -1.
    e.motion.xrel = static_cast<Sint32>(dx);
    e.motion.yrel = static_cast<Sint32>(dy);
    push(e);
}

void SyntheticEvents::touch(long long finger, bool down, float x, float y) const {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    // All fingers share one touch device and differ only by fingerId.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    e.tfinger.windowID = window_.id();
    push(e);
}

void SyntheticEvents::focus(bool gained) const {
    window_event(window_, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void SyntheticEvents::minimize(bool minimized) const {
    window_event(window_, minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}

void SyntheticEvents::close() const {
    window_event(window_, SDL_WINDOWEVENT_CLOSE);
}

// Sends the pair in the order SDL does, "will" before "did", reusing one event for both.
void SyntheticEvents::background(bool entering) const {
    SDL_Event e{};
    e.type = entering ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_WILLENTERFOREGROUND;
    push(e);
    e.type = entering ? SDL_APP_DIDENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    push(e);
}

void SyntheticEvents::low_memory() const {
    SDL_Event e{};
    e.type = SDL_APP_LOWMEMORY;
    push(e);
}

void SyntheticEvents::terminating() const {
    SDL_Event e{};
    e.type = SDL_APP_TERMINATING;
    push(e);
}

bool SyntheticEvents::attach_gamepad() {
    // A repeated call must not start the subsystem again: SDL counts the starts, and
    // detach_gamepad() undoes just one.
    if (joystick_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::warning(std::string("virtual gamepad: ") + SDL_GetError());
        return false;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Axes and buttons are numbered as in SDL's controller enums, which lets the calls below pass
    // an enum value as the joystick's index.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Nightshore test pad";
    virtual_index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (virtual_index_ < 0) {
        Log::warning(std::string("virtual gamepad: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return false;
    }
    joystick_ = SDL_JoystickOpen(virtual_index_);
    if (!joystick_) {
        // The reason is logged before the clean-up, whose own SDL calls could replace it.
        Log::warning(std::string("virtual gamepad: ") + SDL_GetError());
        SDL_JoystickDetachVirtual(virtual_index_);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return false;
    }
    return true;
}

void SyntheticEvents::detach_gamepad() {
    if (!joystick_) return;
    SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
    SDL_JoystickDetachVirtual(virtual_index_);
    // Null marks the pad as gone, so a second detach does nothing and a later attach starts
    // afresh.
    joystick_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SyntheticEvents::gamepad_axis(std::string_view axis, float value) const {
    if (!joystick_) return;
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(std::string(axis).c_str());
    if (a == SDL_CONTROLLER_AXIS_INVALID) return;
    // Clamping keeps the product within Sint16: 0.5 gives 16383, while 1 and 2 both give 32767 and
    // -1 gives -32767.
    const auto v = static_cast<Sint16>(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
    SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(joystick_), a, v);
}

void SyntheticEvents::gamepad_button(std::string_view button, bool down) const {
    if (!joystick_) return;
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(std::string(button).c_str());
    // An unknown name is ignored silently, as for an axis.
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return;
    SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), b, down ? SDL_PRESSED : SDL_RELEASED);
}

}  // namespace engine
