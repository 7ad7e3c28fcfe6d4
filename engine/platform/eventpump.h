#pragma once
// The desktop build's event loop half: it takes the window's events each frame and hands them to
// the engine.
//   - keyboard keys, mouse buttons and gamepad buttons go to the input layer through the bindings of
//     the input settings' "keys" section; gamepad sticks drive the movement and look axes;
//   - while the cursor is locked (engine::Input), mouse movement is the look axes and mouse buttons
//     are controls; while it is free, the mouse acts as a touch on the interface (pointer 0 for the
//     left button, 1 and 2 for the middle and right), and real touches are pointers 10 and up;
//   - resizing sets the screen of the render world and of the interface (drawable pixels);
//   - losing focus or being minimised pauses the application (Engine::set_application_paused),
//     and regaining focus resumes it; held keys are let go when the focus goes;
//   - a phone's lifecycle events: going to the background pauses the application as losing focus
//     does (the game pauses, sounds pause; stored keys are on disk at every write), coming back
//     resumes it; low memory lets the engine drop what it can read again (Engine::release_memory);
//     being terminated asks the run to end;
//   - F11 and Alt+Enter switch full screen; closing the window asks the run to end.
// After each frame apply_cursor() gives the window the cursor state game code asked for.

#include <memory>

namespace engine {

class ControlSource;
class Engine;
class GamepadSource;
class MouseSource;
class Window;

class EventPump {
public:
    // Pointer ids the mouse and touches use.
    static constexpr int kMousePointer = 0;
    static constexpr int kFirstTouchPointer = 10;

    EventPump(Engine& engine, Window& window);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Handles every waiting event.
    void poll();
    // The window was closed (or the system asked the application to quit).
    bool close_requested() const;
    // Locks, confines, shows or hides the cursor as the input layer's cursor state says.
    void apply_cursor();
    // Rumbles every open gamepad; false when none is open.
    bool rumble(float strength, int milliseconds);
    int gamepad_count() const;

    // The device sources (null without an input system in the engine).
    ControlSource* keyboard();
    MouseSource* mouse();
    GamepadSource* gamepad();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
