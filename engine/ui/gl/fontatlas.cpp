// The one place the font rasteriser's implementation is compiled in.
#define STB_TRUETYPE_IMPLEMENTATION
#include "engine/ui/gl/fontatlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/assetfiles.h"

namespace engine {

namespace {

// Stands in both for bytes that are not valid UTF-8 and for characters the font lacks. glyph()
// exempts it from its own fallback, which is what ends the recursion there.
constexpr uint32_t kReplacement = '?';
// Decodes UTF-8; a malformed sequence gives one replacement character.
std::vector<uint32_t> decode(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the number of continuation bytes: 0xC3 >> 5 is 0x6,
        // so one follows. A stray continuation byte such as 0x80 matches no pattern and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        const bool truncated = extra > 0 && i + static_cast<size_t>(extra) >= s.size();
        if (extra < 0 || truncated) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra
        // bytes. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : kReplacement);
        // After a bad continuation byte only the lead byte is skipped, so the byte that broke the
        // sequence is decoded on its own: C3 41 gives '?' and then 'A'.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

}  // namespace

// `info` keeps a pointer into the mapped bytes, so the mapping has to live as long as it does;
// holding both here ties them together.
struct FontAtlas::Impl {
    std::unique_ptr<MappedFile> ttf;  // mapped: the rasteriser touches only the glyphs shown
    stbtt_fontinfo info{};
};

FontAtlas::FontAtlas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
FontAtlas::~FontAtlas() = default;

Result<std::unique_ptr<FontAtlas>> FontAtlas::load(const std::string& asset) {
    auto impl = std::make_unique<Impl>();
    Result<std::unique_ptr<MappedFile>> mapped = AssetFiles::map(asset);
    if (!mapped) return mapped.status();
    impl->ttf = std::move(mapped).value();
    const unsigned char* ttf = impl->ttf->data();
    // stb_truetype takes no length and does not check bounds, so a file too short for a font
    // header is refused before it is read.
    const int offset = impl->ttf->size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(ttf, 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, ttf, offset))
        return Status::fail(AssetFiles::label(asset) + ": not a TrueType font");
    return std::unique_ptr<FontAtlas>(new FontAtlas(std::move(impl)));
}

// The addresses returned are already freed and serve only as lookup keys. Layouts and glyph
// references into a dropped face dangle, so `in_use` must hold the face of every layout still
// kept.
std::vector<const FontAtlas::Face*> FontAtlas::drop_faces_except(
    const std::unordered_set<const Face*>& in_use) {
    std::vector<const Face*> dropped;
    for (auto it = faces_.begin(); it != faces_.end();) {
        if (in_use.count(it->second.get())) {
            ++it;
            continue;
        }
        dropped.push_back(it->second.get());
        it = faces_.erase(it);
    }
    return dropped;
}

const FontAtlas::Face& FontAtlas::face(float pixels) {
    return face_of(pixels);
}

FontAtlas::Face& FontAtlas::face_of(float pixels) {
    // Sizes that round to the same whole pixel share a face: 13.6 and 14.2 both use 14, while 200
    // is held to 128 and layout() scales it up.
    const int size = std::clamp(static_cast<int>(std::lround(pixels)), kMinPixels, kMaxPixels);
    auto it = faces_.find(size);
    if (it != faces_.end()) return *it->second;
    auto f = std::make_unique<Face>();
    f->pixels = size;
    f->scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(size));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    f->ascent = static_cast<float>(ascent) * f->scale;
    f->descent = static_cast<float>(descent) * f->scale;
    f->line_gap = static_cast<float>(gap) * f->scale;
    // Room for a line of about sixteen letters; it grows as glyphs come.
    int side = 64;
    while (side < size * 16 && side < kMaxAtlas) side *= 2;
    f->width = side;
    // At size 14 the width doubles from 64 to 256 (the first side not below 224) and the height is
    // 32; at size 128 the atlas starts at 2048 x 256.
    f->height = std::min(side, std::max(32, size * 2));
    f->coverage.assign(static_cast<size_t>(f->width) * static_cast<size_t>(f->height), 0);
    return *faces_.emplace(size, std::move(f)).first->second;
}

// Neither side may shrink. Rows are copied one at a time because the row stride changes; every
// glyph keeps its pixel position, but texture coordinates worked out from the old size no longer
// hold.
void FontAtlas::grow(Face& f, int width, int height) {
    std::vector<unsigned char> grown(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < f.height; ++y)
        std::copy_n(f.coverage.begin() + static_cast<ptrdiff_t>(y) * f.width, f.width,
                    grown.begin() + static_cast<ptrdiff_t>(y) * width);
    f.coverage.swap(grown);
    f.width = width;
    f.height = height;
    ++f.version;
}

// The reference stays good while more glyphs are added, since an unordered_map does not move its
// elements on a rehash; it ends when the face is dropped.
const FontAtlas::Glyph& FontAtlas::glyph(const Face& const_face, uint32_t codepoint) {
    // Faces are only ever handed out by this atlas, so the one asked about is ours to add to.
    Face& f = const_cast<Face&>(const_face);
    auto it = f.glyphs.find(codepoint);
    if (it != f.glyphs.end()) return it->second;
    const int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
    // Index 0 means the font has no such character. The '?' entry is copied under this codepoint,
    // sharing its atlas pixels, so the next lookup is a plain hit.
    if (index == 0 && codepoint != kReplacement) {
        const Glyph g = glyph(f, kReplacement);
        return f.glyphs.emplace(codepoint, g).first->second;
    }
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * f.scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, index, f.scale, f.scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // A space has an empty box: it takes no atlas room and keeps only its advance.
    if (w > 0 && h > 0) {
        // Shelves of glyphs, a pixel apart so filtering never bleeds one into the next.
        if (f.pen_x + w + 1 > f.width) {
            // Starts a new shelf below the tallest glyph of this one: with pen_y 1 and row_height
            // 10 the next shelf begins at 12.
            f.pen_x = 1;
            f.pen_y += f.row_height + 1;
            f.row_height = 0;
        }
        while (f.pen_x + w + 1 > f.width && f.width < kMaxAtlas) grow(f, f.width * 2, f.height);
        while (f.pen_y + h + 1 > f.height && f.height < kMaxAtlas) grow(f, f.width, f.height * 2);
        // When the atlas is at its largest and has no room left, the glyph is still stored, with
        // an empty box, so the text keeps its spacing and shows a gap there.
        if (f.pen_x + w + 1 <= f.width && f.pen_y + h + 1 <= f.height) {
            stbtt_MakeGlyphBitmap(&impl_->info,
                                  &f.coverage[static_cast<size_t>(f.pen_y) * static_cast<size_t>(f.width) +
                                              static_cast<size_t>(f.pen_x)],
                                  w, h, f.width, f.scale, f.scale, index);
            g.x0 = static_cast<float>(x0), g.y0 = static_cast<float>(y0);
            g.x1 = static_cast<float>(x1), g.y1 = static_cast<float>(y1);
            g.atlas_x = f.pen_x, g.atlas_y = f.pen_y;
            f.pen_x += w + 1;
            f.row_height = std::max(f.row_height, h);
            // Tells the holder of the texture that its copy of the coverage is out of date.
            ++f.version;
        }
    }
    return f.glyphs.emplace(codepoint, g).first->second;
}

void FontAtlas::layout(std::string_view text, float pixels, const UiRect& rect, TextAlignment alignment,
                       Layout* out) {
    out->quads.clear();
    out->width = out->height = 0;
    out->lines = 0;
    const Face& f = face(pixels);
    out->face = &f;
    // Makes up the difference between the size asked for and the size baked: 200 pixels on the 128
    // face gives 1.5625. Glyph metrics are in face pixels and need this factor to become screen
    // pixels.
    const float scale = std::max(pixels, 1.0f) / static_cast<float>(f.pixels);
    const float kern_scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(f.pixels));

    std::vector<uint32_t> cps = decode(text);
    auto glyph_of = [&](uint32_t cp) -> const Glyph& { return glyph(f, cp); };
    // The pen step from character i to the next, kerning included. Measuring and placing both use
    // it, so line widths agree with where the glyphs land.
    auto advance = [&](size_t i) {
        float a = glyph_of(cps[i]).advance;
        if (i + 1 < cps.size() && cps[i + 1] != '\n')
            a += kern_scale * static_cast<float>(stbtt_GetCodepointKernAdvance(
                                  &impl_->info, static_cast<int>(cps[i]), static_cast<int>(cps[i + 1])));
        return a * scale;
    };
    auto width_of = [&](size_t from, size_t to) {
        while (to > from && cps[to - 1] == ' ') --to;  // trailing spaces take no room
        float w = 0;
        for (size_t i = from; i < to; ++i) w += advance(i);
        return w;
    };

    // Lines: [begin, end) of cps, broken at newlines and wrapped at the last space that fits.
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    const float max_width = rect.width;
    size_t start = 0;
    // The `<=` gives an empty text one empty line, and a text ending in a newline an empty last
    // line, so both count towards the block's height.
    while (start <= cps.size()) {
        size_t stop = start;
        while (stop < cps.size() && cps[stop] != '\n') ++stop;
        // Wrap [start, stop).
        size_t begin = start;
        float width = 0;
        size_t last_space = std::string::npos;
        for (size_t i = begin; i < stop; ++i) {
            if (cps[i] == ' ') last_space = i;
            const float a = advance(i);
            // A line breaks at its last space that fits; a word wider than the rectangle stays whole.
            if (max_width > 0 && cps[i] != ' ' && width + a > max_width + 0.5f &&
                last_space != std::string::npos && last_space > begin) {
                // With 10-pixel letters and a width of 50, "aaa bbb" overflows at the second b (60
                // > 50.5): the line "aaa" is closed with width 30, and the next one begins at the
                // first b with width 10 so far. The space itself belongs to neither line.
                lines.push_back({begin, last_space, width_of(begin, last_space)});
                begin = last_space + 1;
                last_space = std::string::npos;
                width = width_of(begin, i);
            }
            width += a;
        }
        lines.push_back({begin, stop, width_of(begin, stop)});
        start = stop + 1;
    }

    const float line_height = f.line_height() * scale;
    const float block = line_height * static_cast<float>(lines.size());
    float top = rect.y;
    switch (alignment) {
        case TextAlignment::MiddleLeft:
        case TextAlignment::MiddleCenter:
        case TextAlignment::MiddleRight:
            // A block taller than the rectangle makes this offset negative, so it sticks out
            // equally above and below.
            top = rect.y + (rect.height - block) * 0.5f;
            break;
        case TextAlignment::LowerLeft:
        case TextAlignment::LowerCenter:
        case TextAlignment::LowerRight:
            top = rect.y + rect.height - block;
            break;
        default:
            break;
    }
    // Relies on TextAlignment listing left, centre and right in that order within each row.
    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    out->lines = static_cast<int>(lines.size());
    out->height = block;
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        out->width = std::max(out->width, line.width);
        float pen = rect.x;
        if (column == 1) pen = rect.x + (rect.width - line.width) * 0.5f;
        if (column == 2) pen = rect.x + rect.width - line.width;
        pen = std::round(pen);
        // Half of the line gap goes above the ascent: with ascent 13, descent -3 and gap 2 a line
        // is 18 high and its baseline lies 14 below its top.
        const float baseline =
            std::round(top + line_height * static_cast<float>(n) + (f.ascent + f.line_gap * 0.5f) * scale);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = glyph_of(cps[i]);
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                // Advances and kerning leave fractions in the pen, so each glyph's left edge is
                // snapped again; the pen itself keeps the fraction, so rounding errors do not add
                // up along the line.
                const float x0 = std::round(pen + g.x0 * scale);
                const float y0 = baseline + g.y0 * scale;
                // Atlas pixels are stored instead of texture coordinates because a later glyph may
                // still grow the atlas.
                const float ax = static_cast<float>(g.atlas_x), ay = static_cast<float>(g.atlas_y);
                out->quads.push_back({x0, y0, x0 + (g.x1 - g.x0) * scale, y0 + (g.y1 - g.y0) * scale, ax, ay,
                                      ax + (g.x1 - g.x0), ay + (g.y1 - g.y0)});
            }
            pen += advance(i);
        }
    }
}

}  // namespace engine
