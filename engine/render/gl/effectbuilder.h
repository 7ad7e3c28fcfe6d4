#pragma once
// Lines and particles as camera-facing quads, built on the CPU for one camera each frame: four
// vertices a quad, in the order (0, 1, 2), (2, 1, 3) draws them.
//   - a line is a strip of quads along its points, as wide as its widths say across the view,
//     its colour running from the start colour to the end colour, v running across it;
//   - a particle is a square of its size facing the camera; particles blended as transparent are
//     laid out farthest first, and lit ones take the light at the middle of their cloud.

#include <vector>

#include "engine/render/drawlist.h"
#include "engine/render/gl/lighttable.h"

namespace engine {

class EffectBuilder {
public:
    struct Vertex {
        float x, y, z, u, v, r, g, b, a;
    };

    void clear() { vertices_.clear(); }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    size_t quads() const { return vertices_.size() / 4; }

    void add_line(const DrawLine& line, math::Vec3 eye);
    void add_particles(const DrawList& list, const DrawParticles& p, const DrawCamera& cam,
                       const LightTable& lights);

private:
    std::vector<Vertex> vertices_;
};

}  // namespace engine
