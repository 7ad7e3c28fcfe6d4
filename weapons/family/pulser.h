#pragma once
// "pulser": an energy gun that shoots a glowing bolt (a copy of `projectile` at `projectilePos`). Its
// muzzle flashes without smoke and it throws out no cases.

#include "weapons/family/launcher.h"

class pulser : public Launcher {
public:
    pulser();

    void onstart() override;
    void fire() override;
};
