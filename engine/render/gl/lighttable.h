#pragma once
// The lights of one frame as the OpenGL renderer hands them to its shaders: a table of at most
// glshaders::kLightsPerFrame lights (those that give any light; directional ones first, then the
// nearest to the eye), laid out as the shaders' std140 "Lights" block, and for each draw the
// table slots of the lights that reach its box, nearest first, at most kLightsPerDraw.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/drawlist.h"
#include "engine/render/gl/glshaders.h"

namespace engine {

class LightTable {
public:
    static constexpr int kMaxLights = glshaders::kLightsPerFrame;
    static constexpr int kPerDraw = glshaders::kLightsPerDraw;
    static constexpr uint8_t kNone = 255;  // an unused slot
    using Slots = std::array<uint8_t, kPerDraw>;

    // Takes the frame's lights; `eye` is where the frame is seen from (the first camera).
    void build(const std::vector<DrawLight>& lights, math::Vec3 eye);
    int count() const { return static_cast<int>(lights_.size()); }
    const DrawLight& light(int slot) const { return *lights_[static_cast<size_t>(slot)]; }

    // The slots of the lights that reach `box`, nearest first; the rest are kNone. Returns how many.
    int pick(const Bounds& box, Slots& out) const;
    // Light arriving at a point from the picked lights (colour x intensity x falloff, no surface
    // angle): what lit particles are tinted by.
    math::Vec3 light_at(math::Vec3 point, const Slots& slots) const;

    // The std140 block: four arrays of kMaxLights vec4 (position and range, direction and type,
    // colour x intensity, cone).
    const float* block() const { return block_.data(); }
    static constexpr size_t block_bytes() { return sizeof(float) * 4 * 4 * kMaxLights; }

private:
    std::vector<const DrawLight*> lights_;
    std::array<float, 4 * 4 * kMaxLights> block_{};
};

}  // namespace engine
