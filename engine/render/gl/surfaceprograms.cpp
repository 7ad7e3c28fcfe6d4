/*
 * Finds or builds the program for a mesh draw and feeds it the uniforms of the view and of the
 * draw's lights. A request is first normalised, then packed into an integer key, so requests that
 * differ only in what normalising removes share one program. A view serial and a pointer to the
 * program in use decide how much has to be sent again. Each view starts with next_view(); within
 * it surface() comes before set_lights(), which writes to whatever program is bound.
 */
#include "engine/render/gl/surfaceprograms.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/log.h"
#include "engine/render/gl/glshaders.h"
#include "engine/render/gl/materiallook.h"
#include "engine/render/gl/shadervariants.h"
#include "engine/render/material.h"

namespace engine {

GlProgram* SurfacePrograms::surface(const CameraView& view, bool textured, bool unlit, bool vertex_lit,
                                    LightUse use, bool flat, BlendMode blend) {
    ShaderVariants::Surface v;
    v.textured = textured;
    v.unlit = unlit;
    v.vertex_lit = vertex_lit;
    v.sun = use.sun;
    v.flat = flat;
    v.others = use.others;
    v.spots = use.spots;
    v.fog = fog_mode(view.list.settings);
    v = ShaderVariants::normalised(v);
    // Each part has its own bits, so the light counts must stay below 16. Textured, with a sun, 3
    // other lights and linear fog: normalising makes the lights 4, all through the spot's code,
    // and the key is 1 + 8 + 64 + 256 + 4096 = 4425.
    const int key = (textured ? 1 : 0) | (unlit ? 2 : 0) | (v.vertex_lit ? 4 : 0) | (v.sun ? 8 : 0) |
                    (v.others << 4) | (v.fog << 8) | (v.spots << 10) | (v.flat ? 1 << 14 : 0);
    // The blend state sits above the variant's bits. It counts as a new pair but does not lead to
    // another program.
    if (pairs_.insert(key | static_cast<int>(blend) << 16).second) ++first_draws_;
    // A map's entries do not move when others are added, so the pointer returned here and the one
    // in in_use_ hold until release().
    auto [it, made] = surfaces_.try_emplace(key);
    Surface& s = it->second;
    if (made) {
        built_program_ = true;
        const std::string defines = ShaderVariants::surface_defines(v);
        Status st = s.program.build("surface", glshaders::kSurfaceVertex, glshaders::kSurfaceFragment, es_,
                                    defines.c_str());
        if (!st) Log::error("renderer: " + st.message());
        if (s.program.id()) {
            s.program.use();
            // A sampler's unit stays with its program, so setting it once after the build is
            // enough.
            glUniform1i(s.program.uniform("u_texture"), 0);
            in_use_ = &s.program;
        }
    }
    // A variant that failed to build stays in the map, empty, so it is tried (and logged) once.
    if (!s.program.id()) return nullptr;
    // A new entry starts at -1, which no view has, so its first use sends everything. Later uses
    // in the same view only bind it, and only if another program came between.
    if (s.prepared_view != view_serial_) {
        s.prepared_view = view_serial_;
        set_view_uniforms(s.program, view);
        const Color& amb = view.list.settings.ambient_light;
        glUniform3f(s.program.uniform("u_ambient"), amb.r, amb.g, amb.b);
    } else if (in_use_ != &s.program) {
        s.program.use();
    }
    in_use_ = &s.program;
    return &s.program;
}

void SurfacePrograms::release_compiler_memory() {
    if (!built_program_) return;
    // Cleared even where there is no heap to trim, so a call after a frame that built nothing
    // returns at once.
    built_program_ = false;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void SurfacePrograms::set_view_uniforms(GlProgram& p, const CameraView& view) {
    const RenderSettings& s = view.list.settings;
    const DrawCamera& cam = view.cam;
    // glUniform calls write to the bound program, so this comes before them.
    p.use();
    in_use_ = &p;
    glUniformMatrix4fv(p.uniform("u_view_projection"), 1, GL_FALSE, &view.vp[0][0]);
    glUniform3f(p.uniform("u_camera_position"), cam.position.x, cam.position.y, cam.position.z);
    glUniform4f(p.uniform("u_fog"), static_cast<float>(fog_mode(s)), s.fog_density, s.fog_start, s.fog_end);
    glUniform3f(p.uniform("u_fog_color"), s.fog_color.r, s.fog_color.g, s.fog_color.b);
}

void SurfacePrograms::set_lights(GlProgram& p, const LightTable& lights, const LightTable::Slots& slots,
                                 LightUse use, LightUse built) {
    if (use.sun) {
        const DrawLight& sun = lights.light(slots[0]);
        // The shader gets the direction towards the sun, the reverse of the way it shines.
        const math::Vec3 to = -math::normalized(sun.direction);
        glUniform3f(p.uniform("u_sun_direction"), to.x, to.y, to.z);
        glUniform3f(p.uniform("u_sun_color"), sun.color.r * sun.intensity, sun.color.g * sun.intensity,
                    sun.color.b * sun.intensity);
    }
    const int count = use.others, first = use.sun ? 1 : 0;
    // Comes after the sun, so a program that takes the sun alone still gets it.
    if (built.others == 0) return;
    std::array<float, 4 * LightTable::kPerDraw> position{}, color{}, spot{};
    // Spot lights first, as the program takes them.
    std::array<uint8_t, LightTable::kPerDraw> order{};
    int placed = 0;
    // Two passes keep each kind in its slot order: point, spot, point becomes spot, point, point.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i) {
            const uint8_t slot = slots[static_cast<size_t>(first + i)];
            if ((lights.light(slot).type == LightType::Spot) == (pass == 0))
                order[static_cast<size_t>(placed++)] = slot;
        }
    for (int i = 0; i < count; ++i) {
        const LightTable::Packed& l = lights.packed(order[static_cast<size_t>(i)]);
        std::copy(l.begin(), l.begin() + 4, position.begin() + 4 * i);
        std::copy(l.begin() + 4, l.begin() + 8, color.begin() + 4 * i);
        std::copy(l.begin() + 8, l.end(), spot.begin() + 4 * i);
    }
    // Lights that give none: no colour, far off (so the shader's normalising stays finite), no
    // reach and a cone that takes in every direction.
    for (int i = count; i < built.others; ++i) {
        const size_t k = 4 * static_cast<size_t>(i);
        position[k + 1] = 1.0e6f;
        position[k + 3] = 1.0f;
        color[k + 3] = 1.0f;
        spot[k + 3] = -2.0f;
    }
    // The upload follows the program's count, not the draw's: with 3 lights in a program built for
    // 4, the fourth entry is a filler. The draw must not have more lights than the program takes.
    glUniform4fv(p.uniform("u_light_position"), built.others, position.data());
    glUniform4fv(p.uniform("u_light_color"), built.others, color.data());
    glUniform4fv(p.uniform("u_light_spot"), built.others, spot.data());
}

void SurfacePrograms::release() {
    for (auto& [key, s] : surfaces_) s.program.release();
    surfaces_.clear();
    pairs_.clear();
    // It may point into the map just emptied.
    in_use_ = nullptr;
}

void SurfacePrograms::set_blend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Transparent:
            glEnable(GL_BLEND);
            // Alpha has its own factors so the target's coverage holds: 0.5 drawn over 1 gives 0.5
            // + 0.5 = 1, where the colour's factors would give 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Adds light to the colour and leaves the target's alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
    }
}

}  // namespace engine
