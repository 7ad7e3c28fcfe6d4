#pragma once
// The step that draws a camera's opaque runs: the instance attributes uploaded, the depth cleared
// where a camera that draws over the others draws, then each run one instanced draw with its
// surface program and lights, a run of part of the view cut to that part.

#include <vector>

#include "engine/render/gl/batchbuilder.h"
#include "engine/render/gl/cameraview.h"
#include "engine/render/gl/instancebuffers.h"

namespace engine {

class GlMeshCache;
class SurfacePrograms;

class OpaquePass {
public:
    // The pixels of the view (lower left corner x0, y0, exclusive x1, y1) that its opaque and
    // blended things can cover; false when they cover none. Lines and particles can be anywhere.
    static bool drawn_area(const CameraView& view, const std::vector<OpaqueDraw>& opaque,
                           const std::vector<BlendedDraw>& blended, LightTable::Rect* area);
    // A camera that draws over the others clears the depth only where it draws: the clear is a
    // full pass over the buffer for a software renderer, and the weapon camera draws in a corner,
    // or nothing at all while no weapon is held.
    static void clear_depth_where_drawn(const CameraView& view, const std::vector<OpaqueDraw>& opaque,
                                        const std::vector<BlendedDraw>& blended);

    struct Frame {
        const LightTable& lights;
        SurfacePrograms& programs;
        GlMeshCache& meshes;
        InstanceBuffers& instances;
        unsigned white;
        int* draw_calls;
    };
    static void draw(const CameraView& view, const BatchBuilder& batches, const ViewRegions& regions,
                     const Frame& f);
};

}  // namespace engine
