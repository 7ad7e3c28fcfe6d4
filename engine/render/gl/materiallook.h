#pragma once
// How a material's settings reach the shaders: "_TintColor" multiplies its colour, "_panning"
// scrolls its texture (uv units per second of game time), and the scene's fog as the shaders'
// mode number.

#include "engine/render/drawlist.h"

namespace engine {

struct Material;

Color tinted(const Material& m);
// Tiling (xy) and the scroll that "_panning" gives at `time` seconds of game time (zw).
math::Vec4 uv_transform(const Material& m, float time);
// 0 no fog, 1 linear, 2 exponential, 3 exponential squared.
int fog_mode(const RenderSettings& s);

}  // namespace engine
