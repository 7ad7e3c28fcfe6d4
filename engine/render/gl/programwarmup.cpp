#include "engine/render/gl/programwarmup.h"

#include <epoxy/gl.h>

#include <chrono>

#include "engine/render/gl/cameraview.h"
#include "engine/render/gl/drawitems.h"
#include "engine/render/gl/glmeshcache.h"
#include "engine/render/gl/instancebuffers.h"
#include "engine/render/gl/lightuse.h"
#include "engine/render/gl/materiallook.h"
#include "engine/render/gl/surfaceprograms.h"

namespace engine {

namespace {

// Settings whose fog mode is `fog` (as fog_mode() gives it).
RenderSettings with_fog(int fog) {
    RenderSettings s;
    s.fog = fog != 0;
    if (fog == 1) s.fog_mode = FogMode::Linear;
    if (fog == 2) s.fog_mode = FogMode::Exponential;
    if (fog == 3) s.fog_mode = FogMode::ExponentialSquared;
    return s;
}

}  // namespace

std::vector<ProgramWarmup::Pair> ProgramWarmup::all_pairs(int fog) {
    const std::vector<ShaderVariants::Surface> surfaces = ShaderVariants::surfaces(fog);
    std::vector<Pair> out;
    for (const ShaderVariants::Surface& s : surfaces) out.push_back({s, BlendMode::Opaque});
    // Blended meshes are never lit at their vertices nor drawn as flat faces (BlendedPass); the
    // unlit ones (glows, beams) are the commonest.
    for (bool unlit : {true, false})
        for (BlendMode blend : {BlendMode::Additive, BlendMode::Transparent})
            for (const ShaderVariants::Surface& s : surfaces)
                if (!s.vertex_lit && !s.flat && s.unlit == unlit) out.push_back({s, blend});
    return out;
}

void ProgramWarmup::queue(const SceneSurfaces& scene) {
    for (const Pair& p : all_pairs(fog_mode(scene.settings()))) {
        if (!scene.allows(p.surface, p.blend)) continue;
        const ShaderVariants::Surface& s = p.surface;
        if (queued_
                .insert({s.textured, s.unlit, s.vertex_lit, s.sun, s.flat, s.others, s.spots, s.fog, p.blend})
                .second)
            queue_.push_back(p);
    }
}

unsigned ProgramWarmup::material_like_texture() {
    if (texture_) return texture_;
    // As GlTextureCache::upload makes a world texture.
    const unsigned char pixels[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                             255, 255, 255, 255, 255, 255, 255, 255};
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture_;
}

int ProgramWarmup::run(SurfacePrograms& programs, GlMeshCache& meshes, InstanceBuffers& instances, int width,
                       int height, int x, int y, double budget_ms) {
    if (queue_.empty()) return 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // A unit box at the origin, seen through an identity view: its faces cover the middle of
    // the viewport, where the pixel drawn into is.
    DrawList none;
    const DrawCamera cam;
    const CameraView view{none, cam};
    SurfaceInstance one{};
    one.row[0][0] = one.row[1][1] = one.row[2][2] = 1.0f;
    for (float& c : one.color) c = 1.0f;
    one.uv[0] = one.uv[1] = 1.0f;
    instances.upload({one});
    programs.next_view();
    glViewport(0, 0, width, height);
    glScissor(x, y, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);
    const unsigned material_like = material_like_texture();
    int drawn = 0;
    while (!queue_.empty()) {
        const Pair pair = queue_.front();
        queue_.pop_front();
        const ShaderVariants::Surface& s = pair.surface;
        const LightUse use{s.sun, s.others, s.spots};
        // The program's fog mode comes from the view's settings.
        none.settings = with_fog(s.fog);
        GlProgram* p = programs.surface(view, s.textured, s.unlit, s.vertex_lit, use, s.flat, pair.blend);
        if (!p) continue;
        SurfacePrograms::set_blend(pair.blend);
        const GlMeshCache::Entry& e = meshes.bind(mesh_);
        instances.bind(0);
        // Untextured programs sample nothing; textured ones meet a material texture's sampling.
        glBindTexture(GL_TEXTURE_2D, material_like);
        glDrawElementsInstanced(GL_TRIANGLES, e.index_count, GL_UNSIGNED_INT, nullptr, 1);
        programs.release_compiler_memory();
        ++drawn;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (ms >= budget_ms) break;
    }
    SurfacePrograms::set_blend(BlendMode::Opaque);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    return drawn;
}

void ProgramWarmup::release() {
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    // A new context has none of the driver's code: everything may be warmed again.
    queue_.clear();
    queued_.clear();
}

}  // namespace engine
