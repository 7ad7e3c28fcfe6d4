#pragma once
// The step that orders a camera's draws: opaque draws in runs of one part of the view, texture,
// mesh and set of lights (each run one instanced draw call), the runs nearest first with the
// ground and floors last, and each blended mesh an instance of its own after them. It fills the
// instance attributes the surface shader reads for all of them.

#include <vector>

#include "engine/render/drawlist.h"
#include "engine/render/gl/drawitems.h"

namespace engine {

class BatchBuilder {
public:
    // Sorts `opaque` (the runs point into it: keep it unchanged while they are used) and gives
    // each blended mesh of `blended` its instance. `time`: seconds of game time (scrolling
    // textures).
    void build(const DrawList& list, float time, std::vector<OpaqueDraw>& opaque,
               std::vector<BlendedDraw>& blended);
    const std::vector<OpaqueRun>& runs() const { return runs_; }
    const std::vector<SurfaceInstance>& instances() const { return instances_; }

    // A draw list's mesh as the shader's instance attributes; `fogged`: it lies wholly where the
    // fog hides everything, and shows as the fog's colour.
    static SurfaceInstance instance(const DrawList& list, size_t mesh, float time, bool fogged = false);

private:
    std::vector<OpaqueRun> runs_;
    std::vector<SurfaceInstance> instances_;
};

}  // namespace engine
