#pragma once
// "CameraShake": shakes its object (the death camera) and vibrates the device. A shake starts at
// intensity 0.3 and loses 0.02 a frame, so it lasts 16 frames whatever the frame rate; each frame
// the object sits at a random point within the intensity around where the shake started, turned a
// little from the rotation it started with. It is not put back afterwards (the last offset is below
// a millionth of a unit).

#include "engine/core/core.h"

class CameraShake : public engine::Component {
public:
    static CameraShake* instance;  // the shake of the current scene, set when it wakes

    bool Shaking = false;
    float ShakeDecay = 0;      // intensity lost per frame
    float ShakeIntensity = 0;  // the shake runs while this is above 0
    engine::math::Vec3 OriginalPos{0.0f};
    engine::math::Quat OriginalRot = engine::math::identity();

    // Starts a shake from the current world position and rotation (a running one starts again).
    void DoShake();

    void awake() override;
    void on_destroy() override;
    void update() override;
};
