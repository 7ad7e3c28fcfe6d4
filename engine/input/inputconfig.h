#pragma once
// The named axes and buttons of the input layer, as assets/settings/input.json gives them:
//
//   { "buttons": ["Fire1", "Jump", "Left", "Right", ...],
//     "axes": { "Horizontal": { "positive": ["Right"], "negative": ["Left"],
//                               "sensitivity": 3, "gravity": 3, "dead": 0.001, "snap": true },
//               "Mouse X":    { "analog": true } },
//     "keys": { "D": ["Right"], "Space": ["Jump"] } }
//
// A digital axis moves smoothly towards the value its sources and buttons give it; an analog
// axis is that value itself. "keys" maps desktop key names to the buttons they hold; the desktop
// build reads it.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/status.h"

namespace engine {

struct AxisConfig {
    std::string name;
    std::vector<std::string> positive;  // buttons that push the raw value to +1
    std::vector<std::string> negative;  // buttons that push it to -1
    float sensitivity = 3.0f;           // units per second towards the raw value
    float gravity = 3.0f;               // units per second back to 0 while the raw value is 0
    float dead = 0.001f;                // raw values of smaller magnitude count as 0
    bool snap = false;                  // jump to 0 when the raw value reverses sign
    bool analog = false;                // the value is the raw value, unsmoothed (drags, sticks)
};

struct InputConfig {
    std::vector<AxisConfig> axes;
    std::vector<std::string> buttons;
    std::map<std::string, std::vector<std::string>> keys;

    const AxisConfig* axis(const std::string& name) const;

    // Reads a configuration document; the message names `label`, the entry and what is wrong.
    static Status parse(const nlohmann::json& doc, const std::string& label, InputConfig* out);
    static Status load(const std::filesystem::path& file, InputConfig* out);
    // assets/settings/input.json
    static Status load_bundled(InputConfig* out);

    // A player's own bindings over these: a document of the same format, any subset of it. Its
    // "keys" replace the bindings of the keys it names (null or an empty list unbinds a key), its
    // "axes" change the fields they name, its "buttons" add buttons. On failure nothing changes and
    // the message reads "FILE:LINE: entry: what is wrong".
    Status apply_override(const nlohmann::json& doc, const std::string& label, const std::string& text);
    Status load_override(const std::filesystem::path& file);
};

}  // namespace engine
