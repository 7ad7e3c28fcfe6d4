#pragma once
// "sniper": the bolt-action rifle with a scope (the aiming field of view). The bolt is worked after
// every shot but the last, throwing out the case, and once more at the end of a reload.

#include "weapons/family/firearm.h"

class sniper : public Firearm {
public:
    const engine::AnimationClip* ejectshellAnim = nullptr;  // the bolt cycle

    sniper() {
        speed = 0;  // no built-in pose speed: the scene sets it
        recoil = 5;
    }

    void fire() override;
    void reload() override;

private:
    engine::Routine setfire();
    engine::Routine setreload();
};
