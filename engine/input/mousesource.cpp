/*
 * Turns the movement gathered between frames into one frame's axis values, y flipped upwards.
 */
#include "engine/input/mousesource.h"

namespace engine {

void MouseSource::begin_frame() {
    ControlSource::begin_frame();
    set_axis(axis_x, gathered_.x * sensitivity);
    set_axis(axis_y, -gathered_.y * sensitivity);
    gathered_ = math::Vec2(0.0f);
}

}  // namespace engine
