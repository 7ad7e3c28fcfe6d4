/*
 * Stateless helpers, each of which computes a value or sends a message.
 */
#include "common/shared.h"

#include <algorithm>

// Corrects by one turn at most: 400 becomes 40, while 800 becomes 440 and then meets the clamp.
float ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

float RandomPitch() {
    return 0.9f + 0.1f * engine::Random::value();
}

void SendDamage(engine::GameObject& target, float amount) {
    target.send_message_upwards("Damage", amount, false);
}
