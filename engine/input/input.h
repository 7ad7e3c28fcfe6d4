#pragma once
// The input layer as game code reads it: named axes and buttons, and the cursor state.
//
//   float h = engine::Input::get_axis_raw("Horizontal");
//   if (engine::Input::get_button_down("Jump")) ...
//
// Without an input system every read is 0 / false and cursor changes are ignored.

#include <string_view>

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

class Input {
public:
    // Smoothed value of an axis (digital axes move towards the raw value over time).
    static float get_axis(std::string_view name);
    // The value the sources give now, unsmoothed.
    static float get_axis_raw(std::string_view name);
    static bool get_button(std::string_view name);       // held
    static bool get_button_down(std::string_view name);  // went down this frame
    static bool get_button_up(std::string_view name);    // was released this frame

    static CursorLockMode cursor_lock_mode();
    static void set_cursor_lock_mode(CursorLockMode mode);
    static bool cursor_visible();
    static void set_cursor_visible(bool visible);
};

}  // namespace engine
