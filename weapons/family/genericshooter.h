#pragma once
// "genericShooter": the plain hit-scan gun with a magazine and a reserve. It aims down the sights,
// lowers while running, retracts for grenade throws and melee strikes, fires automatically at the pace
// of its fire animation, reloads a whole magazine at a time from the reserve (cartridges left in the
// magazine are not returned), flashes its muzzle and throws out spent cases.

#include "weapons/family/firearm.h"

class genericShooter : public Firearm {
public:
    const engine::AudioClip* reloadSound = nullptr;
    float fireAnimSpeed = 1.1f;
    const engine::AnimationClip* reloadAnim = nullptr;
    engine::Transform* clipShell = nullptr;  // the visible magazine, away during the first half of a reload

    void onstart() override;
    void fire() override;
    void reload() override;

private:
    engine::Routine setreload(float waitTime);
    engine::Routine deactivateShell(float waitTime);
};
