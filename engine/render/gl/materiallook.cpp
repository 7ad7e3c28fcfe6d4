/*
 * Turns a material's colour, tiling and optional vectors, and the scene's fog settings, into the
 * plain values that the surface shaders take.
 */
#include "engine/render/gl/materiallook.h"

#include "engine/render/material.h"

namespace engine {

Color tinted(const Material& m) {
    Color c = m.color;
    if (m.vectors.count("_TintColor")) {
        const math::Vec4 t = m.get_vector("_TintColor");
        c = Color(c.r * t.x, c.g * t.y, c.b * t.z, c.a * t.w);
    }
    return c;
}

math::Vec4 uv_transform(const Material& m, float time) {
    math::Vec2 offset(0.0f);
    if (auto it = m.vectors.find("_panning"); it != m.vectors.end()) {
        offset = math::Vec2(it->second.x, it->second.y) * time;
        // Whole tiles are dropped so the offset does not grow with time: a speed of -0.25 at 3 s
        // gives -0.75, less its floor of -1, so 0.25.
        offset -= glm::floor(offset);
    }
    return {m.tiling.x, m.tiling.y, offset.x, offset.y};
}

int fog_mode(const RenderSettings& s) {
    if (!s.fog) return 0;
    switch (s.fog_mode) {
        case FogMode::Linear:
            return 1;
        case FogMode::Exponential:
            return 2;
        case FogMode::ExponentialSquared:
            return 3;
    }
    return 0;
}

}  // namespace engine
