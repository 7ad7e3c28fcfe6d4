#pragma once
// "machinegun": the belt-fed machine gun. Eight cartridges of its belt show beside the gun and go as
// the box empties; a trigger pull while the gun is still busy only brings up the next cartridge. A
// short belt (or a short reserve) takes the second, quicker reload clip.

#include "weapons/family/firearm.h"

class machinegun : public Firearm {
public:
    const engine::AudioClip* reload2Sound = nullptr;
    const engine::AnimationClip* reload2Anim = nullptr;
    engine::Transform* bullet1 = nullptr;  // nearest the gun
    engine::Transform* bullet2 = nullptr;
    engine::Transform* bullet3 = nullptr;
    engine::Transform* bullet4 = nullptr;
    engine::Transform* bullet5 = nullptr;
    engine::Transform* bullet6 = nullptr;
    engine::Transform* bullet7 = nullptr;
    engine::Transform* bullet8 = nullptr;
    engine::Transform* nextbullet = nullptr;  // the cartridge about to be fired, or none

    machinegun();

    void fire() override;
    void reload() override;

protected:
    void recoil_rule(Pose) override {}
    float retract_step() const override;
    void after_rotation_step() override;

private:
    engine::Transform* belt(int i) const;  // bullet1 .. bullet8 for 1 .. 8
};
