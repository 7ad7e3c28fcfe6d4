// The one place the font rasteriser's implementation is compiled in.
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include "engine/ui/gl/fontatlas.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

constexpr uint32_t kReplacement = '?';
// Typographic punctuation that texts are likely to hold beyond Latin-1.
const int kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C,
                                0x201D, 0x2022, 0x2026, 0x20AC, 0x2122};

// Decodes UTF-8; a malformed sequence gives one replacement character.
std::vector<uint32_t> decode(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        const bool truncated = extra > 0 && i + static_cast<size_t>(extra) >= s.size();
        if (extra < 0 || truncated) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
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
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

}  // namespace

struct FontAtlas::Impl {
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
};

FontAtlas::FontAtlas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::load(const std::filesystem::path& file, std::string* error) {
    auto impl = std::make_unique<Impl>();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = file.string() + ": cannot be read";
        return nullptr;
    }
    impl->ttf.assign(std::istreambuf_iterator<char>(in), {});
    const int offset = stbtt_GetFontOffsetForIndex(impl->ttf.data(), 0);
    if (impl->ttf.size() < 12 || offset < 0 || !stbtt_InitFont(&impl->info, impl->ttf.data(), offset)) {
        if (error) *error = file.string() + ": not a TrueType font";
        return nullptr;
    }
    return std::unique_ptr<FontAtlas>(new FontAtlas(std::move(impl)));
}

const FontAtlas::Face& FontAtlas::face(float pixels) {
    const int size = std::clamp(static_cast<int>(std::lround(pixels)), kMinPixels, kMaxPixels);
    auto it = faces_.find(size);
    if (it != faces_.end()) return *it->second;

    auto f = std::make_unique<Face>();
    f->pixels = size;
    const float em = static_cast<float>(size);
    const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, em);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    f->ascent = static_cast<float>(ascent) * scale;
    f->descent = static_cast<float>(descent) * scale;
    f->line_gap = static_cast<float>(gap) * scale;

    std::vector<int> codepoints;
    for (int c = 32; c < 127; ++c) codepoints.push_back(c);
    for (int c = 160; c < 256; ++c) codepoints.push_back(c);
    codepoints.insert(codepoints.end(), std::begin(kExtraCodepoints), std::end(kExtraCodepoints));
    std::vector<stbtt_packedchar> packed(codepoints.size());

    // The smallest square atlas the glyphs fit in, with a pixel of padding between them.
    for (int side = 128;; side *= 2) {
        f->width = f->height = side;
        f->coverage.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, f->coverage.data(), side, side, 0, 1, nullptr)) break;
        stbtt_pack_range range{};
        range.font_size = STBTT_POINT_SIZE(em);
        range.array_of_unicode_codepoints = codepoints.data();
        range.num_chars = static_cast<int>(codepoints.size());
        range.chardata_for_range = packed.data();
        const int ok = stbtt_PackFontRanges(&pack, impl_->ttf.data(), 0, &range, 1);
        stbtt_PackEnd(&pack);
        if (ok || side >= 4096) break;
    }
    const float inv_w = 1.0f / static_cast<float>(f->width), inv_h = 1.0f / static_cast<float>(f->height);
    for (size_t i = 0; i < codepoints.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph g;
        g.x0 = p.xoff, g.y0 = p.yoff, g.x1 = p.xoff2, g.y1 = p.yoff2;
        g.u0 = p.x0 * inv_w, g.v0 = p.y0 * inv_h, g.u1 = p.x1 * inv_w, g.v1 = p.y1 * inv_h;
        g.advance = p.xadvance;
        f->glyphs.emplace(static_cast<uint32_t>(codepoints[i]), g);
    }
    return *faces_.emplace(size, std::move(f)).first->second;
}

void FontAtlas::layout(std::string_view text, float pixels, const UiRect& rect, TextAlignment alignment,
                       Layout* out) {
    out->quads.clear();
    out->width = out->height = 0;
    out->lines = 0;
    const Face& f = face(pixels);
    out->face = &f;
    const float scale = std::max(pixels, 1.0f) / static_cast<float>(f.pixels);
    const float kern_scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(f.pixels));

    std::vector<uint32_t> cps = decode(text);
    const Glyph& fallback = f.glyphs.at(kReplacement);
    auto glyph = [&](uint32_t cp) -> const Glyph& {
        auto it = f.glyphs.find(cp);
        return it == f.glyphs.end() ? fallback : it->second;
    };
    auto advance = [&](size_t i) {
        float a = glyph(cps[i]).advance;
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
        const float baseline =
            std::round(top + line_height * static_cast<float>(n) + (f.ascent + f.line_gap * 0.5f) * scale);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = glyph(cps[i]);
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                const float x0 = std::round(pen + g.x0 * scale);
                const float y0 = baseline + g.y0 * scale;
                out->quads.push_back(
                    {x0, y0, x0 + (g.x1 - g.x0) * scale, y0 + (g.y1 - g.y0) * scale, g.u0, g.v0, g.u1, g.v1});
            }
            pen += advance(i);
        }
    }
}

}  // namespace engine
