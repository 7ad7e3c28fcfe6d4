#pragma once
// A device's named controls (keyboard keys, mouse buttons, gamepad buttons) as a source of the
// input layer. The "keys" section of the input settings binds each control name to the buttons it
// holds; a button is held while any control bound to it is. Control names are matched without
// regard to case ("Left Shift", "left shift"). A press shorter than a frame counts as one frame
// held, as with every input channel.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/inputconfig.h"
#include "engine/input/inputsource.h"

namespace engine {

class ControlSource : public InputChannel {
public:
    explicit ControlSource(const InputConfig& config);

    // A control went down or up; controls without a binding are ignored. Returns whether the
    // control is bound.
    bool set_control(std::string_view control, bool down);
    bool control_held(std::string_view control) const;
    // Lets go of every control (the window lost the keyboard, a gamepad was unplugged).
    void release_all();
    // The buttons a control holds (empty when it has no binding).
    const std::vector<std::string>& buttons_of(std::string_view control) const;

private:
    void refresh(const std::vector<std::string>& buttons);

    std::map<std::string, std::vector<std::string>, std::less<>> bindings_;  // lower-case control
    std::set<std::string, std::less<>> held_;                                // lower-case controls
};

}  // namespace engine
