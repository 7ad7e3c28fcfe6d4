/*
 * Turns the player's body left and right from the mouse, adds weapon kickback and eases the result
 * into the local rotation. rotationX is the wanted yaw relative to originalRotation, and
 * totalOffsetX is the part of it that came from kickback and is still to be taken back. On a
 * ladder both the target and the rest rotation follow the ladder instead.
 */
#include "player/playerrotate.h"

#include <algorithm>
#include <cmath>

#include "common/shared.h"

#include "engine/input/input.h"
#include "player/lookcommon.h"

using engine::math::Quat;
using engine::math::Vec3;

NS_REGISTER(playerrotate) {
    c.field("sensitivityX", &playerrotate::sensitivityX);
    c.field("aimSens", &playerrotate::aimSens);
    c.field("normalSens", &playerrotate::normalSens);
    c.field("minimumX", &playerrotate::minimumX);
    c.field("maximumX", &playerrotate::maximumX);
    c.field("rotationX", &playerrotate::rotationX);
    c.field("offsetX", &playerrotate::offsetX);
    c.field("totalOffsetX", &playerrotate::totalOffsetX);
    c.field("resetSpeed", &playerrotate::resetSpeed);
    c.field("resetDelay", &playerrotate::resetDelay);
    c.field("maxKickback", &playerrotate::maxKickback);
    c.field("smoothFactor", &playerrotate::smoothFactor);
    c.field("tRotation", &playerrotate::tRotation);
    c.field("originalRotation", &playerrotate::originalRotation);
    c.field("stop", &playerrotate::stop);
    c.field("climbing", &playerrotate::climbing);
    c.field("ladderforward", &playerrotate::ladderforward);
    c.field("ladderrotation", &playerrotate::ladderrotation);
}

void playerrotate::start() {
    keep_rest(originalRotation);
}

// May run before start(), so the rest rotation is secured first. A rest yaw of 350 and a wanted
// yaw of 10 store 20, the short way round. Target and transform are set together, leaving update()
// nothing to ease.
void playerrotate::face_yaw(float yaw) {
    keep_rest(originalRotation);
    float rest_yaw = engine::math::euler_angles(originalRotation).y;
    rotationX = engine::math::delta_angle(rest_yaw, yaw);
    tRotation = originalRotation * engine::math::angle_axis(rotationX, engine::math::up());
    transform().set_local_rotation(tRotation);
}

void playerrotate::update() {
    const float dt = engine::Time::delta_time();
    look::update_cursor(stop);

    sensitivityX = engine::Input::get_button("Aim") ? aimSens : normalSens;
    const float turn = engine::Input::get_axis("Mouse X") * sensitivityX;
    rotationX += turn;

    float r = totalOffsetX > 0 ? look::clamp_range(resetSpeed * dt, 0, totalOffsetX)
                               : look::clamp_range(-resetSpeed * dt, totalOffsetX, 0);
    // Recovery waits until the delay has run out.
    if (resetDelay > 0) {
        r = 0;
        resetDelay = look::clamp_range(resetDelay - dt, 0, resetDelay);
    }
    // A coin toss each frame sends the kick left or right.
    if (engine::Random::value() < 0.5f) offsetX = -offsetX;
    // The kickback is tuned per frame of 1/60 s and scaled to the frame's length.
    const float frames = FrameFactor(dt);
    const float kick = offsetX * frames;
    // Past maxKickback nothing more is added to the total; the delay halves per 1/60 s instead, so
    // recovery starts sooner.
    if ((totalOffsetX >= 0 && totalOffsetX < maxKickback) ||
        (totalOffsetX <= 0 && totalOffsetX > -maxKickback))
        totalOffsetX += kick;
    else
        resetDelay *= std::pow(0.5f, frames);
    // The clamp comes before the kick, so recoil may push slightly past the limits. `r` leaves
    // both the angle and the total, keeping them in step.
    rotationX = ClampAngle(rotationX, minimumX, maximumX) + kick - r;
    // Turning against the kick pays it off: with 5 degrees pending, a turn of -2 leaves 3 to
    // recover.
    if (turn < 0) totalOffsetX += turn;
    totalOffsetX = std::max(totalOffsetX - r, 0.0f);

    if (climbing) {
        ladderrotation = engine::math::look_rotation(ladderforward, engine::math::up());
        rotationX = 0;
        tRotation = ladderrotation;
        // Replacing the rest rotation makes later yaw count from the ladder's facing, so the view
        // does not jump back on leaving it.
        originalRotation = ladderrotation;
    } else {
        tRotation = originalRotation * engine::math::angle_axis(rotationX, engine::math::up());
    }
    const float t = look::ease_fraction(totalOffsetX, smoothFactor, dt);
    const Quat current = transform().local_rotation();
    const Quat next = engine::math::slerp(current, tRotation, t);
    // Every change of the body's rotation reaches the whole player below it: none when at rest.
    if (next != current) transform().set_local_rotation(next);
}
