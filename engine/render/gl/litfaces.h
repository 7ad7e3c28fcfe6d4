#pragma once
// The faces of a box or a plane that a view shows, and how much light can reach them.
//
// Lighting per pixel is most of a frame's cost on a software renderer, and a light is handed to
// every draw its reach touches: the ground and the walls of a level pass through the reach of
// lights that give them nothing anyone could see (a lamp under the eye whose pool of light lies
// out of the view, a lamp behind a wall). On a flat face the light's angle to the face is known
// everywhere from its height above the face's plane, so the most a light can add anywhere on the
// faces that show is bounded exactly enough to leave such lights out of the draw.

#include <array>

#include "engine/math/mathf.h"
#include "engine/render/drawlist.h"

namespace engine {

class LitFaces {
public:
    static constexpr int kMaxFaces = 6;
    // A face cut by the four sides of a part of the view and its near plane has at most this many
    // corners.
    static constexpr int kMaxCorners = 9;

    // The faces of a box of `box` (object space) placed by `model` that face `eye` (world), as the
    // renderer draws them with their backs culled; of a plane (`plane`), its upper face, facing +y.
    // A placement that mirrors (or flattens) the shape gives no faces and `known()` is false.
    void build(const Bounds& box, bool plane, const glm::mat4& model, math::Vec3 eye);
    // Whether the faces are known; when not, nothing can be said about the light they get.
    bool known() const { return known_; }
    // What of the faces falls in the pixels `rect` (x0, y0, x1, y1 from the lower left corner, x1
    // and y1 exclusive) of a view `width` x `height` pixels seen through `view_projection`, in
    // front of its near plane.
    LitFaces cut(const glm::mat4& view_projection, int width, int height,
                 const std::array<int, 4>& rect) const;
    bool empty() const { return count_ == 0; }

    // The nearest any point of the faces comes to `point` (units; a very large number when there
    // are none).
    float nearest(math::Vec3 point) const;
    // The box (world) around every corner of the faces; empty when there are none.
    Bounds bounds() const;
    // The most light `light` adds at any point of the faces, per unit of the surface's colour, as
    // the surface shader lights a face: the largest channel of colour x intensity x falloff x
    // the cosine of its angle to the face. A directional light is bounded by its angle alone.
    float most_light(const DrawLight& light) const;

private:
    struct Face {
        std::array<math::Vec3, kMaxCorners> corners;
        int count = 0;
        math::Vec3 normal{0.0f};  // unit, out of the shape
    };
    std::array<Face, kMaxFaces> faces_;
    int count_ = 0;
    bool known_ = false;
};

}  // namespace engine
