#pragma once
// The first step of a camera's drawing: what it sees. Meshes outside its view are left out; with
// an occlusion buffer, so are those wholly behind its walls, floors, ground and trees (drawn into
// the buffer first, nearest first); what is left is sorted into opaque meshes and blended things
// (meshes, then lines, then particles), each in the draw list's order.

#include <vector>

#include "engine/render/gl/cameraview.h"
#include "engine/render/gl/drawitems.h"

namespace engine {

class OcclusionBuffer;

class ViewGather {
public:
    // An opaque mesh in the view.
    struct Seen {
        size_t mesh = 0;      // in the draw list
        float distance = 0;   // from the eye to its box's centre (units)
        float radius_px = 0;  // its box's half diagonal on the screen (pixels)
    };
    struct Result {
        std::vector<Seen> opaque;
        std::vector<BlendedDraw> blended;
        int culled = 0;    // meshes outside the view
        int occluded = 0;  // meshes in the view but wholly hidden
    };

    // Whether the camera draws a mesh at all: on a layer it sees, with something to draw.
    static bool drawn_by(const DrawCamera& cam, const DrawMesh& d);
    // `occlusion`: null to keep hidden meshes.
    void gather(const CameraView& view, OcclusionBuffer* occlusion, Result* out);

private:
    struct Occluder {
        const DrawMesh* mesh;
        const Primitive* primitive;
        float distance, radius_px;
    };
    void fill_occlusion(const CameraView& view, OcclusionBuffer& occlusion);
    std::vector<Occluder> candidates_;
};

}  // namespace engine
