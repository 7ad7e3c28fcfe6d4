#pragma once
// A TrueType font rasterised into glyph atlases, one per pixel size, and the layout of interface
// texts with it: lines broken at newlines and wrapped at spaces to the rectangle's width, placed by
// the text's alignment, pens snapped to whole pixels so small text stays sharp. A glyph is
// rasterised the first time a text needs it, so an atlas holds only the characters shown (a title
// in large letters costs its few letters); an atlas grows when it is full. Characters the font has
// no glyph for show as '?'. No graphics calls: the interface drawing uploads the atlases.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/status.h"
#include "engine/ui/recttransform.h"
#include "engine/ui/text.h"

namespace engine {

class FontAtlas {
public:
    // Sizes are baked between these (pixels); larger text is the largest face scaled up.
    static constexpr int kMinPixels = 4;
    static constexpr int kMaxPixels = 128;
    static constexpr int kMaxAtlas = 4096;  // an atlas's side never grows past this (pixels)

    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // box from the pen on the baseline (pixels, y down)
        int atlas_x = 0, atlas_y = 0;          // its upper left corner in the atlas (pixels)
        float advance = 0;                     // pixels
    };
    struct Face {
        int pixels = 0;  // the size rasterised
        int width = 0, height = 0;
        std::vector<unsigned char> coverage;          // width x height, rows from the top
        uint64_t version = 0;                         // changes whenever the atlas changes
        float ascent = 0, descent = 0, line_gap = 0;  // pixels (descent below the baseline is negative)
        float scale = 0;                              // font units to pixels
        std::unordered_map<uint32_t, Glyph> glyphs;
        int pen_x = 1, pen_y = 1, row_height = 0;  // where the next glyph goes
        float line_height() const { return ascent - descent + line_gap; }
    };
    // One glyph placed on the screen (pixels, upper left origin, y down), with its box in the
    // atlas in atlas pixels (divide by the face's size for texture coordinates).
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };
    struct Layout {
        std::vector<Quad> quads;
        const Face* face = nullptr;
        float width = 0, height = 0;  // of the laid-out block (pixels)
        int lines = 0;
    };

    ~FontAtlas();
    // Reads a .ttf file; null, with the reason, when it is missing or not a font.
    static Result<std::unique_ptr<FontAtlas>> load(const std::string& asset);

    // The face of a size (rounded, kept within kMinPixels..kMaxPixels).
    const Face& face(float pixels);
    // A character's glyph, rasterised into the face's atlas on first use.
    const Glyph& glyph(const Face& face, uint32_t codepoint);
    size_t face_count() const { return faces_.size(); }
    // Drops every face not in `in_use` (their glyphs are rasterised again if a text needs them);
    // returns the addresses they had, for those that kept something by them.
    std::vector<const Face*> drop_faces_except(const std::unordered_set<const Face*>& in_use);

    // Lays `text` (UTF-8) out at `pixels` in `rect` (screen pixels, x, y the upper left corner).
    void layout(std::string_view text, float pixels, const UiRect& rect, TextAlignment alignment,
                Layout* out);

private:
    Face& face_of(float pixels);
    void grow(Face& f, int width, int height);
    struct Impl;
    explicit FontAtlas(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::map<int, std::unique_ptr<Face>> faces_;
};

}  // namespace engine
