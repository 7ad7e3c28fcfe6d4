#pragma once
// "baseballbat": swung on the trigger (a random sound and swing, the hit 0.3 s later), also while
// running; it throws grenades while no animation plays and keeps no ammunition.

#include "weapons/family/swingweapon.h"

class baseballbat : public SwingWeapon {
public:
    const engine::AnimationClip* readyAnim = nullptr;
    const engine::AnimationClip* hideAnim = nullptr;
    bool canfire = true;

    void update() override;
    void onstart() override;
    void doRetract();
    void fire();
};
