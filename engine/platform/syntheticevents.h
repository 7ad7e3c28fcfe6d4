#pragma once
// Events made up and put in the window's event queue, where the event pump takes them as it takes
// real ones: for tests and automated runs of the desktop build.

#include <string_view>

namespace engine {

class Window;

class SyntheticEvents {
public:
    explicit SyntheticEvents(const Window& window) : window_(window) {}

    // A key by its name ("W", "Space", "Left Shift"); false for a name no key has.
    bool key(std::string_view name, bool down) const;
    // A mouse button (1 left, 2 middle, 3 right) at a point in window coordinates.
    void mouse_button(int button, bool down, float x, float y) const;
    // The mouse moved by (dx, dy) to (x, y), window coordinates.
    void mouse_motion(float x, float y, float dx, float dy) const;
    // A finger (`finger` tells fingers apart) at a point given as fractions of the window.
    void touch(long long finger, bool down, float x, float y) const;
    void focus(bool gained) const;
    void minimize(bool minimized) const;
    void close() const;
    // The lifecycle events a phone's system sends (SDL_APP_*).
    void background(bool entering) const;
    void low_memory() const;
    void terminating() const;

    // A virtual gamepad with the standard layout; false, with SDL's reason in the log, when SDL
    // cannot make one. Its sticks and buttons are set by name ("leftx", "righttrigger", "a").
    bool attach_gamepad();
    void detach_gamepad();
    void gamepad_axis(std::string_view axis, float value) const;
    void gamepad_button(std::string_view button, bool down) const;

private:
    const Window& window_;
    int virtual_index_ = -1;
    void* joystick_ = nullptr;
};

}  // namespace engine
