#pragma once
// How much the renderer spends on a frame: the share of the screen's pixels the world is drawn at
// (the interface is always drawn at the full size), how many lights may light one draw per pixel,
// and the share of each particle emitter's max_particles that may live at once. The render world
// holds the running game's choice and hands it to the renderer with each frame's draw list.

namespace engine {

struct RenderQuality {
    float render_scale = 1.0f;     // 0.25..1, of the screen's width and height
    int pixel_lights = 8;          // 0..8 lights per draw lit per pixel
    float particle_budget = 1.0f;  // 0..1, of max_particles

    // The values brought into their ranges.
    RenderQuality clamped() const;
    // The emitter limit `max_particles` under this budget (at least 1 when max_particles is).
    int particle_limit(int max_particles) const;
    bool operator==(const RenderQuality&) const = default;
};

}  // namespace engine
