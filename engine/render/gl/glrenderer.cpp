#include "engine/render/gl/glrenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>

#include "engine/core/jsonfile.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/gl/batchbuilder.h"
#include "engine/render/gl/blendedpass.h"
#include "engine/render/gl/cameraview.h"
#include "engine/render/gl/glmeshcache.h"
#include "engine/render/gl/gltexturecache.h"
#include "engine/render/gl/instancebuffers.h"
#include "engine/render/gl/interfacepass.h"
#include "engine/render/gl/lightchoice.h"
#include "engine/render/gl/lighttable.h"
#include "engine/render/gl/meshdetail.h"
#include "engine/render/gl/opaquepass.h"
#include "engine/render/gl/pngfile.h"
#include "engine/render/gl/programwarmup.h"
#include "engine/render/gl/scenesurfaces.h"
#include "engine/render/gl/skypass.h"
#include "engine/render/gl/surfaceprograms.h"
#include "engine/render/gl/viewgather.h"
#include "engine/render/material.h"
#include "engine/render/occlusionbuffer.h"

namespace engine {

struct GlRenderer::Impl {
    bool ready = false;
    bool es = false;
    bool present = false;
    bool occlusion_culling = true;
    bool drawn = false;            // a frame has been drawn
    bool frame_in_buffer = false;  // and it is in the frame buffer (else only on the window)
    std::string description;
    Stats stats;

    GlMeshCache meshes;
    GlTextureCache textures;
    SurfacePrograms programs;
    ProgramWarmup warmup;
    bool warming = false;        // the shown scene asked for the warm-up
    std::string warm_for;        // the scene it asked for, until its surfaces are read
    bool warmed = false;         // a frame has warmed programs up
    bool others_warmed = false;  // the sky's and the effects' programs
    InstanceBuffers instances;
    SkyPass sky;
    BlendedPass blended_pass;
    InterfacePass interface { textures };

    unsigned frame_buffer = 0, color_buffer = 0, depth_buffer = 0;
    int width = 0, height = 0;  // the window's or the frame buffer's pixels
    // The game's screen inside them: its size and its lower left corner (letterboxed in a window
    // taller than wide, else the whole).
    int frame_w = 0, frame_h = 0, origin_x = 0, origin_y = 0;
    // The world drawn at a lower render scale, then stretched over the frame under the interface.
    unsigned scaled_buffer = 0, scaled_color = 0, scaled_depth = 0;
    int scaled_width = 0, scaled_height = 0;
    static constexpr int kInFlight = InstanceBuffers::kInFlight;
    // What a frame spends warming programs up beyond its first pair (each costs 40-130 ms on a
    // software driver, so in practice one a frame).
    static constexpr double kWarmupMs = 20.0;
    // The ends of the last frames on the GPU, the older first. A frame waits for the one before
    // the last, so the GPU draws one frame while the next is handed to it, and the CPU never runs
    // further ahead (a window with no display to wait for, an offscreen buffer, would otherwise
    // queue frames, and their buffers, without end).
    std::array<GLsync, kInFlight> frame_ends{};
    int frame_slot = 0;  // which set of buffers this frame writes

    LightTable lights;
    OcclusionBuffer occlusion;
    MeshDetail detail;
    // Each camera's steps and what passes between them.
    ViewGather gather;
    ViewGather::Result seen;
    LightChoice choice;
    std::vector<OpaqueDraw> opaque;
    BatchBuilder batches;
    float time = 0;

    Status init();
    void release();
    void resize(int w, int h);
    void drop_frame_buffer();
    void bind_scaled(int w, int h);
    void drop_scaled();
    // Draws into the window's framebuffer, or into the renderer's own frame buffer.
    void draw(const DrawList& list, bool to_window);
    void begin_frame(const DrawList& list, bool to_window);
    // Draws some of the programs still to warm up, unseen.
    void warm_up(const DrawList& list, bool to_window);
    void draw_camera(const DrawList& list, const DrawCamera& cam);
    // The camera's viewport and scissor, and its clear.
    void begin_view(const CameraView& view);
    void choose_lights(const CameraView& view, const OcclusionBuffer* hidden);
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
    programs.set_es(es);
    Status s = sky.build_program(es);
    if (s) s = blended_pass.build_program(es);
    if (s) s = interface.init(es);
    if (!s) return s;
    blended_pass.set_up_program();
    DrawList none;
    DrawCamera cam;
    const CameraView nowhere{none, cam};
    for (int lights : {0, 1, 2})
        if (!programs.surface(nowhere, false, false, false, LightUse{true, lights}))
            return Status::fail("the surface shaders do not build on " + description);

    instances.init();
    blended_pass.init_buffers();
    sky.build_rings();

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
    programs.release();
    warmup.release();
    sky.release();
    blended_pass.release();
    interface.release();
    meshes.release();
    textures.release();
    instances.release();
    drop_frame_buffer();
    drop_scaled();
    width = height = 0;
    ready = drawn = frame_in_buffer = others_warmed = warmed = false;
    warm_for.clear();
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

// ---------------- a frame ----------------

void GlRenderer::Impl::begin_frame(const DrawList& list, bool to_window) {
    // The frame before the last is finished before its buffers are written again.
    if (GLsync& oldest = frame_ends[0]) {
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(oldest);
        oldest = nullptr;
    }
    std::rotate(frame_ends.begin(), frame_ends.begin() + 1, frame_ends.end());
    frame_slot = (frame_slot + 1) % kInFlight;
    instances.use_slot(frame_slot);
    blended_pass.use_slot(frame_slot);
    stats = Stats{};
    time = Time::time();
    frame_w = std::max(1, list.screen_width);
    frame_h = std::max(1, list.screen_height);
    const int target_w = std::max(frame_w, list.window_width);
    const int target_h = std::max(frame_h, list.window_height);
    if (to_window) {
        width = target_w;
        height = target_h;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        resize(target_w, target_h);
        glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    }
    origin_x = (width - frame_w) / 2;
    origin_y = (height - frame_h) / 2;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    // Black where no camera draws (and the bars round a letterboxed screen); a first camera that fills
    // the window and clears it makes this needless.
    const bool filled = frame_w == width && frame_h == height && !list.cameras.empty() &&
                        list.cameras.front().viewport == math::Vec4(0, 0, 1, 1) &&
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
}

void GlRenderer::Impl::draw(const DrawList& list, bool to_window) {
    begin_frame(list, to_window);
    const int first_draws = programs.first_draws();
    if (warming && (!warm_for.empty() || warmup.pending())) {
        const auto start = std::chrono::steady_clock::now();
        warm_up(list, to_window);
        warmed = true;
        stats.warmup_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Below full scale the cameras draw into a smaller buffer, stretched over the frame before the
    // interface goes on at the full size.
    const int full_width = width, full_height = height;
    const float scale = list.quality.render_scale;
    const bool scaled = scale < 1.0f && !list.cameras.empty();
    const int full_frame_w = frame_w, full_frame_h = frame_h, full_origin_x = origin_x,
              full_origin_y = origin_y;
    if (scaled) {
        const auto scaled_by = [scale](int v) {
            return static_cast<int>(std::lround(static_cast<float>(v) * scale));
        };
        width = std::max(1, scaled_by(full_width));
        height = std::max(1, scaled_by(full_height));
        // The game's screen shrinks with the buffer, letterbox and all.
        frame_w = std::max(1, scaled_by(full_frame_w));
        frame_h = std::max(1, scaled_by(full_frame_h));
        origin_x = scaled_by(full_origin_x);
        origin_y = scaled_by(full_origin_y);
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
        frame_w = full_frame_w;
        frame_h = full_frame_h;
        origin_x = full_origin_x;
        origin_y = full_origin_y;
        glViewport(0, 0, width, height);
    }

    glDisable(GL_SCISSOR_TEST);
    if (interface.draw(frame_w, frame_h, origin_x, origin_y)) {
        programs.used(nullptr);
        stats.interface_items = interface.items();
        stats.interface_draw_calls = interface.draw_calls();
    }
    stats.first_draws = programs.first_draws() - first_draws;
    // After a warm-up, each draw that still meets a new pair is a compilation it missed.
    if (warmed && stats.first_draws > 0 && stats.warmup_seconds == 0)
        Log::detail("renderer: " + std::to_string(stats.first_draws) +
                    " surface draws met a program pair not drawn before");
    drawn = true;
    frame_in_buffer = !to_window;
    frame_ends.back() = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GlRenderer::Impl::warm_up(const DrawList& list, bool to_window) {
    if (!warm_for.empty()) {
        // Read at the first warm-up frame, not when asked: a run that draws nothing reads nothing.
        SceneSurfaces scene;
        if (Status s = scene.read(warm_for); s) {
            const size_t before = warmup.queued();
            warmup.queue(scene);
            Log::detail("renderer: " + std::to_string(warmup.queued() - before) +
                        " surface pairs to warm up for " + warm_for);
        } else
            Log::error("renderer: no programs prepared for " + warm_for + ": " + s.message());
        warm_for.clear();
        if (!warmup.pending()) return;
    }
    // Into the target the scene's draws go to (the driver's code depends on its format), in the
    // middle pixel, before the cameras draw.
    const bool into_scaled = list.quality.render_scale < 1.0f && !list.cameras.empty();
    if (into_scaled) {
        const auto scaled_by = [&list](int v) {
            return std::max(1,
                            static_cast<int>(std::lround(static_cast<float>(v) * list.quality.render_scale)));
        };
        bind_scaled(scaled_by(width), scaled_by(height));
    }
    const int w = into_scaled ? scaled_width : width, h = into_scaled ? scaled_height : height;
    if (!others_warmed) {
        others_warmed = true;
        const DrawList none;
        const DrawCamera cam;
        glViewport(0, 0, w, h);
        glScissor(w / 2, h / 2, 1, 1);
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        const CameraView nowhere{none, cam};
        sky.draw(nowhere, programs);
        blended_pass.warm_up(nowhere, programs, textures.white(), warmup.material_like_texture());
    }
    warmup.run(programs, meshes, instances, w, h, w / 2, h / 2, kWarmupMs);
    if (into_scaled) glBindFramebuffer(GL_FRAMEBUFFER, to_window ? 0 : frame_buffer);
    glViewport(0, 0, width, height);
}

void GlRenderer::Impl::begin_view(const CameraView& v) {
    glViewport(v.x, v.y, v.w, v.h);
    glScissor(v.x, v.y, v.w, v.h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const RenderSettings& s = v.list.settings;
    switch (v.cam.clear_flags) {
        case CameraClearFlags::Sky: {
            // The horizon's colour, all the sky below the gradient (much of it behind the ground);
            // the gradient and the sky above it are drawn after everything else.
            const Color& horizon = s.fog ? s.fog_color : s.sky_color;
            glClearColor(horizon.r, horizon.g, horizon.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::SolidColor:
            glClearColor(v.cam.background.r, v.cam.background.g, v.cam.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::DepthOnly:
            break;  // once it is known where this camera draws (OpaquePass)
        case CameraClearFlags::Nothing:
            break;
    }
}

void GlRenderer::Impl::choose_lights(const CameraView& view, const OcclusionBuffer* hidden) {
    const unsigned white = textures.white();
    choice.begin(view, lights, white, hidden);
    opaque.clear();
    for (const ViewGather::Seen& m : seen.opaque) {
        const DrawMesh& d = view.list.meshes[m.mesh];
        float spacing = 0;
        const Mesh* shape = detail.mesh_for(d, m.radius_px, &spacing);
        const unsigned texture =
            d.material->texture.empty() ? white : textures.material_texture(d.material->texture);
        choice.choose(m, shape, spacing, texture, &opaque);
    }
}

void GlRenderer::Impl::draw_camera(const DrawList& list, const DrawCamera& cam) {
    const std::optional<CameraView> placed =
        CameraView::place(list, cam, frame_w, frame_h, origin_x, origin_y);
    if (!placed) return;
    const CameraView& view = *placed;
    programs.next_view();
    begin_view(view);
    lights.view(view.vp, view.w, view.h);

    // What hides the rest is left out too, except in a pass drawn over the view after clearing
    // only depth (the hand-held weapon's camera): its few meshes sit a hand's breadth from the
    // eye, and the buffer hid them.
    const bool cull_hidden = occlusion_culling && cam.clear_flags != CameraClearFlags::DepthOnly;
    gather.gather(view, cull_hidden ? &occlusion : nullptr, &seen);
    stats.culled += seen.culled;
    stats.occluded += seen.occluded;
    choose_lights(view, cull_hidden ? &occlusion : nullptr);
    batches.build(list, time, opaque, seen.blended);

    if (cam.clear_flags == CameraClearFlags::DepthOnly) {
        if (opaque.empty() && seen.blended.empty()) return;
        OpaquePass::clear_depth_where_drawn(view, opaque, seen.blended);
    }
    stats.instances += static_cast<int>(batches.instances().size());
    instances.upload(batches.instances());
    const unsigned white = textures.white();
    OpaquePass::draw(view, batches, choice.regions(),
                     {lights, programs, meshes, instances, white, &stats.draw_calls});
    if (cam.clear_flags == CameraClearFlags::Sky) {
        sky.draw(view, programs);
        ++stats.draw_calls;
    }
    if (seen.blended.empty()) {
        glBindVertexArray(0);
        return;
    }
    blended_pass.draw(view, seen.blended,
                      {lights, programs, meshes, textures, instances, white, &stats.draw_calls});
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

void GlRenderer::prepare_programs(std::string_view scene) {
    impl_->warm_for = std::string(scene);
    impl_->warming = true;
}

void GlRenderer::scene_unloading(Scene& /*scene*/) {
    // The next scene's frames show play or a menu, where a slow frame would show.
    impl_->warming = false;
}

bool GlRenderer::preparing_programs() const {
    return impl_->warming && (!impl_->warm_for.empty() || impl_->warmup.pending());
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
