#include "engine/render/gl/lightchoice.h"

#include <algorithm>

#include "engine/render/gl/lightuse.h"
#include "engine/render/gl/litfaces.h"
#include "engine/render/gl/materiallook.h"
#include "engine/render/gl/meshmeasures.h"
#include "engine/render/material.h"
#include "engine/render/meshrenderer.h"
#include "engine/render/occlusionbuffer.h"

namespace engine {

namespace {

// A mesh smaller than this on the screen (radius, pixels) is lit at its vertices: they lie closer
// together than the light's changes show.
constexpr float kVertexLitPixels = 24.0f;
// Spheres and capsules, whose vertices are spread evenly over them, are lit at their vertices up
// to where these lie this far apart on the screen (pixels): closer than the softest changes of
// light (a lamp's falloff, the torch's soft edge) show.
constexpr float kVertexSpacingPixels = 16.0f;
// A mesh whose box's half diagonal is less than its distance over this, and that only the ambient
// light and the sun reach, is lit and fogged at its vertices: across it the fog changes too little
// for its curve to show.
constexpr float kSmallBesideDistance = 4.0f;
// A mesh that shows less than this share of its colour through the fog, where it is nearest, is lit
// at its vertices: what per-pixel light would add is mostly hidden.
constexpr float kFaintFog = 0.2f;
// A mesh lit per pixel takes its fog at the vertices (a tenth of a frame less in a lamp-lit room)
// when that can stray from the fog at each pixel by at most this share of the way between its
// colour and the fog's: the walls of a room, not the ground reaching into the distance. The bound
// is far from reached: in the control room no pixel changes by more than 1 of 255.
constexpr float kVertexFogError = 1.0f / 16.0f;
// A mesh that covers more than this share of a view is drawn part by part, each part of the view
// with only the lights that reach its box there (the ground under a row of lamps).
constexpr float kLargeShare = 1.0f / 10.0f;
// A light that can change no pixel of a box's or a plane's faces by more than this share of a
// colour level is left out of its draw: its trace cannot move the rounded colour by more than one
// level, and lights per pixel are the frame's largest cost.
constexpr float kFaintestLight = 0.5f / 255.0f;

}  // namespace

void LightChoice::begin(const CameraView& view, const LightTable& lights, unsigned white,
                        const OcclusionBuffer* hidden) {
    view_ = &view;
    lights_ = &lights;
    hidden_ = hidden;
    white_ = white;
    const int w = view.w, h = view.h;
    for (int i = 0; i < kRegions; ++i) {
        const int cx = i % kRegionColumns, cy = i / kRegionColumns;
        regions_[static_cast<size_t>(i)] = {w * cx / kRegionColumns, h * cy / kRegionRows,
                                            w * (cx + 1) / kRegionColumns, h * (cy + 1) / kRegionRows};
    }
    // Meshes lit at their vertices all take the lights of the view when there are few enough: the
    // vertices pay little for lights that do not reach them, and the meshes of a shape are then
    // one draw instead of one for each set of lights.
    share_lights_ = lights.all_shown(shown_);
}

int LightChoice::keep_showing(const LitFaces& faces, float base, LightTable::Slots& slots) const {
    const float clearest = view_->list.settings.fog_factor(faces.nearest(view_->cam.position));
    int kept = 0;
    for (size_t k = 0; k < slots.size() && slots[k] != LightTable::kNone; ++k) {
        const DrawLight& l = lights_->light(slots[k]);
        // A first directional light is taken at the vertices, at little cost.
        if ((k == 0 && l.type == LightType::Directional) ||
            faces.most_light(l) * base * clearest >= kFaintestLight)
            slots[static_cast<size_t>(kept++)] = slots[k];
    }
    std::fill(slots.begin() + kept, slots.end(), LightTable::kNone);
    return kept;
}

void LightChoice::choose(const ViewGather::Seen& seen, const Mesh* shape, float spacing, unsigned texture,
                         std::vector<OpaqueDraw>* out) const {
    const CameraView& v = *view_;
    const LightTable& lights = *lights_;
    const RenderSettings& s = v.list.settings;
    const DrawMesh& d = v.list.meshes[seen.mesh];
    const float distance = seen.distance;
    OpaqueDraw o;
    o.mesh = seen.mesh;
    o.shape = shape;
    o.texture = texture;
    o.distance = distance;
    // How much of its own colour the nearest of it shows through the fog.
    const float clearest = s.fog_factor(distance - glm::length(d.world_bounds.extents()));
    o.fogged = d.material->lit && clearest < 1.0f / 512.0f;
    o.lit = d.material->lit && !o.fogged;
    o.vertex_lit = o.lit && (seen.radius_px < kVertexLitPixels ||
                             (spacing > 0 && spacing < kVertexSpacingPixels) || clearest < kFaintFog);
    if (o.fogged) o.texture = white_;
    bool fog_at_vertices = false;
    if (o.lit && !o.vertex_lit) {
        // The faces of a box or a plane lie within half its diagonal of their corners; any
        // triangle within its whole diagonal.
        const Bounds& b = d.world_bounds;
        const float half_diagonal = glm::length(b.extents());
        fog_at_vertices =
            s.vertex_fog_error(nearest_distance(b, v.cam.position), farthest_distance(b, v.cam.position),
                               flat_faced(d) ? half_diagonal : 2.0f * half_diagonal) <= kVertexFogError;
    }
    // Lit per pixel, flat faces and the fog at the vertices go together: the walls and floors
    // of rooms gain by both, the ground and round shapes share the general program, and each
    // program costs the driver about a megabyte.
    o.flat = flat_faced(d) && fog_at_vertices;
    o.slots.fill(LightTable::kNone);
    int count = 0;
    if (o.vertex_lit && share_lights_ && lights.pick(d.world_bounds, o.slots) > 0) {
        o.slots = shown_;
    } else if (o.lit) {
        count = lights.pick(d.world_bounds, o.slots);
    }
    // A box or a plane: the lights that can show on its faces in the view.
    const int picked = count;
    LitFaces faces;
    float faces_base = 0;
    if (o.lit && !o.vertex_lit && flat_faced(d)) {
        const bool plane = d.renderer->mesh_source().primitive.type == PrimitiveType::Plane;
        faces.build(d.mesh->bounds, plane, d.model, v.cam.position);
        if (faces.known()) {
            faces = faces.cut(v.vp, v.w, v.h, {0, 0, v.w, v.h});
            const Color tint = tinted(*d.material);
            faces_base = std::max({tint.r, tint.g, tint.b});
            count = keep_showing(faces, faces_base, o.slots);
        }
    }
    LightTable::Rect r;
    const bool large = LightTable::box_rect(d.world_bounds, v.vp, v.w, v.h, &r) &&
                       static_cast<float>(r[2] - r[0]) * static_cast<float>(r[3] - r[1]) >
                           kLargeShare * static_cast<float>(v.w) * static_cast<float>(v.h);
    if (large && count > 1) {
        split(d, o, r, faces, faces_base, out);
        return;
    }
    // With one light or none, part by part only where that leaves parts of it out.
    if (large && hidden_ && faces.known()) {
        const size_t before = out->size();
        if (split(d, o, r, faces, faces_base, out)) return;
        out->resize(before);
    }
    if (o.lit && !o.vertex_lit && LightUse::of(lights, o.slots).others == 0 &&
        (fog_at_vertices || kSmallBesideDistance * glm::length(d.world_bounds.extents()) < distance)) {
        o.vertex_lit = true;
        o.flat = false;
        // The view's lights at the vertices, unless some were left out above: those reach
        // corners of it out of the view, and would show through the shading between them.
        if (share_lights_ && picked == count) o.slots = shown_;
    }
    out->push_back(o);
}

bool LightChoice::split(const DrawMesh& d, OpaqueDraw o, const LightTable::Rect& r, const LitFaces& faces,
                        float faces_base, std::vector<OpaqueDraw>* out) const {
    const CameraView& v = *view_;
    // A large mesh is ordered by how near it comes: a wall beside the eye hides all beyond it.
    // The ground and floors under the eye go last: they show only where nothing stands on them.
    o.distance = nearest_distance(d.world_bounds, v.cam.position);
    o.ground = d.world_bounds.max.y <= v.cam.position.y;
    std::array<LightTable::Rect, LightTable::kPerDraw> reach;
    lights_->reach_rects(d.world_bounds, o.slots, v.vp, v.w, v.h, &reach);
    const size_t first_part = out->size();
    bool left_out = false;
    for (int k = 0; k < kRegions; ++k) {
        const LightTable::Rect& g = regions_[static_cast<size_t>(k)];
        if (g[0] >= r[2] || r[0] >= g[2] || g[1] >= r[3] || r[1] >= g[3]) continue;
        OpaqueDraw part = o;
        part.region = k;
        LightTable::pick_in(o.slots, reach, g, part.slots);
        if (faces.known()) {
            const LitFaces here = faces.cut(v.vp, v.w, v.h, g);
            // The ground under a room's floor, a wall behind a nearer one: the driver would test
            // every pixel of it against the depth only to draw none.
            if (hidden_ && !here.empty() && hidden_->hides(here.bounds())) {
                left_out = true;
                continue;
            }
            keep_showing(here, faces_base, part.slots);
        }
        // No light per pixel here, and the fog taken at the vertices: all of it at the vertices.
        if (part.flat && LightUse::of(*lights_, part.slots).others == 0)
            part.vertex_lit = true, part.flat = false;
        // Neighbours in a row with the same lights are one draw.
        OpaqueDraw* last = out->size() > first_part ? &out->back() : nullptr;
        if (last && last->region + last->span == k && k % kRegionColumns != 0 && last->slots == part.slots) {
            ++last->span;
            continue;
        }
        out->push_back(part);
    }
    // The same lights everywhere it shows, and no part hidden: one draw after all.
    const auto first = out->begin() + static_cast<ptrdiff_t>(first_part);
    if (!left_out && first != out->end() &&
        std::all_of(first, out->end(), [&](const OpaqueDraw& p) { return p.slots == first->slots; })) {
        o.slots = (*out)[first_part].slots;
        out->resize(first_part);
        out->push_back(o);
        return false;
    }
    merge_rows(out, first_part);
    return left_out;
}

// A run of a row over the same run of the row below, with the same lights, is drawn with it.
void LightChoice::merge_rows(std::vector<OpaqueDraw>* out, size_t first_part) {
    std::vector<OpaqueDraw>& parts = *out;
    for (size_t k = first_part; k < parts.size(); ++k) {
        OpaqueDraw& below = parts[k];
        for (size_t m = k + 1; m < parts.size(); ++m) {
            const OpaqueDraw& up = parts[m];
            const int next_row = below.region + below.rows * kRegionColumns;
            if (up.region > next_row) break;
            if (up.region == next_row && up.span == below.span && up.slots == below.slots) {
                ++below.rows;
                parts.erase(parts.begin() + static_cast<ptrdiff_t>(m));
                --m;
            }
        }
    }
}

}  // namespace engine
