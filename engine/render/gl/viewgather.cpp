/*
 * Decides what a camera has to draw and notes how far away each thing is. The occlusion buffer,
 * when given, is filled completely before any mesh is tested against it, so a mesh's place in the
 * list does not affect whether it is hidden. Each mesh then passes the layer, view and occlusion
 * tests in turn and ends up counted as dropped or listed as opaque or blended. Nothing is sorted
 * by distance in the result; the distances are there for later steps.
 */
#include "engine/render/gl/viewgather.h"

#include <algorithm>

#include "engine/render/gl/frustum.h"
#include "engine/render/gl/meshmeasures.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/occlusionbuffer.h"

namespace engine {

namespace {

// Opaque primitives are taken as hiding what lies behind them (OcclusionBuffer) when their box's
// half diagonal spans at least this many of its cells on the screen; smaller ones hide little.
constexpr float kOccluderCells = 2.0f;

}  // namespace

bool ViewGather::drawn_by(const DrawCamera& cam, const DrawMesh& d) {
    // The later steps use the mesh and material pointers unchecked, so this test has to come
    // first.
    return cam.sees(d.layer) && d.mesh && !d.mesh->indices.empty() && d.material;
}

void ViewGather::fill_occlusion(const CameraView& v, OcclusionBuffer& occlusion) {
    occlusion.begin(v.vp, v.w, v.h);
    const Frustum frustum(v.vp);
    // With cells of 8 pixels, an occluder needs a radius of at least 16 pixels.
    const float least = kOccluderCells * static_cast<float>(occlusion.cell_pixels());
    candidates_.clear();
    for (const DrawMesh& d : v.list.meshes) {
        if (!drawn_by(v.cam, d) || d.material->blend != BlendMode::Opaque || d.world_bounds.empty() ||
            !frustum.sees(d.world_bounds))
            continue;
        const Primitive* p = primitive_of(d);
        if (!p) continue;
        const float distance = glm::length(d.world_bounds.center() - v.cam.position);
        const float radius_px = screen_radius(d, v.pixels_per_unit, distance);
        // The pointers lead into this view's draw list, so the candidates are good only during
        // this call; the vector is a member to keep its storage.
        if (radius_px >= least) candidates_.push_back({&d, p, distance, radius_px});
    }
    // Nearest first, so what the nearer ones already hide need not be drawn into the buffer.
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Occluder& a, const Occluder& b) { return a.distance < b.distance; });
    for (const Occluder& o : candidates_) {
        if (occlusion.hides(o.mesh->world_bounds)) continue;
        occlusion.add_solid(o.primitive->type, o.mesh->mesh->bounds,
                            detail_segments(*o.primitive, o.radius_px), o.mesh->model, v.cam.position);
    }
}

void ViewGather::gather(const CameraView& v, OcclusionBuffer* occlusion, Result* out) {
    // The caller may pass the same result again, so it is emptied first.
    out->opaque.clear();
    out->blended.clear();
    out->culled = out->occluded = 0;
    if (occlusion) fill_occlusion(v, *occlusion);
    const Frustum frustum(v.vp);
    const DrawList& list = v.list;
    for (size_t i = 0; i < list.meshes.size(); ++i) {
        const DrawMesh& d = list.meshes[i];
        if (!drawn_by(v.cam, d)) continue;
        // A mesh with empty bounds counts as culled; one that drawn_by() refuses is not counted at
        // all.
        if (d.world_bounds.empty() || !frustum.sees(d.world_bounds)) {
            ++out->culled;
            continue;
        }
        if (occlusion && occlusion->hides(d.world_bounds)) {
            ++out->occluded;
            continue;
        }
        const float distance = glm::length(d.world_bounds.center() - v.cam.position);
        // Blended meshes can be hidden by the buffer but are never drawn into it.
        if (d.material->blend != BlendMode::Opaque)
            out->blended.push_back({BlendedDraw::Mesh, i, distance});
        else
            out->opaque.push_back({i, distance, screen_radius(d, v.pixels_per_unit, distance)});
    }
    for (size_t i = 0; i < list.lines.size(); ++i) {
        const DrawLine& l = list.lines[i];
        if (!v.cam.sees(l.layer) || l.points.size() < 2) continue;
        // Only the two ends count, not the bends: a line from z 0 to z 10 is measured at z 5.
        // Lines and particles are not tested against the view or the buffer.
        const math::Vec3 mid = (l.points.front() + l.points.back()) * 0.5f;
        out->blended.push_back({BlendedDraw::Line, i, glm::length(mid - v.cam.position)});
    }
    for (size_t i = 0; i < list.particles.size(); ++i) {
        const DrawParticles& p = list.particles[i];
        if (!v.cam.sees(p.layer) || p.count == 0) continue;
        // The first billboard stands for the whole group, which is why empty groups are skipped
        // above.
        out->blended.push_back(
            {BlendedDraw::Particles, i, glm::length(list.billboards[p.first].position - v.cam.position)});
    }
}

}  // namespace engine
