#pragma once
// A TrueType font baked into glyph atlases, one per pixel size (on first use), and the layout of
// interface texts with it: lines broken at newlines and wrapped at spaces to the rectangle's
// width, placed by the text's alignment, pens snapped to whole pixels so small text stays sharp.
// Latin-1 and the common typographic punctuation are baked; any other character shows as '?'.
// No graphics calls: the interface drawing uploads the atlases.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/recttransform.h"
#include "engine/ui/text.h"

namespace engine {

class FontAtlas {
public:
    // Sizes are baked between these (pixels); larger text is the largest face scaled up.
    static constexpr int kMinPixels = 4;
    static constexpr int kMaxPixels = 128;

    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // box from the pen on the baseline (pixels, y down)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas
        float advance = 0;                     // pixels
    };
    struct Face {
        int pixels = 0;  // the size baked
        int width = 0, height = 0;
        std::vector<unsigned char> coverage;          // width x height, rows from the top
        float ascent = 0, descent = 0, line_gap = 0;  // pixels (descent below the baseline is negative)
        std::unordered_map<uint32_t, Glyph> glyphs;
        float line_height() const { return ascent - descent + line_gap; }
    };
    // One glyph placed on the screen (pixels, upper left origin, y down).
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
    static std::unique_ptr<FontAtlas> load(const std::filesystem::path& file, std::string* error);

    // The face baked at a size (rounded, kept within kMinPixels..kMaxPixels).
    const Face& face(float pixels);
    size_t face_count() const { return faces_.size(); }

    // Lays `text` (UTF-8) out at `pixels` in `rect` (screen pixels, x, y the upper left corner).
    void layout(std::string_view text, float pixels, const UiRect& rect, TextAlignment alignment,
                Layout* out);

private:
    struct Impl;
    explicit FontAtlas(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::map<int, std::unique_ptr<Face>> faces_;
};

}  // namespace engine
