#pragma once
// A coarse depth picture of what hides most in a view (walls, floors, roofs, the ground, trees),
// drawn on the processor before the view is drawn, that tells which boxes lie wholly behind it:
// meshes the renderer need not hand to the driver at all (a software driver would transform and
// bin every one of their triangles only to find no pixel of them shows).
//
// It never hides a box any pixel of which the graphics card would show. Each cell (a square of
// pixels) holds the farthest depth of a surface that covers the whole cell, so every pixel of it is
// at least that near; cells a surface only partly covers keep what they had. A box is hidden when
// the nearest point of it lies behind every cell its outline on the screen touches. Faces are
// one-sided as the renderer draws them: they show, and hide what is behind them, only from the side
// they face; a round shape stands in by a flat section through its middle that lies inside it.

#include <vector>

#include "engine/math/mathf.h"
#include "engine/render/mesh.h"

namespace engine {

class OcclusionBuffer {
public:
    // Views at most this many cells high; the cells are squares of whole pixels (8 at 720 lines: in
    // the level, 4 hid a third more but cost more to fill than they saved).
    static constexpr int kMaxRows = 90;

    // Starts a view: `view_projection` takes world points to OpenGL's clip space (depth -1 to 1 over
    // near to far), over a viewport of `width` x `height` pixels. Nothing is hidden yet.
    void begin(const glm::mat4& view_projection, int width, int height);

    // A convex flat face in world space (at most kMaxFaceCorners corners), its corners in order
    // around it such that cross(b - a, c - a) points to the side it faces (the winding of the
    // engine's meshes). A face inside a solid hides from both sides (`two_sided`).
    static constexpr int kMaxFaceCorners = 10;
    void add_face(const math::Vec3* corners, int count, bool two_sided = false);
    // The six faces of a solid box (object space, placed by `model`).
    void add_box(const Bounds& box, const glm::mat4& model);
    // The upper face of a box, facing +y: a plane primitive.
    void add_plane(const Bounds& box, const glm::mat4& model);
    // A primitive as the renderer draws it: `mesh_box` its mesh's bounds in object space, placed
    // by `model`, with `segments` around (the detail it is drawn at), seen from `eye` (world). A
    // box or a plane gives its faces; a round shape a flat section through its middle that lies
    // inside it, across the line of sight (a tree's trunk and crown hide what is behind them).
    void add_solid(PrimitiveType type, const Bounds& mesh_box, int segments, const glm::mat4& model,
                   math::Vec3 eye);
    // The corners of that section in object space (none for boxes and planes), from `eye` in
    // object space: a polygon inside the mesh the primitive is built as.
    static int inner_section(PrimitiveType type, const Bounds& mesh_box, int segments, math::Vec3 eye,
                             math::Vec3* corners);

    // Whether all of a world box lies behind the faces added: none of it can show.
    bool hides(const Bounds& box) const;

    // The size of a cell's side (pixels).
    int cell_pixels() const { return cell_; }

private:
    // Depth across the screen: z0 + gx x + gy y, x and y in cells.
    struct Plane {
        double z0 = 0, gx = 0, gy = 0;
    };
    glm::dvec3 to_cells(const glm::dvec4& clip) const;
    // The depth plane of the world plane through `point` across `normal`; false when it is seen
    // edge on.
    bool depth_plane(const glm::dvec3& normal, const glm::dvec3& point, Plane* out) const;
    // Gives the cells wholly inside a clockwise convex outline (cells) the farthest of the planes
    // across each, unless they hold a nearer depth.
    void fill(const glm::dvec3* outline, int n, const Plane* planes, int plane_count);

    glm::dmat4 view_projection_{1.0}, clip_to_world_{1.0};
    int width_ = 0, height_ = 0;
    int cell_ = 1;
    int columns_ = 0, rows_ = 0;
    bool any_ = false;  // a face covers a cell
    std::vector<float> depth_;
};

}  // namespace engine
