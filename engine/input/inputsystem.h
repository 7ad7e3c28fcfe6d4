#pragma once
// The touch-input layer's system: it combines the sources into named axes and buttons once a
// frame (in begin_frame, and again whenever a source changes during the frame), smooths the
// digital axes, and keeps the cursor state. Game code reads it through engine::Input.
//
// Buttons: held, down (went down this frame), up (was released this frame), judged against the
// state at the end of the previous frame (the render phase). What a source does during a frame
// counts for that frame; what it does between two frames counts for the next one. Axes: the raw value is the
// largest in magnitude of what the sources give and of +1 / -1 from the buttons that feed the axis (both
// directions held give 0). A digital axis's value moves towards the raw value by sensitivity x frame time,
// back to 0 by gravity x frame time while the raw value is 0, and with snap jumps to 0 first when the raw
// value has the other sign. Frame time is unscaled, so input works at time scale 0.
//
// Inside a physics step (trigger and collision callbacks) "down" means something else: a press is
// latched for the first physics step after it, so that every press is seen there once, however the
// frame's steps fall (a frame may run none, one or several).

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/inputconfig.h"
#include "engine/input/inputsource.h"

namespace engine {

// The kind of device the player used last: what the on-screen controls name their keys for.
enum class InputDevice { Touch, Keyboard, Gamepad };

class InputSystem : public System {
public:
    explicit InputSystem(InputConfig config = {});
    ~InputSystem() override;
    // The running engine's input system, or null.
    static InputSystem* find();

    void begin_frame() override;
    // The end of the frame: the state the next frame's edges are judged against.
    void render() override;

    // Sources (not owned); a source leaves by itself when it is destroyed. The names a source
    // feeds are declared with it.
    void add_source(InputSource* source, std::initializer_list<std::string_view> axes = {},
                    std::initializer_list<std::string_view> buttons = {});
    void remove_source(InputSource* source);
    // A device of the player's (keyboard, mouse, gamepad), as opposed to the on-screen controls and
    // scripts: what it gives passes the device gate.
    void set_device(InputSource* source, bool device = true);
    // While the gate is closed (the on-screen controls are hidden), devices give nothing but the
    // names in `passing` (the shortcuts of the interface controls that can be pressed).
    void set_device_gate(bool open, std::set<std::string, std::less<>> passing = {});
    bool device_gate_open() const { return gate_open_; }
    // The source that scripts drive (axis, press, release, tap).
    InputChannel& script_source() { return script_; }

    // Names beyond the configuration (an on-screen control that feeds an axis of its own). An axis
    // that no configuration describes is analog.
    void declare_axis(std::string_view name);
    void declare_button(std::string_view name);
    bool has_axis(std::string_view name) const { return axes_.count(name) > 0; }
    bool has_button(std::string_view name) const { return buttons_.count(name) > 0; }

    // Reads. A name that is not an axis but a button reads as an axis of 1 while held. An unknown
    // name reads as 0 / false and is logged once.
    float axis(std::string_view name) { return read_axis(name, false); }
    float axis_raw(std::string_view name) { return read_axis(name, true); }
    bool button(std::string_view name);
    bool button_down(std::string_view name);
    bool button_up(std::string_view name);

    // What the sources give an axis directly (sticks, the mouse, scripts), leaving out the buttons
    // that feed it; and every axis and button name. For tools that turn a run into a script.
    float axis_reported(std::string_view name);
    std::vector<std::string> axis_names() const;
    std::vector<std::string> button_names() const;

    CursorLockMode cursor_lock_mode() const { return lock_mode_; }
    void set_cursor_lock_mode(CursorLockMode mode) { lock_mode_ = mode; }
    bool cursor_visible() const { return cursor_visible_; }
    void set_cursor_visible(bool visible) { cursor_visible_ = visible; }

    const InputConfig& config() const { return config_; }
    // Multiplies what sources report for `axis`: `device` for keyboard, mouse, gamepad and scripts,
    // `touch` for on-screen touch sources (a negative factor turns the axis round). Buttons that
    // feed a digital axis are not scaled. Both 1 by default.
    void set_axis_scale(std::string_view axis, float device, float touch);
    float axis_scale(std::string_view axis, bool touch) const;

    // The device of the last press, touch or deflection (Touch until another is used). The desktop
    // build tells it; scripts leave it alone.
    InputDevice last_device() const { return last_device_; }
    void set_last_device(InputDevice device) { last_device_ = device; }

    // A source changed; the next read combines the sources again.
    void mark_changed() { dirty_ = true; }

private:
    struct AxisState {
        AxisConfig config;
        float raw = 0;
        float value = 0;
        float value_at_frame_start = 0;
        float reported = 0;  // largest-magnitude value the sources report directly
    };
    struct ButtonState {
        bool held = false;
        bool held_last_frame = false;
        bool down = false;
        bool up = false;
        int64_t down_frame = -1;  // the frame of the last press
        int64_t down_step = -1;   // the physics step that sees that press
    };
    class Combiner;

    void settle() {
        if (dirty_) combine();
    }
    void combine();
    void unknown(std::string_view what, std::string_view name);
    const ButtonState* find_button(std::string_view name);
    float read_axis(std::string_view name, bool raw);

    InputConfig config_;
    std::map<std::string, AxisState, std::less<>> axes_;
    std::map<std::string, ButtonState, std::less<>> buttons_;
    std::vector<InputSource*> sources_;
    std::set<InputSource*> devices_;
    bool gate_open_ = true;
    std::set<std::string, std::less<>> passing_;
    InputChannel script_;
    std::set<std::string, std::less<>> logged_;
    struct Scale {
        float device = 1;
        float touch = 1;
    };
    std::map<std::string, Scale, std::less<>> scales_;
    float frame_dt_ = 0;
    bool dirty_ = true;
    CursorLockMode lock_mode_ = CursorLockMode::None;
    bool cursor_visible_ = true;
    InputDevice last_device_ = InputDevice::Touch;
};

// Script commands of the input layer: axis NAME VALUE, press NAME, release NAME, tap NAME.
// Script words cannot hold spaces, so an underscore in NAME stands for a space when no input of
// that exact name exists ("axis Mouse_X 0.5"). Installed by every InputSystem; safe to call again.
void install_input_script_commands();

}  // namespace engine
