#pragma once
// Colours (RGBA, 0..1) and 32-bit layer masks, as scene fields use them.

#include <cstdint>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
};

// Bit n set means layer n is included.
struct LayerMask {
    uint32_t value = 0;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t v) : value(v) {}
    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static constexpr LayerMask everything() { return LayerMask(0xFFFFFFFFu); }
    // Every layer but layer 2, which ignores rays.
    static constexpr LayerMask default_raycast() { return LayerMask(0xFFFFFFFFu & ~(1u << 2)); }
    bool operator==(const LayerMask&) const = default;
};

inline constexpr int kIgnoreRaycastLayer = 2;

}  // namespace engine
