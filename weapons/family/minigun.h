#pragma once
// "minigun": the rotary gun. "Aim" spins the barrels up (with the aiming pose and spread) and a servo
// hums at a rising pitch; the gun fires only while the spin is at full speed, in any pose. Grenades
// and melee strikes are gated apart from firing (canfire2).

#include "engine/audio/audiosource.h"
#include "weapons/family/firearm.h"

class minigun : public Firearm {
public:
    engine::AudioSource* servoAudioSource = nullptr;
    const engine::AudioClip* servosound = nullptr;
    engine::Transform* barrels = nullptr;
    engine::math::Vec3 barrelrotatedirection{0.0f};  // Euler axis of the spin
    float barrelsrotatespeed = 0;                    // target spin, degrees per second
    float wantedspeed = 0;                           // current spin, degrees per second
    float wantedpitch = 0;                           // current servo pitch
    float pitchspeed = 0;                            // target servo pitch

    static constexpr float kFullSpin = 600;  // degrees per second while "Aim" is held
    static constexpr float kFiringSpin = 500;

    minigun();

protected:
    void on_pose(Pose pose) override;
    bool crosshair_shown() const override { return true; }
    void after_view_step() override;
    void after_rotation_step() override;
};
