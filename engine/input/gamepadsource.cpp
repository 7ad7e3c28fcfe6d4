#include "engine/input/gamepadsource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace engine {

math::Vec2 GamepadSource::shaped(float x, float y) const {
    math::Vec2 v(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f));
    float length = glm::length(v);
    if (length <= dead_zone || length <= 0.0f) return math::Vec2(0.0f);
    // The travel past the dead zone is rescaled so full deflection still reads 1.
    float scaled = std::min(1.0f, (length - dead_zone) / std::max(1e-6f, 1.0f - dead_zone));
    return v / length * scaled;
}

void GamepadSource::set_stick(Stick stick, float x, float y) {
    math::Vec2 v = shaped(x, y);
    if (stick == Stick::Right) {
        right_ = v;
        return;
    }
    left_ = v;
    set_axis(move_x, v.x);
    set_axis(move_y, v.y);
}

void GamepadSource::set_trigger(std::string_view control, float pull) {
    // A little hysteresis so a trigger resting near the threshold does not chatter.
    bool held = control_held(control);
    float threshold = held ? trigger_threshold - 0.1f : trigger_threshold;
    set_control(control, pull >= threshold);
}

void GamepadSource::reset() {
    set_stick(Stick::Left, 0, 0);
    right_ = math::Vec2(0.0f);
    set_axis(look_x, 0);
    set_axis(look_y, 0);
    release_all();
}

void GamepadSource::begin_frame() {
    ControlSource::begin_frame();
    const float dt = Time::unscaled_delta_time();
    set_axis(look_x, right_.x * look_speed * dt);
    set_axis(look_y, right_.y * look_speed * dt);
}

}  // namespace engine
