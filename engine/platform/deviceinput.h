#pragma once
// What the devices hand the game between two frames, in the game's terms and free of the windowing
// library's types: keys by name, mouse buttons and movement, touches, gamepad sticks, triggers and
// buttons, the screen's size, going to the background and closing the window. The event pump turns
// the window's events into these calls; a replay makes the same calls from a recording, so both
// take one path into the game.
//   - keys, mouse buttons and gamepad buttons reach the input layer through the bindings of the
//     input settings' "keys" section; gamepad sticks drive the movement and look axes;
//   - while the cursor is locked (engine::Input), mouse movement is the look axes and mouse buttons
//     are controls; while it is free, the mouse acts as a touch on the interface (pointer 0 for the
//     left button, 1 and 2 for the middle and right), and real touches are pointers 10 and up;
//   - the screen size goes to the render world and the interface (drawable pixels).
// Every call is also handed, as a RecordedEvent, to the observer if one is set (a recording).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "engine/automation/recording.h"
#include "engine/math/mathf.h"

namespace engine {

class ControlSource;
class Engine;
class GamepadSource;
class InputSystem;
class MouseSource;

class DeviceInput {
public:
    static constexpr int kMousePointer = 0;
    static constexpr int kFirstTouchPointer = 10;

    explicit DeviceInput(Engine& engine);
    ~DeviceInput();
    DeviceInput(const DeviceInput&) = delete;
    DeviceInput& operator=(const DeviceInput&) = delete;

    // A key as the layout names it and as its place on the keyboard names it (tried when the
    // layout's name is not bound).
    void key(std::string_view layout_name, std::string_view place_name, bool down);
    // Mouse button 1 left, 2 middle, 3 right, 4-5 the side buttons; window coordinates.
    void mouse_button(int button, bool down, float x, float y);
    void mouse_motion(float x, float y, float dx, float dy);
    // A finger at a point given as fractions of the window.
    void touch_down(int64_t finger, float x, float y);
    void touch_move(int64_t finger, float x, float y);
    void touch_up(int64_t finger, float x, float y);
    // Sticks count y upwards; values -1 to 1.
    void stick(int which, float x, float y);
    void trigger(std::string_view control, float pull);
    void pad_button(std::string_view control, bool down);
    void pad_reset();
    // Every key and mouse button let go (the window lost the focus).
    void release_all();
    void screen(int pixels_w, int pixels_h, float scale_x, float scale_y);
    void set_paused(bool paused);
    // The window was closed: the application quits.
    void close();

    // Makes the call a recorded event stands for (device events only).
    void apply(const RecordedEvent& e);
    void set_observer(std::function<void(const RecordedEvent&)> observer) { observer_ = std::move(observer); }

    ControlSource* keyboard() { return keyboard_.get(); }
    MouseSource* mouse() { return mouse_.get(); }
    GamepadSource* gamepad() { return gamepad_.get(); }

private:
    enum class Route { None, Source, Pointer };
    bool locked() const;
    math::Vec2 to_pixels(float x, float y) const { return {x * scale_x_, y * scale_y_}; }
    void note(const RecordedEvent& e) {
        if (observer_) observer_(e);
    }

    Engine& engine_;
    InputSystem* input_ = nullptr;
    std::unique_ptr<ControlSource> keyboard_;
    std::unique_ptr<MouseSource> mouse_;
    std::unique_ptr<GamepadSource> gamepad_;
    Route mouse_routes_[6] = {};       // by button number
    std::map<int64_t, int> fingers_;   // finger -> pointer id
    float scale_x_ = 1, scale_y_ = 1;  // drawable pixels per window coordinate
    int pixels_w_ = 1, pixels_h_ = 1;
    std::function<void(const RecordedEvent&)> observer_;
};

}  // namespace engine
