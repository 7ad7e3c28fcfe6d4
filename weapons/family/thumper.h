#pragma once
// "Thumper": the double-barrel gun. The left barrel fires first, the right one with the last cartridge;
// a reload breaks the gun open (the spent cases fall out) and loads both barrels, or one when the other
// is still loaded.

#include "weapons/family/firearm.h"

class Thumper : public Firearm {
public:
    const engine::AudioClip* reload2Sound = nullptr;
    const engine::AnimationClip* reload2Anim = nullptr;  // one barrel
    engine::Transform* muzzleLeft = nullptr;
    engine::Transform* muzzlesmokeleft = nullptr;
    engine::Transform* muzzleRight = nullptr;
    engine::Transform* muzzlesmokeright = nullptr;

    Thumper() {
        currentammo = clipSize = 2;
        recoil = 5;
    }

    void fire() override;
    void reload() override;

protected:
    void recoil_rule(Pose) override {}
    void eject_case() override {}

private:
    engine::Routine ejectcases(float waitTime);
    engine::Routine setreload(float waitTime, bool both);
    void load_barrel();
};
