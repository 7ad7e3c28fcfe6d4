/*
 * Forces quality settings into their ranges and turns the particle share into a per-emitter limit.
 */
#include "engine/render/renderquality.h"

#include <algorithm>
#include <cmath>

namespace engine {

RenderQuality RenderQuality::clamped() const {
    RenderQuality q;
    // clamp would let NaN through, so non-finite values become full scale first.
    q.render_scale = std::isfinite(render_scale) ? std::clamp(render_scale, 0.25f, 1.0f) : 1.0f;
    q.pixel_lights = std::clamp(pixel_lights, 0, 8);
    q.particle_budget = std::isfinite(particle_budget) ? std::clamp(particle_budget, 0.0f, 1.0f) : 1.0f;
    return q;
}

int RenderQuality::particle_limit(int max_particles) const {
    if (max_particles <= 0) return max_particles;
    const int limit = static_cast<int>(std::lround(static_cast<float>(max_particles) * particle_budget));
    // With max_particles 10 and a budget of 0.02, 0.2 rounds to 0 and is raised to 1.
    return std::max(1, limit);
}

}  // namespace engine
