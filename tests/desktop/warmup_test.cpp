// Programs warmed up while a splash or loading screen shows: a scene's first frame afterwards
// meets no (surface program, blend state) pair it has not drawn before, and the warm-up's unseen
// draws leave nothing on the frames it runs in.

#include <gtest/gtest.h>

#include <fstream>

#include "desktopfixture.h"

namespace desktoptest {
namespace {

// The moon, two lamps and a spot over lit boxes (one, two and several lights each, and a small
// one lit at its vertices), an unlit box, a transparent lit pane, an additive unlit glow and a
// line, in fog.
constexpr const char* kLamps = R"({
  "settings": {"fog": true, "fog_mode": "exponential", "fog_density": 0.02, "fog_color": "#101828",
               "ambient_light": "#202020"},
  "objects": [
    {"name": "MainCamera", "tag": "MainCamera", "position": [0, 2, -6], "rotation": [10, 0, 0],
     "components": [{"type": "Camera", "fields": {"field_of_view": 60, "clear_flags": "colour",
                                                  "background": "#000000"}}]},
    {"name": "Moon", "rotation": [50, 30, 0], "components": [{"type": "Light", "fields": {
      "type": "directional", "color": "#8090b0", "intensity": 0.4}}]},
    {"name": "LampA", "position": [-2, 2, 2], "components": [{"type": "Light", "fields": {
      "type": "point", "color": "#ffaa55", "intensity": 2, "range": 4}}]},
    {"name": "LampB", "position": [2, 2, 2], "components": [{"type": "Light", "fields": {
      "type": "point", "color": "#55aaff", "intensity": 2, "range": 4}}]},
    {"name": "Spot", "position": [0, 4, 4], "rotation": [90, 0, 0], "components": [{"type": "Light",
      "fields": {"type": "spot", "color": "#ffffff", "intensity": 2, "range": 8, "spot_angle": 60}}]},
    {"name": "Ground", "components": [{"type": "MeshRenderer", "fields": {
      "mesh": {"primitive": "plane", "width": 20, "depth": 20}, "material": {"color": "#808080"}}}]},
    {"name": "LeftBox", "position": [-2.5, 0.5, 2], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": {"primitive": "box", "size": [1, 1, 1]}, "material": {"color": "#c0c0c0"}}}]},
    {"name": "Ball", "position": [1, 0.5, 2], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": {"primitive": "sphere", "radius": 0.5}, "material": {"color": "#c0c0c0"}}}]},
    {"name": "Pebble", "position": [0, 0.1, 12], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": {"primitive": "sphere", "radius": 0.05}, "material": {"color": "#c0c0c0"}}}]},
    {"name": "Sign", "position": [3, 1, 6], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": {"primitive": "box", "size": [1, 1, 0.2]}, "material": {"color": "#ff0000", "lit": false}}}]},
    {"name": "Pane", "position": [-1, 1, 3], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": {"primitive": "box", "size": [1, 1.5, 0.05]},
      "material": {"color": "#a0c0ff60", "blend": "transparent"}}}]},
    {"name": "Glow", "position": [2, 2, 2], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": {"primitive": "sphere", "radius": 0.2},
      "material": {"color": "#ffaa55", "blend": "additive", "lit": false}}}]},
    {"name": "Beam", "components": [{"type": "LineRenderer", "fields": {
      "positions": [[-1, 2, 4], [1, 2, 4]], "start_width": 0.1, "end_width": 0.1,
      "start_color": [1, 1, 1, 1], "end_color": [1, 1, 1, 1], "material": {"lit": false}}}]}
  ]
})";

// A camera over the left half of the screen only: the middle pixel, where the warm-up draws, is
// one no camera draws, so it must stay the black of the frame's clear.
constexpr const char* kHalf = R"({
  "settings": {"fog": false, "ambient_light": "#202020"},
  "objects": [
    {"name": "MainCamera", "tag": "MainCamera", "position": [0, 1, -4],
     "components": [{"type": "Camera", "fields": {"field_of_view": 60, "clear_flags": "colour",
                                                  "background": "#406080", "viewport": [0, 0, 0.5, 1]}}]},
    {"name": "Box", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": {"primitive": "box", "size": [1, 1, 1]}, "material": {"color": "#c0c0c0"}}}]}
  ]
})";

class WarmUp : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (IsSkipped()) return;
        std::ofstream(assets_->path() / "scenes/Lamps.json") << kLamps;
        std::ofstream(assets_->path() / "scenes/Half.json") << kHalf;
    }
    // Frames until the warm-up has drawn every pair (at most `limit`).
    int warm_up(int limit = 400) {
        renderer_->prepare_programs("Lamps");
        int frames = 0;
        while (renderer_->preparing_programs() && frames < limit) {
            step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(WarmUp, WithoutItTheScenesFirstFrameMeetsPairsItHasNotDrawn) {
    // What the warm-up saves: the same first view, unwarmed, meets pairs the set-up did not build.
    ASSERT_TRUE(load("Lamps").is_ok());
    step();
    EXPECT_GE(renderer_->stats().first_draws, 3);
    step();
    EXPECT_EQ(renderer_->stats().first_draws, 0);  // and the next frame meets none of them again
}

TEST_F(WarmUp, AfterItTheScenesFirstFrameMeetsNoPairItHasNotDrawn) {
    ASSERT_TRUE(load("Half").is_ok());
    warm_up();
    ASSERT_FALSE(renderer_->preparing_programs());
    ASSERT_TRUE(load("Lamps").is_ok());
    step();
    EXPECT_EQ(renderer_->stats().first_draws, 0);
    // The scene was drawn: the lamps light the ground and the boxes.
    EXPECT_GT(renderer_->stats().draw_calls, 5);
    EXPECT_GT(picture().mean_luminance(kWidth / 2, kHeight * 3 / 4, 40), 5.0f);
}

TEST_F(WarmUp, LeavesNothingOnTheFrame) {
    ASSERT_TRUE(load("Half").is_ok());
    renderer_->prepare_programs("Lamps");
    step();
    // The frame drew warm-up pairs, yet where it drew them is the clear's black, and the camera's
    // half shows its background and box.
    EXPECT_GT(renderer_->stats().first_draws, 0);
    const Picture p = picture();
    for (int dy : {-1, 0, 1})
        for (int dx : {0, 1}) {
            const uint8_t* c = p.at(kWidth / 2 + dx, kHeight / 2 + dy);
            EXPECT_EQ(c[0] + c[1] + c[2], 0) << "at " << dx << ", " << dy;
        }
    const uint8_t* sky = p.at(4, 4);
    EXPECT_NEAR(sky[2], 0x80, 2);
}

TEST_F(WarmUp, ASceneChangeStopsItUntilTheNextScreenAsks) {
    // Asked for, but the scene changes before a frame is drawn: the new scene's first frame is not
    // slowed by it (so it still meets its pairs there), and it waits until asked again.
    ASSERT_TRUE(load("Half").is_ok());
    renderer_->prepare_programs("Lamps");
    EXPECT_TRUE(renderer_->preparing_programs());
    ASSERT_TRUE(load("Lamps").is_ok());
    EXPECT_FALSE(renderer_->preparing_programs());
    step();
    EXPECT_GE(renderer_->stats().first_draws, 3);
    EXPECT_EQ(renderer_->stats().warmup_seconds, 0.0);
    renderer_->prepare_programs("Lamps");
    EXPECT_TRUE(renderer_->preparing_programs());
}

}  // namespace
}  // namespace desktoptest
