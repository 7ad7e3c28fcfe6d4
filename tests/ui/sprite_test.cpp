// Sprites: the size is read when a scene loads, the pixels only when asked for.

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "uifixture.h"

namespace {

using Sprites = uitest::UiAssetsFixture;

// Writes small files into the fixture's temporary assets folder and loads them by two routes: a
// scene whose Image names the sprite, and direct Assets::get calls for the failures.
TEST_F(Sprites, SceneImageGetsItsSpriteAndPixelsComeOnDemand) {
    // A 3 x 2 grey image: 10 20 30 / 40 50 60.
    dir_.write("sprites/knob.pgm", std::string("P5\n3 2\n255\n") + "\x0a\x14\x1e\x28\x32\x3c");
    dir_.write("scenes/Hud.json", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
        "children": [{"name": "Knob", "components": [{"type": "Image", "fields": {"sprite": "sprites/knob.pgm"}}]}]}]})");
    engine::Status s = engine_->load_first_scene("Hud");
    ASSERT_TRUE(s.is_ok()) << s.message();
    const engine::Sprite* sprite = engine::find_object("Knob")->get_component<engine::Image>()->sprite;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name(), "sprites/knob.pgm");
    EXPECT_EQ(sprite->width(), 3);
    EXPECT_EQ(sprite->height(), 2);
    const auto& px = sprite->pixels();
    // The file holds one grey byte a pixel, but pixels() gives four, so 6 pixels make 24 bytes.
    ASSERT_EQ(px.size(), 3u * 2u * 4u);
    EXPECT_EQ(px[0], 10);
    EXPECT_EQ(px[3], 255);                   // opaque
    // Row 1, column 2 is pixel 5, so its green byte is at 5 * 4 + 1 = 21.
    EXPECT_EQ(px[(1 * 3 + 2) * 4 + 1], 60);  // last pixel, green
}

// Both failures name the path, and their wording tells a file that was read but not recognised
// from one that could not be read.
TEST_F(Sprites, FilesThatAreNotImagesFailTheLoad) {
    dir_.write("sprites/notes.png", "not an image at all");
    auto notes = engine::Assets::get<engine::Sprite>("sprites/notes.png");
    EXPECT_FALSE(notes);
    EXPECT_NE(notes.message().find("sprites/notes.png: not an image"), std::string::npos) << notes.message();
    auto missing = engine::Assets::get<engine::Sprite>("sprites/missing.png");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message().find("sprites/missing.png: cannot be read"), std::string::npos)
        << missing.message();
}

}  // namespace
