#pragma once
// "KeyHint": names, in the interface text on its own object, the key that works an on-screen control
// while the player plays with a keyboard or a gamepad, and shows nothing while they play by touch.
// The key is the first one the input settings bind to `button` on that device ("Space", "Pad A");
// `keyboard` or `gamepad`, when set, name it instead (a stick or a group of keys: "WASD").

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/input/inputconfig.h"
#include "engine/input/inputsystem.h"

namespace engine {

class Text;

class KeyHint : public Component {
public:
    std::string button;    // the input button the control holds or the operation's shortcut
    std::string keyboard;  // what to show for the keyboard instead of the bound key
    std::string gamepad;   // the same for the gamepad

    // The label of the key bound to `button` on `device`, short and in capitals ("SPACE", "SHIFT",
    // "A", "RT"); empty for touch or when nothing is bound.
    static std::string label_for(const InputConfig& config, std::string_view button, InputDevice device);

    void on_enable() override;
    void update() override;

private:
    void show(InputDevice device);

    bool shown_ = false;
    InputDevice device_ = InputDevice::Touch;
};

}  // namespace engine
