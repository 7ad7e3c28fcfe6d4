#pragma once
// "camerarotate": tilts the view up and down from the look axis "Mouse Y" within limits, adds a
// slow idle sway, and takes weapon recoil (dorecoil) and kickback, eased into the local pitch.

#include "engine/core/core.h"
#include "player/lookcommon.h"

class camerarotate : public look::LookComponent {
public:
    float sensitivityY = 6;  // in use this frame: aimSens while "Aim" is held, else normalSens
    float aimSens = 2;
    float normalSens = 6;
    float minimumY = -70;
    float maximumY = 70;
    float rotationY = 0;  // accumulated pitch, degrees; positive looks up
    float offsetY = 0;
    float totalOffsetY = 0;
    float resetSpeed = 1;
    float resetDelay = 0;
    float maxKickback = 0;
    float smoothFactor = 2;
    engine::math::Quat tRotation = engine::math::identity();
    engine::math::Quat originalRotation = engine::math::identity();
    bool stop = false;
    float idleSway = 0.01f;

    // Raises the view by recoil x frame time x 20 degrees; the next frame's clamp keeps the limits.
    void dorecoil(float recoil);

    // Looks `pitch` degrees up (negative: down) at once, within the limits, and keeps it.
    void face_pitch(float pitch);

    void start() override;
    void update() override;

private:
    void write_pitch(engine::math::Quat q);
};
