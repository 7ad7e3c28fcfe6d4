/*
 * Lets a gun fire only once its barrels have spun up. A pose sets the target spin and servo pitch,
 * the view step eases the current values toward them and turns the barrels, and the rotation step
 * drives the hum and derives canfire from the current spin. Targets and current values are
 * separate fields, so a pose change never jumps the speed.
 */
#include "weapons/family/minigun.h"

#include <algorithm>

NS_REGISTER(minigun) {
    RegisterFirearm(c);
    RegisterMagazine(c, {"clipShell"});
    c.field("servoAudioSource", &minigun::servoAudioSource);
    c.field("servosound", &minigun::servosound);
    c.field("barrels", &minigun::barrels);
    c.field("barrelrotatedirection", &minigun::barrelrotatedirection);
    c.field("barrelsrotatespeed", &minigun::barrelsrotatespeed);
    c.field("wantedspeed", &minigun::wantedspeed);
    c.field("wantedpitch", &minigun::wantedpitch);
    c.field("pitchspeed", &minigun::pitchspeed);
    FirearmField(c, "canfire2", &Firearm::canfire2);
}

minigun::minigun() {
    recoil = 5;
    canfire = false;  // not spun up
    ready_crosshair_ = false;
    separate_action_gate_ = true;
}

void minigun::on_pose(Pose pose) {
    if (pose == Pose::Retracted) return;
    const bool aiming = pose == Pose::Aiming;
    barrelsrotatespeed = aiming ? kFullSpin : 0;
    pitchspeed = aiming ? 1.0f : 0.3f;
    if (pose != Pose::Running) wantedrotation = engine::math::Vec3(-9, 0, 0);
}

void minigun::after_view_step() {
    // The clamp stops a frame longer than half a second from overshooting. From rest toward 600, a
    // 0.02 s frame gives f = 0.04 and a spin of 24.
    const float f = std::clamp(2 * engine::Time::delta_time(), 0.0f, 1.0f);
    wantedspeed += (barrelsrotatespeed - wantedspeed) * f;
    wantedpitch += (pitchspeed - wantedpitch) * f;
    if (servoAudioSource) servoAudioSource->pitch = wantedpitch;
    if (barrels) {
        const engine::math::Vec3 turn = barrelrotatedirection * (engine::Time::delta_time() * wantedspeed);
        barrels->set_local_rotation(barrels->local_rotation() * engine::math::euler(turn));
    }
}

void minigun::after_rotation_step() {
    if (servoAudioSource) {
        // The easing only creeps toward zero, so a small threshold ends the hum.
        if (wantedspeed < 0.35f) {
            servoAudioSource->stop();
        } else if (!servoAudioSource->is_playing()) {
            servoAudioSource->set_clip(servosound);
            servoAudioSource->loop = true;
            servoAudioSource->play();
        }
    }
    // Whatever the pose said, the gun fires only at full spin.
    canfire = wantedspeed >= kFiringSpin;
}
