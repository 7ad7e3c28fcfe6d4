#pragma once
// The OpenGL renderer of the desktop build (OpenGL 3.3 core, or ES 3.0 as on phones): it draws each
// frame's draw list into its own frame buffer at the screen size the render world gives, then the
// interface over it, and copies the result to the context's framebuffer when presenting (a window).
// Screenshots read its frame buffer, so they show the last frame drawn at any time.
//
// What it draws, per camera in drawing order (each camera's viewport, clear flags, field of view
// and culling mask):
//   - opaque meshes, instanced by mesh and texture, culled by the camera's view and by what its
//     walls, floors and ground hide (OcclusionBuffer), nearest first,
//     lit forward by up to 8 lights each (directional first, then the nearest that reach them);
//   - the night sky where nothing was drawn (cameras that clear to the sky): the sky colour
//     overhead fading into the fog colour at the horizon;
//   - transparent and additive meshes, lines and particles, farthest first.
// Lit surfaces get the scene's ambient light, diffuse light with a faint highlight, emission and
// fog; unlit ones their plain colour. The material's "_TintColor" multiplies its colour and
// "_panning" scrolls its texture (uv units per second of game time).
//
// The context is the caller's: init_context() sets the renderer up on the current one (call it
// after the window opens), release_context() frees its GPU objects while it is still current.
// Until then (and after) it draws nothing and cannot take screenshots.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class GlRenderer : public Renderer {
public:
    GlRenderer();
    ~GlRenderer() override;

    Status init_context();
    void release_context();
    bool ready() const;
    // Whether each frame is copied to the current context's own framebuffer (a window's back
    // buffer) after it is drawn.
    void set_present(bool present);
    // Whether meshes wholly behind the view's walls, floors, ground and trees are left out (on by
    // default): only meshes no pixel of which would show.
    void set_occlusion_culling(bool on);
    // The context's version and renderer ("OpenGL ES 3.2 Mesa ... llvmpipe"), once ready.
    const std::string& context_description() const;

    struct Stats {
        int draw_calls = 0;                     // world draw calls
        int instances = 0;                      // meshes drawn
        int culled = 0;                         // meshes outside every view
        int occluded = 0;                       // meshes in a view but wholly behind its large flat faces
        int lights = 0;                         // lights in the frame's table
        int world_width = 0, world_height = 0;  // pixels the world was drawn at (the render scale)
        int interface_draw_calls = 0;
        int interface_items = 0;
        // Surface draws with a (program, blend state) pair met for the first time, each a
        // compilation on a software driver; the pairs a warm-up drew count in its frame.
        int first_draws = 0;
        // Wall time the frame spent warming programs up (reading the scene's surfaces included).
        double warmup_seconds = 0;
    };
    const Stats& stats() const;

    // Warms up while the scene that asked is shown; the rest waits for the next to ask.
    void prepare_programs(std::string_view scene) override;
    void scene_unloading(Scene& scene) override;
    // Whether prepared pairs are still to be drawn.
    bool preparing_programs() const;

    // Waits until the GPU has finished everything asked of it (benchmarks).
    void finish();

    // The last frame drawn, RGBA rows from the top; false when none was drawn yet.
    bool read_pixels(std::vector<uint8_t>* rgba, int* width, int* height);

    bool can_draw() const override { return ready(); }
    Status write_screenshot(const std::filesystem::path& file) override;

protected:
    void draw(const DrawList& list) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
