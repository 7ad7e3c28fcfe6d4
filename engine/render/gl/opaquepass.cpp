/*
 * Draws the opaque runs of a view, one instanced call each, and can first clear the depth under
 * what the view will draw. The clear takes the union of the draws' rectangles on the screen. Both
 * steps narrow the scissor box for a while and set it back to the whole view, so they count on the
 * scissor test being on.
 */
#include "engine/render/gl/opaquepass.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/gl/glmeshcache.h"
#include "engine/render/gl/surfaceprograms.h"
#include "engine/render/material.h"

namespace engine {

bool OpaquePass::drawn_area(const CameraView& v, const std::vector<OpaqueDraw>& opaque,
                            const std::vector<BlendedDraw>& blended, LightTable::Rect* out) {
    // Starts inside out (the minimum at the far corner, the maximum at 0), so the first rectangle
    // replaces it whole and an area nothing touched fails the test at the end.
    LightTable::Rect area{v.w, v.h, 0, 0};
    auto take = [&](const Bounds& b) {
        LightTable::Rect r;
        // A box without a rectangle in this view leaves the area as it was.
        if (!LightTable::box_rect(b, v.vp, v.w, v.h, &r)) return;
        area = {std::min(area[0], r[0]), std::min(area[1], r[1]), std::max(area[2], r[2]),
                std::max(area[3], r[3])};
    };
    for (const OpaqueDraw& o : opaque) take(v.list.meshes[o.mesh].world_bounds);
    for (const BlendedDraw& b : blended) {
        if (b.kind == BlendedDraw::Mesh)
            take(v.list.meshes[b.index].world_bounds);
        else
            area = {0, 0, v.w, v.h};  // lines and particles: anywhere in the view
    }
    *out = area;
    return area[2] > area[0] && area[3] > area[1];
}

void OpaquePass::clear_depth_where_drawn(const CameraView& v, const std::vector<OpaqueDraw>& opaque,
                                         const std::vector<BlendedDraw>& blended) {
    LightTable::Rect area;
    if (!drawn_area(v, opaque, blended, &area)) return;
    // The area counts from the view's corner, while the scissor box counts from the target's,
    // hence the added v.x and v.y.
    glScissor(v.x + area[0], v.y + area[1], area[2] - area[0], area[3] - area[1]);
    glClear(GL_DEPTH_BUFFER_BIT);
    glScissor(v.x, v.y, v.w, v.h);
}

void OpaquePass::draw(const CameraView& v, const BatchBuilder& batches, const ViewRegions& regions,
                      const Frame& f) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // primitives wind clockwise as seen from outside in this left-handed space
    SurfacePrograms::set_blend(BlendMode::Opaque);
    glActiveTexture(GL_TEXTURE0);
    for (const OpaqueRun& r : batches.runs()) {
        const OpaqueDraw& o = *r.lead;
        const LightUse use = LightUse::of(f.lights, o.slots);
        // The plain white texture stands for having none, so such a draw takes the untextured
        // program.
        GlProgram* p = f.programs.surface(v, o.texture != f.white, !o.lit, o.vertex_lit, use, o.flat);
        // Without a program the run is left out and not counted; nothing has been changed yet that
        // would need setting back.
        if (!p) continue;
        f.programs.set_lights(*p, f.lights, o.slots, use, use.for_program(o.vertex_lit && o.lit));
        if (o.region >= 0) {
            const LightTable::Rect& g = regions[static_cast<size_t>(o.region)];
            // A run may cover a block of regions, stored row by row from the lower left one. Its
            // right edge comes from the last column and its top from the last row: region 1 with
            // span 2 and rows 2 reads them from regions 2 and 1 + kRegionColumns.
            const int right = regions[static_cast<size_t>(o.region + o.span - 1)][2];
            const int top = regions[static_cast<size_t>(o.region + (o.rows - 1) * kRegionColumns)][3];
            glScissor(v.x + g[0], v.y + g[1], right - g[0], top - g[1]);
        }
        const GlMeshCache::Entry& e = f.meshes.bind(*o.shape);
        f.instances.bind(r.first);
        glBindTexture(GL_TEXTURE_2D, o.texture);
        glDrawElementsInstanced(GL_TRIANGLES, e.index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(r.count));
        f.programs.release_compiler_memory();
        // The next run may have no region of its own and would otherwise be cut to this one.
        if (o.region >= 0) glScissor(v.x, v.y, v.w, v.h);
        ++*f.draw_calls;
    }
}

}  // namespace engine
