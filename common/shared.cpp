#include "common/shared.h"

#include <algorithm>
#include <cmath>

float ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

float FrameFactor(float dt) {
    return dt / kTuningFrame;
}

float SteadyFraction(float per_tuning_frame, float dt) {
    if (!(dt > 0)) return 0.0f;
    if (!(per_tuning_frame < 1)) return 1.0f;
    if (per_tuning_frame <= 0) return 0.0f;
    return 1.0f - std::pow(1.0f - per_tuning_frame, FrameFactor(dt));
}

float RandomPitch() {
    return 0.9f + 0.1f * engine::Random::value();
}

void SendDamage(engine::GameObject& target, float amount) {
    target.send_message_upwards("Damage", amount, false);
}
