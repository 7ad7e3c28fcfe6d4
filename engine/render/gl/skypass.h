#pragma once
// The night sky, drawn after a camera's opaque meshes where nothing was drawn (cameras that clear
// to the sky): the sky colour overhead fading into the fog colour at the horizon, as rings of
// directions around the eye.

#include "engine/core/status.h"
#include "engine/render/gl/cameraview.h"
#include "engine/render/gl/glprogram.h"

namespace engine {

class SurfacePrograms;

class SkyPass {
public:
    Status build_program(bool es);
    // The rings' vertices (after the program; the other set-up goes between).
    void build_rings();
    void release();
    // Draws the sky over what is still at the far depth; notes its program as the one in use.
    void draw(const CameraView& view, SurfacePrograms& programs);

private:
    GlProgram program_;
    unsigned array_ = 0, buffer_ = 0;
    int vertices_ = 0;
};

}  // namespace engine
