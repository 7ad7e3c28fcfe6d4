#include "engine/render/gl/glrenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <tuple>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/gl/effectbuilder.h"
#include "engine/render/gl/glmeshcache.h"
#include "engine/render/gl/glprogram.h"
#include "engine/render/gl/glshaders.h"
#include "engine/render/gl/gltexturecache.h"
#include "engine/render/gl/lighttable.h"
#include "engine/render/gl/litfaces.h"
#include "engine/render/gl/pngfile.h"
#include "engine/render/meshrenderer.h"
#include "engine/render/model.h"
#include "engine/render/occlusionbuffer.h"
#include "engine/ui/gl/gluirenderer.h"
#include "engine/ui/uisystem.h"

namespace engine {

namespace {

// One mesh as its instance attributes (locations 3 to 8 of the surface shader).
struct Instance {
    float row[3][4];    // object to world, the first three rows
    float color[4];     // material colour x tint
    float emission[4];  // rgb
    float uv[4];        // tiling, then offset
};
static_assert(sizeof(Instance) == 96, "instance attributes are packed");

// A mesh smaller than this on the screen (radius, pixels) is lit at its vertices: they lie closer
// together than the light's changes show.
constexpr float kVertexLitPixels = 24.0f;
// Spheres and capsules, whose vertices are spread evenly over them, are lit at their vertices up
// to where these lie this far apart on the screen (pixels): closer than the softest changes of
// light (a lamp's falloff, the torch's soft edge) show.
constexpr float kVertexSpacingPixels = 16.0f;
// A mesh whose box's half diagonal is less than its distance over this, and that only the ambient
// light and the sun reach, is lit and fogged at its vertices: across it the fog changes too little
// for its curve to show.
constexpr float kSmallBesideDistance = 4.0f;
// A mesh that shows less than this share of its colour through the fog, where it is nearest, is lit
// at its vertices: what per-pixel light would add is mostly hidden.
constexpr float kFaintFog = 0.2f;
// A mesh lit per pixel takes its fog at the vertices (a tenth of a frame less in a lamp-lit room)
// when that can stray from the fog at each pixel by at most this share of the way between its
// colour and the fog's: the walls of a room, not the ground reaching into the distance. The bound
// is far from reached: in the control room no pixel changes by more than 1 of 255.
constexpr float kVertexFogError = 1.0f / 16.0f;
// A mesh that covers more than this share of a view is drawn part by part, each part of the view
// with only the lights that reach its box there (the ground under a row of lamps).
constexpr float kLargeShare = 1.0f / 10.0f;
// A light that can change no pixel of a box's or a plane's faces by more than this share of a
// colour level is left out of its draw: its trace cannot move the rounded colour by more than one
// level, and lights per pixel are the frame's largest cost.
constexpr float kFaintestLight = 0.5f / 255.0f;
constexpr int kRegionColumns = 8, kRegionRows = 6;
constexpr int kRegions = kRegionColumns * kRegionRows;
// Opaque primitives are taken as hiding what lies behind them (OcclusionBuffer) when their box's
// half diagonal spans at least this many of its cells on the screen; smaller ones hide little.
constexpr float kOccluderCells = 2.0f;

// The six planes of a view, from its view-projection matrix; boxes wholly outside one are not seen.
class Frustum {
public:
    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 r0 = glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 r1 = glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 r2 = glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 r3 = glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3]);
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

// The primitive a draw shows, on its own or as a model's part.
const Primitive* primitive_of(const DrawMesh& d) {
    if (!d.renderer) return nullptr;
    const MeshSource& source = d.renderer->mesh_source();
    if (!source.model) return &source.primitive;
    for (const ModelPart& part : source.model->parts())
        if (part.mesh == d.mesh) return &part.primitive;
    return nullptr;
}

// The primitive a draw shows, when it is one whose roundness has segments (a sphere, capsule,
// cylinder or cone).
const Primitive* round_primitive(const DrawMesh& d) {
    const Primitive* p = primitive_of(d);
    if (!p || p->type == PrimitiveType::Box || p->type == PrimitiveType::Plane) return nullptr;
    return p;
}

// Whether a draw is a primitive whose faces are all flat (a box or a plane).
bool flat_faced(const DrawMesh& d) {
    if (!d.renderer || d.renderer->mesh_source().model) return false;
    const PrimitiveType t = d.renderer->mesh_source().primitive.type;
    return t == PrimitiveType::Box || t == PrimitiveType::Plane;
}

// How far the nearest and the farthest point of a box lie from a point (0 inside it).
float nearest_distance(const Bounds& b, math::Vec3 p) {
    return glm::length(glm::clamp(p, b.min, b.max) - p);
}
float farthest_distance(const Bounds& b, math::Vec3 p) {
    return glm::length(glm::max(glm::abs(p - b.min), glm::abs(p - b.max)));
}

// How big a mesh is on the screen: its box's half diagonal in pixels.
float screen_radius(const DrawMesh& d, float pixels_per_unit_at_one, float distance) {
    return glm::length(d.world_bounds.extents()) * pixels_per_unit_at_one / std::max(distance, 1e-3f);
}

// The segments a round primitive is drawn with when its box's half diagonal spans `radius_px`
// pixels on the screen (see Detail): its own, or fewer.
int detail_segments(const Primitive& p, float radius_px) {
    const float wanted = math::kPi * std::sqrt(std::max(radius_px, 1.0f) * 0.5f);
    int segments = 6;
    for (int step : {8, 12, 16, 24, 32, 48, 64})
        if (segments < wanted) segments = step;
    return std::min(segments, p.segments);
}

// Level of detail: a round primitive that is small on the screen is drawn with fewer segments,
// enough that its outline stays within a pixel of the true curve (an n-gon strays from its circle
// by about r x (pi / n)^2 / 2). The coarser meshes are kept by the mesh they stand for.
class Detail {
public:
    // `spacing`: for a sphere or capsule, how far apart its vertices lie on the screen (pixels,
    // at most); else 0.
    const Mesh* mesh_for(const DrawMesh& d, float radius_px, float* spacing) {
        *spacing = 0;
        const Primitive* p = round_primitive(d);
        if (!p) return d.mesh;
        const int segments = detail_segments(*p, radius_px);
        const bool even = p->type == PrimitiveType::Sphere ||
                          (p->type == PrimitiveType::Capsule && p->height <= 2.0f * p->radius);
        if (even) *spacing = 2.0f * math::kPi * radius_px / static_cast<float>(segments);
        if (segments >= p->segments) return d.mesh;
        const Mesh*& coarse = coarser_[{d.mesh, segments}];
        if (!coarse) {
            Primitive fewer = *p;
            fewer.segments = segments;
            coarse = &primitive_mesh(fewer);
        }
        return coarse;
    }

private:
    std::map<std::pair<const Mesh*, int>, const Mesh*> coarser_;
};

int slot_count(const LightTable::Slots& s) {
    int n = 0;
    while (n < LightTable::kPerDraw && s[static_cast<size_t>(n)] != LightTable::kNone) ++n;
    return n;
}

// What a draw's lights ask of the surface program: a first directional light taken as the sun,
// and how many others.
struct LightUse {
    bool sun = false;
    int others = 0;
    int spots = 0;  // of the others, spot lights (handed to the program first)
};

LightUse light_use(const LightTable& table, const LightTable::Slots& s) {
    LightUse u;
    u.others = slot_count(s);
    if (u.others > 0 && table.light(s[0]).type == LightType::Directional) {
        u.sun = true;
        --u.others;
    }
    for (int i = u.sun ? 1 : 0; i < slot_count(s); ++i)
        if (table.light(s[static_cast<size_t>(i)]).type == LightType::Spot) ++u.spots;
    return u;
}

// The lights a surface program is built for. Each variant costs its compilation and the driver's
// memory for its code, so fewer are made: a draw lit per pixel takes its first light through the
// spot's code whether it is a spot or not (a point light's cone takes in every direction), and a
// draw lit at its vertices, where each light costs little, takes all the lights it can have
// through the spot's code, those it lacks passed as lights that give none. Per pixel, programs
// are made for one, two, four and all the lights (three take four, five and six take all): the
// rare counts are not worth a program of their own (measured: no slower a frame).
LightUse program_lights(LightUse u, bool vertex_lit) {
    const int most = LightTable::kPerDraw - (u.sun ? 1 : 0);
    if (vertex_lit) {
        u.others = u.spots = most;
        return u;
    }
    if (u.others == 0) return u;
    u.spots = std::max(u.spots, 1);
    if (u.others == 3)
        u.others = 4;
    else if (u.others > 4)
        u.others = most;
    return u;
}

}  // namespace

struct GlRenderer::Impl {
    // One surface program: its variant's defines, and the view it last got its uniforms for.
    struct Surface {
        GlProgram program;
        int64_t prepared_view = -1;
    };

    bool ready = false;
    bool es = false;
    bool present = false;
    bool occlusion_culling = true;
    bool drawn = false;            // a frame has been drawn
    bool frame_in_buffer = false;  // and it is in the frame buffer (else only on the window)
    std::string description;
    Stats stats;

    std::map<int, Surface> surfaces;  // by variant (see surface_key)
    bool built_program = false;       // a surface program was built and not yet drawn with
    GlProgram sky, effect;
    GlMeshCache meshes;
    GlTextureCache textures;
    GlUiRenderer ui{textures};

    unsigned frame_buffer = 0, color_buffer = 0, depth_buffer = 0;
    int width = 0, height = 0;
    // The world drawn at a lower render scale, then stretched over the frame under the interface.
    unsigned scaled_buffer = 0, scaled_color = 0, scaled_depth = 0;
    int scaled_width = 0, scaled_height = 0;
    // The buffers written each frame, one set for each frame that may be in flight: the software
    // renderer would wait for the frame still being drawn before letting its buffer be written.
    static constexpr int kInFlight = 2;
    std::array<unsigned, kInFlight> instance_buffers{}, effect_buffers{};
    unsigned instance_buffer = 0, effect_buffer = 0;  // this frame's
    unsigned effect_array = 0, effect_indices = 0;
    size_t effect_quads = 0;  // quads the index buffer covers
    unsigned sky_array = 0, sky_buffer = 0;
    int sky_vertices = 0;
    // The ends of the last frames on the GPU, the older first. A frame waits for the one before
    // the last, so the GPU draws one frame while the next is handed to it, and the CPU never runs
    // further ahead (a window with no display to wait for, an offscreen buffer, would otherwise
    // queue frames, and their buffers, without end).
    std::array<GLsync, kInFlight> frame_ends{};
    int frame_slot = 0;  // which set of buffers this frame writes

    LightTable lights;
    OcclusionBuffer occlusion;
    Detail detail;
    EffectBuilder effects;
    std::vector<Instance> instances;
    std::vector<UiDrawItem> ui_items;
    float time = 0;
    int64_t view_serial = 0;  // counts the views drawn, so programs know when their uniforms are stale
    const GlProgram* in_use = nullptr;

    Status init();
    void release();
    void resize(int w, int h);
    void drop_frame_buffer();
    void bind_scaled(int w, int h);
    void drop_scaled();
    // Draws into the window's framebuffer, or into the renderer's own frame buffer.
    void draw(const DrawList& list, bool to_window);
    void draw_camera(const DrawList& list, const DrawCamera& cam);
    // `fogged`: the mesh lies wholly where the fog hides everything, and shows as the fog's colour.
    Instance make_instance(const DrawList& list, size_t mesh, bool fogged = false) const;
    void bind_instances(size_t first);
    void set_view_uniforms(GlProgram& p, const DrawList& list, const DrawCamera& cam, const glm::mat4& vp);
    // The surface program for a material, with `lights` lights, ready for this view; null when it
    // cannot be built (logged once).
    // `flat`: the mesh's faces are flat (a box, a plane), so what is lit at the vertices and the
    // normal are the same across each face and need not be interpolated, and the fog across it is
    // taken at the vertices (see kVertexFogError).
    GlProgram* surface(bool textured, bool unlit, bool vertex_lit, LightUse lights, const DrawList& list,
                       const DrawCamera& cam, const glm::mat4& vp, bool flat = false);
    // After the first draw with a program just built (which is when a software driver compiles
    // it to machine code), the heap the compilation used and freed goes back to the system, so
    // one compilation after another does not add to the peak of memory.
    void release_compiler_memory();
    // `use`: the draw's lights; `built`: those the program takes (program_lights), the rest of
    // which are passed as lights that give none.
    void set_lights(GlProgram& p, const LightTable::Slots& slots, LightUse use, LightUse built);
    void ensure_effect_indices(size_t quads);
    // Points the effect vertex array's attributes at this frame's effect buffer.
    void point_effect_array();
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

    // The common surface programs are built now, so a shader fault shows at once.
    Status s = sky.build("sky", glshaders::kSkyVertex, glshaders::kSkyFragment, es);
    if (s) s = effect.build("effect", glshaders::kEffectVertex, glshaders::kEffectFragment, es);
    if (s) s = ui.init(es);
    if (!s) return s;
    effect.use();
    glUniform1i(effect.uniform("u_texture"), 0);
    DrawList none;
    DrawCamera cam;
    for (int lights : {0, 1, 2})
        if (!surface(false, false, false, LightUse{true, lights}, none, cam, glm::mat4(1.0f)))
            return Status::fail("the surface shaders do not build on " + description);

    glGenBuffers(kInFlight, instance_buffers.data());
    glGenBuffers(kInFlight, effect_buffers.data());
    instance_buffer = instance_buffers[0];
    effect_buffer = effect_buffers[0];
    glGenVertexArrays(1, &effect_array);
    glGenBuffers(1, &effect_indices);
    glBindVertexArray(effect_array);
    point_effect_array();
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, effect_indices);

    // The sky: rings of directions around the eye, from where the gradient starts (below it all is
    // the horizon's colour, which the view is cleared to) to straight up, each with its place on
    // the gradient.
    std::vector<float> band;
    const float elevations[] = {-6, -2, 0, 3, 6, 10, 15, 20, 26, 90};
    const int around = 24;
    auto up = [](float degrees) {
        const float t = std::clamp((std::sin(degrees * math::kDeg2Rad) + 0.05f) / 0.5f, 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    };
    for (size_t ring = 0; ring + 1 < std::size(elevations); ++ring) {
        for (int k = 0; k < around; ++k) {
            const float a0 = 2.0f * math::kPi * static_cast<float>(k) / around;
            const float a1 = 2.0f * math::kPi * static_cast<float>(k + 1) / around;
            auto vertex = [&](float a, float elevation) {
                const float e = elevation * math::kDeg2Rad;
                band.insert(band.end(), {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a),
                                         up(elevation)});
            };
            const float lo = elevations[ring], hi = elevations[ring + 1];
            vertex(a0, lo), vertex(a1, lo), vertex(a0, hi);
            vertex(a0, hi), vertex(a1, lo), vertex(a1, hi);
        }
    }
    sky_vertices = static_cast<int>(band.size() / 4);
    glGenVertexArrays(1, &sky_array);
    glGenBuffers(1, &sky_buffer);
    glBindVertexArray(sky_array);
    glBindBuffer(GL_ARRAY_BUFFER, sky_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(band.size() * sizeof(float)), band.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return Status::fail("OpenGL error " + std::to_string(e) + " while setting up on " + description);
    ready = true;
    return Status::ok();
}

void GlRenderer::Impl::release() {
    for (GLsync& f : frame_ends) {
        if (f) glDeleteSync(f);
        f = nullptr;
    }
    frame_slot = 0;
    for (auto& [key, s] : surfaces) s.program.release();
    surfaces.clear();
    sky.release();
    effect.release();
    ui.release();
    meshes.release();
    textures.release();
    for (std::array<unsigned, kInFlight>* set : {&instance_buffers, &effect_buffers}) {
        for (unsigned b : *set)
            if (b) glDeleteBuffers(1, &b);
        set->fill(0);
    }
    const unsigned buffers[] = {effect_indices, sky_buffer};
    for (unsigned b : buffers)
        if (b) glDeleteBuffers(1, &b);
    const unsigned arrays[] = {effect_array, sky_array};
    for (unsigned a : arrays)
        if (a) glDeleteVertexArrays(1, &a);
    drop_frame_buffer();
    drop_scaled();
    instance_buffer = effect_buffer = effect_indices = sky_buffer = 0;
    effect_array = sky_array = 0;
    effect_quads = 0;
    width = height = 0;
    in_use = nullptr;
    ready = drawn = frame_in_buffer = false;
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
    frame_in_buffer = false;
}

void GlRenderer::Impl::bind_scaled(int w, int h) {
    if (!scaled_buffer) {
        glGenFramebuffers(1, &scaled_buffer);
        glGenRenderbuffers(1, &scaled_color);
        glGenRenderbuffers(1, &scaled_depth);
        scaled_width = scaled_height = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scaled_buffer);
    if (w == scaled_width && h == scaled_height) return;
    scaled_width = w;
    scaled_height = h;
    glBindRenderbuffer(GL_RENDERBUFFER, scaled_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, scaled_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaled_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaled_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("renderer: the " + std::to_string(w) + "x" + std::to_string(h) +
                   " scaled frame buffer is incomplete");
}

void GlRenderer::Impl::drop_scaled() {
    if (scaled_buffer) glDeleteFramebuffers(1, &scaled_buffer);
    if (scaled_color) glDeleteRenderbuffers(1, &scaled_color);
    if (scaled_depth) glDeleteRenderbuffers(1, &scaled_depth);
    scaled_buffer = scaled_color = scaled_depth = 0;
    scaled_width = scaled_height = 0;
}

void GlRenderer::Impl::drop_frame_buffer() {
    if (frame_buffer) glDeleteFramebuffers(1, &frame_buffer);
    if (color_buffer) glDeleteRenderbuffers(1, &color_buffer);
    if (depth_buffer) glDeleteRenderbuffers(1, &depth_buffer);
    frame_buffer = color_buffer = depth_buffer = 0;
    frame_in_buffer = false;
}

void GlRenderer::Impl::point_effect_array() {
    glBindBuffer(GL_ARRAY_BUFFER, effect_buffer);
    const GLsizei stride = sizeof(EffectBuilder::Vertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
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

// ---------------- programs and uniforms ----------------

GlProgram* GlRenderer::Impl::surface(bool textured, bool unlit, bool vertex_lit, LightUse use,
                                     const DrawList& list, const DrawCamera& cam, const glm::mat4& vp,
                                     bool flat) {
    if (unlit) use = LightUse{}, vertex_lit = false;
    // Without lights per pixel only what is lit at the vertices would stay flat: not worth a
    // program of its own (about a megabyte of driver memory each).
    if (unlit || vertex_lit || use.others == 0) flat = false;
    use = program_lights(use, vertex_lit);
    const int fog = fog_mode(list.settings);
    const int key = (textured ? 1 : 0) | (unlit ? 2 : 0) | (vertex_lit ? 4 : 0) | (use.sun ? 8 : 0) |
                    (use.others << 4) | (fog << 8) | (use.spots << 10) | (flat ? 1 << 14 : 0);
    auto [it, made] = surfaces.try_emplace(key);
    Surface& s = it->second;
    if (made) {
        built_program = true;
        std::string defines = "#define NS_LIGHTS " + std::to_string(use.others) + "\n";
        defines += "#define NS_FOG " + std::to_string(fog) + "\n";
        defines += "#define NS_SPOTS " + std::to_string(use.spots) + "\n";
        if (use.sun) defines += "#define NS_SUN\n";
        if (vertex_lit) defines += "#define NS_VERTEX_LIT\n";
        if (flat) defines += "#define NS_FLAT_FACES\n#define NS_VERTEX_FOG\n";
        if (textured) defines += "#define NS_TEXTURED\n";
        if (unlit) defines += "#define NS_UNLIT\n";
        Status st = s.program.build("surface", glshaders::kSurfaceVertex, glshaders::kSurfaceFragment, es,
                                    defines.c_str());
        if (!st) Log::error("renderer: " + st.message());
        if (s.program.id()) {
            s.program.use();
            glUniform1i(s.program.uniform("u_texture"), 0);
            in_use = &s.program;
        }
    }
    // A variant that failed to build stays in the map, empty, so it is tried (and logged) once.
    if (!s.program.id()) return nullptr;
    if (s.prepared_view != view_serial) {
        s.prepared_view = view_serial;
        set_view_uniforms(s.program, list, cam, vp);
        const Color& amb = list.settings.ambient_light;
        glUniform3f(s.program.uniform("u_ambient"), amb.r, amb.g, amb.b);
    } else if (in_use != &s.program) {
        s.program.use();
    }
    in_use = &s.program;
    return &s.program;
}

void GlRenderer::Impl::release_compiler_memory() {
    if (!built_program) return;
    built_program = false;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void GlRenderer::Impl::set_view_uniforms(GlProgram& p, const DrawList& list, const DrawCamera& cam,
                                         const glm::mat4& vp) {
    const RenderSettings& s = list.settings;
    p.use();
    in_use = &p;
    glUniformMatrix4fv(p.uniform("u_view_projection"), 1, GL_FALSE, &vp[0][0]);
    glUniform3f(p.uniform("u_camera_position"), cam.position.x, cam.position.y, cam.position.z);
    glUniform4f(p.uniform("u_fog"), static_cast<float>(fog_mode(s)), s.fog_density, s.fog_start, s.fog_end);
    glUniform3f(p.uniform("u_fog_color"), s.fog_color.r, s.fog_color.g, s.fog_color.b);
}

void GlRenderer::Impl::set_lights(GlProgram& p, const LightTable::Slots& slots, LightUse use,
                                  LightUse built) {
    if (use.sun) {
        const DrawLight& sun = lights.light(slots[0]);
        const math::Vec3 to = -math::normalized(sun.direction);
        glUniform3f(p.uniform("u_sun_direction"), to.x, to.y, to.z);
        glUniform3f(p.uniform("u_sun_color"), sun.color.r * sun.intensity, sun.color.g * sun.intensity,
                    sun.color.b * sun.intensity);
    }
    const int count = use.others, first = use.sun ? 1 : 0;
    if (built.others == 0) return;
    std::array<float, 4 * LightTable::kPerDraw> position{}, color{}, spot{};
    // Spot lights first, as the program takes them.
    std::array<uint8_t, LightTable::kPerDraw> order{};
    int placed = 0;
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
    glUniform4fv(p.uniform("u_light_position"), built.others, position.data());
    glUniform4fv(p.uniform("u_light_color"), built.others, color.data());
    glUniform4fv(p.uniform("u_light_spot"), built.others, spot.data());
}

// ---------------- per mesh ----------------

Instance GlRenderer::Impl::make_instance(const DrawList& list, size_t mesh, bool fogged) const {
    const DrawMesh& d = list.meshes[mesh];
    const Material& m = *d.material;
    Instance in{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) in.row[r][c] = d.model[c][r];
    const Color tint = tinted(m);
    const Color& fog = list.settings.fog_color;
    const Color color = fogged ? Color(fog.r, fog.g, fog.b, tint.a) : tint;
    in.color[0] = color.r, in.color[1] = color.g, in.color[2] = color.b, in.color[3] = color.a;
    if (!fogged) in.emission[0] = m.emission.r, in.emission[1] = m.emission.g, in.emission[2] = m.emission.b;
    const math::Vec4 uv = uv_transform(m, time);
    in.uv[0] = uv.x, in.uv[1] = uv.y, in.uv[2] = uv.z, in.uv[3] = uv.w;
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
}

// ---------------- a frame ----------------

void GlRenderer::Impl::draw(const DrawList& list, bool to_window) {
    // The frame before the last is finished before its buffers are written again.
    if (GLsync& oldest = frame_ends[0]) {
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(oldest);
        oldest = nullptr;
    }
    std::rotate(frame_ends.begin(), frame_ends.begin() + 1, frame_ends.end());
    frame_slot = (frame_slot + 1) % kInFlight;
    instance_buffer = instance_buffers[static_cast<size_t>(frame_slot)];
    effect_buffer = effect_buffers[static_cast<size_t>(frame_slot)];
    stats = Stats{};
    time = Time::time();
    if (to_window) {
        width = std::max(1, list.screen_width);
        height = std::max(1, list.screen_height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        resize(std::max(1, list.screen_width), std::max(1, list.screen_height));
        glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    // Black where no camera draws; a first camera that fills the screen and clears it makes this
    // needless.
    const bool filled = !list.cameras.empty() && list.cameras.front().viewport == math::Vec4(0, 0, 1, 1) &&
                        (list.cameras.front().clear_flags == CameraClearFlags::Sky ||
                         list.cameras.front().clear_flags == CameraClearFlags::SolidColor);
    if (!filled) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    lights.set_per_draw(list.quality.pixel_lights);
    lights.build(list.lights, list.cameras.empty() ? math::Vec3(0.0f) : list.cameras.front().position,
                 list.settings);
    stats.lights = lights.count();
    // Below full scale the cameras draw into a smaller buffer, stretched over the frame before the
    // interface goes on at the full size.
    const int full_width = width, full_height = height;
    const float scale = list.quality.render_scale;
    const bool scaled = scale < 1.0f && !list.cameras.empty();
    if (scaled) {
        width = std::max(1, static_cast<int>(std::lround(static_cast<float>(full_width) * scale)));
        height = std::max(1, static_cast<int>(std::lround(static_cast<float>(full_height) * scale)));
        bind_scaled(width, height);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    stats.world_width = width;
    stats.world_height = height;
    for (const DrawCamera& cam : list.cameras) draw_camera(list, cam);
    if (scaled) {
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_buffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to_window ? 0 : frame_buffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, full_width, full_height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, to_window ? 0 : frame_buffer);
        width = full_width;
        height = full_height;
        glViewport(0, 0, width, height);
    }

    glDisable(GL_SCISSOR_TEST);
    if (UiSystem* ui_system = UiSystem::find()) {
        ui_system->draw_list(math::Vec2(static_cast<float>(width), static_cast<float>(height)), ui_items);
        ui.draw(ui_items, width, height);
        in_use = nullptr;
        stats.interface_items = static_cast<int>(ui_items.size());
        stats.interface_draw_calls = ui.draw_calls();
    }
    drawn = true;
    frame_in_buffer = !to_window;
    frame_ends.back() = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GlRenderer::Impl::draw_camera(const DrawList& list, const DrawCamera& cam) {
    // The camera's part of the screen (viewport fractions from the lower left corner).
    const auto fraction = [](float f, int size) {
        return static_cast<int>(std::lround(f * static_cast<float>(size)));
    };
    const int x = std::clamp(fraction(cam.viewport.x, width), 0, width);
    const int y = std::clamp(fraction(cam.viewport.y, height), 0, height);
    const int w = std::clamp(fraction(cam.viewport.z, width), 0, width - x);
    const int h = std::clamp(fraction(cam.viewport.w, height), 0, height - y);
    if (w <= 0 || h <= 0) return;
    ++view_serial;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const RenderSettings& s = list.settings;
    switch (cam.clear_flags) {
        case CameraClearFlags::Sky: {
            // The horizon's colour, all the sky below the gradient (much of it behind the ground);
            // the gradient and the sky above it are drawn after everything else.
            const Color& horizon = s.fog ? s.fog_color : s.sky_color;
            glClearColor(horizon.r, horizon.g, horizon.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::SolidColor:
            glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::DepthOnly:
            break;  // once it is known where this camera draws (below)
        case CameraClearFlags::Nothing:
            break;
    }

    const glm::mat4 vp = cam.projection * cam.view;
    const Frustum frustum(vp);
    lights.view(vp, w, h);
    // Pixels a unit spans at one unit from the eye (level of detail).
    const float pixels_per_unit =
        static_cast<float>(h) * 0.5f /
        std::tan(std::clamp(cam.field_of_view, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad);
    const unsigned white = textures.white();

    // What this camera sees: opaque meshes (a large one once for each part of the view it
    // covers), and everything blended.
    struct Opaque {
        size_t mesh;
        const Mesh* shape;  // the mesh drawn, at its level of detail
        unsigned texture;
        float distance;
        LightTable::Slots slots;
        int region = -1;      // the part of the view it is drawn in, -1 for all of it
        int span = 1;         // and the parts to its right in the same row drawn with it
        int rows = 1;         // and as many in the rows above
        bool ground = false;  // large and below the eye: the ground, a floor
        bool lit = true;
        bool vertex_lit = false;
        bool fogged = false;  // wholly in the fog: drawn in its colour, unlit
        bool flat = false;    // lit per pixel, its faces flat and its fog taken at the vertices
        bool same_look(const Opaque& o) const {
            return region == o.region && span == o.span && rows == o.rows && texture == o.texture &&
                   slots == o.slots && shape == o.shape && lit == o.lit && vertex_lit == o.vertex_lit &&
                   fogged == o.fogged && flat == o.flat;
        }
    };
    struct Blended {
        enum Kind { Mesh, Line, Particles } kind;
        size_t index;
        float distance;
        size_t instance = 0;  // a mesh's, in the instance buffer
    };
    std::vector<Opaque> opaque;
    std::vector<Blended> blended;
    std::array<LightTable::Rect, kRegions> regions;
    for (int i = 0; i < kRegions; ++i) {
        const int cx = i % kRegionColumns, cy = i / kRegionColumns;
        regions[static_cast<size_t>(i)] = {w * cx / kRegionColumns, h * cy / kRegionRows,
                                           w * (cx + 1) / kRegionColumns, h * (cy + 1) / kRegionRows};
    }
    std::array<LightTable::Rect, LightTable::kPerDraw> reach;
    // Meshes lit at their vertices all take the lights of the view when there are few enough: the
    // vertices pay little for lights that do not reach them, and the meshes of a shape are then
    // one draw instead of one for each set of lights.
    LightTable::Slots shown;
    const bool share_lights = lights.all_shown(shown);
    const auto drawn_here = [&](const DrawMesh& d) {
        return cam.sees(d.layer) && d.mesh && !d.mesh->indices.empty() && d.material;
    };
    // Leaves out of `slots` the lights that can change no pixel of `faces` by more than a trace
    // (`base`: the largest channel of their colour); returns how many are left.
    const auto keep_showing = [&](const LitFaces& faces, float base, LightTable::Slots& slots) {
        const float clearest = s.fog_factor(faces.nearest(cam.position));
        int kept = 0;
        for (size_t k = 0; k < slots.size() && slots[k] != LightTable::kNone; ++k) {
            const DrawLight& l = lights.light(slots[k]);
            // A first directional light is taken at the vertices, at little cost.
            if ((k == 0 && l.type == LightType::Directional) ||
                faces.most_light(l) * base * clearest >= kFaintestLight)
                slots[static_cast<size_t>(kept++)] = slots[k];
        }
        std::fill(slots.begin() + kept, slots.end(), LightTable::kNone);
        return kept;
    };
    // What hides the rest first (walls, floors, the ground, trees), so that what lies wholly behind
    // it is left out. Not in a pass drawn over the view after clearing only depth (the hand-held
    // weapon's camera): its few meshes sit a hand's breadth from the eye, and the buffer hid them.
    const bool cull_hidden = occlusion_culling && cam.clear_flags != CameraClearFlags::DepthOnly;
    if (cull_hidden) {
        occlusion.begin(vp, w, h);
        const float least = kOccluderCells * static_cast<float>(occlusion.cell_pixels());
        struct Occluder {
            const DrawMesh* mesh;
            const Primitive* primitive;
            float distance, radius_px;
        };
        std::vector<Occluder> candidates;
        for (const DrawMesh& d : list.meshes) {
            if (!drawn_here(d) || d.material->blend != BlendMode::Opaque || d.world_bounds.empty() ||
                !frustum.sees(d.world_bounds))
                continue;
            const Primitive* p = primitive_of(d);
            if (!p) continue;
            const float distance = glm::length(d.world_bounds.center() - cam.position);
            const float radius_px = screen_radius(d, pixels_per_unit, distance);
            if (radius_px >= least) candidates.push_back({&d, p, distance, radius_px});
        }
        // Nearest first, so what the nearer ones already hide need not be drawn into the buffer.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Occluder& a, const Occluder& b) { return a.distance < b.distance; });
        for (const Occluder& o : candidates) {
            if (occlusion.hides(o.mesh->world_bounds)) continue;
            occlusion.add_solid(o.primitive->type, o.mesh->mesh->bounds,
                                detail_segments(*o.primitive, o.radius_px), o.mesh->model, cam.position);
        }
    }
    for (size_t i = 0; i < list.meshes.size(); ++i) {
        const DrawMesh& d = list.meshes[i];
        if (!drawn_here(d)) continue;
        if (d.world_bounds.empty() || !frustum.sees(d.world_bounds)) {
            ++stats.culled;
            continue;
        }
        if (cull_hidden && occlusion.hides(d.world_bounds)) {
            ++stats.occluded;
            continue;
        }
        const float distance = glm::length(d.world_bounds.center() - cam.position);
        if (d.material->blend != BlendMode::Opaque) {
            blended.push_back({Blended::Mesh, i, distance});
            continue;
        }
        const float radius_px = screen_radius(d, pixels_per_unit, distance);
        float spacing = 0;
        Opaque o{i,
                 detail.mesh_for(d, radius_px, &spacing),
                 d.material->texture.empty() ? white : textures.material_texture(d.material->texture),
                 distance,
                 {}};
        // How much of its own colour the nearest of it shows through the fog.
        const float clearest = s.fog_factor(distance - glm::length(d.world_bounds.extents()));
        o.fogged = d.material->lit && clearest < 1.0f / 512.0f;
        o.lit = d.material->lit && !o.fogged;
        o.vertex_lit = o.lit && (radius_px < kVertexLitPixels ||
                                 (spacing > 0 && spacing < kVertexSpacingPixels) || clearest < kFaintFog);
        if (o.fogged) o.texture = white;
        bool fog_at_vertices = false;
        if (o.lit && !o.vertex_lit) {
            // The faces of a box or a plane lie within half its diagonal of their corners; any
            // triangle within its whole diagonal.
            const Bounds& b = d.world_bounds;
            const float half_diagonal = glm::length(b.extents());
            fog_at_vertices =
                s.vertex_fog_error(nearest_distance(b, cam.position), farthest_distance(b, cam.position),
                                   flat_faced(d) ? half_diagonal : 2.0f * half_diagonal) <= kVertexFogError;
        }
        // Lit per pixel, flat faces and the fog at the vertices go together: the walls and floors
        // of rooms gain by both, the ground and round shapes share the general program, and each
        // program costs the driver about a megabyte.
        o.flat = flat_faced(d) && fog_at_vertices;
        o.slots.fill(LightTable::kNone);
        int count = 0;
        if (o.vertex_lit && share_lights && lights.pick(d.world_bounds, o.slots) > 0) {
            o.slots = shown;
        } else if (o.lit) {
            count = lights.pick(d.world_bounds, o.slots);
        }
        // A box or a plane: the lights that can show on its faces in the view.
        const int picked = count;
        LitFaces faces;
        float faces_base = 0;
        if (o.lit && !o.vertex_lit && flat_faced(d)) {
            const bool plane = d.renderer->mesh_source().primitive.type == PrimitiveType::Plane;
            faces.build(d.mesh->bounds, plane, d.model, cam.position);
            if (faces.known()) {
                faces = faces.cut(vp, w, h, {0, 0, w, h});
                const Color tint = tinted(*d.material);
                faces_base = std::max({tint.r, tint.g, tint.b});
                count = keep_showing(faces, faces_base, o.slots);
            }
        }
        LightTable::Rect r;
        const bool large = count > 1 && LightTable::box_rect(d.world_bounds, vp, w, h, &r) &&
                           static_cast<float>(r[2] - r[0]) * static_cast<float>(r[3] - r[1]) >
                               kLargeShare * static_cast<float>(w) * static_cast<float>(h);
        if (!large) {
            if (o.lit && !o.vertex_lit && light_use(lights, o.slots).others == 0 &&
                (fog_at_vertices ||
                 kSmallBesideDistance * glm::length(d.world_bounds.extents()) < distance)) {
                o.vertex_lit = true;
                o.flat = false;
                // The view's lights at the vertices, unless some were left out above: those reach
                // corners of it out of the view, and would show through the shading between them.
                if (share_lights && picked == count) o.slots = shown;
            }
            opaque.push_back(o);
            continue;
        }
        // A large mesh is ordered by how near it comes: a wall beside the eye hides all beyond it.
        // The ground and floors under the eye go last: they show only where nothing stands on them.
        o.distance = nearest_distance(d.world_bounds, cam.position);
        o.ground = d.world_bounds.max.y <= cam.position.y;
        lights.reach_rects(d.world_bounds, o.slots, vp, w, h, &reach);
        const size_t first_part = opaque.size();
        for (int k = 0; k < kRegions; ++k) {
            const LightTable::Rect& g = regions[static_cast<size_t>(k)];
            if (g[0] >= r[2] || r[0] >= g[2] || g[1] >= r[3] || r[1] >= g[3]) continue;
            Opaque part = o;
            part.region = k;
            LightTable::pick_in(o.slots, reach, g, part.slots);
            if (faces.known()) keep_showing(faces.cut(vp, w, h, g), faces_base, part.slots);
            // No light per pixel here, and the fog taken at the vertices: all of it at the vertices.
            if (part.flat && light_use(lights, part.slots).others == 0)
                part.vertex_lit = true, part.flat = false;
            // Neighbours in a row with the same lights are one draw.
            Opaque* last = opaque.size() > first_part ? &opaque.back() : nullptr;
            if (last && last->region + last->span == k && k % kRegionColumns != 0 &&
                last->slots == part.slots) {
                ++last->span;
                continue;
            }
            opaque.push_back(part);
        }
        // The same lights everywhere it shows: one draw after all. Else a run of a row over the
        // same run of the row below, with the same lights, is drawn with it.
        const auto first = opaque.begin() + static_cast<ptrdiff_t>(first_part);
        if (first != opaque.end() &&
            std::all_of(first, opaque.end(), [&](const Opaque& p) { return p.slots == first->slots; })) {
            o.slots = opaque[first_part].slots;
            opaque.resize(first_part);
            opaque.push_back(o);
            continue;
        }
        for (size_t k = first_part; k < opaque.size(); ++k) {
            Opaque& below = opaque[k];
            for (size_t m = k + 1; m < opaque.size(); ++m) {
                const Opaque& up = opaque[m];
                const int next_row = below.region + below.rows * kRegionColumns;
                if (up.region > next_row) break;
                if (up.region == next_row && up.span == below.span && up.slots == below.slots) {
                    ++below.rows;
                    opaque.erase(opaque.begin() + static_cast<ptrdiff_t>(m));
                    --m;
                }
            }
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

    // Opaque meshes in runs of one part of the view, texture, mesh and set of lights, each run
    // drawn at once; runs nearest first so the depth test saves the most shading.
    std::sort(opaque.begin(), opaque.end(), [&](const Opaque& a, const Opaque& b) {
        if (a.region != b.region) return a.region < b.region;
        if (a.span != b.span) return a.span < b.span;
        if (a.rows != b.rows) return a.rows < b.rows;
        if (a.lit != b.lit || a.vertex_lit != b.vertex_lit || a.fogged != b.fogged || a.flat != b.flat)
            return std::tie(a.lit, a.vertex_lit, a.fogged, a.flat) <
                   std::tie(b.lit, b.vertex_lit, b.fogged, b.flat);
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.slots != b.slots) return a.slots < b.slots;
        if (a.shape != b.shape) return a.shape < b.shape;
        return a.distance < b.distance;
    });
    struct Run {
        size_t first, count;
        const Opaque* lead;  // its first mesh: what the whole run shares
    };
    std::vector<Run> runs;
    instances.clear();
    for (const Opaque& o : opaque) {
        const Opaque* lead = runs.empty() ? nullptr : runs.back().lead;
        if (!lead || !lead->same_look(o)) runs.push_back({instances.size(), 0, &o});
        instances.push_back(make_instance(list, o.mesh, o.fogged));
        ++runs.back().count;
    }
    // Runs nearest first, the ground and floors last: they are seen only where nothing standing on
    // them covers them, and the depth test spares the rest.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        if (a.lead->ground != b.lead->ground) return b.lead->ground;
        return a.lead->distance < b.lead->distance;
    });
    // Blended meshes follow in the same buffer, one instance each (kept with the mesh, which is
    // sorted by distance below).
    for (Blended& b : blended) {
        if (b.kind != Blended::Mesh) continue;
        b.instance = instances.size();
        instances.push_back(make_instance(list, b.index));
    }
    // A camera that draws over the others clears the depth only where it draws: the clear is a
    // full pass over the buffer for a software renderer, and the weapon camera draws in a corner,
    // or nothing at all while no weapon is held.
    if (cam.clear_flags == CameraClearFlags::DepthOnly) {
        if (opaque.empty() && blended.empty()) return;
        LightTable::Rect area{w, h, 0, 0};
        auto take = [&](const Bounds& b) {
            LightTable::Rect r;
            if (!LightTable::box_rect(b, vp, w, h, &r)) return;
            area = {std::min(area[0], r[0]), std::min(area[1], r[1]), std::max(area[2], r[2]),
                    std::max(area[3], r[3])};
        };
        for (const Opaque& o : opaque) take(list.meshes[o.mesh].world_bounds);
        for (const Blended& b : blended) {
            if (b.kind == Blended::Mesh)
                take(list.meshes[b.index].world_bounds);
            else
                area = {0, 0, w, h};  // lines and particles: anywhere in the view
        }
        if (area[2] > area[0] && area[3] > area[1]) {
            glScissor(x + area[0], y + area[1], area[2] - area[0], area[3] - area[1]);
            glClear(GL_DEPTH_BUFFER_BIT);
            glScissor(x, y, w, h);
        }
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
    for (const Run& r : runs) {
        const Opaque& o = *r.lead;
        const LightUse use = light_use(lights, o.slots);
        GlProgram* p = surface(o.texture != white, !o.lit, o.vertex_lit, use, list, cam, vp, o.flat);
        if (!p) continue;
        set_lights(*p, o.slots, use, program_lights(use, o.vertex_lit && o.lit));
        if (o.region >= 0) {
            const LightTable::Rect& g = regions[static_cast<size_t>(o.region)];
            const int right = regions[static_cast<size_t>(o.region + o.span - 1)][2];
            const int top = regions[static_cast<size_t>(o.region + (o.rows - 1) * kRegionColumns)][3];
            glScissor(x + g[0], y + g[1], right - g[0], top - g[1]);
        }
        const GlMeshCache::Entry& e = meshes.bind(*o.shape);
        bind_instances(r.first);
        glBindTexture(GL_TEXTURE_2D, o.texture);
        glDrawElementsInstanced(GL_TRIANGLES, e.index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(r.count));
        release_compiler_memory();
        if (o.region >= 0) glScissor(x, y, w, h);
        ++stats.draw_calls;
    }

    if (cam.clear_flags == CameraClearFlags::Sky) {
        // Behind everything drawn: only where the depth is still clear.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        sky.use();
        in_use = &sky;
        glm::mat4 turn = cam.view;
        turn[3] = glm::vec4(0, 0, 0, 1);
        const glm::mat4 vrp = cam.projection * turn;
        glUniformMatrix4fv(sky.uniform("u_view_rotation_projection"), 1, GL_FALSE, &vrp[0][0]);
        const Color& horizon = s.fog ? s.fog_color : s.sky_color;
        glUniform3f(sky.uniform("u_horizon"), horizon.r, horizon.g, horizon.b);
        glUniform3f(sky.uniform("u_sky"), s.sky_color.r, s.sky_color.g, s.sky_color.b);
        glBindVertexArray(sky_array);
        glDrawArrays(GL_TRIANGLES, 0, sky_vertices);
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
    effects.clear();
    std::vector<std::pair<size_t, size_t>> effect_range(blended.size(), {0, 0});  // first quad, quads
    for (size_t i = 0; i < blended.size(); ++i) {
        if (blended[i].kind == Blended::Mesh) continue;
        const size_t before = effects.quads();
        if (blended[i].kind == Blended::Line)
            effects.add_line(list.lines[blended[i].index], cam.position);
        else
            effects.add_particles(list, list.particles[blended[i].index], cam, lights);
        effect_range[i] = {before, effects.quads() - before};
    }
    if (effects.quads() > 0) {
        ensure_effect_indices(effects.quads());
        glBindVertexArray(effect_array);
        point_effect_array();
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(effects.vertices().size() * sizeof(EffectBuilder::Vertex)),
                     effects.vertices().data(), GL_STREAM_DRAW);
    }
    for (size_t i = 0; i < blended.size(); ++i) {
        const Blended& b = blended[i];
        if (b.kind == Blended::Mesh) {
            const DrawMesh& d = list.meshes[b.index];
            const Material& m = *d.material;
            const unsigned tex = m.texture.empty() ? white : textures.material_texture(m.texture);
            LightTable::Slots slots;
            slots.fill(LightTable::kNone);
            if (m.lit) lights.pick(d.world_bounds, slots);
            const LightUse use = light_use(lights, slots);
            GlProgram* p = surface(tex != white, !m.lit, false, use, list, cam, vp);
            if (!p) continue;
            glEnable(GL_CULL_FACE);
            set_blend(m.blend);
            // What an additive mesh adds fades to nothing in the fog.
            const Color fog = m.blend == BlendMode::Additive ? Color(0, 0, 0, 1) : list.settings.fog_color;
            glUniform3f(p->uniform("u_fog_color"), fog.r, fog.g, fog.b);
            set_lights(*p, slots, use, program_lights(use, false));
            glBindTexture(GL_TEXTURE_2D, tex);
            const GlMeshCache::Entry& e = meshes.bind(*d.mesh);
            bind_instances(b.instance);
            glDrawElementsInstanced(GL_TRIANGLES, e.index_count, GL_UNSIGNED_INT, nullptr, 1);
            release_compiler_memory();
            ++stats.draw_calls;
            continue;
        }
        const auto [first, quads] = effect_range[i];
        if (quads == 0) continue;
        const bool line = b.kind == Blended::Line;
        const Material& m = line ? *list.lines[b.index].material : *list.particles[b.index].material;
        if (in_use != &effect) set_view_uniforms(effect, list, cam, vp);
        glBindVertexArray(effect_array);
        glDisable(GL_CULL_FACE);
        set_blend(m.blend);
        const Color tint = tinted(m);
        glUniform4f(effect.uniform("u_tint"), tint.r, tint.g, tint.b, tint.a);
        // Untextured lines are soft along their edges and untextured particles are round spots.
        glUniform1i(effect.uniform("u_shape"), !m.texture.empty() ? 0 : line ? 2 : 1);
        glUniform1i(effect.uniform("u_use_fog"), m.lit ? 1 : 0);
        glUniform1i(effect.uniform("u_additive"), m.blend == BlendMode::Additive ? 1 : 0);
        glUniform1f(effect.uniform("u_alpha_cut"), m.blend == BlendMode::Opaque ? 0.5f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, m.texture.empty() ? white : textures.material_texture(m.texture));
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

void GlRenderer::set_occlusion_culling(bool on) {
    impl_->occlusion_culling = on;
}

const std::string& GlRenderer::context_description() const {
    return impl_->description;
}

const GlRenderer::Stats& GlRenderer::stats() const {
    return impl_->stats;
}

void GlRenderer::draw(const DrawList& list) {
    if (impl_->ready) impl_->draw(list, impl_->present);
}

void GlRenderer::finish() {
    if (impl_->ready) glFinish();
}

bool GlRenderer::read_pixels(std::vector<uint8_t>* rgba, int* width, int* height) {
    Impl& m = *impl_;
    if (!m.ready || !m.drawn) return false;
    // A presented frame went to the window; it is drawn again, the same, into the frame buffer,
    // which is let go afterwards (a window needs it only for pictures).
    const bool redrawn = !m.frame_in_buffer;
    if (redrawn) m.draw(draw_list(), false);
    const size_t row = static_cast<size_t>(m.width) * 4;
    rgba->resize(row * static_cast<size_t>(m.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frame_buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m.width, m.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL's rows run up from the bottom.
    for (int y = 0; y < m.height / 2; ++y)
        std::swap_ranges(rgba->begin() + static_cast<ptrdiff_t>(row) * y,
                         rgba->begin() + static_cast<ptrdiff_t>(row) * (y + 1),
                         rgba->begin() + static_cast<ptrdiff_t>(row) * (m.height - 1 - y));
    *width = m.width;
    *height = m.height;
    if (redrawn) m.drop_frame_buffer();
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
