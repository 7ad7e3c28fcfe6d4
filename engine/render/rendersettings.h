#pragma once
// A scene's look: fog, ambient light and sky, read from the scene file's "settings".
//
//   "settings": { "fog": true, "fog_color": "#0a0d14", "fog_mode": "exponential_squared",
//                 "fog_density": 0.06, "fog_start": 5, "fog_end": 60,
//                 "ambient_light": "#1a1f2e", "sky_color": "#05070d" }
// Keys left out keep the defaults, which are the game's night: a dark blue-black sky and thick fog.
// Keys of other systems in "settings" are ignored.

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/fields.h"
#include "engine/render/datafields.h"

namespace engine {

// Linear: fog grows from fog_start to fog_end (units from the camera). Exponential: visibility
// falls as exp(-density x distance); squared: exp(-(density x distance)^2).
enum class FogMode { Linear, Exponential, ExponentialSquared };

template <>
struct EnumNames<FogMode> {
    static constexpr std::pair<FogMode, const char*> values[] = {
        {FogMode::Linear, "linear"},
        {FogMode::Exponential, "exponential"},
        {FogMode::ExponentialSquared, "exponential_squared"}};
};
template <>
struct FieldTraits<FogMode> : EnumField<FogMode> {};

struct RenderSettings {
    bool fog = true;
    Color fog_color{0.035f, 0.045f, 0.07f, 1.0f};
    FogMode fog_mode = FogMode::ExponentialSquared;
    float fog_density = 0.06f;  // per unit
    float fog_start = 5.0f;     // units
    float fog_end = 60.0f;      // units
    Color ambient_light{0.09f, 0.1f, 0.14f, 1.0f};
    Color sky_color{0.02f, 0.025f, 0.05f, 1.0f};

    // How much of a surface's colour survives at `distance` units (1: no fog, 0: all fog).
    float fog_factor(float distance) const;
    // At most how far the fog factor, taken at the corners of a triangle and blended across it as
    // a renderer carries values over a triangle, strays from the true factor inside it, for
    // triangles that lie between `nearest` and `farthest` units from the camera and whose points
    // each lie within `triangle_radius` units of its corners (the circle through the corners;
    // half the box's diagonal for the faces of a box).
    float vertex_fog_error(float nearest, float farthest, float triangle_radius) const;

    // Reads the render keys of a scene's settings into `out` (left untouched on failure); the
    // message names the key at fault.
    static std::string parse(const nlohmann::json& settings, RenderSettings* out);
};

}  // namespace engine
