#pragma once
// What the two look components (playerrotate, camerarotate) share: the cursor toggle, the
// clamping they use, the easing rate of their kickback and their rest rotation.

#include "engine/core/core.h"

namespace look {

// Clamps with the lower bound winning when the bounds are the wrong way round (a scene may set
// smoothFactor below 1), instead of std::clamp's undefined result.
inline float clamp_range(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// The interpolation fraction of one frame: the pending kickback times smoothFactor, clamped to
// [1, smoothFactor], times 25 / smoothFactor is the rate; a frame of 1/60 s closes rate / 60 of the
// gap (with no kickback and the default smoothFactor of 2: 12.5 / 60), and a frame of any other
// length closes what the same number of seconds at 60 frames a second would. A smoothFactor of 0 or
// less snaps at once.
float ease_fraction(float total_offset, float smooth_factor, float dt);

// Escape flips `stop`; while it is set the cursor is free (confined to the window and shown),
// otherwise it is locked for looking. Through the input layer's cursor state.
void update_cursor(bool& stop);
// A look component that stops looking gives the cursor back.
void release_cursor();

// What both look components are: the angle clamp, the rest rotation taken once (before the first
// frame, or when a script turns the view before then), and the cursor given back when they stop.
class LookComponent : public engine::Component {
public:
    static float ClampAngle(float angle, float min, float max);
    void on_disable() override;

protected:
    // Takes the local rotation as `rest` the first time only.
    void keep_rest(engine::math::Quat& rest);

private:
    bool rest_known_ = false;
};

}  // namespace look
