#pragma once
// A button: a touch that goes down and is lifted on it, while it is clickable, calls its on_click
// bindings in order (then the listeners code added). Its target graphic shows the normal, pressed
// and disabled colours.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/uicall.h"
#include "engine/ui/uicontrol.h"

namespace engine {

class Button : public UiControl {
public:
    Graphic* target_graphic = nullptr;  // the graphic on the button's own object when not set
    Color normal_color{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressed_color{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<UiCall> on_click;
    // A named button of the input layer (a key, a gamepad button) that clicks it too, while it is
    // clickable and nothing drawn over it takes touches; empty: none. The desktop's way to the
    // controls a phone player touches.
    std::string shortcut;

    // Runs after the scene's bindings, on every click.
    void add_listener(std::function<void()> listener);
    void remove_all_listeners();

    // Clicks the button if it is clickable now; returns whether it did.
    bool press();
    // A pointer holds the button down.
    bool pressed() const { return pointers_ > 0; }
    // The colour its state gives the target graphic now.
    Color state_color() const;
    void refresh_tint();

    bool on_pointer_down(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e) override;
    void on_pointer_click(const PointerEvent& e) override;

    void awake() override;
    void on_enable() override;
    void on_disable() override;

private:
    std::vector<std::function<void()>> listeners_;
    int pointers_ = 0;
};

}  // namespace engine
