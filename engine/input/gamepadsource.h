#pragma once
// Gamepads as a source of the input layer. Buttons and triggers are controls bound by the "keys"
// section of the input settings ("Pad A", "Pad Right Trigger", ...; a trigger holds its control
// while pulled past `trigger_threshold`). The left stick drives the movement axes as a held
// value; the right stick turns the view at `look_speed` look-axis units per second at full
// deflection, published each frame as that frame's movement, as the mouse does.

#include <string>
#include <string_view>

#include "engine/input/controlsource.h"
#include "engine/math/mathf.h"

namespace engine {

class GamepadSource : public ControlSource {
public:
    enum class Stick { Left, Right };

    explicit GamepadSource(const InputConfig& config) : ControlSource(config) {}

    std::string move_x = "Horizontal";
    std::string move_y = "Vertical";
    std::string look_x = "Mouse X";
    std::string look_y = "Mouse Y";
    float dead_zone = 0.2f;          // deflection below which a stick reads 0 (0..1)
    float look_speed = 20.0f;        // look-axis units per second at full deflection
    float trigger_threshold = 0.5f;  // pull (0..1) at which a trigger holds its control

    // A stick's deflection, x to the right and y up, each -1..1.
    void set_stick(Stick stick, float x, float y);
    // A trigger's pull, 0..1, for the control named `control`.
    void set_trigger(std::string_view control, float pull);
    // The deflection after the dead zone, each component -1..1.
    math::Vec2 stick(Stick stick) const { return stick == Stick::Left ? left_ : right_; }
    // Centres both sticks and releases every control (the gamepad went away).
    void reset();

    void begin_frame() override;

private:
    math::Vec2 shaped(float x, float y) const;

    math::Vec2 left_{0.0f};
    math::Vec2 right_{0.0f};
};

}  // namespace engine
