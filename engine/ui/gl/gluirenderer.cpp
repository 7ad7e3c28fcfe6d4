/*
 * Draws a list of interface items with OpenGL in list order, as solid, image or glyph quads.
 * draw() first lays out the texts, then turns items into vertices through quad(), which joins
 * neighbours of the same look and texture into one batch, and finally uploads the vertices and
 * issues one draw call per batch. Text layouts are cached by graphic and glyph textures by font
 * face, the latter renewed when the face's version changes. Both caches are swept every 120
 * frames. init() has to succeed before the first draw().
 */
#include "engine/ui/gl/gluirenderer.h"

#include <epoxy/gl.h>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/gl/glshaders.h"
#include "engine/render/gl/gltexturecache.h"

namespace engine {

namespace {
const char* const kFontFiles[2] = {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"};
}  // namespace

GlUiRenderer::GlUiRenderer(GlTextureCache& textures) : textures_(textures) {}

GlUiRenderer::~GlUiRenderer() = default;

Status GlUiRenderer::init(bool es) {
    // The order must follow the values of Look, since draw() picks the program with the look as
    // index.
    const char* defines[3] = {"#define NS_SOLID\n", "", "#define NS_GLYPHS\n"};
    for (int i = 0; i < 3; ++i) {
        GlProgram& p = programs_[i];
        Status s =
            p.build("interface", glshaders::kInterfaceVertex, glshaders::kInterfaceFragment, es, defines[i]);
        if (!s) return s;
        p.use();
        glUniform1i(p.uniform("u_texture"), 0);
    }
    glGenVertexArrays(1, &vertex_array_);
    glGenBuffers(kInFlight, vertex_buffers_);
    glBindVertexArray(vertex_array_);
    // The vertex array remembers the enabled attributes; their pointers are set in draw(), because
    // the buffer changes from frame to frame.
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glBindVertexArray(0);
    return Status::ok();
}

void GlUiRenderer::release() {
    for (GlProgram& p : programs_) p.release();
    if (vertex_array_) glDeleteVertexArrays(1, &vertex_array_);
    for (unsigned& b : vertex_buffers_) {
        if (b) glDeleteBuffers(1, &b);
        // Zeroed names make a second release() harmless. Fonts and cached layouts stay, as they
        // hold no graphics objects.
        b = 0;
    }
    vertex_array_ = 0;
    // The glyph textures belong to the texture cache, which frees them.
    face_textures_.clear();
}

FontAtlas* GlUiRenderer::font(bool bold) {
    const int i = bold ? 1 : 0;
    // A failed load is remembered, so a missing file is tried and logged once and not on every
    // frame.
    if (!fonts_[i] && !font_failed_[i]) {
        Result<std::unique_ptr<FontAtlas>> loaded = FontAtlas::load(kFontFiles[i]);
        if (loaded) fonts_[i] = std::move(loaded).value();
        if (!fonts_[i]) {
            font_failed_[i] = true;
            Log::error("interface font: " + loaded.message() +
                       (bold ? " (bold texts use the regular face)" : " (no texts)"));
        }
    }
    // Recurses once at most, since the regular face has no further fallback; null then means no
    // text can be drawn.
    if (!fonts_[i] && bold) return font(false);
    return fonts_[i].get();
}

unsigned GlUiRenderer::face_texture(const FontAtlas::Face& face) {
    // A new entry has id 0 and so gets uploaded. Keys are addresses, so an entry must go when its
    // face is dropped, or a later face at the same address could match a stale version.
    FaceTexture& t = face_textures_[&face];
    if (!t.id || t.version != face.version) {
        t.id = textures_.alpha_texture(&face, face.width, face.height, face.coverage.data());
        t.version = face.version;
    }
    return t.id;
}

const FontAtlas::Layout* GlUiRenderer::text_layout(const UiDrawItem& item) {
    FontAtlas* f = font(item.bold);
    if (!f) return nullptr;
    CachedText& c = texts_[item.graphic];
    // Every input of the layout is compared, including the rectangle's position, so a moving text
    // is laid out again each frame. Colour is left out because it only enters with the vertices.
    if (c.layout.face == nullptr || c.text != *item.text || c.pixels != item.font_pixels ||
        !(c.rect == item.rect) || c.alignment != item.alignment || c.bold != item.bold) {
        c.text = *item.text;
        c.pixels = item.font_pixels;
        c.rect = item.rect;
        c.alignment = item.alignment;
        c.bold = item.bold;
        f->layout(c.text, c.pixels, c.rect, c.alignment, &c.layout);
    }
    c.used = frame_;
    // draw() collects these pointers while more texts are added, so texts_ must not move its
    // elements on insertion.
    return &c.layout;
}

void GlUiRenderer::quad(Look look, unsigned texture, float x0, float y0, float x1, float y1, float u0,
                        float v0, float u1, float v1, const Color& c) {
    if (batches_.empty() || batches_.back().look != look || batches_.back().texture != texture)
        batches_.push_back({look, texture, static_cast<int>(vertices_.size()), 0, true});
    // One translucent or textured quad makes the whole batch blended; only a batch of fully opaque
    // solid quads can skip blending.
    batches_.back().opaque = batches_.back().opaque && look == Look::Solid && c.a >= 1.0f;
    const Vertex a{x0, y0, u0, v0, c.r, c.g, c.b, c.a}, b{x1, y0, u1, v0, c.r, c.g, c.b, c.a},
        d{x0, y1, u0, v1, c.r, c.g, c.b, c.a}, e{x1, y1, u1, v1, c.r, c.g, c.b, c.a};
    // Two triangles, a-b-d and d-b-e, share the diagonal from upper right to lower left, hence six
    // vertices a quad.
    vertices_.insert(vertices_.end(), {a, b, d, d, b, e});
    batches_.back().count += 6;
}

void GlUiRenderer::draw(const std::vector<UiDrawItem>& items, int width, int height, int x, int y) {
    ++frame_;
    draw_calls_ = 0;
    vertices_.clear();
    batches_.clear();
    // Texts are laid out first: that adds their glyphs to the atlases, which may grow them, and
    // texture coordinates are taken from the atlases' final sizes.
    layouts_.assign(items.size(), nullptr);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == GraphicKind::Text && items[i].text) layouts_[i] = text_layout(items[i]);
    // With the depth test off, later items cover earlier ones, so items must not be regrouped by
    // texture.
    for (size_t i = 0; i < items.size(); ++i) {
        const UiDrawItem& item = items[i];
        const UiRect& r = item.rect;
        if (item.kind == GraphicKind::Text) {
            const FontAtlas::Layout* layout = layouts_[i];
            if (!layout || layout->quads.empty()) continue;
            const FontAtlas::Face& face = *layout->face;
            const unsigned tex = face_texture(face);
            const float su = 1.0f / static_cast<float>(face.width),
                        sv = 1.0f / static_cast<float>(face.height);
            for (const auto& q : layout->quads)
                quad(Look::Glyphs, tex, q.x0, q.y0, q.x1, q.y1, q.u0 * su, q.v0 * sv, q.u1 * su, q.v1 * sv,
                     item.color);
        } else if (item.sprite) {
            quad(Look::Image, textures_.sprite_texture(*item.sprite), r.x, r.y, r.x + r.width, r.y + r.height,
                 0, 0, 1, 1, item.color);
        } else {
            quad(Look::Solid, 0, r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, item.color);
        }
    }
    // Texts no longer drawn are forgotten now and then, and the font sizes none of the others
    // uses go with their atlases (a menu's large title is not kept through the level).
    if (frame_ % 120 == 0) {
        // At frame 240 a text last drawn at frame 119 goes (239 < 240) and one drawn at 120 stays.
        for (auto it = texts_.begin(); it != texts_.end();)
            it = it->second.used + 120 < frame_ ? texts_.erase(it) : std::next(it);
        std::unordered_set<const FontAtlas::Face*> in_use;
        // Takes the faces of all remaining layouts, even those not drawn this frame, because a
        // cached layout keeps a raw pointer to its face.
        for (const auto& [g, c] : texts_) in_use.insert(c.layout.face);
        for (auto& f : fonts_) {
            if (!f) continue;
            for (const FontAtlas::Face* gone : f->drop_faces_except(in_use)) {
                face_textures_.erase(gone);
                textures_.drop_alpha_texture(gone);
            }
        }
    }
    // Comes after the sweep, so caches are also cleared while nothing is shown.
    if (vertices_.empty()) return;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that drawing over an opaque target leaves it opaque: 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(x, y, width, height);
    // Frames take turns with the buffers, so this one is not written while the software renderer
    // may still be drawing the frame before from it.
    glBindVertexArray(vertex_array_);
    // Must be bound before the pointers below are set, as each pointer records the buffer bound at
    // that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffers_[frame_ % kInFlight]);
    const GLsizei stride = sizeof(Vertex);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    const GlProgram* in_use = nullptr;
    for (const Batch& b : batches_) {
        GlProgram& p = programs_[static_cast<int>(b.look)];
        // Uniforms belong to a program, so the screen size is set again at each switch.
        if (&p != in_use) {
            p.use();
            glUniform2f(p.uniform("u_screen"), static_cast<float>(width), static_cast<float>(height));
            in_use = &p;
        }
        if (b.look != Look::Solid) glBindTexture(GL_TEXTURE_2D, b.texture);
        if (b.opaque)
            glDisable(GL_BLEND);
        else
            glEnable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++draw_calls_;
    }
    // Depth test and culling are left off; whatever draws next has to set the state it needs.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace engine
