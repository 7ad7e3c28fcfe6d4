// What the OpenGL renderer draws: a night scene with a torch, fog, a text and a button; the light's
// falloff against the engine's own rule; transparent meshes; what walls hide left out; the weapon
// camera over the view camera; switching views; interface opacity and button states; screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "desktop/desktopfixture.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/meshrenderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvasgroup.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace {

using desktoptest::Picture;
using engine::math::Vec2;
using engine::math::Vec3;

class Pictures : public desktoptest::DesktopFixture {};

TEST_F(Pictures, NightSceneIsDarkWithAPoolOfTorchLightAndFogInTheDistance) {
    ASSERT_TRUE(load("Night").is_ok()) << (log_.empty() ? "" : log_.back());
    step(3);
    Picture p = picture();
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    EXPECT_GT(p.luminance_spread(), 8.0f) << "the picture is flat";
    EXPECT_GT(p.distinct_colours(), 200u);

    // The torch points where the camera looks, 20 degrees down from 1.7 units up: the ground there,
    // 4.7 units ahead, is lit; the ground 40 units ahead lies beyond its reach, deep in the fog.
    const Vec2 lit = pixel_of(Vec3(0, 0, -1.33f));
    const Vec2 far = pixel_of(Vec3(0, 0, 34.0f));
    const float lit_lum = p.mean_luminance(static_cast<int>(lit.x), static_cast<int>(lit.y), 6);
    const float far_lum = p.mean_luminance(static_cast<int>(far.x), static_cast<int>(far.y), 3);
    EXPECT_GT(lit_lum, 60.0f);
    EXPECT_GT(lit_lum, far_lum * 2.5f) << "lit " << lit_lum << ", fogged " << far_lum;
    // The fogged ground takes the fog's colour (#101828), not black and not the ground's grey.
    const uint8_t* fogged = p.at(static_cast<int>(far.x), static_cast<int>(far.y));
    EXPECT_NEAR(fogged[0], 0x10, 6);
    EXPECT_NEAR(fogged[1], 0x18, 6);
    EXPECT_NEAR(fogged[2], 0x28, 8);
    // Overall the night stays dark.
    EXPECT_LT(p.mean_luminance(kWidth / 2, kHeight / 2, kWidth), 60.0f);

    // The button is its image colour; the title's letters are bright on the dark sky.
    const Vec2 button = centre_pixels("LampBtn");
    const uint8_t* b = p.at(static_cast<int>(button.x), static_cast<int>(button.y));
    EXPECT_NEAR(b[0], 0x33, 2);
    EXPECT_NEAR(b[1], 0x55, 2);
    EXPECT_NEAR(b[2], 0xff, 2);
    auto title = ui_->screen_rect(*named("Title"));
    ASSERT_TRUE(title.has_value());
    int bright = 0;
    for (int y = static_cast<int>(title->y); y < static_cast<int>(title->y + title->height); ++y)
        for (int x = static_cast<int>(title->x); x < static_cast<int>(title->x + title->width); ++x)
            bright += p.luminance(x, y) > 150.0f;
    EXPECT_GT(bright, 200) << "no letters in the title's rectangle";
}

TEST_F(Pictures, ALowerRenderScaleDrawsTheWorldSmallerUnderAFullSizeInterface) {
    ASSERT_TRUE(load("Night").is_ok()) << (log_.empty() ? "" : log_.back());
    step(3);
    const Picture full = picture();
    EXPECT_EQ(renderer_->stats().world_width, kWidth);
    engine::RenderQuality low;
    low.render_scale = 0.5f;
    world_->set_quality(low);
    step();
    const Picture half = picture();
    EXPECT_EQ(renderer_->stats().world_width, kWidth / 2);
    EXPECT_EQ(renderer_->stats().world_height, kHeight / 2);
    ASSERT_EQ(half.width, kWidth);
    ASSERT_EQ(half.height, kHeight);
    // The world still fills the frame: the torch's pool is where it was, about as bright.
    const Vec2 lit = pixel_of(Vec3(0, 0, -1.33f));
    const float before = full.mean_luminance(static_cast<int>(lit.x), static_cast<int>(lit.y), 6);
    const float after = half.mean_luminance(static_cast<int>(lit.x), static_cast<int>(lit.y), 6);
    EXPECT_NEAR(after, before, before * 0.15f);
    EXPECT_NEAR(half.mean_luminance(kWidth / 2, kHeight / 2, kWidth),
                full.mean_luminance(kWidth / 2, kHeight / 2, kWidth), 3.0f);
    // The interface is drawn at the full size over it: the button keeps its exact colour.
    const Vec2 button = centre_pixels("LampBtn");
    const uint8_t* b = half.at(static_cast<int>(button.x), static_cast<int>(button.y));
    EXPECT_NEAR(b[0], 0x33, 2);
    EXPECT_NEAR(b[1], 0x55, 2);
    EXPECT_NE(full.rgba, half.rgba) << "the world was drawn at the full size";
}

TEST_F(Pictures, ClickingTheButtonWithTheMouseCallsItsOperation) {
    ASSERT_TRUE(load("Night").is_ok());
    step();
    engine::GameObject* lamp = named("Lamp");
    ASSERT_TRUE(lamp->active_self());
    const Vec2 at = centre_in_window("LampBtn");
    events_->mouse_button(1, true, at.x, at.y);
    step();
    // Held down, the button shows its pressed colour (#808080 x #3355ff).
    Picture pressed = picture();
    const Vec2 px = centre_pixels("LampBtn");
    EXPECT_NEAR(pressed.at(static_cast<int>(px.x), static_cast<int>(px.y))[2], 0x80, 3);
    EXPECT_TRUE(lamp->active_self()) << "a click needs the button let go";
    events_->mouse_button(1, false, at.x, at.y);
    step();
    EXPECT_FALSE(lamp->active_self());
}

TEST_F(Pictures, WithTheCursorLockedTheMouseFiresInsteadOfClicking) {
    ASSERT_TRUE(load("Night").is_ok());
    engine::GameObject* lamp = named("Lamp");
    input_->set_cursor_lock_mode(engine::CursorLockMode::Locked);
    step();
    const Vec2 at = centre_in_window("LampBtn");
    events_->mouse_button(1, true, at.x, at.y);
    events_->mouse_motion(at.x + 30, at.y, 30, -10);
    step();
    EXPECT_TRUE(engine::Input::get_button("Fire1"));
    EXPECT_FLOAT_EQ(engine::Input::get_axis_raw("Mouse X"), 30 * 0.02f);
    EXPECT_FLOAT_EQ(engine::Input::get_axis_raw("Mouse Y"), 10 * 0.02f);
    events_->mouse_button(1, false, at.x + 30, at.y);
    step();
    EXPECT_FALSE(engine::Input::get_button("Fire1"));
    EXPECT_FLOAT_EQ(engine::Input::get_axis_raw("Mouse X"), 0.0f) << "movement counts for one frame";
    EXPECT_TRUE(lamp->active_self()) << "a locked cursor touches no button";
}

// The surface shader's falloff follows Light::attenuation_at: a white floor under a point light, no
// ambient light, no fog, seen from straight above.
TEST_F(Pictures, PointLightFalloffMatchesTheEngineRule) {
    engine_->load_empty_scene("Falloff");
    engine::RenderSettings look;
    look.fog = false;
    look.ambient_light = engine::Color(0, 0, 0, 1);
    world_->set_settings(look);
    auto* cam_object = engine::create_object("Eye");
    cam_object->transform().set_position(Vec3(0, 10, 0));
    cam_object->transform().set_euler_angles(Vec3(90, 0, 0));
    cam_object->add_component<engine::Camera>();
    auto* floor = engine::create_object("Floor")->add_component<engine::MeshRenderer>();
    engine::Primitive plane;
    plane.type = engine::PrimitiveType::Plane;
    plane.size = Vec3(30, 1, 30);
    floor->set_primitive(plane);
    auto* bulb = engine::create_object("Bulb");
    bulb->transform().set_position(Vec3(0, 1, 0));
    auto* light = bulb->add_component<engine::Light>();
    light->range = 6;
    light->intensity = 1;
    step();
    Picture p = picture();
    // Across the floor the red channel is 255 x falloff x cos(angle to the light).
    for (float x : {0.0f, 1.0f, 2.0f, 3.5f, 5.0f, 5.8f, 7.0f}) {
        SCOPED_TRACE(x);
        const Vec3 point(x, 0, 0);
        const Vec2 px = pixel_of(point);
        const Vec3 to_light = Vec3(0, 1, 0) - point;
        const float expected = 255.0f * light->attenuation_at(point) * glm::normalize(to_light).y;
        EXPECT_NEAR(p.at(static_cast<int>(px.x), static_cast<int>(px.y))[0], expected, 4.0f);
    }
}

TEST_F(Pictures, WeaponCameraDrawsItsLayerOverTheViewWithItsOwnFieldOfView) {
    ASSERT_TRUE(load("Weapon").is_ok()) << (log_.empty() ? "" : log_.back());
    step();
    Picture p = picture();
    // The gun (layer 8) sits behind the wall as the world goes, but its camera clears only depth
    // and draws over the view: its red shows in the middle of the screen, and the post between
    // the wall and the gun (layer 0) is not drawn over it.
    const uint8_t* mid = p.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(mid[0], 150);
    EXPECT_LT(mid[1], 60);
    // Beside the gun the view camera's wall shows: the weapon camera drew nothing else.
    const uint8_t* wall = p.at(kWidth / 8, kHeight / 2);
    EXPECT_GT(wall[1], 120);
    EXPECT_LT(wall[0], 60);

    // The weapon camera's narrower field of view makes its gun larger than the view camera would:
    // the gun's red reaches far to the sides.
    int red = 0;
    for (int x = 0; x < kWidth; ++x) red += p.at(x, kHeight / 2)[0] > 150 && p.at(x, kHeight / 2)[1] < 60;
    EXPECT_GT(red, kWidth / 3);
}

TEST_F(Pictures, ACameraDrawingOnlyLinesAfterAnotherUsesItsOwnView) {
    // The view camera's last draw is a line; the camera behind it, facing the other way, draws
    // only a line of its own: that line shows where its own camera sees it, in the middle.
    ASSERT_TRUE(load("TwoLineCameras").is_ok()) << (log_.empty() ? "" : log_.back());
    step();
    Picture p = picture();
    const uint8_t* above = p.at(kWidth / 2, kHeight / 2 - kHeight / 8);
    EXPECT_GT(above[0], 150);
    EXPECT_LT(above[1], 80);
    // The view camera's white line still shows beside it.
    const uint8_t* side = p.at(kWidth / 2 - kWidth / 8, kHeight / 2);
    EXPECT_GT(side[1], 150);
}

TEST_F(Pictures, TransparentMeshesKeepTheirOwnShapePlaceAndColourWhenDrawnFarthestFirst) {
    // Listed nearest first, drawn farthest first: a wide red bar, a green ball and a tall blue post,
    // each half transparent over black.
    ASSERT_TRUE(load("Glass").is_ok()) << (log_.empty() ? "" : log_.back());
    step();
    Picture p = picture();
    struct Spot {
        const char* what;
        Vec3 where;
        int channel;  // the one colour it shows
    };
    const Spot spots[] = {
        {"the red bar's left end", Vec3(-3.3f, 1, 4.9f), 0},
        {"the green ball", Vec3(0, 0, 7.5f), 1},
        {"the blue post's top", Vec3(3, 1.8f, 11.9f), 2},
    };
    for (const Spot& s : spots) {
        const Vec2 at = pixel_of(s.where);
        const uint8_t* c = p.at(static_cast<int>(at.x), static_cast<int>(at.y));
        for (int k = 0; k < 3; ++k) {
            if (k == s.channel)
                EXPECT_NEAR(c[k], 128, 8) << s.what;
            else
                EXPECT_LT(c[k], 8) << s.what << ", channel " << k;
        }
    }
}

TEST_F(Pictures, WhatWallsAndTreesHideIsLeftOutAndThePictureStaysTheSame) {
    ASSERT_TRUE(load("Occluders").is_ok()) << (log_.empty() ? "" : log_.back());
    step();
    const Picture culled = picture();
    // Behind the wall a box, a cone and a transparent box; behind the tree a small box. A plane
    // turned away from the eye is not drawn and hides nothing; a box peeking past the wall's end
    // and one in front of it show.
    EXPECT_EQ(renderer_->stats().occluded, 4);
    renderer_->set_occlusion_culling(false);
    step();
    const Picture all = picture();
    EXPECT_EQ(renderer_->stats().occluded, 0);
    ASSERT_EQ(culled.rgba.size(), all.rgba.size());
    size_t differ = 0;
    for (size_t i = 0; i < all.rgba.size(); ++i) differ += culled.rgba[i] != all.rgba[i];
    EXPECT_EQ(differ, 0u) << "culling changed the picture";
    // What shows is there: the box behind the turned-away plane, the one peeking past the wall.
    const Vec2 behind_plane = pixel_of(Vec3(6, 3.2f, 8.75f));
    EXPECT_GT(culled.at(static_cast<int>(behind_plane.x), static_cast<int>(behind_plane.y))[0], 200);
    const Vec2 peeking = pixel_of(Vec3(5.5f, 1.5f, 9.5f));
    EXPECT_GT(culled.at(static_cast<int>(peeking.x), static_cast<int>(peeking.y))[2], 200);
}

TEST_F(Pictures, ALampOutOfViewBesideAWallLeavesWhatShowsOfItAsItWas) {
    // The lamp lights the wall's far end, out of the view; where the wall shows it adds less than
    // half a colour level, and the renderer leaves it out of the wall's draw. Its light must not
    // come back through the wall's corners as the wall is shaded between them.
    ASSERT_TRUE(load("FaintLight").is_ok()) << (log_.empty() ? "" : log_.back());
    step();
    const Picture with_lamp = picture();
    named("Lamp")->set_active(false);
    step();
    const Picture without = picture();
    ASSERT_EQ(with_lamp.rgba.size(), without.rgba.size());
    int most = 0, wall = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* a = with_lamp.at(x, y);
            const uint8_t* b = without.at(x, y);
            wall += b[0] > 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a[c] - b[c]));
        }
    EXPECT_GT(wall, kWidth * kHeight / 4) << "the wall is not in view";
    EXPECT_LE(most, 1);
}

TEST_F(Pictures, SwitchingToTheDeathCameraShowsItsView) {
    ASSERT_TRUE(load("Weapon").is_ok());
    step();
    const uint8_t before = picture().at(5, 5)[2];
    named("MainCamera")->set_active(false);
    named("DeathCam")->set_active(true);
    step();
    Picture p = picture();
    // The death camera clears to its own background colour (#2030c0) and looks at nothing.
    EXPECT_NEAR(p.at(5, 5)[2], 0xc0, 2);
    EXPECT_NE(before, p.at(5, 5)[2]);
    EXPECT_NEAR(p.at(kWidth / 2, kHeight / 2)[2], 0xc0, 2) << "the gun went with the main camera's child";
}

TEST_F(Pictures, GroupOpacityAndImageOpacityMultiply) {
    ASSERT_TRUE(load("Panels").is_ok()) << (log_.empty() ? "" : log_.back());
    step();
    Picture p = picture();
    // White panels over black: alone (alpha 1), at image alpha 0.5, and at 0.5 inside a group of 0.5.
    const Vec2 solid = centre_pixels("Solid"), half = centre_pixels("Half"),
               quarter = centre_pixels("Quarter");
    EXPECT_NEAR(p.at(static_cast<int>(solid.x), static_cast<int>(solid.y))[0], 255, 1);
    EXPECT_NEAR(p.at(static_cast<int>(half.x), static_cast<int>(half.y))[0], 128, 2);
    EXPECT_NEAR(p.at(static_cast<int>(quarter.x), static_cast<int>(quarter.y))[0], 64, 2);
}

TEST_F(Pictures, TextScalesWithTheScreenSoItReadsOnAPhoneAndADesktop) {
    ASSERT_TRUE(load("Panels").is_ok());
    // The same interface on a phone-sized and a desktop-sized screen: the caption's letters take the
    // same share of the screen's height.
    auto letters_height = [&](int w, int h) {
        world_->set_screen_size(w, h);
        ui_->set_screen_size(Vec2(static_cast<float>(w), static_cast<float>(h)));
        renderer_->set_present(false);
        step();
        Picture p = picture();
        EXPECT_EQ(p.width, w);
        int top = h, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (p.at(x, y)[1] > 200 && p.at(x, y)[0] < 100)
                    top = std::min(top, y), bottom = std::max(bottom, y);
        return bottom >= top ? static_cast<float>(bottom - top + 1) / static_cast<float>(h) : 0.0f;
    };
    const float phone = letters_height(800, 360);
    const float desktop = letters_height(1600, 900);
    EXPECT_GT(phone, 0.04f);
    EXPECT_NEAR(phone, desktop, 0.1f * desktop);
}

TEST_F(Pictures, ScreenshotsAreThePictureOfTheLastFrame) {
    ASSERT_TRUE(load("Night").is_ok());
    step(2);
    Picture p = picture();
    nstest::TempDir dir;
    const auto file = dir.path() / "shot.png";
    ASSERT_TRUE(renderer_->write_screenshot(file).is_ok());
    auto decoded = engine::Sprite::decode("shot", nstest::read_file(file));
    ASSERT_TRUE(decoded) << decoded.message();
    const auto& sprite = *decoded;
    ASSERT_EQ(sprite->width(), p.width);
    ASSERT_EQ(sprite->height(), p.height);
    const auto& px = sprite->pixels();
    for (int y : {0, kHeight / 2, kHeight - 1})
        for (int x : {0, kWidth / 3, kWidth - 1})
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(px[(static_cast<size_t>(y) * kWidth + x) * 4 + c], p.at(x, y)[c]) << x << "," << y;
    // The script command asks the active renderer for one at the end of its frame.
    const auto scripted = dir.path() / "scripted.png";
    ASSERT_TRUE(renderer_->request_screenshot(scripted).is_ok());
    step();
    EXPECT_TRUE(std::filesystem::is_regular_file(scripted));
    EXPECT_FALSE(renderer_->write_screenshot(dir.path() / "no/such/folder/x.png").is_ok());
}

}  // namespace
