// The shipped faces carry only the glyphs the game shows. What they keep must draw exactly as the
// full faces draw it (outlines, metrics, kerning), and every text of the scenes and templates must
// find its glyphs in them: a new line of dialog with a character left out would show '?'.

#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the faces through stb_truetype, glyph by glyph. Face holds a file's bytes with the font
// info parsed from them, bitmap() turns one code point into a vector that EXPECT_EQ can compare,
// and strings_of() collects code points from parsed JSON. The first test loads each face from both
// folders and is skipped where the system copy is absent; the second reads the assets folder
// alone, so it does not depend on installed fonts.
const fs::path kAssets = fs::path(NS_SOURCE_DIR) / "assets";
const fs::path kFullFaces = "/usr/share/fonts/truetype/dejavu";  // fonts-dejavu-core
const char* const kFaces[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

// stb_truetype keeps a raw pointer into `bytes` inside `info`, so `bytes` must stay unchanged
// after load(), and a copied Face would still point into the first one's buffer.
struct Face {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    bool load(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        // A file that cannot be opened leaves `bytes` empty; that check comes first because stb
        // reads the header without knowing the buffer's length.
        return !bytes.empty() &&
               stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0));
    }
    // Glyph 0 is the font's "missing character" glyph, so a zero index means the face lacks the
    // code point.
    bool has(int cp) const { return stbtt_FindGlyphIndex(&info, cp) != 0; }
};

std::vector<unsigned char> bitmap(const Face& f, int cp, float pixels, int* w, int* h) {
    const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, pixels);
    int xoff = 0, yoff = 0;
    unsigned char* b = stbtt_GetCodepointBitmap(&f.info, scale, scale, cp, w, h, &xoff, &yoff);
    // A glyph without an outline, such as the space, gives a null bitmap of size 0 x 0, and only
    // the two offset bytes below remain.
    std::vector<unsigned char> out(b, b + static_cast<size_t>(*w) * static_cast<size_t>(*h));
    // The offsets join the pixels so that a glyph drawn alike but shifted still differs. Negative
    // ones wrap (-9 becomes 247), equally for both faces.
    out.push_back(static_cast<unsigned char>(xoff));
    out.push_back(static_cast<unsigned char>(yoff));
    stbtt_FreeBitmap(b, nullptr);
    return out;
}

TEST(ShippedFonts, KeptGlyphsDrawAsInTheFullFaces) {
    for (const char* name : kFaces) {
        SCOPED_TRACE(name);
        Face full, shipped;
        if (!full.load(kFullFaces / name)) GTEST_SKIP() << "no full face at " << kFullFaces;
        ASSERT_TRUE(shipped.load(kAssets / "fonts" / name));
        EXPECT_LT(shipped.bytes.size(), full.bytes.size() / 4);
        int a0, d0, g0, a1, d1, g1;
        stbtt_GetFontVMetrics(&full.info, &a0, &d0, &g0);
        stbtt_GetFontVMetrics(&shipped.info, &a1, &d1, &g1);
        EXPECT_EQ(std::vector<int>({a0, d0, g0}), std::vector<int>({a1, d1, g1}));
        std::vector<int> kept;
        for (int cp = 0x20; cp < 0x3000; ++cp)
            if (shipped.has(cp)) kept.push_back(cp);
        // Without a floor on the count, a face that kept nothing would pass the loop below
        // unchecked.
        ASSERT_GT(kept.size(), 300u);
        for (int cp : kept) {
            SCOPED_TRACE(cp);
            ASSERT_TRUE(full.has(cp));
            int adv0, lsb0, adv1, lsb1;
            stbtt_GetCodepointHMetrics(&full.info, cp, &adv0, &lsb0);
            stbtt_GetCodepointHMetrics(&shipped.info, cp, &adv1, &lsb1);
            EXPECT_EQ(adv0, adv1);
            EXPECT_EQ(lsb0, lsb1);
            for (float px : {11.0f, 24.0f, 61.0f}) {
                int w0, h0, w1, h1;
                EXPECT_EQ(bitmap(full, cp, px, &w0, &h0), bitmap(shipped, cp, px, &w1, &h1));
                EXPECT_EQ(w0, w1);
                EXPECT_EQ(h0, h1);
            }
        }
        // Kerning between every pair of printable ASCII and Latin-1 letters.
        int differ = 0;
        // Mismatches among up to 224 x 224 pairs are counted, giving one failure instead of
        // thousands.
        for (int a = 0x20; a < 0x100; ++a)
            for (int b = 0x20; b < 0x100; ++b)
                if (shipped.has(a) && shipped.has(b) &&
                    stbtt_GetCodepointKernAdvance(&full.info, a, b) !=
                        stbtt_GetCodepointKernAdvance(&shipped.info, a, b))
                    ++differ;
        EXPECT_EQ(differ, 0);
        EXPECT_NE(stbtt_GetCodepointKernAdvance(&shipped.info, 'A', 'V'), 0);  // kerning is kept at all
    }
}

// Walks arrays and objects recursively. Iterating an object yields its values, so keys are not
// collected.
void strings_of(const nlohmann::json& j, std::set<uint32_t>* out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        for (size_t i = 0; i < s.size();) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // Keeps the payload bits of the UTF-8 lead byte. For E2 80 94, n is 3 and the mask
            // 0x0F leaves 2; the two following bytes add six bits each, giving 0x80 and then
            // 0x2014.
            uint32_t cp = n == 1 ? c : c & (0x7F >> n);
            for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
                cp = cp << 6 | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
            // Control characters such as line breaks need no glyph.
            if (cp >= 0x20) out->insert(cp);
            i += static_cast<size_t>(n);
        }
    } else if (j.is_structured()) {
        for (const auto& v : j) strings_of(v, out);
    }
}

TEST(ShippedFonts, EveryTextOfTheScenesAndTemplatesHasItsGlyphs) {
    std::set<uint32_t> used;
    for (const char* dir : {"scenes", "templates", "settings"})
        for (const auto& e : fs::recursive_directory_iterator(kAssets / dir)) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            // With exceptions off, text that does not parse gives a discarded value, which adds no
            // characters.
            strings_of(nlohmann::json::parse(in, nullptr, false), &used);
        }
    ASSERT_GT(used.size(), 60u);
    for (const char* name : kFaces) {
        Face f;
        ASSERT_TRUE(f.load(kAssets / "fonts" / name));
        std::string missing;
        for (uint32_t cp : used)
            if (!f.has(static_cast<int>(cp))) missing += " U+" + std::to_string(cp);
        EXPECT_EQ(missing, "") << name;
    }
}

}  // namespace
