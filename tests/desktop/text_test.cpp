// Interface texts laid out with the bundled font: wrapping, lines, the nine alignments, sizes and
// characters the font has no glyph for.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/ui/gl/fontatlas.h"
#include "support/enginefixture.h"

namespace {

using engine::FontAtlas;
using engine::TextAlignment;
using engine::UiRect;

// Lays strings out with FontAtlas and checks the glyph quads, line counts and block sizes that
// come back, then what the atlas keeps for them. A layout call fills a Layout with quads, which
// carry a place on the screen (x, y) and a place in the atlas (u, v, in pixels), and with the face
// they were drawn from. The fixture loads a new atlas for each test, so the face and glyph counts
// depend on that test's own calls. The last test needs fonts that fail to load, so it does without
// the fixture and points the assets root elsewhere.
class Text : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use font_ without
    // checking it.
    void SetUp() override {
        auto loaded = FontAtlas::load("fonts/DejaVuSans.ttf");
        ASSERT_TRUE(loaded) << loaded.message();
        font_ = std::move(loaded).value();
    }
    // Starts inside out, so the first quad sets all four sides; a layout without quads leaves it
    // that way.
    struct Box {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    };
    // The union of the quads' rectangles: where glyphs are drawn, which differs a little from the
    // layout's own width and height.
    static Box box(const FontAtlas::Layout& l) {
        Box b;
        for (const auto& q : l.quads) {
            b.x0 = std::min(b.x0, q.x0), b.y0 = std::min(b.y0, q.y0);
            b.x1 = std::max(b.x1, q.x1), b.y1 = std::max(b.y1, q.y1);
        }
        return b;
    }
    std::unique_ptr<FontAtlas> font_;
};

TEST_F(Text, LongLinesWrapAtSpacesWithinTheRectangle) {
    FontAtlas::Layout l;
    const UiRect narrow{10, 10, 200, 400};
    font_->layout("The boat waits at the far end of the shore, past the lamps.", 20, narrow,
                  TextAlignment::UpperLeft, &l);
    // A lower bound, since the exact count depends on the font's letter widths.
    EXPECT_GE(l.lines, 3);
    const Box b = box(l);
    EXPECT_GE(b.x0, narrow.x - 1) << "a glyph may reach a pixel left of its pen";
    EXPECT_LE(b.x1, narrow.x + narrow.width + 1);
    EXPECT_NEAR(l.height, l.lines * l.face->line_height(), 0.01f);

    FontAtlas::Layout one;
    font_->layout("The boat waits", 20, UiRect{0, 0, 1000, 100}, TextAlignment::UpperLeft, &one);
    EXPECT_EQ(one.lines, 1);
    FontAtlas::Layout two;
    font_->layout("The boat\nwaits", 20, UiRect{0, 0, 1000, 100}, TextAlignment::UpperLeft, &two);
    EXPECT_EQ(two.lines, 2);
    // The strings differ only in the separator before "waits", so a newline must add as many quads
    // as a space does.
    EXPECT_EQ(two.quads.size(), one.quads.size()) << "spaces and newlines draw nothing";

    // A word longer than the rectangle stays whole on its own line.
    FontAtlas::Layout word;
    font_->layout("Unbelievably", 30, UiRect{0, 0, 40, 100}, TextAlignment::UpperLeft, &word);
    // One line also means that no empty line is put before the word that does not fit.
    EXPECT_EQ(word.lines, 1);
}

TEST_F(Text, AlignmentPlacesTheBlockInItsRectangle) {
    const UiRect r{100, 50, 600, 300};
    struct Case {
        TextAlignment a;
        int column;  // 0 left, 1 centre, 2 right
        int row;     // 0 upper, 1 middle, 2 lower
    };
    const Case cases[] = {{TextAlignment::UpperLeft, 0, 0},    {TextAlignment::UpperCenter, 1, 0},
                          {TextAlignment::UpperRight, 2, 0},   {TextAlignment::MiddleLeft, 0, 1},
                          {TextAlignment::MiddleCenter, 1, 1}, {TextAlignment::MiddleRight, 2, 1},
                          {TextAlignment::LowerLeft, 0, 2},    {TextAlignment::LowerCenter, 1, 2},
                          {TextAlignment::LowerRight, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.a));
        FontAtlas::Layout l;
        font_->layout("Continue", 32, r, c.a, &l);
        const Box b = box(l);
        const float cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
        // With r from x 100 to 700, the centre is expected at 100 + width/2, at 400, or at 700 -
        // width/2.
        const float want_x = c.column == 0   ? r.x + l.width / 2
                             : c.column == 1 ? r.x + r.width / 2
                                             : r.x + r.width - l.width / 2;
        // The drawn glyphs do not fill the measured width exactly, hence the tolerance.
        EXPECT_NEAR(cx, want_x, 4.0f);
        const float want_y = c.row == 0   ? r.y + l.height / 2
                             : c.row == 1 ? r.y + r.height / 2
                                          : r.y + r.height - l.height / 2;
        // Looser than across: "Continue" has no letter below the baseline, so its drawn middle
        // lies off the line's middle.
        EXPECT_NEAR(cy, want_y, 10.0f);
        EXPECT_GE(b.y0, r.y);
        EXPECT_LE(b.y1, r.y + r.height);
    }
}

TEST_F(Text, SizesScaleTheTextAndLargeSizesShareTheLargestFace) {
    FontAtlas::Layout small, big, huge;
    const UiRect wide{0, 0, 4000, 1000};
    font_->layout("Nightshore", 16, wide, TextAlignment::UpperLeft, &small);
    font_->layout("Nightshore", 64, wide, TextAlignment::UpperLeft, &big);
    font_->layout("Nightshore", 256, wide, TextAlignment::UpperLeft, &huge);
    // 16 to 64 and 64 to 256 are both a factor of 4, so the width must keep growing past the
    // largest baked face.
    EXPECT_NEAR(big.width / small.width, 4.0f, 0.25f);
    EXPECT_NEAR(huge.width / big.width, 4.0f, 0.25f);
    EXPECT_EQ(huge.face->pixels, FontAtlas::kMaxPixels) << "scaled up, not baked at any size";
    EXPECT_EQ(font_->face_count(), 3u);
    // Overwrites the first layout, whose width has already been compared; 16.2 must find the face
    // baked for 16.
    font_->layout("Again", 16.2f, wide, TextAlignment::UpperLeft, &small);
    EXPECT_EQ(font_->face_count(), 3u) << "sizes round to a baked face";
}

TEST_F(Text, CharactersWithoutAGlyphAndBrokenBytesShowAsQuestionMarks) {
    FontAtlas::Layout known, unknown, broken;
    const UiRect r{0, 0, 1000, 100};
    // The reference: quad 1 is the question mark that the other two layouts must show.
    font_->layout("a?b", 20, r, TextAlignment::UpperLeft, &known);
    // Three bytes encode one character, so one question mark is expected, not three. The literal
    // is split because "b" would otherwise be read as part of the hex escape.
    font_->layout(
        "a\xe4\xb8\xad"
        "b",
        20, r, TextAlignment::UpperLeft, &unknown);  // a letter of a script the font lacks
    // 0xC3 announces a second byte, but "b" cannot be one; it must still appear as a letter of its
    // own.
    font_->layout(
        "a\xc3"
        "b",
        20, r, TextAlignment::UpperLeft, &broken);  // a cut sequence
    ASSERT_EQ(unknown.quads.size(), known.quads.size());
    ASSERT_EQ(broken.quads.size(), known.quads.size());
    // The same u0 in the same face means the same glyph cell.
    EXPECT_FLOAT_EQ(unknown.quads[1].u0, known.quads[1].u0);
    EXPECT_FLOAT_EQ(broken.quads[1].u0, known.quads[1].u0);
    // Latin-1 and typographic quotes have their own glyphs.
    FontAtlas::Layout accents;
    // Five bytes, two characters: an accented e (two bytes) and an opening double quote (three).
    font_->layout("\xc3\xa9\xe2\x80\x9c", 20, r, TextAlignment::UpperLeft, &accents);
    ASSERT_EQ(accents.quads.size(), 2u);
    EXPECT_NE(accents.quads[0].u0, known.quads[1].u0);
}

TEST_F(Text, AtlasesHoldTheLettersShownAndGrowWithoutMovingThem) {
    FontAtlas::Layout title;
    font_->layout("NIGHTSHORE", 128, UiRect{0, 0, 2000, 200}, TextAlignment::UpperLeft, &title);
    const FontAtlas::Face& face = *title.face;
    EXPECT_EQ(face.glyphs.size(), 9u) << "N I G H T S O R E";
    EXPECT_LE(static_cast<size_t>(face.width) * face.height, 2048u * 512u);
    // The letter N's pixels, to compare after the atlas has grown.
    const FontAtlas::Quad n = title.quads[0];
    // Reads the face's current width and coverage at each call, so rows are still found correctly
    // after the atlas changes size.
    auto pixels_of = [&](const FontAtlas::Quad& q) {
        std::vector<unsigned char> out;
        for (int y = static_cast<int>(q.v0); y < static_cast<int>(q.v1); ++y)
            for (int x = static_cast<int>(q.u0); x < static_cast<int>(q.u1); ++x)
                out.push_back(face.coverage[static_cast<size_t>(y) * face.width + x]);
        return out;
    };
    const auto before = pixels_of(n);
    const uint64_t version = face.version;
    const size_t area = static_cast<size_t>(face.width) * face.height;
    std::string every;
    // The 94 printable ASCII characters without the space, at the same size so that they go into
    // the same face.
    for (int c = 33; c < 127; ++c) every += static_cast<char>(c);
    FontAtlas::Layout all;
    font_->layout(every, 128, UiRect{0, 0, 20000, 200}, TextAlignment::UpperLeft, &all);
    EXPECT_GT(face.version, version);
    EXPECT_GT(static_cast<size_t>(face.width) * face.height, area) << "it grew";
    // Uses the quad from before the growth: layouts already made must stay valid.
    EXPECT_EQ(pixels_of(n), before);
    // Two blank rectangles would compare equal too.
    EXPECT_GT(*std::max_element(before.begin(), before.end()), 200) << "the N has ink";
}

TEST_F(Text, DroppedSizesAreRasterisedAgainTheSameWhenNeeded) {
    const UiRect wide{0, 0, 4000, 1000};
    FontAtlas::Layout body, title;
    font_->layout("Body text", 18, wide, TextAlignment::UpperLeft, &body);
    font_->layout("NIGHTSHORE", 96, wide, TextAlignment::UpperLeft, &title);
    // A copy, because the face goes away with the drop below; after that title.face must not be
    // followed.
    const std::vector<unsigned char> title_ink = title.face->coverage;
    const FontAtlas::Face* kept = body.face;
    const FontAtlas::Face* gone = title.face;
    const auto dropped = font_->drop_faces_except({kept});
    EXPECT_EQ(dropped, std::vector<const FontAtlas::Face*>{gone});
    EXPECT_EQ(font_->face_count(), 1u);
    EXPECT_EQ(font_->face(18).glyphs.size(), kept->glyphs.size()) << "the face in use keeps its glyphs";
    FontAtlas::Layout again;
    font_->layout("NIGHTSHORE", 96, wide, TextAlignment::UpperLeft, &again);
    EXPECT_EQ(font_->face_count(), 2u);
    ASSERT_EQ(again.quads.size(), title.quads.size());
    // Equal x0 means the same place on screen, equal u0 the same place in the rebuilt atlas.
    for (size_t i = 0; i < again.quads.size(); ++i) {
        EXPECT_FLOAT_EQ(again.quads[i].x0, title.quads[i].x0);
        EXPECT_FLOAT_EQ(again.quads[i].u0, title.quads[i].u0);
    }
    EXPECT_EQ(again.face->coverage, title_ink);
}

TEST(TextFont, MissingAndBrokenFontFilesAreReported) {
    nstest::TempDir dir;
    dir.write("bad.ttf", "not a font at all");
    // The root is shared by the whole process. The checks below are EXPECTs, which do not leave
    // the test, so the last line still restores it for later tests.
    engine::Assets::set_root(dir.path());
    const auto none = FontAtlas::load("none.ttf");
    EXPECT_FALSE(none);
    EXPECT_NE(none.message().find("cannot be read"), std::string::npos) << none.message();
    const auto bad = FontAtlas::load("bad.ttf");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.message().find("not a TrueType font"), std::string::npos) << bad.message();
    engine::Assets::set_root(std::filesystem::path(NS_SOURCE_DIR) / "assets");
}

}  // namespace
