#pragma once
// The desktop build's event loop half: it takes the window's events each frame and hands them to
// the engine through DeviceInput (which tells where keys, buttons, the mouse, touches and sticks go).
//   - resizing sets the screen of the render world and of the interface (drawable pixels);
//   - losing focus or being minimised pauses the application (Engine::set_application_paused),
//     and regaining focus resumes it; held keys are let go when the focus goes;
//   - F11 and Alt+Enter switch full screen; closing the window asks the run to end.
// After each frame apply_cursor() gives the window the cursor state game code asked for.

#include <functional>
#include <memory>

namespace engine {

class ControlSource;
class Engine;
class GamepadSource;
class MouseSource;
struct RecordedEvent;
class Window;

class EventPump {
public:
    // Pointer ids the mouse and touches use.
    static constexpr int kMousePointer = 0;
    static constexpr int kFirstTouchPointer = 10;

    // `observer`, when set, hears every input the pump hands the game (a recording).
    EventPump(Engine& engine, Window& window, std::function<void(const RecordedEvent&)> observer = {});
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Handles every waiting event.
    void poll();
    // The window was closed (or the system asked the application to quit).
    bool close_requested() const;
    // The application quits because the window was closed (as a recording notes it).
    void close();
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
