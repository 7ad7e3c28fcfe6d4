#include "engine/render/gl/batchbuilder.h"

#include <algorithm>
#include <tuple>

#include "engine/render/gl/materiallook.h"
#include "engine/render/material.h"

namespace engine {

SurfaceInstance BatchBuilder::instance(const DrawList& list, size_t mesh, float time, bool fogged) {
    const DrawMesh& d = list.meshes[mesh];
    const Material& m = *d.material;
    SurfaceInstance in{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) in.row[r][c] = d.model[c][r];
    const Color tint = tinted(m);
    const Color& fog = list.settings.fog_color;
    const Color color = fogged ? Color(fog.r, fog.g, fog.b, tint.a) : tint;
    in.color[0] = color.r, in.color[1] = color.g, in.color[2] = color.b, in.color[3] = color.a;
    if (!fogged) in.emission[0] = m.emission.r, in.emission[1] = m.emission.g, in.emission[2] = m.emission.b;
    const math::Vec4 uv = uv_transform(m, time);
    in.uv[0] = uv.x, in.uv[1] = uv.y, in.uv[2] = uv.z, in.uv[3] = uv.w;
    return in;
}

void BatchBuilder::build(const DrawList& list, float time, std::vector<OpaqueDraw>& opaque,
                         std::vector<BlendedDraw>& blended) {
    // Draws of one look side by side, and within them nearest first so the depth test saves the
    // most shading.
    std::sort(opaque.begin(), opaque.end(), [&](const OpaqueDraw& a, const OpaqueDraw& b) {
        if (a.region != b.region) return a.region < b.region;
        if (a.span != b.span) return a.span < b.span;
        if (a.rows != b.rows) return a.rows < b.rows;
        if (a.lit != b.lit || a.vertex_lit != b.vertex_lit || a.fogged != b.fogged || a.flat != b.flat)
            return std::tie(a.lit, a.vertex_lit, a.fogged, a.flat) <
                   std::tie(b.lit, b.vertex_lit, b.fogged, b.flat);
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.slots != b.slots) return a.slots < b.slots;
        if (a.shape != b.shape) return a.shape < b.shape;
        return a.distance < b.distance;
    });
    runs_.clear();
    instances_.clear();
    for (const OpaqueDraw& o : opaque) {
        const OpaqueDraw* lead = runs_.empty() ? nullptr : runs_.back().lead;
        if (!lead || !lead->same_look(o)) runs_.push_back({instances_.size(), 0, &o});
        instances_.push_back(instance(list, o.mesh, time, o.fogged));
        ++runs_.back().count;
    }
    // Runs nearest first, the ground and floors last: they are seen only where nothing standing on
    // them covers them, and the depth test spares the rest.
    std::stable_sort(runs_.begin(), runs_.end(), [](const OpaqueRun& a, const OpaqueRun& b) {
        if (a.lead->ground != b.lead->ground) return b.lead->ground;
        return a.lead->distance < b.lead->distance;
    });
    // Blended meshes follow in the same buffer, one instance each (kept with the mesh, which is
    // sorted by distance when drawn).
    for (BlendedDraw& b : blended) {
        if (b.kind != BlendedDraw::Mesh) continue;
        b.instance = instances_.size();
        instances_.push_back(instance(list, b.index, time));
    }
}

}  // namespace engine
