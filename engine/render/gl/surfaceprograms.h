#pragma once
// The surface programs the renderer draws meshes with, one for each variant a draw needs (see
// ShaderVariants), built when first needed; and which program is in use, so that a view's
// uniforms are set once for each program it uses.

#include <cstdint>
#include <map>
#include <set>

#include "engine/render/gl/cameraview.h"
#include "engine/render/gl/glprogram.h"
#include "engine/render/gl/lightuse.h"
#include "engine/render/material.h"

namespace engine {

class SurfacePrograms {
public:
    void set_es(bool es) { es_ = es; }
    // A new view: every program's view uniforms are stale, the one in use too (a camera that draws
    // only lines or particles after one that ended on them must not keep the other's view).
    void next_view() {
        ++view_serial_;
        in_use_ = nullptr;
    }
    // The surface program for a material, with `lights` lights, ready for this view; null when it
    // cannot be built (logged once).
    // `flat`: the mesh's faces are flat (a box, a plane), so what is lit at the vertices and the
    // normal are the same across each face and need not be interpolated, and the fog across it is
    // taken at the vertices.
    // `blend`: the blend state the draw is made with (see first_draws()).
    GlProgram* surface(const CameraView& view, bool textured, bool unlit, bool vertex_lit, LightUse lights,
                       bool flat = false, BlendMode blend = BlendMode::Opaque);
    // How many times surface() was asked for a (variant, blend state) pair it had not been asked
    // for before: each is a draw a software driver compiles code for first.
    int first_draws() const { return first_draws_; }
    // Uses `p` and hands it the view's matrix, eye and fog.
    void set_view_uniforms(GlProgram& p, const CameraView& view);
    // `use`: the draw's lights; `built`: those the program takes (LightUse::for_program), the rest
    // of which are passed as lights that give none.
    void set_lights(GlProgram& p, const LightTable& lights, const LightTable::Slots& slots, LightUse use,
                    LightUse built);
    // After the first draw with a program just built (which is when a software driver compiles
    // it to machine code), the heap the compilation used and freed goes back to the system, so
    // one compilation after another does not add to the peak of memory.
    void release_compiler_memory();

    // The program last put in use through here or noted with used() (null: unknown).
    const GlProgram* in_use() const { return in_use_; }
    void used(const GlProgram* p) { in_use_ = p; }
    size_t size() const { return surfaces_.size(); }
    void release();

    static void set_blend(BlendMode mode);

private:
    // One surface program, and the view it last got its uniforms for.
    struct Surface {
        GlProgram program;
        int64_t prepared_view = -1;
    };
    std::map<int, Surface> surfaces_;  // by variant (see surface())
    std::set<int> pairs_;              // variant and blend state pairs asked for
    int first_draws_ = 0;
    bool built_program_ = false;  // a surface program was built and not yet drawn with
    bool es_ = false;
    int64_t view_serial_ = 0;  // counts the views drawn, so programs know when their uniforms are stale
    const GlProgram* in_use_ = nullptr;
};

}  // namespace engine
