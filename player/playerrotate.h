#pragma once
// "playerrotate": turns the player's body about the vertical axis from the look axis "Mouse X",
// with an optional kickback offset that is taken back over time, eased into the transform. While
// the player climbs, the body faces along the ladder instead and the yaw starts again from there.

#include "engine/core/core.h"
#include "player/lookcommon.h"

class playerrotate : public look::LookComponent {
public:
    float sensitivityX = 6;  // in use this frame: aimSens while "Aim" is held, else normalSens
    float aimSens = 2;
    float normalSens = 6;
    float minimumX = -360;
    float maximumX = 360;
    float rotationX = 0;  // accumulated yaw, degrees from originalRotation
    float offsetX = 0;    // kickback added each frame (its sign flips at random)
    float totalOffsetX = 0;
    float resetSpeed = 1;  // degrees per second of kickback taken back
    float resetDelay = 0;  // seconds during which nothing is taken back
    float maxKickback = 0;
    float smoothFactor = 2;
    engine::math::Quat tRotation = engine::math::identity();
    engine::math::Quat originalRotation = engine::math::identity();
    bool stop = false;      // cursor released
    bool climbing = false;  // written by playercontroller
    engine::math::Vec3 ladderforward{0.0f};
    engine::math::Quat ladderrotation = engine::math::identity();

    // Faces `yaw` (degrees, in the parent's frame) at once, keeping it: the rest rotation stays and
    // the accumulated angle becomes the turn from it.
    void face_yaw(float yaw);

    void start() override;
    void update() override;
};
