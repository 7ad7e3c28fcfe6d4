/*
 * Keeps per-frame motion at one pace across frame rates, and adds small helpers for angles, pitch
 * and damage. The frame routines share one test that treats dt within a relative 1e-5 of 1/60 s as
 * exact, so SteadyFraction then skips the power and its rounding.
 */
#include "common/shared.h"

#include <algorithm>
#include <cmath>

float ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

namespace {
bool tuning_frame(float dt) {
    return std::fabs(dt / kTuningFrame - 1.0f) < 1e-5f;
}
}  // namespace

float FrameFactor(float dt) {
    return tuning_frame(dt) ? 1.0f : dt / kTuningFrame;
}

float TuningFrame(float dt) {
    return tuning_frame(dt) ? dt : kTuningFrame;
}

float SteadyFraction(float rate_times_dt, float dt) {
    if (!(dt > 0)) return 0.0f;
    const float frames = FrameFactor(dt);
    if (frames == 1.0f) return std::clamp(rate_times_dt, 0.0f, 1.0f);
    // Recovers the share for one tuning frame, then compounds what is left over. With dt 1/30 s
    // and input 0.2, frames is 2, per_frame 0.1 and the result 1 - 0.9 * 0.9 = 0.19.
    const float per_frame = rate_times_dt / frames;
    if (!(per_frame < 1)) return 1.0f;
    if (per_frame <= 0) return 0.0f;
    return 1.0f - std::pow(1.0f - per_frame, frames);
}

float RandomPitch() {
    return 0.9f + 0.1f * engine::Random::value();
}

void SendDamage(engine::GameObject& target, float amount) {
    target.send_message_upwards("Damage", amount, false);
}
