#pragma once
// A windowed engine for the desktop tests: an offscreen window (SDL's offscreen driver, or the one
// SDL_VIDEODRIVER names) with the OpenGL renderer, the input and interface systems and the event
// pump, and the test scenes of tests/desktop/scenes in a temporary assets folder. Tests skip, with
// the reason, where no OpenGL context can be made.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/inputsystem.h"
#include "engine/platform/eventpump.h"
#include "engine/platform/syntheticevents.h"
#include "engine/platform/window.h"
#include "engine/render/gl/glrenderer.h"
#include "engine/render/renderworld.h"
#include "engine/ui/uisystem.h"
#include "support/enginefixture.h"

namespace desktoptest {

// A frame read back: RGBA, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
    float luminance(int x, int y) const;
    // Mean luminance (0..255) of the square of `half` pixels around (x, y), clipped to the picture.
    float mean_luminance(int x, int y, int half) const;
    float luminance_spread() const;  // standard deviation over the whole picture
    size_t distinct_colours() const;
};

class DesktopFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 360;

    void SetUp() override;
    void TearDown() override;

    // The object of that name in the loaded scenes, active or not (null when there is none).
    engine::GameObject* named(const std::string& name) const;
    // Loads a scene of tests/desktop/scenes.
    engine::Status load(const std::string& scene);
    // Handles waiting events, then runs a frame of 1/60 s (and gives the cursor its state).
    void step(int frames = 1);
    Picture picture();
    // An interface object's centre, in screen pixels and in window coordinates.
    engine::math::Vec2 centre_pixels(const std::string& object);
    engine::math::Vec2 centre_in_window(const std::string& object);
    // Where a world point shows, in screen pixels from the upper left corner.
    engine::math::Vec2 pixel_of(engine::math::Vec3 world);

    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::EventPump> pump_;
    std::unique_ptr<engine::SyntheticEvents> events_;
    engine::GlRenderer* renderer_ = nullptr;
    engine::RenderWorld* world_ = nullptr;
    engine::UiSystem* ui_ = nullptr;
    engine::InputSystem* input_ = nullptr;
    std::vector<std::string> log_;
    std::unique_ptr<nstest::TempDir> assets_;
};

}  // namespace desktoptest
