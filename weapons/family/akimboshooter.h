#pragma once
// "akimboShooter": a pistol in each hand. Shots alternate between the two, each with its own muzzle,
// smoke, sound source, fire clip and case port; both feed from one magazine and share the kick.

#include "weapons/family/firearm.h"

class akimboShooter : public Firearm {
public:
    engine::AudioSource* fireAudioSource1 = nullptr;
    engine::AudioSource* fireAudioSource2 = nullptr;
    const engine::AnimationClip* fireAnim1 = nullptr;
    const engine::AnimationClip* fireAnim2 = nullptr;
    engine::Transform* shellPos1 = nullptr;
    engine::Transform* shellPos2 = nullptr;
    engine::Transform* muzzle1 = nullptr;
    engine::Transform* muzzlesmoke1 = nullptr;
    engine::Transform* muzzle2 = nullptr;
    engine::Transform* muzzlesmoke2 = nullptr;
    bool fireleft = false;  // the next shot is the second gun's

    akimboShooter() { recoil = 5; }

    void onstart() override;
    void fire() override;
    void doRetract() override;

protected:
    void recoil_rule(Pose) override {}
    float retract_step() const override { return step_; }
    bool crosshair_shown() const override { return true; }
};
