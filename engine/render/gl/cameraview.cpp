/*
 * Turns a camera's viewport fractions into whole frame buffer pixels, clamped to the frame, and
 * joins them with its combined matrix and level-of-detail scale.
 */
#include "engine/render/gl/cameraview.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::optional<CameraView> CameraView::place(const DrawList& list, const DrawCamera& cam, int frame_w,
                                            int frame_h, int origin_x, int origin_y) {
    const auto fraction = [](float f, int size) {
        return static_cast<int>(std::lround(f * static_cast<float>(size)));
    };
    const int fx = std::clamp(fraction(cam.viewport.x, frame_w), 0, frame_w);
    const int fy = std::clamp(fraction(cam.viewport.y, frame_h), 0, frame_h);
    // The size is limited to what remains beyond the corner: in a 1280 pixel frame, x 0.75 and
    // width 0.5 give 960 and 320, not 640.
    const int w = std::clamp(fraction(cam.viewport.z, frame_w), 0, frame_w - fx);
    const int h = std::clamp(fraction(cam.viewport.w, frame_h), 0, frame_h - fy);
    if (w <= 0 || h <= 0) return std::nullopt;
    // The view holds references, so list and cam must outlive it.
    CameraView v{list, cam};
    v.vp = cam.projection * cam.view;
    v.x = origin_x + fx;
    v.y = origin_y + fy;
    v.w = w;
    v.h = h;
    // Half the height over the tangent of half the angle: 720 pixels at 90 degrees give 360. The
    // clamp keeps the tangent above zero and finite.
    v.pixels_per_unit = static_cast<float>(h) * 0.5f /
                        std::tan(std::clamp(cam.field_of_view, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad);
    return v;
}

}  // namespace engine
