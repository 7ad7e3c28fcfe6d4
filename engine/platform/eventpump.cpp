#include "engine/platform/eventpump.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/controlsource.h"
#include "engine/input/gamepadsource.h"
#include "engine/input/inputsystem.h"
#include "engine/input/mousesource.h"
#include "engine/platform/window.h"
#include "engine/render/renderworld.h"
#include "engine/ui/uisystem.h"

namespace engine {

namespace {

const char* mouse_control(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return "Mouse Left";
        case SDL_BUTTON_MIDDLE:
            return "Mouse Middle";
        case SDL_BUTTON_RIGHT:
            return "Mouse Right";
        case SDL_BUTTON_X1:
            return "Mouse X1";
        case SDL_BUTTON_X2:
            return "Mouse X2";
        default:
            return nullptr;
    }
}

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

float axis_value(Sint16 v) {
    return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

}  // namespace

struct EventPump::Impl {
    enum class Route { None, Source, Pointer };

    Engine& engine;
    Window& window;
    SDL_Window* sdl;
    InputSystem* input = nullptr;
    std::unique_ptr<ControlSource> keyboard;
    std::unique_ptr<MouseSource> mouse;
    std::unique_ptr<GamepadSource> gamepad;
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    std::array<Route, 6> mouse_routes{};  // by SDL button number
    std::map<SDL_FingerID, int> fingers;  // touch -> pointer id
    bool focused = true, minimized = false, closing = false;
    bool reported_pause = false;
    bool cursor_applied = false;
    CursorLockMode applied_mode = CursorLockMode::None;
    bool applied_visible = true;
    float scale_x = 1, scale_y = 1;  // drawable pixels per window coordinate
    int pixels_w = 1, pixels_h = 1;

    Impl(Engine& e, Window& w) : engine(e), window(w), sdl(static_cast<SDL_Window*>(w.native())) {}

    bool locked() const { return input && input->cursor_lock_mode() == CursorLockMode::Locked; }
    math::Vec2 to_pixels(float x, float y) const { return {x * scale_x, y * scale_y}; }

    void update_screen() {
        int ww = 1, wh = 1;
        window.drawable_size(&pixels_w, &pixels_h);
        window.size(&ww, &wh);
        pixels_w = std::max(1, pixels_w);
        pixels_h = std::max(1, pixels_h);
        scale_x = static_cast<float>(pixels_w) / static_cast<float>(std::max(1, ww));
        scale_y = static_cast<float>(pixels_h) / static_cast<float>(std::max(1, wh));
        if (auto* world = engine.system<RenderWorld>()) world->set_screen_size(pixels_w, pixels_h);
        if (auto* ui = engine.system<UiSystem>())
            ui->set_screen_size(math::Vec2(static_cast<float>(pixels_w), static_cast<float>(pixels_h)));
    }

    void update_pause() {
        const bool paused = !focused || minimized;
        if (paused == reported_pause) return;
        reported_pause = paused;
        engine.set_application_paused(paused);
    }

    void let_go() {
        if (keyboard) keyboard->release_all();
        if (mouse) mouse->release_all();
        for (auto& r : mouse_routes)
            if (r == Route::Source) r = Route::None;
    }

    void on_window(const SDL_WindowEvent& w) {
        if (w.windowID != window.id()) return;
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                update_screen();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused = false;
                let_go();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimized = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                minimized = false;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                closing = true;
                break;
            default:
                break;
        }
        update_pause();
    }

    void on_key(const SDL_KeyboardEvent& k) {
        const bool down = k.type == SDL_KEYDOWN;
        if (down && !k.repeat &&
            (k.keysym.sym == SDLK_F11 || (k.keysym.sym == SDLK_RETURN && (k.keysym.mod & KMOD_ALT)))) {
            window.set_fullscreen(!window.fullscreen());
            return;
        }
        if (k.repeat || !keyboard) return;
        // The key as the layout names it; failing a binding, as its place on the keyboard names it.
        if (!keyboard->set_control(SDL_GetKeyName(k.keysym.sym), down))
            keyboard->set_control(SDL_GetScancodeName(k.keysym.scancode), down);
    }

    void on_mouse_button(const SDL_MouseButtonEvent& b) {
        if (b.which == SDL_TOUCH_MOUSEID || b.button >= mouse_routes.size()) return;
        const bool down = b.type == SDL_MOUSEBUTTONDOWN;
        Route& route = mouse_routes[b.button];
        const int pointer = kMousePointer + b.button - 1;
        const math::Vec2 at = to_pixels(static_cast<float>(b.x), static_cast<float>(b.y));
        UiSystem* ui = engine.system<UiSystem>();
        if (down) {
            if (route == Route::Pointer && ui) ui->pointer_up(pointer, at);
            if (locked()) {
                route = Route::None;
                if (const char* name = mouse_control(b.button);
                    name && mouse && mouse->set_control(name, true))
                    route = Route::Source;
            } else if (ui && b.button <= SDL_BUTTON_RIGHT) {
                ui->pointer_down(pointer, at);
                route = Route::Pointer;
            }
            return;
        }
        if (route == Route::Source && mouse) mouse->set_control(mouse_control(b.button), false);
        if (route == Route::Pointer && ui) ui->pointer_up(pointer, at);
        route = Route::None;
    }

    void on_mouse_motion(const SDL_MouseMotionEvent& m) {
        if (m.which == SDL_TOUCH_MOUSEID) return;
        if (locked()) {
            if (mouse) mouse->move(static_cast<float>(m.xrel), static_cast<float>(m.yrel));
            return;
        }
        UiSystem* ui = engine.system<UiSystem>();
        if (!ui) return;
        const math::Vec2 at = to_pixels(static_cast<float>(m.x), static_cast<float>(m.y));
        for (Uint8 b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_RIGHT; ++b)
            if (mouse_routes[b] == Route::Pointer) ui->pointer_move(kMousePointer + b - 1, at);
    }

    void on_finger(const SDL_TouchFingerEvent& f) {
        UiSystem* ui = engine.system<UiSystem>();
        if (!ui) return;
        const math::Vec2 at(f.x * static_cast<float>(pixels_w), f.y * static_cast<float>(pixels_h));
        if (f.type == SDL_FINGERDOWN) {
            auto taken = [this](int id) {
                for (const auto& [finger, pointer] : fingers)
                    if (pointer == id) return true;
                return false;
            };
            int id = kFirstTouchPointer;
            while (taken(id)) ++id;
            fingers[f.fingerId] = id;
            ui->pointer_down(id, at);
            return;
        }
        auto it = fingers.find(f.fingerId);
        if (it == fingers.end()) return;
        if (f.type == SDL_FINGERMOTION) {
            ui->pointer_move(it->second, at);
        } else {
            ui->pointer_up(it->second, at);
            fingers.erase(it);
        }
    }

    void on_pad_added(int device) {
        SDL_GameController* pad = SDL_GameControllerOpen(device);
        if (!pad) {
            Log::warning(std::string("gamepad: cannot open it: ") + SDL_GetError());
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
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
        if (gamepad) gamepad->reset();
    }

    void on_pad_axis(const SDL_ControllerAxisEvent& a) {
        if (!gamepad) return;
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(a.which);
        if (!pad) return;
        auto get = [pad](SDL_GameControllerAxis axis) {
            return axis_value(SDL_GameControllerGetAxis(pad, axis));
        };
        switch (a.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
            case SDL_CONTROLLER_AXIS_LEFTY:
                // Sticks count y downwards; the input layer counts it up.
                gamepad->set_stick(GamepadSource::Stick::Left, get(SDL_CONTROLLER_AXIS_LEFTX),
                                   -get(SDL_CONTROLLER_AXIS_LEFTY));
                break;
            case SDL_CONTROLLER_AXIS_RIGHTX:
            case SDL_CONTROLLER_AXIS_RIGHTY:
                gamepad->set_stick(GamepadSource::Stick::Right, get(SDL_CONTROLLER_AXIS_RIGHTX),
                                   -get(SDL_CONTROLLER_AXIS_RIGHTY));
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                gamepad->set_trigger("Pad Left Trigger", axis_value(a.value));
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                gamepad->set_trigger("Pad Right Trigger", axis_value(a.value));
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
                if (const char* name = pad_control(e.cbutton.button); name && gamepad)
                    gamepad->set_control(name, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            default:
                break;
        }
    }
};

EventPump::EventPump(Engine& engine, Window& window) : impl_(std::make_unique<Impl>(engine, window)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("gamepads: unavailable (") + SDL_GetError() + ")");
    Impl& m = *impl_;
    m.input = engine.system<InputSystem>();
    if (m.input) {
        m.keyboard = std::make_unique<ControlSource>(m.input->config());
        m.mouse = std::make_unique<MouseSource>(m.input->config());
        m.gamepad = std::make_unique<GamepadSource>(m.input->config());
        m.input->add_source(m.keyboard.get());
        m.input->add_source(m.mouse.get());
        m.input->add_source(m.gamepad.get());
        for (InputSource* device :
             {static_cast<InputSource*>(m.keyboard.get()), static_cast<InputSource*>(m.mouse.get()),
              static_cast<InputSource*>(m.gamepad.get())})
            m.input->set_device(device);
    }
    m.reported_pause = engine.application_paused();
    m.update_screen();
}

EventPump::~EventPump() {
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

bool EventPump::close_requested() const {
    return impl_->closing;
}

void EventPump::apply_cursor() {
    Impl& m = *impl_;
    if (!m.input) return;
    const CursorLockMode mode = m.input->cursor_lock_mode();
    const bool visible = m.input->cursor_visible();
    if (m.cursor_applied && mode == m.applied_mode && visible == m.applied_visible) return;
    m.cursor_applied = true;
    m.applied_mode = mode;
    m.applied_visible = visible;
    // Drivers without a pointer (offscreen) refuse these; the input layer's state stays the truth.
    SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(m.sdl, mode == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(mode != CursorLockMode::Locked && visible ? SDL_ENABLE : SDL_DISABLE);
}

bool EventPump::rumble(float strength, int milliseconds) {
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    bool any = false;
    for (auto& [id, pad] : impl_->pads)
        any = SDL_GameControllerRumble(pad, level, level, static_cast<Uint32>(std::max(0, milliseconds))) ==
                  0 ||
              any;
    return any;
}

int EventPump::gamepad_count() const {
    return static_cast<int>(impl_->pads.size());
}

ControlSource* EventPump::keyboard() {
    return impl_->keyboard.get();
}

MouseSource* EventPump::mouse() {
    return impl_->mouse.get();
}

GamepadSource* EventPump::gamepad() {
    return impl_->gamepad.get();
}

}  // namespace engine
