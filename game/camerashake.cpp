/*
 * Shakes a transform around a saved pose: DoShake stores the pose and the starting strength, and
 * update draws a new random offset until the strength runs out. Offsets are added to the saved
 * pose, not to the previous frame's, so they do not pile up.
 */
#include "game/camerashake.h"

#include "engine/platform/platformservices.h"
#include "game/gamesettings.h"

CameraShake* CameraShake::instance = nullptr;

NS_REGISTER(CameraShake) {
    c.field("Shaking", &CameraShake::Shaking);
    c.field("ShakeDecay", &CameraShake::ShakeDecay);
    c.field("ShakeIntensity", &CameraShake::ShakeIntensity);
    c.field("OriginalPos", &CameraShake::OriginalPos);
    c.field("OriginalRot", &CameraShake::OriginalRot);
    c.op("DoShake", &CameraShake::DoShake);
}

namespace {
constexpr float kStartIntensity = 0.3f;
constexpr float kDecayPerFrame = 0.02f;
constexpr float kTurn = 0.2f;  // share of the intensity added to each rotation component
}  // namespace

void CameraShake::awake() {
    instance = this;
}

void CameraShake::on_destroy() {
    if (instance == this) instance = nullptr;
}

void CameraShake::DoShake() {
    // The setting governs the vibration only; the picture shakes either way.
    if (GameSettings::get(GameSettings::Id::Vibration)) engine::Platform::vibrate();
    // A restart during a shake takes the displaced pose of that moment as its new centre.
    OriginalPos = transform().position();
    OriginalRot = transform().rotation();
    Shaking = true;
    ShakeDecay = kDecayPerFrame;
    ShakeIntensity = kStartIntensity;
}

void CameraShake::update() {
    if (ShakeIntensity > 0) {
        const float s = ShakeIntensity;
        transform().set_position(OriginalPos + engine::Random::inside_unit_sphere() * s);
        const float x = engine::Random::range(-s, s);
        const float y = engine::Random::range(-s, s);
        const float z = engine::Random::range(-s, s);
        const float w = engine::Random::range(-s, s);
        const engine::math::Quat q(OriginalRot.w + w * kTurn, OriginalRot.x + x * kTurn,
                                   OriginalRot.y + y * kTurn, OriginalRot.z + z * kTurn);
        // The sum is not a unit rotation; the transform takes the rotation it stands for.
        transform().set_rotation(glm::normalize(q));
        // Lowered after use, so the first frame has the full 0.3 and turns each component by at
        // most 0.3 x 0.2 = 0.06.
        ShakeIntensity -= ShakeDecay;
    } else if (Shaking) {
        // Cleared in the frame after the last offset.
        Shaking = false;
    }
}
