#pragma once
// An on-screen control that holds a named button of the input layer while a touch presses it
// (the shotgun's fire control holds "Fire1"). A press shorter than a frame still counts as one
// frame held.

#include <string>

#include "engine/input/inputsource.h"
#include "engine/ui/uicontrol.h"

namespace engine {

class TouchButton : public UiControl {
public:
    std::string button = "Fire1";

    bool held() const { return pointers_ > 0; }

    bool on_pointer_down(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e) override;

    void on_enable() override;
    void on_disable() override;

private:
    InputChannel channel_;
    int pointers_ = 0;
};

}  // namespace engine
