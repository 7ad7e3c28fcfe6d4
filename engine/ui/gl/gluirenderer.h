#pragma once
// Draws the interface with OpenGL: every item of the interface system's draw list, in its order,
// over what the cameras drew. Images and raw images are their sprite (or a plain rectangle) in the
// item's colour; texts are laid out with the bundled font (fonts/DejaVuSans.ttf, the bold face
// from fonts/DejaVuSans-Bold.ttf) at the item's size in screen pixels. Quads that share a texture
// go in one draw call. Needs the context its init() ran on.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/status.h"
#include "engine/render/gl/glprogram.h"
#include "engine/ui/gl/fontatlas.h"
#include "engine/ui/uisystem.h"

namespace engine {

class GlTextureCache;

class GlUiRenderer {
public:
    explicit GlUiRenderer(GlTextureCache& textures);
    ~GlUiRenderer();
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    Status init(bool es);
    void release();
    // Draws over the part of the bound framebuffer of `width` x `height` pixels whose lower left
    // corner is at (`x`, `y`).
    void draw(const std::vector<UiDrawItem>& items, int width, int height, int x = 0, int y = 0);
    int draw_calls() const { return draw_calls_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    // What a batch of quads samples: nothing (plain rectangles), an image, or a glyph atlas.
    enum class Look { Solid, Image, Glyphs };
    struct Batch {
        Look look = Look::Solid;
        unsigned texture = 0;
        int first = 0, count = 0;
        bool opaque = true;  // plain rectangles of full opacity only: drawn without blending
    };
    struct CachedText {
        std::string text;
        float pixels = 0;
        UiRect rect;
        TextAlignment alignment = TextAlignment::UpperLeft;
        bool bold = false;
        FontAtlas::Layout layout;
        uint64_t used = 0;  // frame last drawn
    };

    FontAtlas* font(bool bold);
    const FontAtlas::Layout* text_layout(const UiDrawItem& item);
    unsigned face_texture(const FontAtlas::Face& face);
    void quad(Look look, unsigned texture, float x0, float y0, float x1, float y1, float u0, float v0,
              float u1, float v1, const Color& c);

    GlTextureCache& textures_;
    GlProgram programs_[3];              // by Look
    static constexpr int kInFlight = 2;  // frames the renderer lets the GPU have at once
    unsigned vertex_array_ = 0, vertex_buffers_[kInFlight] = {0, 0};
    std::unique_ptr<FontAtlas> fonts_[2];
    bool font_failed_[2] = {false, false};
    struct FaceTexture {
        unsigned id = 0;
        uint64_t version = 0;  // of the face's atlas when uploaded
    };
    std::unordered_map<const FontAtlas::Face*, FaceTexture> face_textures_;
    std::unordered_map<const Graphic*, CachedText> texts_;
    std::vector<const FontAtlas::Layout*> layouts_;  // this frame's, by item
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    uint64_t frame_ = 0;
    int draw_calls_ = 0;
};

}  // namespace engine
