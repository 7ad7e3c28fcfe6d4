#pragma once
// One camera's view of a frame: where it draws in the frame buffer, its view-projection and how
// many pixels a unit spans at one unit from its eye, as every step of its drawing takes them.

#include <optional>

#include "engine/render/drawlist.h"

namespace engine {

struct CameraView {
    const DrawList& list;
    const DrawCamera& cam;
    glm::mat4 vp{1.0f};  // projection x view
    // The view's pixels in the frame buffer: its lower left corner and its size.
    int x = 0, y = 0, w = 0, h = 0;
    // Pixels a unit spans at one unit from the eye (level of detail).
    float pixels_per_unit = 1;

    // The camera's part of the game's screen of `frame_w` x `frame_h` pixels, whose lower left
    // corner is at (`origin_x`, `origin_y`) (viewport fractions from the lower left corner); none
    // when it covers no pixel.
    static std::optional<CameraView> place(const DrawList& list, const DrawCamera& cam, int frame_w,
                                           int frame_h, int origin_x, int origin_y);
};

}  // namespace engine
