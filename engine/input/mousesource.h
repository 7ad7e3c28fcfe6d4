#pragma once
// The mouse as a source of the input layer: its buttons are controls bound by the "keys" section
// of the input settings ("Mouse Left", "Mouse Right", "Mouse Middle", "Mouse X1", "Mouse X2"), and
// the movement gathered between two frames feeds "Mouse X" (to the right) and "Mouse Y" (upwards)
// as the movement of each frame, the way the on-screen look pad does. The desktop build feeds it
// only while the cursor is locked; a free cursor acts as a touch instead.

#include <string>

#include "engine/input/controlsource.h"
#include "engine/math/mathf.h"

namespace engine {

class MouseSource : public ControlSource {
public:
    explicit MouseSource(const InputConfig& config) : ControlSource(config) {}

    std::string axis_x = "Mouse X";
    std::string axis_y = "Mouse Y";
    float sensitivity = 0.02f;  // axis units per pixel moved

    // Relative movement in pixels, x to the right and y down as the screen counts it.
    void move(float dx, float dy) { gathered_ += math::Vec2(dx, dy); }
    // What the axes give in this frame.
    math::Vec2 frame_value() const { return {axis(axis_x), axis(axis_y)}; }

    void begin_frame() override;

private:
    math::Vec2 gathered_{0.0f};
};

}  // namespace engine
