#pragma once
// An on-screen move stick: a touch that goes down on it drags the knob within `radius` canvas
// units of the stick's centre, and the knob's offset over the radius feeds two axes of the input
// layer (each -1..1, together inside the unit circle). Lifting the touch centres the knob.

#include <string>

#include "engine/input/inputsource.h"
#include "engine/math/mathf.h"
#include "engine/ui/recttransform.h"
#include "engine/ui/uicontrol.h"

namespace engine {

class TouchJoystick : public UiControl {
public:
    std::string axis_x = "Horizontal";
    std::string axis_y = "Vertical";
    float radius = 64.0f;           // canvas units of full deflection
    RectTransform* knob = nullptr;  // follows the drag (optional)

    // The deflection now, each component -1..1.
    math::Vec2 value() const { return value_; }

    bool on_pointer_down(const PointerEvent& e) override;
    void on_pointer_drag(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e) override;

    void awake() override;
    void on_enable() override;
    void on_disable() override;

private:
    void follow(math::Vec2 canvas_point);
    void centre();

    InputChannel channel_;
    math::Vec2 value_{0.0f};
    math::Vec2 knob_rest_{0.0f};
    int pointer_ = 0;
    bool tracking_ = false;
};

}  // namespace engine
