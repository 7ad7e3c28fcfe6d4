#pragma once
// An on-screen drag area for looking around: the movement of a touch dragged on it, in canvas
// units times `sensitivity`, feeds two axes of the input layer ("Mouse X" to the right, "Mouse Y"
// upwards) as the movement of each frame, the way a mouse does.

#include <string>

#include "engine/input/inputsource.h"
#include "engine/math/mathf.h"
#include "engine/ui/uicontrol.h"

namespace engine {

class TouchLookPad : public UiControl {
public:
    std::string axis_x = "Mouse X";
    std::string axis_y = "Mouse Y";
    float sensitivity = 0.02f;  // axis units per canvas unit dragged

    // What the axes give in this frame.
    math::Vec2 frame_value() const { return source_.published; }

    bool on_pointer_down(const PointerEvent& e) override;
    void on_pointer_drag(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e) override;

    void on_enable() override;
    void on_disable() override;

private:
    // Publishes the movement gathered since the last frame when a frame begins.
    struct Source : InputSource {
        TouchLookPad* pad = nullptr;
        math::Vec2 gathered{0.0f};
        math::Vec2 published{0.0f};
        void begin_frame() override;
        void report(InputReport& out) const override;
        bool touch() const override { return true; }
        void reset();
    };
    Source source_;
    math::Vec2 last_{0.0f};
    int pointer_ = 0;
    bool tracking_ = false;
};

}  // namespace engine
