#include "player/camerarotate.h"

#include <algorithm>
#include <cmath>

#include "common/shared.h"
#include "engine/input/input.h"
#include "player/lookcommon.h"

using engine::math::Quat;
using engine::math::Vec3;

NS_REGISTER(camerarotate) {
    c.field("sensitivityY", &camerarotate::sensitivityY);
    c.field("aimSens", &camerarotate::aimSens);
    c.field("normalSens", &camerarotate::normalSens);
    c.field("minimumY", &camerarotate::minimumY);
    c.field("maximumY", &camerarotate::maximumY);
    c.field("rotationY", &camerarotate::rotationY);
    c.field("offsetY", &camerarotate::offsetY);
    c.field("totalOffsetY", &camerarotate::totalOffsetY);
    c.field("resetSpeed", &camerarotate::resetSpeed);
    c.field("resetDelay", &camerarotate::resetDelay);
    c.field("maxKickback", &camerarotate::maxKickback);
    c.field("smoothFactor", &camerarotate::smoothFactor);
    c.field("tRotation", &camerarotate::tRotation);
    c.field("originalRotation", &camerarotate::originalRotation);
    c.field("stop", &camerarotate::stop);
    c.field("idleSway", &camerarotate::idleSway);
    c.op("dorecoil", &camerarotate::dorecoil);
}

namespace {
// The left axis: a positive turn about it raises the view.
const Vec3 kLeft(-1, 0, 0);
}  // namespace

void camerarotate::dorecoil(float recoil) {
    // One kick per shot: the same angle at any frame rate, that of a frame of 1/60 s.
    rotationY += recoil * TuningFrame(engine::Time::delta_time()) * 20.0f;
}

void camerarotate::start() {
    keep_rest(originalRotation);
}

void camerarotate::write_pitch(Quat q) {
    const Vec3 current = transform().local_euler_angles();
    const float pitch = engine::math::euler_angles(q).x;
    transform().set_local_euler_angles(Vec3(pitch, current.y, current.z));
}

void camerarotate::face_pitch(float pitch) {
    keep_rest(originalRotation);
    float rest = engine::math::euler_angles(originalRotation).x;  // positive pitches down
    // rotationY counts from the rest pose, so the rest pitch is added: with rest 10 down, looking
    // 20 up needs 30. The limits bound this sum, not the pitch asked for.
    rotationY = look::clamp_range(pitch + engine::math::delta_angle(0.0f, rest), minimumY, maximumY);
    tRotation = originalRotation * engine::math::angle_axis(rotationY, kLeft);
    write_pitch(tRotation);
}

void camerarotate::update() {
    const float dt = engine::Time::delta_time();
    look::update_cursor(stop);

    if (engine::Input::get_button("Aim")) {
        sensitivityY = aimSens;
        idleSway = 0;
    } else {
        sensitivityY = normalSens;
        idleSway = 0.01f;
    }
    const float tilt = engine::Input::get_axis("Mouse Y") * sensitivityY;
    rotationY += tilt;

    float r = look::clamp_range(resetSpeed * dt, 0, totalOffsetY);
    if (resetDelay > 0) {
        r = 0;
        resetDelay = look::clamp_range(resetDelay - dt, 0, resetDelay);
    }
    // The kickback and the sway are tuned per frame of 1/60 s and scaled to the frame's length.
    const float frames = FrameFactor(dt);
    float kick = 0;
    if (totalOffsetY < maxKickback) {
        kick = offsetY * frames;
        totalOffsetY += kick;
    } else {
        resetDelay *= std::pow(0.5f, frames);
        offsetY = 0;
    }
    rotationY = ClampAngle(rotationY, minimumY, maximumY) + kick - r;
    if (tilt < 0) totalOffsetY += tilt;
    // The sway adds up from frame to frame: a slow drift up and down over about 6.28 s.
    // sin(game time) x idleSway every 1/60 s; a longer or shorter frame takes the sine half-way
    // through its span less half a frame of 1/60 s, so that it sums alike at any frame rate and
    // exactly as before at 60 frames a second.
    const float mid = engine::Time::time() + (frames == 1.0f ? 0.0f : 0.5f * (dt - kTuningFrame));
    rotationY += std::sin(mid) * idleSway * frames;
    totalOffsetY = std::max(totalOffsetY - r, 0.0f);

    tRotation = originalRotation * engine::math::angle_axis(rotationY, kLeft);
    const float t = look::ease_fraction(totalOffsetY, smoothFactor, dt);
    write_pitch(engine::math::slerp(transform().local_rotation(), tRotation, t));
}
