#include "engine/render/gl/glrenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/gtc/matrix_access.hpp>
#include <numeric>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/gl/glmeshcache.h"
#include "engine/render/gl/glprogram.h"
#include "engine/render/gl/glshaders.h"
#include "engine/render/gl/gltexturecache.h"
#include "engine/render/gl/lighttable.h"
#include "engine/render/gl/pngfile.h"
#include "engine/ui/gl/gluirenderer.h"
#include "engine/ui/uisystem.h"

namespace engine {

namespace {

// One mesh as its instance attributes (locations 3 to 10 of the surface shader).
struct Instance {
    float row[3][4];    // object to world, the first three rows
    float color[4];     // material colour x tint
    float emission[4];  // rgb
    float uv[4];        // tiling, then offset
    uint8_t lights[8];  // light table slots, LightTable::kNone when unused
};
static_assert(sizeof(Instance) == 104, "instance attributes are packed");

struct EffectVertex {
    float x, y, z, u, v, r, g, b, a;
};

// The six planes of a view, from its view-projection matrix; boxes wholly outside one are not seen.
class Frustum {
public:
    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 r0 = glm::row(m, 0), r1 = glm::row(m, 1), r2 = glm::row(m, 2), r3 = glm::row(m, 3);
        planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    }
    bool sees(const Bounds& b) const {
        for (const glm::vec4& p : planes_) {
            const math::Vec3 far_corner(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y,
                                        p.z >= 0 ? b.max.z : b.min.z);
            if (p.x * far_corner.x + p.y * far_corner.y + p.z * far_corner.z + p.w < 0) return false;
        }
        return true;
    }

private:
    std::array<glm::vec4, 6> planes_;
};

Color tinted(const Material& m) {
    Color c = m.color;
    if (m.vectors.count("_TintColor")) {
        const math::Vec4 t = m.get_vector("_TintColor");
        c = Color(c.r * t.x, c.g * t.y, c.b * t.z, c.a * t.w);
    }
    return c;
}

// Tiling and the scroll that "_panning" gives (uv units per second of game time).
math::Vec4 uv_transform(const Material& m, float time) {
    math::Vec2 offset(0.0f);
    if (auto it = m.vectors.find("_panning"); it != m.vectors.end()) {
        offset = math::Vec2(it->second.x, it->second.y) * time;
        offset -= glm::floor(offset);
    }
    return {m.tiling.x, m.tiling.y, offset.x, offset.y};
}

void set_blend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Transparent:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
    }
}

int fog_mode(const RenderSettings& s) {
    if (!s.fog) return 0;
    switch (s.fog_mode) {
        case FogMode::Linear:
            return 1;
        case FogMode::Exponential:
            return 2;
        case FogMode::ExponentialSquared:
            return 3;
    }
    return 0;
}

}  // namespace

struct GlRenderer::Impl {
    bool ready = false;
    bool es = false;
    bool present = false;
    bool drawn = false;
    std::string description;
    Stats stats;

    GlProgram surface, sky, effect;
    GlMeshCache meshes;
    GlTextureCache textures;
    GlUiRenderer ui{textures};

    unsigned frame_buffer = 0, color_buffer = 0, depth_buffer = 0;
    int width = 0, height = 0;
    unsigned instance_buffer = 0, light_buffer = 0;
    unsigned effect_array = 0, effect_buffer = 0, effect_indices = 0;
    size_t effect_quads = 0;  // quads the index buffer covers
    unsigned sky_array = 0, sky_buffer = 0;

    LightTable lights;
    // Per frame: each draw-list mesh's light slots, picked once for every camera that sees it.
    std::vector<LightTable::Slots> slots;
    std::vector<uint8_t> slots_ready;
    std::vector<Instance> instances;
    std::vector<EffectVertex> effect_vertices;
    std::vector<UiDrawItem> ui_items;
    float time = 0;

    Status init();
    void release();
    void resize(int w, int h);
    void draw(const DrawList& list);
    void draw_camera(const DrawList& list, const DrawCamera& cam);
    const LightTable::Slots& slots_of(const DrawList& list, size_t mesh);
    Instance make_instance(const DrawList& list, size_t mesh);
    void bind_instances(size_t first);
    void set_frame_uniforms(GlProgram& p, const DrawList& list, const DrawCamera& cam, const glm::mat4& vp);
    void build_line(const DrawLine& line, const DrawCamera& cam);
    void build_particles(const DrawList& list, const DrawParticles& p, const DrawCamera& cam);
    void ensure_effect_indices(size_t quads);
};

// ---------------- set-up ----------------

Status GlRenderer::Impl::init() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!version) return Status::fail("there is no current OpenGL context");
    es = !epoxy_is_desktop_gl();
    const int v = epoxy_gl_version();
    description =
        std::string(es ? "" : "OpenGL ") + version + " on " + (renderer ? renderer : "an unknown device");
    if (es ? v < 30 : v < 33)
        return Status::fail("OpenGL 3.3 or OpenGL ES 3.0 is needed; the context is " + description);

    Status s = surface.build("surface", glshaders::kSurfaceVertex, glshaders::kSurfaceFragment, es);
    if (s) s = sky.build("sky", glshaders::kSkyVertex, glshaders::kSkyFragment, es);
    if (s) s = effect.build("effect", glshaders::kEffectVertex, glshaders::kEffectFragment, es);
    if (s) s = ui.init(es);
    if (!s) return s;

    surface.use();
    glUniform1i(surface.uniform("u_texture"), 0);
    const GLuint block = glGetUniformBlockIndex(surface.id(), "Lights");
    if (block == GL_INVALID_INDEX) return Status::fail("surface program: no light block");
    glUniformBlockBinding(surface.id(), block, 0);
    effect.use();
    glUniform1i(effect.uniform("u_texture"), 0);

    glGenBuffers(1, &instance_buffer);
    glGenBuffers(1, &light_buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, light_buffer);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(LightTable::block_bytes()), nullptr,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    glGenVertexArrays(1, &effect_array);
    glGenBuffers(1, &effect_buffer);
    glGenBuffers(1, &effect_indices);
    glBindVertexArray(effect_array);
    glBindBuffer(GL_ARRAY_BUFFER, effect_buffer);
    const GLsizei stride = sizeof(EffectVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, effect_indices);

    // One triangle that covers the screen.
    const float corners[] = {-1, -1, 3, -1, -1, 3};
    glGenVertexArrays(1, &sky_array);
    glGenBuffers(1, &sky_buffer);
    glBindVertexArray(sky_array);
    glBindBuffer(GL_ARRAY_BUFFER, sky_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return Status::fail("OpenGL error " + std::to_string(e) + " while setting up on " + description);
    ready = true;
    return Status::ok();
}

void GlRenderer::Impl::release() {
    surface.release();
    sky.release();
    effect.release();
    ui.release();
    meshes.release();
    textures.release();
    const unsigned buffers[] = {instance_buffer, light_buffer, effect_buffer, effect_indices, sky_buffer};
    for (unsigned b : buffers)
        if (b) glDeleteBuffers(1, &b);
    const unsigned arrays[] = {effect_array, sky_array};
    for (unsigned a : arrays)
        if (a) glDeleteVertexArrays(1, &a);
    if (frame_buffer) glDeleteFramebuffers(1, &frame_buffer);
    if (color_buffer) glDeleteRenderbuffers(1, &color_buffer);
    if (depth_buffer) glDeleteRenderbuffers(1, &depth_buffer);
    instance_buffer = light_buffer = effect_buffer = effect_indices = sky_buffer = 0;
    effect_array = sky_array = frame_buffer = color_buffer = depth_buffer = 0;
    effect_quads = 0;
    width = height = 0;
    ready = drawn = false;
}

void GlRenderer::Impl::resize(int w, int h) {
    if (frame_buffer && w == width && h == height) return;
    if (!frame_buffer) {
        glGenFramebuffers(1, &frame_buffer);
        glGenRenderbuffers(1, &color_buffer);
        glGenRenderbuffers(1, &depth_buffer);
    }
    width = w;
    height = h;
    glBindRenderbuffer(GL_RENDERBUFFER, color_buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_buffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_buffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("renderer: the " + std::to_string(w) + "x" + std::to_string(h) +
                   " frame buffer is incomplete");
    drawn = false;
}

void GlRenderer::Impl::ensure_effect_indices(size_t quads) {
    if (quads <= effect_quads) return;
    size_t n = std::max<size_t>(1024, effect_quads);
    while (n < quads) n *= 2;
    std::vector<uint32_t> idx;
    idx.reserve(n * 6);
    for (uint32_t q = 0; q < n; ++q) {
        const uint32_t b = q * 4;
        idx.insert(idx.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    glBindVertexArray(effect_array);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    effect_quads = n;
}

// ---------------- per mesh ----------------

const LightTable::Slots& GlRenderer::Impl::slots_of(const DrawList& list, size_t mesh) {
    if (!slots_ready[mesh]) {
        lights.pick(list.meshes[mesh].world_bounds, slots[mesh]);
        slots_ready[mesh] = 1;
    }
    return slots[mesh];
}

Instance GlRenderer::Impl::make_instance(const DrawList& list, size_t mesh) {
    const DrawMesh& d = list.meshes[mesh];
    const Material& m = *d.material;
    Instance in{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) in.row[r][c] = d.model[c][r];
    const Color color = tinted(m);
    const float cv[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(in.color, cv, sizeof(cv));
    in.emission[0] = m.emission.r, in.emission[1] = m.emission.g, in.emission[2] = m.emission.b;
    const math::Vec4 uv = uv_transform(m, time);
    in.uv[0] = uv.x, in.uv[1] = uv.y, in.uv[2] = uv.z, in.uv[3] = uv.w;
    if (m.lit) {
        const auto& s = slots_of(list, mesh);
        std::memcpy(in.lights, s.data(), sizeof(in.lights));
    } else {
        std::memset(in.lights, LightTable::kNone, sizeof(in.lights));
    }
    return in;
}

void GlRenderer::Impl::bind_instances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    const GLsizei stride = sizeof(Instance);
    const auto base = static_cast<uintptr_t>(first * sizeof(Instance));
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 16));
        glVertexAttribDivisor(3 + i, 1);
    }
    for (GLuint i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(9 + i);
        glVertexAttribIPointer(9 + i, 4, GL_UNSIGNED_BYTE, stride,
                               reinterpret_cast<void*>(base + offsetof(Instance, lights) + i * 4));
        glVertexAttribDivisor(9 + i, 1);
    }
}

void GlRenderer::Impl::set_frame_uniforms(GlProgram& p, const DrawList& list, const DrawCamera& cam,
                                          const glm::mat4& vp) {
    const RenderSettings& s = list.settings;
    p.use();
    glUniformMatrix4fv(p.uniform("u_view_projection"), 1, GL_FALSE, &vp[0][0]);
    glUniform3f(p.uniform("u_camera_position"), cam.position.x, cam.position.y, cam.position.z);
    glUniform4f(p.uniform("u_fog"), static_cast<float>(fog_mode(s)), s.fog_density, s.fog_start, s.fog_end);
    glUniform3f(p.uniform("u_fog_color"), s.fog_color.r, s.fog_color.g, s.fog_color.b);
}

// ---------------- effects ----------------

void GlRenderer::Impl::build_line(const DrawLine& line, const DrawCamera& cam) {
    const auto& pts = line.points;
    const size_t n = pts.size();
    std::vector<math::Vec3> side(n);
    for (size_t i = 0; i < n; ++i) {
        const math::Vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float w = line.start_width + (line.end_width - line.start_width) * t;
        side[i] = math::normalized(glm::cross(tangent, cam.position - pts[i])) * (w * 0.5f);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        for (size_t k = i; k <= i + 1; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(n - 1);
            const Color c = Color(line.start_color.r + (line.end_color.r - line.start_color.r) * t,
                                  line.start_color.g + (line.end_color.g - line.start_color.g) * t,
                                  line.start_color.b + (line.end_color.b - line.start_color.b) * t,
                                  line.start_color.a + (line.end_color.a - line.start_color.a) * t);
            const math::Vec3 a = pts[k] - side[k], b = pts[k] + side[k];
            effect_vertices.push_back({a.x, a.y, a.z, t, 0, c.r, c.g, c.b, c.a});
            effect_vertices.push_back({b.x, b.y, b.z, t, 1, c.r, c.g, c.b, c.a});
        }
    }
}

void GlRenderer::Impl::build_particles(const DrawList& list, const DrawParticles& p, const DrawCamera& cam) {
    const math::Vec3 right = cam.rotation * math::Vec3(1, 0, 0), up = cam.rotation * math::Vec3(0, 1, 0);
    std::vector<size_t> order(p.count);
    std::iota(order.begin(), order.end(), p.first);
    if (p.material->blend == BlendMode::Transparent) {
        // Farthest first, so nearer smoke covers farther smoke.
        const math::Vec3 forward = cam.rotation * math::Vec3(0, 0, 1);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return glm::dot(list.billboards[a].position, forward) >
                   glm::dot(list.billboards[b].position, forward);
        });
    }
    // Lit particles take the light at the middle of the emitter's cloud, plus the ambient light.
    math::Vec3 light(1.0f);
    if (p.material->lit && p.count > 0) {
        Bounds box;
        for (size_t i = p.first; i < p.first + p.count; ++i) box.encapsulate(list.billboards[i].position);
        LightTable::Slots s;
        lights.pick(box, s);
        const Color& amb = list.settings.ambient_light;
        light = math::Vec3(amb.r, amb.g, amb.b) + lights.light_at(box.center(), s);
    }
    for (size_t i : order) {
        const Billboard& b = list.billboards[i];
        const math::Vec3 r = right * (b.size * 0.5f), u = up * (b.size * 0.5f);
        const Color c(b.color.r * light.x, b.color.g * light.y, b.color.b * light.z, b.color.a);
        const math::Vec3 corners[4] = {b.position - r - u, b.position + r - u, b.position - r + u,
                                       b.position + r + u};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k)
            effect_vertices.push_back(
                {corners[k].x, corners[k].y, corners[k].z, uvs[k][0], uvs[k][1], c.r, c.g, c.b, c.a});
    }
}

// ---------------- a frame ----------------

void GlRenderer::Impl::draw(const DrawList& list) {
    stats = Stats{};
    time = Time::time();
    resize(std::max(1, list.screen_width), std::max(1, list.screen_height));
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    lights.build(list.lights, list.cameras.empty() ? math::Vec3(0.0f) : list.cameras.front().position);
    stats.lights = lights.count();
    glBindBuffer(GL_UNIFORM_BUFFER, light_buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(LightTable::block_bytes()), lights.block());
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, light_buffer);
    slots.resize(list.meshes.size());
    slots_ready.assign(list.meshes.size(), 0);

    for (const DrawCamera& cam : list.cameras) draw_camera(list, cam);

    glDisable(GL_SCISSOR_TEST);
    if (UiSystem* ui_system = UiSystem::find()) {
        ui_system->draw_list(math::Vec2(static_cast<float>(width), static_cast<float>(height)), ui_items);
        ui.draw(ui_items, width, height);
        stats.interface_items = static_cast<int>(ui_items.size());
        stats.interface_draw_calls = ui.draw_calls();
    }
    if (present) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_buffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    drawn = true;
}

void GlRenderer::Impl::draw_camera(const DrawList& list, const DrawCamera& cam) {
    // The camera's part of the screen (viewport fractions from the lower left corner).
    const int x =
        std::clamp(static_cast<int>(std::lround(cam.viewport.x * static_cast<float>(width))), 0, width);
    const int y =
        std::clamp(static_cast<int>(std::lround(cam.viewport.y * static_cast<float>(height))), 0, height);
    const int w =
        std::clamp(static_cast<int>(std::lround(cam.viewport.z * static_cast<float>(width))), 0, width - x);
    const int h =
        std::clamp(static_cast<int>(std::lround(cam.viewport.w * static_cast<float>(height))), 0, height - y);
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const RenderSettings& s = list.settings;
    switch (cam.clear_flags) {
        case CameraClearFlags::Sky:
            glClearColor(s.sky_color.r, s.sky_color.g, s.sky_color.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    const glm::mat4 vp = cam.projection * cam.view;
    const Frustum frustum(vp);

    // What this camera sees, opaque meshes apart from everything blended.
    struct Opaque {
        size_t mesh;
        unsigned texture;
        float distance;
    };
    struct Blended {
        enum Kind { Mesh, Line, Particles } kind;
        size_t index;
        float distance;
    };
    std::vector<Opaque> opaque;
    std::vector<Blended> blended;
    for (size_t i = 0; i < list.meshes.size(); ++i) {
        const DrawMesh& d = list.meshes[i];
        if (!cam.sees(d.layer) || !d.mesh || d.mesh->indices.empty() || !d.material) continue;
        if (d.world_bounds.empty() || !frustum.sees(d.world_bounds)) {
            ++stats.culled;
            continue;
        }
        const float distance = glm::length(d.world_bounds.center() - cam.position);
        if (d.material->blend == BlendMode::Opaque) {
            const unsigned tex = d.material->texture.empty() ? textures.white()
                                                             : textures.material_texture(d.material->texture);
            opaque.push_back({i, tex, distance});
        } else {
            blended.push_back({Blended::Mesh, i, distance});
        }
    }
    for (size_t i = 0; i < list.lines.size(); ++i) {
        const DrawLine& l = list.lines[i];
        if (!cam.sees(l.layer) || l.points.size() < 2) continue;
        const math::Vec3 mid = (l.points.front() + l.points.back()) * 0.5f;
        blended.push_back({Blended::Line, i, glm::length(mid - cam.position)});
    }
    for (size_t i = 0; i < list.particles.size(); ++i) {
        const DrawParticles& p = list.particles[i];
        if (!cam.sees(p.layer) || p.count == 0) continue;
        blended.push_back(
            {Blended::Particles, i, glm::length(list.billboards[p.first].position - cam.position)});
    }

    // Opaque meshes in runs of one mesh and texture, each run drawn at once; runs nearest first so
    // the depth test saves the most shading.
    std::sort(opaque.begin(), opaque.end(), [&](const Opaque& a, const Opaque& b) {
        const Mesh* ma = list.meshes[a.mesh].mesh;
        const Mesh* mb = list.meshes[b.mesh].mesh;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (ma != mb) return ma < mb;
        return a.distance < b.distance;
    });
    struct Run {
        size_t first, count;
        unsigned texture;
        const Mesh* mesh;
        bool lit;
        float distance;
    };
    std::vector<Run> runs;
    instances.clear();
    for (const Opaque& o : opaque) {
        const DrawMesh& d = list.meshes[o.mesh];
        if (runs.empty() || runs.back().texture != o.texture || runs.back().mesh != d.mesh ||
            runs.back().lit != d.material->lit)
            runs.push_back({instances.size(), 0, o.texture, d.mesh, d.material->lit, o.distance});
        instances.push_back(make_instance(list, o.mesh));
        ++runs.back().count;
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.distance < b.distance; });
    // Blended meshes follow in the same buffer, one instance each.
    std::vector<size_t> blended_instance(blended.size(), 0);
    for (size_t i = 0; i < blended.size(); ++i) {
        if (blended[i].kind != Blended::Mesh) continue;
        blended_instance[i] = instances.size();
        instances.push_back(make_instance(list, blended[i].index));
    }
    stats.instances += static_cast<int>(instances.size());
    if (!instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // primitives wind clockwise as seen from outside in this left-handed space
    set_blend(BlendMode::Opaque);
    glActiveTexture(GL_TEXTURE0);
    const Color& amb = s.ambient_light;
    auto use_surface = [&] {
        set_frame_uniforms(surface, list, cam, vp);
        glUniform3f(surface.uniform("u_ambient"), amb.r, amb.g, amb.b);
    };
    if (!runs.empty()) {
        use_surface();
        glUniform1i(surface.uniform("u_additive"), 0);
        const int lit_uniform = surface.uniform("u_lit");
        for (const Run& r : runs) {
            const GlMeshCache::Entry& e = meshes.bind(*r.mesh);
            bind_instances(r.first);
            glBindTexture(GL_TEXTURE_2D, r.texture);
            glUniform1i(lit_uniform, r.lit ? 1 : 0);
            glDrawElementsInstanced(GL_TRIANGLES, e.index_count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(r.count));
            ++stats.draw_calls;
        }
    }

    if (cam.clear_flags == CameraClearFlags::Sky) {
        // Behind everything drawn: only where the depth is still clear.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        sky.use();
        const glm::mat4 inverse = glm::inverse(vp);
        glUniformMatrix4fv(sky.uniform("u_inverse_view_projection"), 1, GL_FALSE, &inverse[0][0]);
        glUniform3f(sky.uniform("u_camera_position"), cam.position.x, cam.position.y, cam.position.z);
        const Color& horizon = s.fog ? s.fog_color : s.sky_color;
        glUniform3f(sky.uniform("u_horizon"), horizon.r, horizon.g, horizon.b);
        glUniform3f(sky.uniform("u_sky"), s.sky_color.r, s.sky_color.g, s.sky_color.b);
        glBindVertexArray(sky_array);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.draw_calls;
        glDepthFunc(GL_LESS);
    }

    if (blended.empty()) {
        glBindVertexArray(0);
        return;
    }
    // Blended things farthest first. Lines and particles are built once for the camera.
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
    effect_vertices.clear();
    std::vector<std::pair<size_t, size_t>> effect_range(blended.size(), {0, 0});  // first quad, quads
    for (size_t i = 0; i < blended.size(); ++i) {
        if (blended[i].kind == Blended::Mesh) continue;
        const size_t before = effect_vertices.size();
        if (blended[i].kind == Blended::Line)
            build_line(list.lines[blended[i].index], cam);
        else
            build_particles(list, list.particles[blended[i].index], cam);
        effect_range[i] = {before / 4, (effect_vertices.size() - before) / 4};
    }
    if (!effect_vertices.empty()) {
        ensure_effect_indices(effect_vertices.size() / 4);
        glBindVertexArray(effect_array);
        glBindBuffer(GL_ARRAY_BUFFER, effect_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effect_vertices.size() * sizeof(EffectVertex)),
                     effect_vertices.data(), GL_STREAM_DRAW);
    }
    enum class Bound { None, Surface, Effect } bound = Bound::None;
    for (size_t i = 0; i < blended.size(); ++i) {
        const Blended& b = blended[i];
        if (b.kind == Blended::Mesh) {
            const DrawMesh& d = list.meshes[b.index];
            const Material& m = *d.material;
            if (bound != Bound::Surface) use_surface();
            bound = Bound::Surface;
            glEnable(GL_CULL_FACE);
            set_blend(m.blend);
            glUniform1i(surface.uniform("u_lit"), m.lit ? 1 : 0);
            glUniform1i(surface.uniform("u_additive"), m.blend == BlendMode::Additive ? 1 : 0);
            glBindTexture(GL_TEXTURE_2D,
                          m.texture.empty() ? textures.white() : textures.material_texture(m.texture));
            const GlMeshCache::Entry& e = meshes.bind(*d.mesh);
            bind_instances(blended_instance[i]);
            glDrawElementsInstanced(GL_TRIANGLES, e.index_count, GL_UNSIGNED_INT, nullptr, 1);
            ++stats.draw_calls;
            continue;
        }
        const auto [first, quads] = effect_range[i];
        if (quads == 0) continue;
        const bool line = b.kind == Blended::Line;
        const Material& m = line ? *list.lines[b.index].material : *list.particles[b.index].material;
        if (bound != Bound::Effect) {
            set_frame_uniforms(effect, list, cam, vp);
            glBindVertexArray(effect_array);
        }
        bound = Bound::Effect;
        glDisable(GL_CULL_FACE);
        set_blend(m.blend);
        const Color tint = tinted(m);
        glUniform4f(effect.uniform("u_tint"), tint.r, tint.g, tint.b, tint.a);
        // Untextured lines are soft along their edges and untextured particles are round spots.
        glUniform1i(effect.uniform("u_shape"), !m.texture.empty() ? 0 : line ? 2 : 1);
        glUniform1i(effect.uniform("u_use_fog"), m.lit ? 1 : 0);
        glUniform1i(effect.uniform("u_additive"), m.blend == BlendMode::Additive ? 1 : 0);
        glUniform1f(effect.uniform("u_alpha_cut"), m.blend == BlendMode::Opaque ? 0.5f : 0.0f);
        glBindTexture(GL_TEXTURE_2D,
                      m.texture.empty() ? textures.white() : textures.material_texture(m.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
        ++stats.draw_calls;
    }
    set_blend(BlendMode::Opaque);
    glBindVertexArray(0);
}

// ---------------- the renderer ----------------

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() = default;

Status GlRenderer::init_context() {
    if (impl_->ready) return Status::ok();
    Status s = impl_->init();
    if (!s) impl_->release();
    return s;
}

void GlRenderer::release_context() {
    impl_->release();
}

bool GlRenderer::ready() const {
    return impl_->ready;
}

void GlRenderer::set_present(bool present) {
    impl_->present = present;
}

const std::string& GlRenderer::context_description() const {
    return impl_->description;
}

const GlRenderer::Stats& GlRenderer::stats() const {
    return impl_->stats;
}

void GlRenderer::draw(const DrawList& list) {
    if (impl_->ready) impl_->draw(list);
}

bool GlRenderer::read_pixels(std::vector<uint8_t>* rgba, int* width, int* height) {
    Impl& m = *impl_;
    if (!m.ready || !m.drawn) return false;
    const size_t row = static_cast<size_t>(m.width) * 4;
    std::vector<uint8_t> bottom_up(row * static_cast<size_t>(m.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frame_buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m.width, m.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba->resize(bottom_up.size());
    for (int y = 0; y < m.height; ++y)
        std::memcpy(rgba->data() + row * static_cast<size_t>(y),
                    bottom_up.data() + row * static_cast<size_t>(m.height - 1 - y), row);
    *width = m.width;
    *height = m.height;
    return true;
}

Status GlRenderer::write_screenshot(const std::filesystem::path& file) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!read_pixels(&rgba, &w, &h))
        return Status::fail(impl_->ready ? "no frame has been drawn yet"
                                         : "the renderer has no graphics context");
    return write_png(file, w, h, rgba);
}

}  // namespace engine
