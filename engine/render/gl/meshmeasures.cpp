/*
 * Finds the primitive behind a draw and measures its box, so that detail can follow its size on
 * the screen.
 */
#include "engine/render/gl/meshmeasures.h"

#include <algorithm>
#include <cmath>

#include "engine/render/meshrenderer.h"
#include "engine/render/model.h"

namespace engine {

const Primitive* primitive_of(const DrawMesh& d) {
    if (!d.renderer) return nullptr;
    const MeshSource& source = d.renderer->mesh_source();
    if (!source.model) return &source.primitive;
    for (const ModelPart& part : source.model->parts())
        if (part.mesh == d.mesh) return &part.primitive;
    // No part of the model uses this mesh, so callers must handle null.
    return nullptr;
}

const Primitive* round_primitive(const DrawMesh& d) {
    const Primitive* p = primitive_of(d);
    if (!p || p->type == PrimitiveType::Box || p->type == PrimitiveType::Plane) return nullptr;
    return p;
}

bool flat_faced(const DrawMesh& d) {
    if (!d.renderer || d.renderer->mesh_source().model) return false;
    const PrimitiveType t = d.renderer->mesh_source().primitive.type;
    return t == PrimitiveType::Box || t == PrimitiveType::Plane;
}

float nearest_distance(const Bounds& b, math::Vec3 p) {
    // Clamping gives the box's point nearest to p, which is p itself when inside.
    return glm::length(glm::clamp(p, b.min, b.max) - p);
}

float farthest_distance(const Bounds& b, math::Vec3 p) {
    // Taking the farther side on each axis picks the farthest corner.
    return glm::length(glm::max(glm::abs(p - b.min), glm::abs(p - b.max)));
}

float screen_radius(const DrawMesh& d, float pixels_per_unit_at_one, float distance) {
    // The floor on the distance avoids a division by zero.
    return glm::length(d.world_bounds.extents()) * pixels_per_unit_at_one / std::max(distance, 1e-3f);
}

int detail_segments(const Primitive& p, float radius_px) {
    // Solves r x (pi / n)^2 / 2 = 1 pixel for n: 50 px gives 15.7, which the steps raise to 16; 1
    // px or less gives 2.2, so 6 stays.
    const float wanted = math::kPi * std::sqrt(std::max(radius_px, 1.0f) * 0.5f);
    int segments = 6;
    for (int step : {8, 12, 16, 24, 32, 48, 64})
        if (segments < wanted) segments = step;
    return std::min(segments, p.segments);
}

}  // namespace engine
