/*
 * Translates SDL events into DeviceInput calls and keeps the window state that decides pausing,
 * closing and the cursor. poll() empties SDL's queue into handle(), which picks a handler by event
 * type; the window and lifecycle handlers set flags that update_pause() merges into one state.
 * Gamepads are opened and closed as SDL reports them, and pads holds the open handles. A closed
 * window only sets a flag for the caller to read, and close() is the separate step that records
 * the quit and asks for it. apply_cursor() works the other way, from the input system to SDL.
 */
#include "engine/platform/eventpump.h"

#include "engine/platform/sdllibrary.h"

#include <algorithm>
#include <array>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/inputsystem.h"
#include "engine/platform/deviceinput.h"
#include "engine/platform/window.h"

namespace engine {

namespace {

// Null for a button without a name here; handle() then drops the event.
const char* pad_control(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "Pad A";
        case SDL_CONTROLLER_BUTTON_B:
            return "Pad B";
        case SDL_CONTROLLER_BUTTON_X:
            return "Pad X";
        case SDL_CONTROLLER_BUTTON_Y:
            return "Pad Y";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "Pad Back";
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return "Pad Guide";
        case SDL_CONTROLLER_BUTTON_START:
            return "Pad Start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "Pad Left Stick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "Pad Right Stick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "Pad Left Shoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "Pad Right Shoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "Pad Up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "Pad Down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "Pad Left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "Pad Right";
        default:
            return nullptr;
    }
}

// The negative side of the range is one step longer: -32768 / 32767 is just below -1, and the
// clamp brings it back to -1. 16384 gives about 0.5.
float axis_value(Sint16 v) {
    return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

}  // namespace

// Keeps SDL's types out of the header. The engine and the window are held by reference, so both
// must outlive the pump.
struct EventPump::Impl {
    Engine& engine;
    Window& window;
    SDL_Window* sdl;
    InputSystem* input = nullptr;
    DeviceInput devices;
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    bool focused = true, minimized = false, background = false, closing = false;
    // What the game was last told, which may lag behind the flags above until update_pause() runs.
    bool reported_pause = false;
    // False until the first apply_cursor(), so the first state is applied even when it equals the
    // defaults below. The destructor restores the cursor only if this is set.
    bool cursor_applied = false;
    CursorLockMode applied_mode = CursorLockMode::None;
    bool applied_visible = true;
    // Zero matches no size that update_screen() computes, since it raises sizes to at least 1, so
    // its first call always reports.
    int pixels_w = 0, pixels_h = 0;
    float scale_x = 0, scale_y = 0;

    Impl(Engine& e, Window& w)
        : engine(e), window(w), sdl(static_cast<SDL_Window*>(w.native())), devices(e) {}

    // The scale converts window coordinates to drawable pixels: a 1280x720 window with a 2560x1440
    // drawable gives 2 on both axes.
    void update_screen() {
        int pw = 1, ph = 1, ww = 1, wh = 1;
        window.drawable_size(&pw, &ph);
        window.size(&ww, &wh);
        // At least 1, so a window without area neither gives the game an empty screen nor, in the
        // divisions below, a zero divisor.
        pw = std::max(1, pw);
        ph = std::max(1, ph);
        const float sx = static_cast<float>(pw) / static_cast<float>(std::max(1, ww));
        const float sy = static_cast<float>(ph) / static_cast<float>(std::max(1, wh));
        // Size events come in pairs; the game hears of a size once.
        if (pw == pixels_w && ph == pixels_h && sx == scale_x && sy == scale_y) return;
        pixels_w = pw;
        pixels_h = ph;
        scale_x = sx;
        scale_y = sy;
        devices.screen(pw, ph, sx, sy);
    }

    void update_pause() {
        // Any one reason is enough to pause, and all must be gone to resume. A window that is
        // minimised and loses focus pauses the game once, and restoring it without focus leaves it
        // paused.
        const bool paused = !focused || minimized || background;
        if (paused == reported_pause) return;
        reported_pause = paused;
        devices.set_paused(paused);
    }

    void on_window(const SDL_WindowEvent& w) {
        // Events of another window must not resize or pause this game.
        if (w.windowID != window.id()) return;
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                update_screen();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused = false;
                // The keys' own releases may go to another window from here on, so held controls
                // would otherwise stay pressed.
                devices.release_all();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimized = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            // A minimised window can come back as maximised instead of restored, so both clear the
            // flag.
            case SDL_WINDOWEVENT_MAXIMIZED:
                minimized = false;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                closing = true;
                break;
            default:
                break;
        }
        // Runs after the switch, so controls are let go before the game hears of the pause.
        update_pause();
    }

    // What a phone's system tells the application about its life (desktop systems send none).
    void on_lifecycle(Uint32 type) {
        // The "will" and "did" events share a case. The second finds the flag already set, and
        // update_pause() then reports nothing new.
        switch (type) {
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                background = true;
                devices.release_all();
                break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                background = false;
                break;
            case SDL_APP_LOWMEMORY:
                engine.release_memory();
                break;
            case SDL_APP_TERMINATING:
                closing = true;
                break;
            default:
                break;
        }
        update_pause();
    }

    void on_key(const SDL_KeyboardEvent& k) {
        const bool down = k.type == SDL_KEYDOWN;
        // Testing for repeats keeps a held F11 from switching back and forth. KMOD_ALT covers both
        // the left and the right Alt key.
        if (down && !k.repeat &&
            (k.keysym.sym == SDLK_F11 || (k.keysym.sym == SDLK_RETURN && (k.keysym.mod & KMOD_ALT)))) {
            window.set_fullscreen(!window.fullscreen());
            return;
        }
        // The input sources keep a key down until its release, so the system's repeats carry
        // nothing new.
        if (k.repeat) return;
        // The key code follows the layout and the scancode the physical place: on a French AZERTY
        // keyboard the key right of Tab gives "A" and "Q".
        devices.key(SDL_GetKeyName(k.keysym.sym), SDL_GetScancodeName(k.keysym.scancode), down);
    }

    void on_mouse_button(const SDL_MouseButtonEvent& b) {
        // SDL also makes mouse events out of touches. They are dropped because on_finger() already
        // handles the touch, and one tap would otherwise count twice.
        if (b.which == SDL_TOUCH_MOUSEID) return;
        devices.mouse_button(b.button, b.type == SDL_MOUSEBUTTONDOWN, static_cast<float>(b.x),
                             static_cast<float>(b.y));
    }

    void on_mouse_motion(const SDL_MouseMotionEvent& m) {
        if (m.which == SDL_TOUCH_MOUSEID) return;
        devices.mouse_motion(static_cast<float>(m.x), static_cast<float>(m.y), static_cast<float>(m.xrel),
                             static_cast<float>(m.yrel));
    }

    void on_finger(const SDL_TouchFingerEvent& f) {
        const auto finger = static_cast<int64_t>(f.fingerId);
        if (f.type == SDL_FINGERDOWN)
            devices.touch_down(finger, f.x, f.y);
        else if (f.type == SDL_FINGERMOTION)
            devices.touch_move(finger, f.x, f.y);
        else
            devices.touch_up(finger, f.x, f.y);
    }

    // The added event carries a device index, which is only good for opening. The removed and axis
    // events carry an instance id, so pads is keyed by that.
    void on_pad_added(int device) {
        SDL_GameController* pad = SDL_GameControllerOpen(device);
        if (!pad) {
            Log::warning(std::string("gamepad: cannot open it: ") + SDL_GetError());
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        // SDL counts the opens of one controller, so this close undoes only the second open and
        // the handle in pads stays valid.
        if (pads.count(id)) {
            SDL_GameControllerClose(pad);
            return;
        }
        pads[id] = pad;
        const char* name = SDL_GameControllerName(pad);
        Log::info(std::string("gamepad: ") + (name ? name : "unnamed") + " connected");
    }

    void on_pad_removed(SDL_JoystickID id) {
        auto it = pads.find(id);
        if (it == pads.end()) return;
        SDL_GameControllerClose(it->second);
        pads.erase(it);
        // All gamepads feed one source, and the one that left can send no more releases. The reset
        // clears what it held, along with anything held on another pad.
        devices.pad_reset();
    }

    void on_pad_axis(const SDL_ControllerAxisEvent& a) {
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(a.which);
        if (!pad) return;
        // An event tells of one axis, but stick() wants both. Reading the current values from the
        // pad keeps the other axis from being lost or set to zero.
        auto get = [pad](SDL_GameControllerAxis axis) {
            return axis_value(SDL_GameControllerGetAxis(pad, axis));
        };
        switch (a.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
            case SDL_CONTROLLER_AXIS_LEFTY:
                // Sticks count y downwards; the input layer counts it up.
                devices.stick(0, get(SDL_CONTROLLER_AXIS_LEFTX), -get(SDL_CONTROLLER_AXIS_LEFTY));
                break;
            case SDL_CONTROLLER_AXIS_RIGHTX:
            case SDL_CONTROLLER_AXIS_RIGHTY:
                devices.stick(1, get(SDL_CONTROLLER_AXIS_RIGHTX), -get(SDL_CONTROLLER_AXIS_RIGHTY));
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                // A trigger is a single axis, so the event's own value is enough.
                devices.trigger("Pad Left Trigger", axis_value(a.value));
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                devices.trigger("Pad Right Trigger", axis_value(a.value));
                break;
            default:
                break;
        }
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                closing = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
            case SDL_APP_LOWMEMORY:
            case SDL_APP_TERMINATING:
                on_lifecycle(e.type);
                break;
            case SDL_WINDOWEVENT:
                on_window(e.window);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                on_key(e.key);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                on_mouse_button(e.button);
                break;
            case SDL_MOUSEMOTION:
                on_mouse_motion(e.motion);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                on_finger(e.tfinger);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                on_pad_added(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                on_pad_removed(e.cdevice.which);
                break;
            case SDL_CONTROLLERAXISMOTION:
                on_pad_axis(e.caxis);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const char* name = pad_control(e.cbutton.button))
                    devices.pad_button(name, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            default:
                break;
        }
    }
};

EventPump::EventPump(Engine& engine, Window& window, std::function<void(const RecordedEvent&)> observer)
    : impl_(std::make_unique<Impl>(engine, window)) {
    // A failure here costs only the gamepads; the keyboard, mouse and touches work on.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("gamepads: unavailable (") + SDL_GetError() + ")");
    Impl& m = *impl_;
    m.input = engine.system<InputSystem>();
    // Must come before update_screen() below, so that a recording starts with the screen's size.
    m.devices.set_observer(std::move(observer));
    // Starts from the engine's own state, so the first update_pause() reports only a real
    // difference.
    m.reported_pause = engine.application_paused();
    m.update_screen();
}

EventPump::~EventPump() {
    // The handles must be closed while the controller subsystem is still running, so this comes
    // before SDL_QuitSubSystem.
    for (auto& [id, pad] : impl_->pads) SDL_GameControllerClose(pad);
    impl_->pads.clear();
    if (impl_->cursor_applied) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_SetWindowGrab(impl_->sdl, SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void EventPump::poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) impl_->handle(e);
}

// The flag is not cleared once set, so the caller may ask at any time after poll().
bool EventPump::close_requested() const {
    return impl_->closing;
}

void EventPump::apply_cursor() {
    Impl& m = *impl_;
    if (!m.input) return;
    const CursorLockMode mode = m.input->cursor_lock_mode();
    const bool visible = m.input->cursor_visible();
    // This is called every frame, so SDL is bothered only when the mode or the visibility has
    // changed.
    if (m.cursor_applied && mode == m.applied_mode && visible == m.applied_visible) return;
    m.cursor_applied = true;
    m.applied_mode = mode;
    m.applied_visible = visible;
    // Drivers without a pointer (offscreen) refuse these; the input layer's state stays the truth.
    SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(m.sdl, mode == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    // Locking hides the cursor whatever the visibility says; in the other modes the visibility
    // decides.
    SDL_ShowCursor(mode != CursorLockMode::Locked && visible ? SDL_ENABLE : SDL_DISABLE);
}

bool EventPump::rumble(float strength, int milliseconds) {
    // Strength 0.8 becomes 52428 of 65535. The clamp keeps values outside 0 to 1 from overflowing
    // the 16-bit level.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    bool any = false;
    // The rumble call stands to the left of ||, so it runs for each pad even after one has
    // succeeded. The result is true if at least one pad accepted it, and a pad without motors does
    // not count.
    for (auto& [id, pad] : impl_->pads)
        any = SDL_GameControllerRumble(pad, level, level, static_cast<Uint32>(std::max(0, milliseconds))) ==
                  0 ||
              any;
    return any;
}

int EventPump::gamepad_count() const {
    return static_cast<int>(impl_->pads.size());
}

// The source belongs to the pump's DeviceInput, so the pointer must not be kept longer than the
// pump.
ControlSource* EventPump::keyboard() {
    return impl_->devices.keyboard();
}

MouseSource* EventPump::mouse() {
    return impl_->devices.mouse();
}

GamepadSource* EventPump::gamepad() {
    return impl_->devices.gamepad();
}

// Goes through DeviceInput so that the quit reaches the recording before the platform is asked to
// quit.
void EventPump::close() {
    impl_->devices.close();
}

}  // namespace engine
