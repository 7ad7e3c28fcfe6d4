/*
 * Keeps the text on its own object in step with the input device last used. on_enable() writes a
 * label at once; after that update() compares the device each frame and calls show() when it has
 * changed. show() prefers the override set for the device, else label_for() searches the bindings
 * for a key name, which the helpers above it shorten. Without an input system the device counts as
 * touch, so the text is empty.
 */
#include "engine/ui/keyhint.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

constexpr std::string_view kPad = "Pad ";

// toupper is undefined for negative values, which a plain char can hold, hence the cast to
// unsigned char.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "Left Shift" -> "SHIFT", "Mouse Left" -> "CLICK", "Keypad Enter" -> "ENTER", "Return" -> "ENTER".
std::string KeyboardLabel(std::string key) {
    static const std::map<std::string, std::string> named = {{"Mouse Left", "CLICK"},
                                                             {"Mouse Right", "R-CLICK"},
                                                             {"Return", "ENTER"},
                                                             {"Keypad Enter", "ENTER"},
                                                             {"Escape", "ESC"}};
    if (auto it = named.find(key); it != named.end()) return it->second;
    // The size check keeps a key that is nothing but the prefix from becoming an empty label.
    for (std::string_view side : {"Left ", "Right "})
        if (key.rfind(side, 0) == 0 && key.size() > side.size()) key = key.substr(side.size());
    return Upper(key);
}

// "Pad A" -> "A", "Pad Right Trigger" -> "RT", "Pad Left Shoulder" -> "LB", "Pad Left Stick" -> "LS".
std::string GamepadLabel(const std::string& key) {
    static const std::map<std::string, std::string> named = {
        {"Right Trigger", "RT"}, {"Left Trigger", "LT"}, {"Right Shoulder", "RB"},
        {"Left Shoulder", "LB"}, {"Right Stick", "RS"},  {"Left Stick", "LS"}};
    // label_for() passes in only keys that start with kPad; a shorter key could make substr throw.
    const std::string rest = key.substr(kPad.size());
    if (auto it = named.find(rest); it != named.end()) return it->second;
    return Upper(rest);
}

}  // namespace

std::string KeyHint::label_for(const InputConfig& config, std::string_view button, InputDevice device) {
    if (device == InputDevice::Touch || button.empty()) return "";
    // Keyboard keys before mouse buttons; among each, the settings' order (alphabetical by name).
    std::string best;
    // Worse than either real rank, so the first match is taken. With "Mouse Left" (2) and "Space"
    // (1) both bound, "Space" wins in whichever order they come; the strict comparison below keeps
    // the earlier of two equals.
    int best_rank = 3;
    for (const auto& [key, buttons] : config.keys) {
        if (std::find(buttons.begin(), buttons.end(), button) == buttons.end()) continue;
        const bool pad = key.rfind(kPad, 0) == 0;
        if (pad != (device == InputDevice::Gamepad)) continue;
        const int rank = key.rfind("Mouse ", 0) == 0 ? 2 : 1;
        if (rank < best_rank) {
            best = key;
            best_rank = rank;
        }
    }
    if (best.empty()) return "";
    return device == InputDevice::Gamepad ? GamepadLabel(best) : KeyboardLabel(best);
}

void KeyHint::show(InputDevice device) {
    auto* text = get_component<Text>();
    if (!text) return;
    std::string label;
    if (device == InputDevice::Keyboard && !keyboard.empty())
        label = keyboard;
    else if (device == InputDevice::Gamepad && !gamepad.empty())
        label = gamepad;
    else if (const InputSystem* in = InputSystem::find())
        label = label_for(in->config(), button, device);
    text->set_text(label);
    // Not reached without a Text, so shown_ stays false and update() tries again each frame until
    // one is there.
    device_ = device;
    shown_ = true;
}

void KeyHint::on_enable() {
    const InputSystem* in = InputSystem::find();
    show(in ? in->last_device() : InputDevice::Touch);
}

void KeyHint::update() {
    const InputSystem* in = InputSystem::find();
    const InputDevice now = in ? in->last_device() : InputDevice::Touch;
    if (!shown_ || now != device_) show(now);
}

NS_REGISTER_AS(engine::KeyHint, "KeyHint") {
    c.field("button", &KeyHint::button);
    c.field("keyboard", &KeyHint::keyboard);
    c.field("gamepad", &KeyHint::gamepad);
}

}  // namespace engine
