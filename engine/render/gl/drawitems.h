#pragma once
// What one camera's frame is made of between the renderer's steps: the opaque draws (a mesh, or a
// large mesh's part of the view, with its lights and how it is lit), the blended things (meshes,
// lines, particles), the runs the opaque draws are drawn in and the instance attributes the surface
// shader reads.

#include <array>
#include <cstddef>

#include "engine/render/gl/lighttable.h"

namespace engine {

class Mesh;

// The view is cut into kRegionColumns x kRegionRows parts; a mesh that covers much of it is drawn
// part by part, each part with only the lights that reach its box there.
constexpr int kRegionColumns = 8, kRegionRows = 6;
constexpr int kRegions = kRegionColumns * kRegionRows;
using ViewRegions = std::array<LightTable::Rect, kRegions>;

// One mesh as its instance attributes (locations 3 to 8 of the surface shader).
struct SurfaceInstance {
    float row[3][4];    // object to world, the first three rows
    float color[4];     // material colour x tint
    float emission[4];  // rgb
    float uv[4];        // tiling, then offset
};
static_assert(sizeof(SurfaceInstance) == 96, "instance attributes are packed");

// An opaque mesh this camera draws, or one part of the view of a large one.
struct OpaqueDraw {
    size_t mesh = 0;              // in the draw list
    const Mesh* shape = nullptr;  // the mesh drawn, at its level of detail
    unsigned texture = 0;
    float distance = 0;
    LightTable::Slots slots{};
    int region = -1;      // the part of the view it is drawn in, -1 for all of it
    int span = 1;         // and the parts to its right in the same row drawn with it
    int rows = 1;         // and as many in the rows above
    bool ground = false;  // large and below the eye: the ground, a floor
    bool lit = true;
    bool vertex_lit = false;
    bool fogged = false;  // wholly in the fog: drawn in its colour, unlit
    bool flat = false;    // lit per pixel, its faces flat and its fog taken at the vertices

    // Whether two draws can go in one instanced draw call.
    bool same_look(const OpaqueDraw& o) const {
        return region == o.region && span == o.span && rows == o.rows && texture == o.texture &&
               slots == o.slots && shape == o.shape && lit == o.lit && vertex_lit == o.vertex_lit &&
               fogged == o.fogged && flat == o.flat;
    }
};

// A transparent or additive thing this camera draws, farthest first.
struct BlendedDraw {
    enum Kind { Mesh, Line, Particles } kind = Mesh;
    size_t index = 0;  // in the draw list's meshes, lines or particles
    float distance = 0;
    size_t instance = 0;  // a mesh's, in the instance buffer
};

// Opaque draws of one look, drawn at once: instances first .. first + count - 1.
struct OpaqueRun {
    size_t first = 0, count = 0;
    const OpaqueDraw* lead = nullptr;  // its first draw: what the whole run shares
};

}  // namespace engine
