#pragma once
// The root of an interface tree. Its rectangle is the whole screen; the canvas is laid out at a
// reference resolution and scaled to the screen, so that it reads the same on a phone and in a
// desktop window. A Canvas below another one is part of that one's tree.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/mathf.h"

namespace engine {

class Canvas : public Component {
public:
    // Canvas units of the screen the interface was laid out for.
    math::Vec2 reference_resolution{1280.0f, 720.0f};
    // 0: scale with the screen's width, 1: with its height; between: a blend of the two.
    float match = 0.5f;
    // Higher draws on top and takes touches first.
    int sort_order = 0;

    // Screen pixels per canvas unit on a screen of `screen` pixels.
    float scale_factor(math::Vec2 screen) const;
    // The canvas's size in canvas units on that screen.
    math::Vec2 size(math::Vec2 screen) const;

    // Order in which canvases joined the interface system (ties of sort_order: later on top).
    uint64_t sequence() const { return sequence_; }

    void on_enable() override;
    void on_disable() override;

private:
    uint64_t sequence_ = 0;
};

}  // namespace engine
