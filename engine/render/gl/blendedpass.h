#pragma once
// The last step of a camera's world: transparent and additive things, farthest first. Blended
// meshes draw with the surface programs from the instance buffer; lines and particles are built
// once for the camera as camera-facing quads (EffectBuilder) and drawn with the effect program.

#include <array>
#include <utility>
#include <vector>

#include "engine/core/status.h"
#include "engine/render/gl/cameraview.h"
#include "engine/render/gl/drawitems.h"
#include "engine/render/gl/effectbuilder.h"
#include "engine/render/gl/glprogram.h"
#include "engine/render/gl/instancebuffers.h"

namespace engine {

class GlMeshCache;
class GlTextureCache;
class SurfacePrograms;

class BlendedPass {
public:
    Status build_program(bool es);
    // After the program builds: its fixed uniforms.
    void set_up_program();
    // The per-frame vertex buffers and the vertex array (after the instance buffers).
    void init_buffers();
    void release();
    void use_slot(int slot) { buffer_ = buffers_[static_cast<size_t>(slot)]; }

    struct Frame {
        const LightTable& lights;
        SurfacePrograms& programs;
        GlMeshCache& meshes;
        GlTextureCache& textures;
        InstanceBuffers& instances;
        unsigned white;
        int* draw_calls;
    };
    // Sorts `blended` farthest first and draws it.
    void draw(const CameraView& view, std::vector<BlendedDraw>& blended, const Frame& f);
    // Draws one effect quad in the middle of `view` with each blend mode, sampling `white` and
    // then `material_like` (a texture sampled as material textures are), so that a software
    // driver has compiled the effect program for each before a scene's effects need it. Leaves
    // blending off.
    void warm_up(const CameraView& view, SurfacePrograms& programs, unsigned white, unsigned material_like);

private:
    void draw_mesh(const CameraView& view, const BlendedDraw& b, const Frame& f);
    void draw_effect(const CameraView& view, const BlendedDraw& b, std::pair<size_t, size_t> range,
                     const Frame& f);
    void ensure_indices(size_t quads);
    // Points the effect vertex array's attributes at this frame's effect buffer.
    void point_array();

    GlProgram program_;
    EffectBuilder effects_;
    std::vector<std::pair<size_t, size_t>> ranges_;  // each blended thing's first quad and quads
    std::array<unsigned, InstanceBuffers::kInFlight> buffers_{};
    unsigned buffer_ = 0;  // this frame's
    unsigned array_ = 0, indices_ = 0;
    size_t quads_ = 0;  // quads the index buffer covers
};

}  // namespace engine
