/*
 * Picks a draw's mesh by its size on the screen, building a coarser one at first need and reusing
 * it after.
 */
#include "engine/render/gl/meshdetail.h"

#include "engine/render/gl/meshmeasures.h"
#include "engine/render/meshrenderer.h"

namespace engine {

const Mesh* MeshDetail::mesh_for(const DrawMesh& d, float radius_px, float* spacing) {
    *spacing = 0;
    const Primitive* p = round_primitive(d);
    if (!p) return d.mesh;
    const int segments = detail_segments(*p, radius_px);
    const bool even = p->type == PrimitiveType::Sphere ||
                      (p->type == PrimitiveType::Capsule && p->height <= 2.0f * p->radius);
    // Circumference over segments: 50 px and 16 segments give about 19.6 px.
    if (even) *spacing = 2.0f * math::kPi * radius_px / static_cast<float>(segments);
    if (segments >= p->segments) return d.mesh;
    // A null entry marks a pair not built yet; the reference lets it be filled in place.
    const Mesh*& coarse = coarser_[{d.mesh, segments}];
    if (!coarse) {
        Primitive fewer = *p;
        fewer.segments = segments;
        coarse = &primitive_mesh(fewer);
    }
    return coarse;
}

}  // namespace engine
